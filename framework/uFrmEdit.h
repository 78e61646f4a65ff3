// TfrmEdit: the record window of every register. One record of the
// register's table in data-aware controls, with navigation, new record, copy
// of a record ("&Generere"), save with validation under a record lock, delete,
// the audit trail in NMKAUDIT and the sub-lists docked on its tabs.
//
// Guarantees of saving: the record is locked only while it is written; a
// record another workstation changed since it was read is never overwritten
// without the user's consent; a change writes exactly one audit record under
// the lock, a new record none; the audit record of a delete is written only
// after the delete succeeded.
#pragma once

#include "ChildGrid.h"
#include "uFormServices.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QAction;
class QLabel;
class QTimer;
class QToolBar;
class TfrmBrowse;
class TLookUpsTogether;

namespace zv::db {
class DataSet;
class Field;
class DataSource;
class TableDataSet;
}

// One audit record as the record window hands it to the data module, which
// takes its id under the semaphore and adds station, date and time.
struct TEditAudit {
    QString Action;    // "E" a change, "D" a delete
    QString Module;    // the record window's class name
    QString KeyValue;  // the record's key value
    QString User;      // the user's code
    QString Delta;     // the deleted record's fields; empty for "E"
};
using TAuditWriter = std::function<void(const TEditAudit& audit)>;

// Before the program ends: every record window on the screen whose record has
// pending changes asks whether to save them (Yes, No or Cancel). False as soon
// as one answer is Cancel or a save fails; that window and every other stay
// as they are, and the program must not end.
bool CloseQueryRecordWindows();

class TfrmEdit : public QMainWindow, public TRelationHost {
    Q_OBJECT
    // The help context as the help finds it from any control of the window.
    Q_PROPERTY(int helpContext READ helpContext WRITE setHelpContext)
public:
    // `owner`: the list window the record window belongs to, or another
    // window (or nullptr) for a record window opened on its own.
    explicit TfrmEdit(QWidget* owner = nullptr);
    ~TfrmEdit() override;

    // ---- state
    QPointer<TfrmBrowse> Browse;
    QObject* DataModule = nullptr;
    TKind Kind = akSystem;
    QString PrimaryKey;
    QString KeyExpression;
    QString OrigCaption;
    QString CaptionField;
    bool CanClose = true;
    QString ErrorText;
    QString RelationField;
    QString RelationValue;
    QString DefaultField;
    QString DefaultValue;
    bool InsertFromBrowse = false;
    // The window shows the one record it was opened on, for one errand (a
    // user's own record): no record is made or deleted from it.
    bool OneRecordOnly = false;
    // "Hjelp" and F1 open the help at this context (at a sub-list's when
    // the focus is in one).
    int HelpContext = 100001;
    int helpContext() const { return HelpContext; }
    void setHelpContext(int context) { HelpContext = context; }
    // Receives the audit records (the data module's audit table).
    TAuditWriter AuditWriter;
    // The audit table ordered by MODULE, for the indicator and the log.
    QPointer<zv::db::TableDataSet> AuditTable;

    // The class name the audit records carry (the register's window class).
    QString ModuleName() const;

    // ---- building
    QObject* CreateDataModule(const std::function<QObject*(QObject*)>& moduleClass, const QString& name);
    void SetEditDataSet(zv::db::TableDataSet* table);
    zv::db::TableDataSet* EditTable() const;
    void LinkChild(TfrmBrowse* childForm, const QString& key);

    // ---- operations
    void GotoRecord(uint32_t recno);
    void SyncBrowse();
    QString GetKeyExpression();
    QString GetKeyValue();
    void WriteAudit(const QString& action, const QString& delta = {});
    void UpdateAuditIndicator();
    QString AuditLog();
    void UpdateActions();
    void InsertRecord();
    void DeleteRecord();
    // The "&Lagre" action: the focused entry is committed, then Save.
    void PostRecord();
    // "&Generere": a copy of the record as a new record, left in edit for the
    // user to save. A failure is told and leaves no new record. The new
    // record's number, 0 when none was made.
    uint32_t Generate();
    void ShowAuditLog();
    // The window goes without being closed (its list is freed): pending
    // changes are saved on Yes and dropped on No; as nothing can stay open
    // now, a save that fails is reported and its changes dropped.
    void SaveBeforeGoing();
    // The item of this window in the owning list's "Vindu" menu.
    void AddWindowMenuItem();
    void RemoveWindowMenuItem();

    // ---- virtual operations
    virtual QString ChildTableName();
    virtual void UpdateCaption();
    virtual void CheckSave();
    virtual bool CanDelete();
    // What the delete question calls the record shown: "posten «PR0505
    // Andersen, Siri»" by the fields its list shows first (by the window's
    // own controls when it has no list); a register whose records have a
    // name of their own replaces it ("serie 26/113").
    virtual QString RecordName();
    virtual void UpdateKeyControls();
    // A code-table record (a table with the kind field T) prints the report
    // "NMK50" of its kind; other records print nothing here.
    virtual void PrintRecord();
    virtual bool Validate();
    virtual QString CaptionText();
    virtual bool Save();
    virtual void InitNewRecord();
    virtual void UpdateRelations();
    // The record's history and a macro text for the focused text field:
    // empty hooks. The label print (tag 1) and the label dialog (tag 2) of
    // the addressee the record names.
    virtual void ShowRecordHistory();
    virtual void LabelAction(int tag);
    virtual void InsertMacroText();
    // After "&Generere" has filled the copy: what a window's own records need
    // beyond the copied fields (nothing here).
    virtual void GeneratedCopy();
    // The memo a chosen macro text goes into ("Makrotekst" sets it to the
    // focused text field); null when there is none.
    QPointer<class QPlainTextEdit> MacroTarget;
    // The macro list's "Sett inn tekst": the text replaces the memo's
    // selection (goes in at the cursor without one); the record is then
    // being edited.
    void InsertIntoMacroTarget(const QString& text);

    // TRelationHost
    zv::db::DataSet* RelationDataSet() const override;
    QWidget* RelationHostForm() override { return this; }

    // The text of each field of the current record ("NAME: text\r" each).
    static QString RecordDelta(const zv::db::DataSet& dataSet);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

    // The window's parts, for the window and the registers' record windows
    // derived from it; other windows use the methods above. Their object
    // names are the component names (tests find them by those).
    zv::db::DataSource* dsoEdit = nullptr;
    QToolBar* tbEdit = nullptr;
    QWidget* pnlClient = nullptr;
    QLabel* pnlAuditText = nullptr;
    QTimer* timerEdit = nullptr;
    QAction* DataSetFirst1 = nullptr;
    QAction* DataSetPrior1 = nullptr;
    QAction* DataSetNext1 = nullptr;
    QAction* DataSetLast1 = nullptr;
    QAction* DataSetInsert1 = nullptr;
    QAction* DataSetDelete1 = nullptr;
    QAction* DataSetCancel1 = nullptr;
    QAction* DataSetPost1 = nullptr;
    QAction* acGenerate = nullptr;
    QAction* acPrint = nullptr;
    QAction* acAudit = nullptr;
    QAction* bClose = nullptr;
    QAction* HelpContents1 = nullptr;
    // History and macro texts: hidden until those services exist; their
    // triggers call the hooks above. The label actions are shown while the
    // record names an addressee.
    QAction* acHistorikk = nullptr;
    QAction* acLabelprint = nullptr;
    QAction* acLabelDlg = nullptr;
    QAction* acMakro = nullptr;


private:
    void BuildActions();
    // A copy that failed half-way: cancelled, and deleted when it was saved.
    void DropGeneratedRecord(zv::db::TableDataSet& t, bool saved);
    // The lists on this window's tabs know keys of their own (Ctrl+N, F5,
    // ...): while the focus is in one of them, a key it knows is its own,
    // and this window's action with that key steps back.
    void GiveKeysToDockedList(QWidget* focus);
    QMetaObject::Connection focusConnection_;
    void OnStateChange();
    void OnDataChange();
    void OnTimer();
    void Navigate(const std::function<void(zv::db::DataSet&)>& move);
    // Runs `show`, which puts the window on a record, with the look-ups of
    // its look-up edits held; then they and the record's change mark are
    // asked in one round trip (a server's tables) and shown.
    void ShowTogether(const std::function<void()>& show);
    void FinishLookUps(TLookUpsTogether& together);
    // The look-ups of the record the window is made on, held from its making
    // until it shows (or the events go round once).
    std::unique_ptr<TLookUpsTogether> builtLookUps_;
    bool showingTogether_ = false;
    bool LockForSave(zv::db::TableDataSet& table, uint32_t recno);
    // Every bound control hands what it holds to its field; false when one
    // refuses (the user is told, the control has the focus).
    bool CommitControls();
    // Writes the host's key into the link fields of a new sub-record; false
    // (traced) when the record needs a link and did not get one, and Save
    // then refuses it.
    bool WriteRelationValues();
    void WriteRelationValue(zv::db::Field& field, const QString& value) const;
    void SetChildrenState();
    void LockRelationLookUp();
    // Every data field's value of the current record, in field order.
    static QStringList RecordImage(const zv::db::DataSet& ds);
    // After a question about the record `recno` showing `image`: the record
    // read again from its table is still that record with those values.
    static bool StillAsAsked(zv::db::TableDataSet& t, uint32_t recno, const QStringList& image);
    // A new record whose fields are as the window set them up.
    bool NewRecordUntouched() const;

    int previousState_ = 0;
    // A record shown while the window is still hidden (the record it opened
    // on before it is put on the list's) gets its change-log mark once the
    // window is shown and on its record: the change log is read for the
    // record the user sees.
    bool auditPending_ = false;
    // Whether the change log names the record of key value `value`.
    bool AuditMarkOf(const QString& value);
    // The change mark last read from a change log the server holds: the
    // same record's mark shown again (the window put on its kind, its list
    // synchronised) is not asked again while the answer is fresh and no
    // write of this process reached the log.
    struct TAuditMark {
        QString key;
        bool found = false;
        quint64 writes = 0;
        std::chrono::steady_clock::time_point at;
    };
    std::optional<TAuditMark> auditMark_;
    // The record whose change mark was asked ahead with the look-ups, and
    // when: read from that answer while it is fresh.
    struct TAuditAsked {
        QString key;
        std::chrono::steady_clock::time_point at;
    };
    std::optional<TAuditAsked> auditAsked_;
    void AskAuditMarkAhead();
    // The mark of that record is the one last read, still fresh.
    bool AuditMarkKnown(const QString& value) const;
    // The list's record the edit table was put on as the window was made
    // (0: none): the window's first GotoRecord to it has nothing to do.
    uint32_t placedRecNo_ = 0;
    // Gives the table the list's order, direction and scope and puts it on
    // the record; true when the list is empty (a new record is to begin).
    bool TakeListRecord(zv::db::TableDataSet& table, uint32_t recno);
    void GotoRecordNow(zv::db::TableDataSet& table, uint32_t recno);
    QStringList newRecordImage_;
    bool linkWritten_ = true;
    QPointer<QAction> windowMenuItem_;
    // The lookup edit of RelationField while it is disabled for an edit.
    QPointer<QWidget> relationLookUp_;
};

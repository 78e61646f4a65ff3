// TfrmBrowse: the list window every register is built from. A grid over one
// table of the register's data module, a tool bar and menus, the rights of the
// register's area on the standard actions, the opening of the register's
// record window on a row, deleting and marking rows, and the sub-lists tied
// to the current row.
//
// A register's list window, in its constructor: CreateDataModule, then
// SetListDataSet with the module's main table, EditFormClass, PrimaryKey and
// Kind. No record is ever inserted through the list; new records are made in
// the record window.
#pragma once

#include "ChildGrid.h"
#include "uBrowseSearch.h"
#include "uFormServices.h"
#include "uGridManager.h"
#include "uListTree.h"

#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QTableView;
class QTimer;
class QToolBar;
class QVBoxLayout;
class TSearchFrame;
class TfrmEdit;
class TVxLookUp;

namespace zv::db {
class DataSet;
class DataSource;
class GridModel;
class TableDataSet;
enum class DataSetState;
}

class TfrmBrowse;
using TEditFormClass = std::function<TfrmEdit*(TfrmBrowse* owner)>;
using TDataModuleClass = std::function<QObject*(QObject* owner)>;
using TInfoWinClass = std::function<QWidget*(QWidget* owner)>;

class TBrowseTools;

class TfrmBrowse : public QWidget, public TRelationHost, public TListWindow, public TSearchHost {
    Q_OBJECT
    Q_PROPERTY(bool IsChildGrid READ IsChildGrid)
    // The help context as the help finds it from any control of the window.
    Q_PROPERTY(int helpContext READ helpContext WRITE setHelpContext)
public:
    explicit TfrmBrowse(QWidget* parent = nullptr);
    ~TfrmBrowse() override;

    // ---- state
    QObject* DataModule = nullptr;
    TEditFormClass EditFormClass;
    QPointer<TfrmEdit> EditForm;
    QStringList EditFormNames;
    TKind Kind = akSystem;
    QString PrimaryKey;
    QPointer<QWidget> InfoWin;
    // "&Hjelp" opens the help at this context. F1 does too: on a list that is
    // a window of its own through the list's action, on a docked list through
    // the window it sits in, which asks the focused control's context.
    int HelpContext = 100002;
    int helpContext() const { return HelpContext; }
    void setHelpContext(int context) { HelpContext = context; }

    // Set while the list is a sub-list of another window (IsChildGrid).
    void SetIsChildGrid(bool on) { isChildGrid_ = on; }
    QPointer<QWidget> ParentForm;
    QPointer<zv::db::DataSet> ParentDataSet;
    QString RelationField;
    QString RelationValue;
    QString RelationField2;
    QString RelationValue2;
    // The key value the relation scoped the list to (ScopeEmpty: none fitted).
    QVariant ScopeValue;
    bool ScopeEmpty = false;

    bool SpeedEditing() const { return speedEditing_; }

    // As a sub-list: true while it shows the records of the host record the
    // user sees (the relation is scoped to the key of the host's current,
    // visible record). Its actions are off, and do nothing when reached by a
    // key, while this is false. Always true for a list that is no sub-list.
    bool HostRecordShown() const;
    // The relation scoped the sub-list anew: its quick search starts empty
    // for the host record and its actions follow.
    void FollowHostRecord();

    // ---- building
    QObject* CreateDataModule(const TDataModuleClass& moduleClass, const QString& name);
    // The list's table: the data source's dataset, the grid and the scroll hooks.
    void SetListDataSet(zv::db::TableDataSet* table);
    zv::db::TableDataSet* ListTable() const;
    TfrmEdit* CreateEditForm(const TEditFormClass& editFormClass, const QString& name);
    QWidget* CreateInfoWin(const TInfoWinClass& infoWinClass);
    void LinkChild(TfrmBrowse* childForm, const QString& key);

    // ---- keys and position
    // The key expression of the tag PrimaryKey ("" and a message when missing).
    QString GetPrimaryKeyExpr();
    QString PrimaryKeyVal();
    void RefreshAt(uint32_t recno);

    // ---- the standard actions
    // Enables the actions by state and by the rights of Kind.
    void UpdateActions();
    // Opens the current row (double click, Return, "Å&pne"): the record
    // window; a list without one replaces it with what its rows open.
    virtual void OpenRow();
    void InsertRecord();
    // "Slett" and Ctrl+Del: the base asks and deletes the current or marked
    // rows; a list whose rows need more replaces it. The question names the
    // row (CurrentRowName), and the row named is deleted, or nothing: a list
    // whose host or rows moved while the question stood deletes nothing.
    virtual void DeleteRecords();
    // What a question calls the current row: "posten «PR0505 Andersen, Siri»"
    // from the first two columns shown that hold text; a register whose rows
    // have a name of their own replaces it ("prøve 26/113-1").
    virtual QString CurrentRowName();
    // The names of the fields the list shows, in column order: a record
    // window of the list names its record by them as the list does.
    QStringList ShownColumnFields() const;
    // "&Merk alt": marks row after row from the first to the last (only
    // while the window manager has an active list); Esc in the grid or in
    // the progress window of a long list stops it.
    void MarkAll();
    // Rows marked between two looks at the keyboard.
    int MarkAllStep = 500;
    void SetSpeedEdit(bool on);
    // The sub-lists follow the current row now when they were about to.
    void FollowCurrentRow();
    // "&Lukk alle lister": closes every list docked in the main window's list panel.
    void CloseAllLists();
    // A value typed into the grid while speed edit is on: needs the change
    // right, refuses key columns, validates, locks, writes and audits the
    // row the way the record window saves it. True when written.
    bool SpeedEditWrite(int row, int column, const QVariant& value);
    // Enter during speed edit: the next row, or on the last row the pending
    // value written.
    void SpeedEditEnter();
    // The record window class that validates and audits speed edits.
    std::function<bool(zv::db::TableDataSet& table, QString& errorText)> SpeedEditValidate;
    std::function<void(const QString& keyValue)> SpeedEditAudit;

    // ---- virtual operations: a register's list window replaces these; the
    // list's own buttons, keys, panel and timers always call them, so an
    // override is what the user gets.
    // Whether the current record of `dataSet` belongs to a record-by-record
    // filter: the engine's test of the logical expression.
    bool RecordMatches(zv::db::DataSet& dataSet, const QString& expression) override;
    // True for an expression the list's RecordMatches gives a meaning of its
    // own (the filter then tests every record). None in the base.
    bool TestsItself(const QString& expression) override;
    // The table name the list's sub-list relations switch their tables to
    // ("": they keep their own).
    virtual QString ChildTableName();
    // Gives the tool bar's lookup edit its find table and keys before it
    // takes the search combo's place (a lookup column was sorted on); the
    // search label reads the column. Empty in the base.
    virtual void PrepareSearchLookUp(TVxLookUp& edit);
    // Builds the group tree ("Utforsk"): the base asks, walks the table on
    // the tree key and caches the tree (a register building its own tree
    // shows it with ShowTreeNodes).
    virtual void BuildTree();
    // Runs just before a filter is set. Empty in the base.
    void BeforeFilter(const QString& expression) override;
    virtual bool CanDelete();
    virtual void ChildChanged(TfrmBrowse* child);
    void UpdateRelations() override;
    void PrintList() override;
    void ExportList() override;
    // "Søk": the search panel's rows as a filter under the base filter.
    void Search() override;
    // "Tilbakestill", hiding the panel: empty rows, the base filter back.
    void ResetSearch() override;
    // Puts `expression` in force exactly (the main window's area actions
    // set their filters through it); false after an error, shown to the user.
    bool ApplyFilter(const QString& expression) override;
    virtual void UpdateInfoWin();
    // The history of the current row's addressee (an empty hook); the label
    // print (tag 1: the current row, or every marked row when two or more
    // are marked) and the label dialog (tag 2).
    virtual void ShowRowHistory();
    virtual void LabelAction(int tag);

    // ---- the tree ("Utforsk"), for a register's constructor
    // The tree key expression, the group text ("" = none) and the tag the
    // tree orders by; a list with a tree key offers "&Utforsk".
    void SetTreeFields(const QString& keyField, const QString& textField, const QString& indexName);

    // TRelationHost
    zv::db::DataSet* RelationDataSet() const override;
    QWidget* RelationHostForm() override { return this; }

    // TListWindow
    QWidget* ListForm() override { return this; }
    QMenuBar* ListMenu() const override { return MainMenu1; }
    QToolBar* ListToolBar() const override { return tbBrowse; }
    QAction* ListPrintAction() const override { return acPrint; }
    QAction* ListToolAction(TListTool tool) const override;
    void ListShownAgain() override;
    void LendToolsToMain() override;
    bool IsChildGrid() const override { return isChildGrid_; }
    void HideListOnlyTools() override;

    // ---- what the list's record windows ask of it
    // Adds a record window's item to the "Vindu" menu; the number of items
    // the menu then holds (0: the list has no such menu, nothing added).
    int AddWindowMenuItem(QAction* item);
    void RemoveWindowMenuItem(QAction* item);
    // As a sub-list of a record window, the list follows the state of the
    // host's record: its tool bar shows only while the host browses, and no
    // row can be chosen while the host inserts a record.
    void FollowHostState(zv::db::DataSetState state);
    // The record window the user works in now, and the one that closes.
    void SetCurrentEditForm(TfrmEdit* form);
    void ForgetEditForm(TfrmEdit* form);
    // The grid's model (columns, marks) of the list.
    zv::db::GridModel* Model() const { return gridModel; }

    // True while the user works in this list: the focus is in it (or, for a
    // floating list without a focused control, its window is the active one).
    bool IsActiveForm() const;

    // Record windows of this list on screen showing `keyValue` of table `tableName`.
    std::vector<TfrmEdit*> OpenEditFormsFor(const QString& tableName, const QString& keyValue);

    // ---- the main window's header and menu
    // The list window was activated: it becomes the window manager's active
    // list, and a list docked in the main window shows its caption on the
    // header and merges its menu into the main menu.
    void FormActivate();
    // The grid got the focus: the header and menu as FormActivate.
    void dbgBrowseEnter();
    // The grid draws its rows (subclasses that draw rows themselves call it
    // too): a docked list puts its caption back on a header left empty by a
    // closed list, and a list that is no sub-list shows its tool bar again.
    void dbgBrowseDrawColumnCell();
    // Ctrl+Tab in the grid: the first page control of the window gets the
    // focus; without one, the page control of the tab the list sits on.
    void FocusPageControl();

signals:
    // The list's data changed while it is a sub-list (after the 500 ms delay).
    void childDataChanged();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

    // For a register's own search and tree: the search panel's rows (by
    // grid column from 1; empty before the panel was first shown), the
    // filter the list was made with and the scope value in it, and the tree
    // a register's BuildTree built (shown, cached, its first node chosen).
    const QVector<TSearchFrame*>& SearchFrames() const;
    // A sub-list whose rows are not its host record's: the host's relations
    // are applied now (a list's own delete calls it when HostRecordShown is
    // false, and then does nothing).
    void CatchUpWithHost();
    // The texts of the first two columns shown that hold text on the current
    // row, as the user reads them ("PR0505 Andersen, Siri"); empty without a row.
    QString ShownRowText() const;
    QString BaseFilter() const;
    QString BaseScopeValue() const;
    // The base search's expression from the rows ("" and a message when a
    // date cannot be read; *ok false then).
    QString SearchText(bool* ok = nullptr) const;
    void ShowTreeNodes(const QVector<TTreeNode>& nodes);

    // The window's parts, for the window and the registers' windows derived
    // from it; other windows use the methods above. Their object names are
    // the component names (tests find them by those).
    QVBoxLayout* layoutMain = nullptr;
    QMenuBar* MainMenu1 = nullptr;
    QToolBar* tbBrowse = nullptr;
    QLabel* lblSok = nullptr;
    QComboBox* cbSok = nullptr;
    QTableView* dbgBrowse = nullptr;
    zv::db::DataSource* dsoBrowse = nullptr;
    zv::db::GridModel* gridModel = nullptr;
    QMenu* mnuVis = nullptr;
    QMenu* mnuVindu = nullptr;
    // "&Handling": the list's commands; a register adds its own at the end.
    QMenu* Data1 = nullptr;
    // "&Tabeller" under "&Handling": a register puts its code tables here
    // (the item shows once it holds any).
    QMenu* Tabeller1 = nullptr;
    QMenu* popGrid = nullptr;
    QTimer* timerBrowse = nullptr;
    QTimer* tmChildUpdate = nullptr;
    QAction* DataSetFirst1 = nullptr;
    QAction* DataSetPrior1 = nullptr;
    QAction* DataSetNext1 = nullptr;
    QAction* DataSetLast1 = nullptr;
    QAction* DataSetInsert1 = nullptr;
    QAction* DataSetDelete1 = nullptr;
    QAction* acPrint = nullptr;
    QAction* acExcel = nullptr;
    QAction* acMarkAll = nullptr;
    QAction* acSpeedEdit = nullptr;
    QAction* pne1 = nullptr;
    QAction* EditCopy1 = nullptr;
    QAction* EditCut1 = nullptr;
    QAction* EditPaste1 = nullptr;
    QAction* Mappeliste1 = nullptr;
    QAction* acFind = nullptr;
    QAction* HelpContents1 = nullptr;
    QAction* bClose = nullptr;
    // History: hidden until that service exists. The label actions are shown
    // when the rows have an addressee field (REKV, VIRID or KUNDE).
    QAction* acHistorikk = nullptr;
    QAction* acLabelprint = nullptr;
    QAction* acLabelDlg = nullptr;

    // The list's own tools (search panel, sort, tree) build into its parts.
    friend class TBrowseTools;

private:
    void BuildActions();
    void BuildMenus();
    void BuildToolBar();
    void UpdateHelpKey();
    QWidget* OutlookPanel() const;
    void OnStateChange();
    void OnDataChange();
    void OnChildUpdateTimer();
    void OnGridKey(int key, Qt::KeyboardModifiers mods, bool& handled);
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool HostRecordIsBeingEdited() const;

    // The list as messages name it: its caption.
    QString ShownName() const;
    int SelectedRowCount() const;
    void GiveKeysToInnerList(QWidget* focus);

    QMetaObject::Connection focusConnection_;
    bool isChildGrid_ = false;
    bool speedEditing_ = false;
    bool cancellingInsert_ = false;
    bool markStop_ = true;
};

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
#include "uFormServices.h"
#include "uGridManager.h"

#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QMenuBar;
class QTableView;
class QTimer;
class QToolBar;
class QVBoxLayout;
class TfrmEdit;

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

class TfrmBrowse : public QWidget, public TRelationHost, public TListWindow {
    Q_OBJECT
    Q_PROPERTY(bool IsChildGrid READ IsChildGrid)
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
    QString TabName;
    QPointer<QWidget> InfoWin;
    int HelpContext = 100002;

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
    void OpenRow();
    void InsertRecord();
    void DeleteRecords();
    // "&Merk alt": marks row after row from the first to the last (only
    // while the window manager has an active list); Esc in the grid or in
    // the progress window of a long list stops it.
    void MarkAll();
    // Rows marked between two looks at the keyboard.
    int MarkAllStep = 500;
    void SetSpeedEdit(bool on);
    // "&Lukk alle lister": closes every list docked in the main window's list panel.
    void CloseAllLists();
    // A value typed into the grid while speed edit is on: needs the change
    // right, refuses key columns, validates, locks, writes and audits the
    // row the way the record window saves it. True when written.
    bool SpeedEditWrite(int row, int column, const QVariant& value);
    // The record window class that validates and audits speed edits.
    std::function<bool(zv::db::TableDataSet& table, QString& errorText)> SpeedEditValidate;
    std::function<void(const QString& keyValue)> SpeedEditAudit;

    // ---- virtual operations
    virtual QString ChildTableName();
    virtual bool CanDelete();
    virtual void ChildChanged(TfrmBrowse* child);
    virtual void UpdateRelations();
    void PrintList() override;
    void ExportList() override;
    virtual void UpdateInfoWin();
    // The history of the current row's addressee; the label print (tag 1)
    // and label set-up (tag 2). Empty hooks.
    virtual void ShowRowHistory();
    virtual void LabelAction(int tag);

    // TRelationHost
    zv::db::DataSet* RelationDataSet() const override;
    QWidget* RelationHostForm() override { return this; }

    // TListWindow
    QWidget* ListForm() override { return this; }
    QMenuBar* ListMenu() const override { return MainMenu1; }
    QToolBar* ListToolBar() const override { return tbBrowse; }
    QAction* ListPrintAction() const override { return acPrint; }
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
    QMenu* mnuVindu = nullptr;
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
    QAction* acFind = nullptr;
    QAction* HelpContents1 = nullptr;
    QAction* bClose = nullptr;
    // History and labels: hidden until those services exist; their
    // triggers call the hooks below, which do nothing in the base.
    QAction* acHistorikk = nullptr;
    QAction* acLabelprint = nullptr;
    QAction* acLabelDlg = nullptr;

    // The list's own tools (search panel, sort, tree) build into its parts.
    friend class TBrowseTools;

private:
    void BuildActions();
    void BuildMenus();
    void BuildToolBar();
    void FitColumnsToTitles();
    void OnStateChange();
    void OnDataChange();
    void OnChildUpdateTimer();
    void OnGridKey(int key, Qt::KeyboardModifiers mods, bool& handled);
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool HostRecordIsBeingEdited() const;
    int SelectedRowCount() const;

    bool isChildGrid_ = false;
    bool speedEditing_ = false;
    bool cancellingInsert_ = false;
    bool markStop_ = true;
};

/*
 * Implements the list window: a grid over a DataSource with actions, menus, a tool bar and a
 * search combo. It opens record windows for its rows, deletes rows after asking, and offers a
 * speed edit mode that writes typed cell values straight to the table. Each scroll restarts a 500
 * ms timer whose timeout runs UpdateRelations, which moves the sub-lists linked through TChildGrid
 * relations to the current row. A sub-list checks HostRecordShown before acting and calls
 * CatchUpWithHost when its host has moved on. Search, sort, tree and printing are delegated to the
 * TBrowseTools attached once a table is set.
 */
#include "uFrmBrowse.h"

#include "EditCommands.h"
#include "RowName.h"
#include "SpeedEditDelegate.h"

#include <QPointer>

#include "uBrowseSort.h"
#include "uBrowseTools.h"
#include "WindowTeardown.h"

#include "uFrmEdit.h"
#include "uGauge.h"
#include "uGridManager.h"
#include "uHelp.h"
#include "uLabelDlg.h"
#include "uListFilter.h"
#include "zvHistor.h"

#include "core/uGlobals.h"
#include "db/ServerConnection.h"
#include "core/uTraceList.h"

#include "db/DataSource.h"
#include "db/GridModel.h"
#include "db/TableDataSet.h"
#include "sys/ApplicationTitle.h"
#include "sys/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMetaProperty>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <optional>

using zv::db::DataSet;
using zv::db::DataSetEvent;
using zv::db::DataSetState;
using zv::db::TableDataSet;
using zv::sys::DialogButton;
using zv::sys::Dialogs;

namespace {

// The boxes a delete of one of several marked rows would show: questions
// are asked as ever, what only informs is kept for the summary.
class TKeptMessages : public zv::sys::Dialogs {
public:
    // previous_ is declared before scope_, so current() is read before scope_ is built from this
    // object: questions go to the dialogs that were current before.
    TKeptMessages() : previous_(zv::sys::Dialogs::current()), scope_(*this) {}
    QStringList texts;

protected:
    zv::sys::DialogButton show(const zv::sys::DialogMessage& message) override
    {
        // A question still reaches the user through the previous dialogs; anything that only
        // informs is collected and answered Ok without a box.
        if (zv::sys::isQuestion(message.buttons)) return previous_.ask(message);
        texts << message.text;
        return zv::sys::DialogButton::Ok;
    }
    std::optional<QString> showInput(const zv::sys::InputRequest& request) override
    {
        // Input requests pass straight through to the previous dialogs.
        return previous_.input(request);
    }

private:
    zv::sys::Dialogs& previous_;
    zv::sys::ScopedDialogs scope_;
};

// "posten «…»: why", the why on one line.
QString KeptRowText(const QString& name, const QStringList& reasons)
{
    // Several messages become one line; e.g. "Låst.\rPrøv igjen" becomes "Låst. Prøv igjen". With
    // no message at all (a silent refusal) a default reason is used.
    QString why = reasons.join(QLatin1Char(' ')).simplified();
    if (why.isEmpty()) why = QStringLiteral("slettingen ble avvist");
    return name + QStringLiteral(": ") + why;
}

// One line per row, the long lists cut with the number left out.
QString RowLines(const QStringList& rows)
{
    // 30 rows give 25 "- " lines and "... og 5 til".
    constexpr int kShown = 25;
    QStringList lines;
    for (int i = 0; i < rows.size() && i < kShown; ++i) lines << QStringLiteral("- ") + rows[i];
    if (rows.size() > kShown) lines << QStringLiteral("... og %1 til").arg(rows.size() - kShown);
    // '\r' is the line break used throughout these summary texts.
    return lines.join(QLatin1Char('\r'));
}

QString DeleteSummaryText(const QStringList& deleted, const QStringList& kept, int gone)
{
    // Every marked row counts: 3 deleted, 1 kept and 2 gone give "Slettet 3 av 6 poster.".
    const int asked = int(deleted.size() + kept.size()) + gone;
    QString text = QStringLiteral("Slettet %1 av %2 poster.").arg(deleted.size()).arg(asked);
    if (!kept.isEmpty()) text += QStringLiteral("\r\rBeholdt:\r") + RowLines(kept);
    if (gone > 0)
        text += QStringLiteral("\r\r%1 av de merkede postene vises ikke lenger i listen og ble ikke slettet.").arg(gone);
    if (!deleted.isEmpty()) text += QStringLiteral("\r\rSlettet:\r") + RowLines(deleted);
    return text;
}


// Marks the actions whose keys work anywhere in the list.
const char* const kOwnKeys = "zvListKeys";

// The grid's rows: while speed edit is on, the data columns take typed values
// (calculated and lookup columns stay read-only).
class TBrowseGridModel : public zv::db::GridModel {
public:
    // list_ is asked on every flags call, so switching speed edit changes editability without
    // rebuilding the model.
    TBrowseGridModel(zv::db::DataSource* source, TfrmBrowse* list) : GridModel(source, list), list_(list) {}
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = GridModel::flags(index);
        if (!list_->SpeedEditing()) return f;
        const zv::db::Field* field = columnField(index.column());
        // Editable only in speed edit and only for stored, writable fields.
        if (field && field->isData() && !field->readOnly()) f |= Qt::ItemIsEditable;
        return f;
    }

private:
    TfrmBrowse* list_;
};

// The page control a tab sheet belongs to, or nullptr when `page` is none.
QTabWidget* PageControlOf(QWidget* page)
{
    // A QTabWidget keeps its pages in an internal QStackedWidget, so a page's parent is the stack
    // and the stack's parent is the tab widget.
    auto* stack = page ? qobject_cast<QStackedWidget*>(page->parentWidget()) : nullptr;
    return stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
}

QString UpperTableBase(const TableDataSet* t)
{
    // "kunde.dbf" gives "KUNDE"; a null table gives "".
    QString name = t ? t->tableName().toUpper() : QString();
    if (name.endsWith(QStringLiteral(".DBF"))) name.chop(4);
    return name;
}

} // namespace

TfrmBrowse::TfrmBrowse(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmBrowse"));
    setWindowFlag(Qt::FramelessWindowHint, true);
    dsoBrowse = new zv::db::DataSource(this);
    dsoBrowse->setObjectName(QStringLiteral("dsoBrowse"));
    // The data source is made with auto edit off.
    dsoBrowse->setAutoEdit(false);
    // The model asks this list for the speed edit state.
    gridModel = new TBrowseGridModel(dsoBrowse, this);

    layoutMain = new QVBoxLayout(this);
    layoutMain->setContentsMargins(0, 0, 0, 0);
    layoutMain->setSpacing(0);
    // The menus and the tool bar show the actions, so the actions must exist before either is
    // built.
    BuildActions();
    BuildMenus();
    BuildToolBar();
    // The connection is kept because qApp outlives the list; the destructor cuts it first.
    focusConnection_ =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { GiveKeysToInnerList(now); });

    dbgBrowse = new QTableView(this);
    dbgBrowse->setObjectName(QStringLiteral("dbgBrowse"));
    dbgBrowse->setSelectionBehavior(QAbstractItemView::SelectRows);
    dbgBrowse->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Cells cannot be edited until SetSpeedEdit turns triggers on.
    dbgBrowse->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dbgBrowse->setItemDelegate(new TSpeedEditDelegate(this));
    dbgBrowse->setContextMenuPolicy(Qt::CustomContextMenu);
    // The grid gets the focus and key events and the viewport gets the paint events handled in
    // eventFilter.
    dbgBrowse->installEventFilter(this);
    dbgBrowse->viewport()->installEventFilter(this);
    zv::db::bindTableView(dbgBrowse, gridModel);
    layoutMain->addWidget(dbgBrowse, 1);
    // Focusing the list focuses its grid.
    setFocusProxy(dbgBrowse);
    connect(dbgBrowse, &QTableView::doubleClicked, this, [this] { OpenRow(); });
    connect(dbgBrowse, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { popGrid->popup(dbgBrowse->viewport()->mapToGlobal(p)); });

    timerBrowse = new QTimer(this);
    timerBrowse->setObjectName(QStringLiteral("timerBrowse"));
    // Single shot and restarted by each scroll: the sub-lists move once the user has stood still
    // for 500 ms, not on every row passed.
    timerBrowse->setInterval(500);
    timerBrowse->setSingleShot(true);
    connect(timerBrowse, &QTimer::timeout, this, [this] { UpdateRelations(); });
    // Running from the start: the sub-lists a list made while it was being
    // built follow its first row without waiting for the user to move.
    timerBrowse->start();
    tmChildUpdate = new QTimer(this);
    tmChildUpdate->setObjectName(QStringLiteral("tmChildUpdate"));
    // Likewise debounces data changes in a sub-list before its host is told (OnChildUpdateTimer).
    tmChildUpdate->setInterval(500);
    tmChildUpdate->setSingleShot(true);
    connect(tmChildUpdate, &QTimer::timeout, this, [this] { OnChildUpdateTimer(); });

    // Every state or data change of the table refreshes which actions are enabled.
    connect(dsoBrowse, &zv::db::DataSource::stateChange, this, [this] { OnStateChange(); });
    connect(dsoBrowse, &zv::db::DataSource::dataChange, this, [this] { OnDataChange(); });
    // With no data set yet, the navigation, insert and delete actions come out disabled.
    UpdateActions();
}

TfrmBrowse::~TfrmBrowse()
{
    // Focus moves while the widgets of the list are taken down.
    disconnect(focusConnection_);
    // Freed without a close (its host or the main window went): the record
    // windows it owns still hold their changes; the user decides on them now.
    for (TfrmEdit* form : findChildren<TfrmEdit*>(Qt::FindDirectChildrenOnly)) form->SaveBeforeGoing();
    // A sub-list takes its relation with it.
    if (ParentForm) {
        // The relation lives under the host, named "REL" plus this list's objectName.
        if (auto* rel = ParentForm->findChild<TChildGrid*>(QStringLiteral("REL") + objectName(),
                                                             Qt::FindDirectChildrenOnly))
            delete rel;
    }
    // Its parts go after this body: neither the list's handlers nor its
    // tools' (which watch its grid and read the list) may run on them then.
    if (TBrowseTools* tools = TBrowseTools::Of(this)) tools->ListGoing();
    DisconnectPartsFrom(this, this);
}

void TfrmBrowse::BuildActions()
{
    // Each action is added to the list with WidgetWithChildrenShortcut, so its key fires only
    // while the focus is inside the list.
    auto make = [this](const char* name, const QString& text, const QKeySequence& key = {}) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        return a;
    };
    DataSetFirst1 = make("DataSetFirst1", QStringLiteral("&Første"), QKeySequence(QStringLiteral("Ctrl+Alt+F")));
    DataSetPrior1 = make("DataSetPrior1", QStringLiteral("&Tilbake"), QKeySequence(QStringLiteral("Ctrl+Alt+T")));
    DataSetNext1 = make("DataSetNext1", QStringLiteral("&Neste"), QKeySequence(QStringLiteral("Ctrl+Alt+N")));
    DataSetLast1 = make("DataSetLast1", QStringLiteral("&Siste"), QKeySequence(QStringLiteral("Ctrl+Alt+S")));
    DataSetInsert1 = make("DataSetInsert1", QStringLiteral("&Opprett"), QKeySequence(QStringLiteral("Ctrl+N")));
    DataSetDelete1 = make("DataSetDelete1", QStringLiteral("Slett"));
    acPrint = make("acPrint", QStringLiteral("&Skriv ut.."), QKeySequence(QStringLiteral("Ctrl+P")));
    acExcel = make("acExcel", QStringLiteral("Kopier til &Excel"));
    acExcel->setToolTip(QStringLiteral("Kopier til Excel"));
    acMarkAll = make("acMarkAll", QStringLiteral("&Merk alt"), QKeySequence(QStringLiteral("Ctrl+A")));
    acSpeedEdit = make("acSpeedEdit", QStringLiteral("Hurtigredigering"), QKeySequence(Qt::Key_F5));
    acSpeedEdit->setCheckable(true);
    pne1 = make("pne1", QStringLiteral("Å&pne"));
    acFind = make("acFind", QStringLiteral("Sø&k"));
    HelpContents1 = make("HelpContents1", QStringLiteral("&Hjelp"));
    EditCopy1 = make("EditCopy1", QStringLiteral("&Kopier"), QKeySequence(QStringLiteral("Ctrl+C")));
    EditCut1 = make("EditCut1", QStringLiteral("K&lipp ut"), QKeySequence(QStringLiteral("Ctrl+X")));
    EditPaste1 = make("EditPaste1", QStringLiteral("Lim &inn"), QKeySequence(QStringLiteral("Ctrl+V")));
    // The keys belong to the focused edit and the grid; the items only show them.
    for (QAction* a : {EditCopy1, EditCut1, EditPaste1}) a->setShortcutContext(Qt::WidgetShortcut);
    // The other keys work anywhere in the list, but for a list docked in it.
    for (QAction* a : actions())
        if (a->shortcutContext() == Qt::WidgetWithChildrenShortcut) a->setProperty(kOwnKeys, true);
    // Made after the marking, so these keep WidgetWithChildrenShortcut always.
    bClose = make("bClose", QStringLiteral("Lukk"));
    bClose->setToolTip(QStringLiteral("Lukk vinduet"));
    acHistorikk = make("acHistorikk", QStringLiteral("Historikk"), QKeySequence(QStringLiteral("Ctrl+Alt+H")));
    acLabelprint = make("acLabelprint", QStringLiteral("Etiketter: Skriv ut"), QKeySequence(QStringLiteral("Ctrl+Alt+E")));
    // The data values are read by LabelAction: 1 prints labels, 2 opens the label setup.
    acLabelprint->setData(1);
    acLabelDlg = make("acLabelDlg", QStringLiteral("Etiketter: Oppsett"));
    acLabelDlg->setData(2);
    // Labels are offered where the rows name an addressee (UpdateActions).
    for (QAction* a : {acHistorikk, acLabelprint, acLabelDlg}) a->setVisible(false);
    connect(acHistorikk, &QAction::triggered, this, [this] {
        // A pending sub-list update is cancelled before the history is shown.
        timerBrowse->stop();
        ShowRowHistory();
    });
    for (QAction* a : {acLabelprint, acLabelDlg})
        connect(a, &QAction::triggered, this, [this, a] { LabelAction(a->data().toInt()); });

    // Navigation does nothing without an active data set; m is the DataSet member to call.
    auto move = [this](void (DataSet::*m)()) {
        if (DataSet* ds = dsoBrowse->dataSet(); ds && ds->active()) (ds->*m)();
    };
    connect(DataSetFirst1, &QAction::triggered, this, [=] { move(&DataSet::first); });
    connect(DataSetPrior1, &QAction::triggered, this, [=] { move(&DataSet::prior); });
    connect(DataSetNext1, &QAction::triggered, this, [=] { move(&DataSet::next); });
    connect(DataSetLast1, &QAction::triggered, this, [=] { move(&DataSet::last); });
    connect(DataSetInsert1, &QAction::triggered, this, [this] { InsertRecord(); });
    connect(DataSetDelete1, &QAction::triggered, this, [this] { DeleteRecords(); });
    connect(acPrint, &QAction::triggered, this, [this] { PrintList(); });
    connect(acExcel, &QAction::triggered, this, [this] { ExportList(); });
    connect(acMarkAll, &QAction::triggered, this, [this] { MarkAll(); });
    connect(acSpeedEdit, &QAction::toggled, this, [this](bool on) { SetSpeedEdit(on); });
    connect(pne1, &QAction::triggered, this, [this] { OpenRow(); });
    // The clipboard items act on the control the user is in: the search
    // combo, a search row, or the grid's current cell.
    connect(EditCopy1, &QAction::triggered, this, [] { EditFocused(TEditCommand::Copy); });
    connect(EditCut1, &QAction::triggered, this, [] { EditFocused(TEditCommand::Cut); });
    connect(EditPaste1, &QAction::triggered, this, [] { EditFocused(TEditCommand::Paste); });
    connect(bClose, &QAction::triggered, this, [this] { close(); });
    connect(HelpContents1, &QAction::triggered, this, [this] { ShowHelp(HelpContext); });
    // The F1 key depends on whether the list is a window now; changeEvent sets it again when the
    // list is reparented.
    UpdateHelpKey();
}

void TfrmBrowse::UpdateHelpKey()
{
    // Docked, the window around the list has F1 (a second one would make
    // the key ambiguous and neither would run); it finds the list's context
    // from the focused control.
    if (HelpContents1) HelpContents1->setShortcut(isWindow() ? QKeySequence(Qt::Key_F1) : QKeySequence());
}

void TfrmBrowse::BuildMenus()
{
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    // A non-native bar stays a widget inside the list instead of going to a platform menu bar.
    MainMenu1->setNativeMenuBar(false);
    // The groups take the places of the main window's menus of the same
    // group while the list is the area list.
    mnuVis = MainMenu1->addMenu(QStringLiteral("V&is"));
    mnuVis->setObjectName(QStringLiteral("Vis1Browse"));
    mnuVis->menuAction()->setProperty("GroupIndex", 1);
    Mappeliste1 = mnuVis->addAction(QStringLiteral("&Vis outlookfeltet"));
    Mappeliste1->setObjectName(QStringLiteral("Mappeliste1"));
    Mappeliste1->setCheckable(true);
    connect(Mappeliste1, &QAction::triggered, this, [this](bool on) {
        // Without an outlook panel (the window is no TListPanelHost) the toggle does nothing.
        if (QWidget* outlook = OutlookPanel()) outlook->setVisible(on);
    });
    connect(mnuVis, &QMenu::aboutToShow, this, [this] {
        QWidget* outlook = OutlookPanel();
        // The item is hidden where there is no panel; its check follows the panel's visibility
        // within its window, not on screen.
        Mappeliste1->setVisible(outlook != nullptr);
        Mappeliste1->setChecked(outlook && outlook->isVisibleTo(outlook->window()));
    });

    QMenu* edit = MainMenu1->addMenu(QStringLiteral("&Rediger"));
    edit->setObjectName(QStringLiteral("Rediger1Browse"));
    edit->menuAction()->setProperty("GroupIndex", 2);
    edit->addActions({EditCopy1, EditCut1, EditPaste1});
    edit->addSeparator();
    edit->addActions({acMarkAll, DataSetFirst1, DataSetPrior1, DataSetNext1, DataSetLast1});
    edit->addSeparator();
    edit->addActions({DataSetInsert1, DataSetDelete1, acFind, acSpeedEdit});
    connect(edit, &QMenu::aboutToShow, this, [this] {
        // Refreshed each time the menu opens; the clipboard items follow the control that has the
        // focus.
        UpdateActions();
        EditCopy1->setEnabled(CanEditFocused(TEditCommand::Copy));
        EditCut1->setEnabled(CanEditFocused(TEditCommand::Cut));
        EditPaste1->setEnabled(CanEditFocused(TEditCommand::Paste));
    });

    QMenu* action = Data1 = MainMenu1->addMenu(QStringLiteral("&Handling"));
    action->setObjectName(QStringLiteral("Data1"));
    action->menuAction()->setProperty("GroupIndex", 4);
    Tabeller1 = action->addMenu(QStringLiteral("&Tabeller"));
    Tabeller1->setObjectName(QStringLiteral("Tabeller1"));
    action->addActions({acHistorikk, acLabelprint, acLabelDlg});
    action->addSeparator();
    action->addActions({acPrint, acExcel});
    // "&Tabeller" is there for the registers that put their code tables in it.
    connect(action, &QMenu::aboutToShow, this,
            [this] { Tabeller1->menuAction()->setVisible(!Tabeller1->actions().isEmpty()); });
    Tabeller1->menuAction()->setVisible(false);

    mnuVindu = MainMenu1->addMenu(QStringLiteral("Vindu"));
    mnuVindu->setObjectName(QStringLiteral("mnuVindu"));
    mnuVindu->menuAction()->setProperty("GroupIndex", 6);
    QAction* closeAll = mnuVindu->addAction(QStringLiteral("&Lukk alle lister"));
    closeAll->setObjectName(QStringLiteral("Lukkallelister1"));
    connect(closeAll, &QAction::triggered, this, [this] { CloseAllLists(); });
    // setMenuBar puts the bar above everything else in the list's layout.
    layoutMain->setMenuBar(MainMenu1);

    popGrid = new QMenu(this);
    popGrid->setObjectName(QStringLiteral("popGrid"));
    // The popup shares the same actions, so their enabled state is common; aboutToShow refreshes
    // it.
    popGrid->addActions({pne1, DataSetInsert1, DataSetDelete1, acHistorikk, acLabelprint, acLabelDlg, acSpeedEdit});
    connect(popGrid, &QMenu::aboutToShow, this, [this] { UpdateActions(); });
}

QWidget* TfrmBrowse::OutlookPanel() const
{
    // Null when the list's top window is not a TListPanelHost.
    const auto* host = dynamic_cast<const TListPanelHost*>(window());
    return host ? host->OutlookPanel() : nullptr;
}

void TfrmBrowse::BuildToolBar()
{
    tbBrowse = new QToolBar(this);
    tbBrowse->setObjectName(QStringLiteral("tbBrowse"));
    // The buttons show their text only.
    tbBrowse->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tbBrowse->addAction(DataSetInsert1);
    tbBrowse->addActions({DataSetFirst1, DataSetPrior1, DataSetNext1, DataSetLast1});
    tbBrowse->addAction(DataSetDelete1);
    tbBrowse->addAction(acFind);
    tbBrowse->addAction(acPrint);
    tbBrowse->addAction(bClose);
    tbBrowse->addAction(HelpContents1);
    // The buttons carry the names the window manager hides on sub-lists.
    const std::pair<QAction*, const char*> buttons[] = {
        {DataSetInsert1, "bNew"}, {DataSetFirst1, "bFirst"}, {DataSetPrior1, "bPrev"}, {DataSetNext1, "bNext"},
        {DataSetLast1, "bLast"},  {DataSetDelete1, "bDelete"}, {acFind, "bFind"},     {acPrint, "bPrint"},
        {HelpContents1, "bHelp"}};
    for (const auto& [action, name] : buttons)
        if (QWidget* b = tbBrowse->widgetForAction(action)) b->setObjectName(QString::fromLatin1(name));
    // The label starts as "..." until a search sets it.
    lblSok = new QLabel(QStringLiteral("..."), tbBrowse);
    lblSok->setObjectName(QStringLiteral("lblSok"));
    lblSok->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    tbBrowse->addWidget(lblSok);
    cbSok = new TSearchCombo(tbBrowse);
    cbSok->setObjectName(QStringLiteral("cbSok"));
    cbSok->setMinimumWidth(140);
    tbBrowse->addWidget(cbSok);
    // Built before the grid is added in the constructor, so the tool bar sits above the grid.
    layoutMain->addWidget(tbBrowse);
}

// ---------------------------------------------------------------- building

QString TfrmBrowse::ShownName() const
{
    // The caption the user knows the list by; its component name is the
    // program's own business.
    return windowTitle().trimmed().isEmpty() ? QStringLiteral("listen") : QStringLiteral("«") + windowTitle() +
                                                                              QStringLiteral("»");
}

QObject* TfrmBrowse::CreateDataModule(const TDataModuleClass& moduleClass, const QString& name)
{
    try {
        // The factory makes the module with the list as its parent; a name "dmA" on list "lstB"
        // gives "dmAlstB".
        DataModule = moduleClass(this);
        if (DataModule) DataModule->setObjectName(name + objectName());
    } catch (const std::exception& e) {
        // On failure the module is cleared, the error is traced and shown, and null is returned.
        DataModule = nullptr;
        TraceFailure(QStringLiteral("Datamodul til ") + objectName(), e);
        Dialogs::current().message(QStringLiteral("Kunne ikke åpne tabellene til ") + ShownName() + QStringLiteral(":\r") +
                                   QString::fromUtf8(e.what()));
    }
    return DataModule;
}

void TfrmBrowse::SetListDataSet(TableDataSet* table)
{
    // A null table detaches the data source and skips the handler and tools.
    dsoBrowse->setDataSet(table);
    if (table) {
        // Every scroll restarts the delay before the sub-lists follow, in
        // speed edit too: a sub-list always shows the current row's records
        // and gives its new records that row's key. The table may outlive
        // the list (a data module shared with other windows): the handler
        // holds only the timer, which goes with the list. While the list is
        // taken down its own part is gone before the timer, and a search
        // that gives the table back its order still scrolls it then.
        QPointer<QTimer> timer(timerBrowse);
        table->setHandler(DataSetEvent::AfterScroll, [timer](DataSet&) {
            if (timer) timer->start();
        });
    }
    UpdateActions();
    // Tools are made once, for the first table; later tables keep them.
    if (table && !TBrowseTools::Of(this)) new TBrowseTools(*this);
}

TableDataSet* TfrmBrowse::ListTable() const
{
    // Null when the data set is not a TableDataSet.
    return qobject_cast<TableDataSet*>(dsoBrowse->dataSet());
}

DataSet* TfrmBrowse::RelationDataSet() const
{
    return dsoBrowse->dataSet();
}

TfrmEdit* TfrmBrowse::CreateEditForm(const TEditFormClass& editFormClass, const QString& name)
{
    // A name already used makes no new window; the current EditForm is returned.
    if (EditFormNames.contains(name)) return EditForm;
    try {
        TfrmEdit* form = editFormClass(this);
        form->setObjectName(name);
        // The back link is set before show, so the window knows its list from its first event.
        form->Browse = this;
        form->show();
        EditForm = form;
        // The name is recorded so OpenRow's numbering passes over it; ForgetEditForm frees it.
        EditFormNames << name;
        return form;
    } catch (const std::exception& e) {
        TraceFailure(QStringLiteral("Editform til ") + objectName(), e);
        Dialogs::current().message(QStringLiteral("Kunne ikke åpne posten fra ") + ShownName() + QStringLiteral(":\r") +
                                   QString::fromUtf8(e.what()));
        return nullptr;
    }
}

QWidget* TfrmBrowse::CreateInfoWin(const TInfoWinClass& infoWinClass)
{
    try {
        QWidget* w = infoWinClass(this);
        w->setObjectName(objectName() + QStringLiteral("Info"));
        w->setWindowTitle(windowTitle() + QStringLiteral(" [Detaljer]"));
        // Its bottom edge on the list's bottom edge, its left edge on the list's.
        const QPoint bottomLeft = mapToGlobal(QPoint(0, height()));
        // With the list at global (100,200) and 300 high, bottomLeft is (100,500); a window 120
        // high moves to (100,380). A child window gets the point in its parent's coordinates.
        const QPoint at = w->isWindow() || !w->parentWidget() ? bottomLeft
                                                                : w->parentWidget()->mapFromGlobal(bottomLeft);
        w->move(at - QPoint(0, w->height()));
        InfoWin = w;
        return w;
    } catch (const std::exception& e) {
        TraceFailure(QStringLiteral("Infovindu til ") + objectName(), e);
        Dialogs::current().message(QStringLiteral("Kunne ikke vise detaljene i ") + ShownName() + QStringLiteral(":\r") +
                                   QString::fromUtf8(e.what()));
        return nullptr;
    }
}

void TfrmBrowse::LinkChild(TfrmBrowse* childForm, const QString& key)
{
    // The child table name comes from the ChildTableName virtual.
    LinkChildGrid(this, this, childForm, key, ChildTableName());
}

// ---------------------------------------------------------------- keys

QString TfrmBrowse::GetPrimaryKeyExpr()
{
    TableDataSet* t = ListTable();
    if (!t) return {};
    for (const QString& tag : t->tagNames()) {
        // Tag names are compared case-blind against the first 10 characters of PrimaryKey:
        // "kundenummer1" matches tag "KUNDENUMME".
        if (!PrimaryKey.isEmpty() && tag.toUpper() == PrimaryKey.toUpper().left(10)) return t->keyExpression(tag);
    }
    // No matching tag, an empty PrimaryKey included, is reported and gives "".
    Dialogs::current().message(QStringLiteral("Nøkkelen til ") + ShownName() + QStringLiteral(" mangler (") + PrimaryKey +
                               QStringLiteral(")."));
    return {};
}

QString TfrmBrowse::PrimaryKeyVal()
{
    TableDataSet* t = ListTable();
    // "" for no table, an inactive or empty table, or no key expression.
    if (!t || !t->active() || t->isEmpty()) return {};
    const QString expr = GetPrimaryKeyExpr();
    if (expr.isEmpty()) return {};
    try {
        return t->evaluate(expr).toString();
    } catch (const std::exception&) {
        // A failed evaluation becomes a DataError naming the expression and the table.
        throw zv::db::DataError(zv::db::DataError::Kind::Invalid,
                                QStringLiteral("GetPrimaryKey ") + expr + QStringLiteral(" -> ") + t->tableName());
    }
}

void TfrmBrowse::RefreshAt(uint32_t recno)
{
    TableDataSet* t = ListTable();
    // Does nothing while the table is editing.
    if (!t || !t->active() || t->editing()) return;
    t->refresh();
    // A record the list's filter or scope hides (one a record window made or
    // moved to) is not gone to: the list stays on a row the user sees.
    if (recno != 0 && t->bookmarkValid(recno) && t->shows(recno)) {
        try {
            t->gotoRecNo(recno);
        } catch (const std::exception& e) {
            // Failing to go to the record is only traced; the list stays where it is.
            TraceFailure(QStringLiteral("Post nr. ") + QString::number(recno) + QStringLiteral(" i ") + objectName(), e);
        }
    }
    // The details under the list show the record as it was just written.
    if (InfoWin) UpdateInfoWin();
}

// ---------------------------------------------------------------- actions

void TfrmBrowse::UpdateActions()
{
    DataSet* ds = dsoBrowse->dataSet();
    const bool browsing = ds && ds->active() && ds->state() == DataSetState::Browse;
    // A sub-list acts only while it shows the host record the user sees.
    const bool onHost = HostRecordShown();
    DataSetInsert1->setEnabled(browsing && onHost && FormHasRight(Kind, rtCreate));
    // Delete needs a browsing table, the host record shown, the delete right and at least one row.
    DataSetDelete1->setEnabled(browsing && onHost && FormHasRight(Kind, rtDelete) && !ds->isEmpty());
    for (QAction* a : {DataSetFirst1, DataSetPrior1, DataSetNext1, DataSetLast1})
        a->setEnabled(browsing && !ds->isEmpty());
    acSpeedEdit->setEnabled(ds && ds->active() && onHost && FormHasRight(Kind, rtChange));
    pne1->setEnabled(onHost);
    // "&Merk alt" marks in the list the window manager works with.
    acMarkAll->setEnabled(ds && ds->active() && GridManager && GridManager->ActiveForm());
    const bool labels = ds && HasLabelFields(*ds);
    // The label and history items appear only where the data set has the fields for them.
    for (QAction* a : {acLabelprint, acLabelDlg}) a->setVisible(labels);
    acHistorikk->setVisible(ds && HasHistoryKey(*ds));
}

bool TfrmBrowse::HostRecordShown() const
{
    // A list marked as a sub-list without a host window has no relation to
    // keep to: its record windows refuse records without a link value.
    if (!isChildGrid_ || !ParentForm) return true;
    // The relation must exist under the host, point back at this list, and report that it shows
    // the host's current record.
    const auto* rel =
        ParentForm->findChild<TChildGrid*>(QStringLiteral("REL") + objectName(), Qt::FindDirectChildrenOnly);
    return rel && rel->ChildGrid() == this && rel->ShowsHostRecord();
}

void TfrmBrowse::FollowHostRecord()
{
    if (cbSok) {
        // The blocker clears the search text without emitting the combo's signals.
        const QSignalBlocker block(cbSok);
        cbSok->setEditText(QString());
    }
    // Speed edit ends when the rows no longer belong to the host record shown.
    if (speedEditing_ && !HostRecordShown()) SetSpeedEdit(false);
    UpdateActions();
}

void TfrmBrowse::CatchUpWithHost()
{
    if (!isChildGrid_ || !ParentForm) return;
    if (auto* hostList = qobject_cast<TfrmBrowse*>(ParentForm.data())) {
        // A host list's pending update is run now instead of after its delay.
        hostList->timerBrowse->stop();
        hostList->UpdateRelations();
    } else if (auto* hostForm = qobject_cast<TfrmEdit*>(ParentForm.data())) {
        hostForm->UpdateRelations();
    }
    UpdateActions();
}

bool TfrmBrowse::HostRecordIsBeingEdited() const
{
    auto* hostList = qobject_cast<TfrmBrowse*>(ParentForm.data());
    if (!hostList || !hostList->EditForm) return false;
    DataSet* ds = hostList->EditForm->RelationDataSet();
    // True only for a host list whose record window has its data set in edit.
    return ds && ds->editing();
}

std::vector<TfrmEdit*> TfrmBrowse::OpenEditFormsFor(const QString& tableName, const QString& keyValue)
{
    // Collects every visible record window on the same table whose current record's key, evaluated
    // with this list's key expression, equals keyValue.
    std::vector<TfrmEdit*> found;
    const QString expr = PrimaryKey.isEmpty() ? QString() : GetPrimaryKeyExpr();
    if (expr.isEmpty()) return found;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* form = qobject_cast<TfrmEdit*>(w);
        if (!form || !form->isVisible()) continue;
        TableDataSet* t = form->EditTable();
        if (!t || !t->active() || t->isEmpty()) continue;
        QString name = t->tableName().toUpper();
        // The table name is compared uppercase without ".DBF", as UpperTableBase makes tableName.
        if (name.endsWith(QStringLiteral(".DBF"))) name.chop(4);
        if (name != tableName) continue;
        try {
            if (t->evaluate(expr).toString() == keyValue) found.push_back(form);
        } catch (const std::exception& e) {
            // A window whose key cannot be evaluated is traced and passed over.
            TraceFailure(QStringLiteral("Nøkkel i ") + form->windowTitle(), e);
        }
    }
    return found;
}

void TfrmBrowse::OpenRow()
{
    // In speed edit, Enter and double click edit cells instead of opening the row.
    if (speedEditing_) return;
    const zv::db::UserAction opening;
    // A sub-list opens and creates its records on the host's current row,
    // even when the host moved a moment ago.
    if (auto* host = qobject_cast<TfrmBrowse*>(ParentForm.data())) host->FollowCurrentRow();
    if (HostRecordIsBeingEdited()) {
        Dialogs::current().message(
            QStringLiteral("Kan ikke opprette eller endre underposten før du har lagret hovedposten!"));
        return;
    }
    // The host record is still being inserted: it has no key yet for the sub-record.
    if (ParentDataSet && ParentDataSet->active() && ParentDataSet->state() == DataSetState::Insert) {
        Dialogs::current().ask({QStringLiteral("Du må lagre posten først!"), QStringLiteral("Obs !"),
                                zv::sys::DialogIcon::Information});
        return;
    }
    if (!HostRecordShown()) {
        // The rows shown are not the host record's (any more): they are
        // brought up to date, and nothing is opened that the user did not see.
        CatchUpWithHost();
        return;
    }
    // The window manager's active list is set before anything opens.
    if (GridManager) GridManager->SetActiveForm(this);
    TableDataSet* t = ListTable();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard restores the cursor on every return and exception below.
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    // Windows already showing this row are raised instead of opening another; EditForm ends on the
    // last of them.
    if (!EditFormNames.isEmpty() && t && !t->isEmpty()) {
        const auto open = OpenEditFormsFor(UpperTableBase(t), PrimaryKeyVal());
        for (TfrmEdit* form : open) {
            FormTrace(QStringLiteral("Skal vise Editform: ") + form->windowTitle());
            if (form->isMinimized()) form->showNormal();
            form->raise();
            form->activateWindow();
            EditForm = form;
        }
        if (!open.empty()) return;
    }
    if (!EditFormClass) {
        Dialogs::current().message(QStringLiteral("Ikke laget!"));
        return;
    }
    // "edt" and the number of open record windows; a number still taken by a
    // window opened earlier is passed over, so a new record window is made.
    int n = EditFormNames.size();
    while (EditFormNames.contains(QStringLiteral("edt") + QString::number(n))) ++n;
    TfrmEdit* form = CreateEditForm(EditFormClass, QStringLiteral("edt") + QString::number(n));
    if (!form) return;
    try {
        // The new window goes to the list's current record, or 0 without a table.
        form->GotoRecord(t ? t->recNo() : 0);
        form->AddWindowMenuItem();
        FormTrace(QStringLiteral("Laget Editform: ") + form->windowTitle());
    } catch (const std::exception& e) {
        TraceFailure(QStringLiteral("Visning av ") + form->windowTitle(), e);
        Dialogs::current().message(QStringLiteral("Feil ved visning av ") + form->windowTitle() + QStringLiteral(":\r") +
                                   QString::fromUtf8(e.what()));
    }
}

void TfrmBrowse::InsertRecord()
{
    const zv::db::UserAction opening;
    // A new record belongs to the host record the user sees.
    if (!HostRecordShown()) CatchUpWithHost();
    // The count tells whether OpenRow made a new window.
    const int before = EditFormNames.size();
    OpenRow();
    TfrmEdit* form = EditForm;
    TableDataSet* t = ListTable();
    // Stops when no window opened, or when no new one was made and the existing one is hidden
    // (OpenRow refused or returned early).
    if (!form || (EditFormNames.size() == before && !form->isVisible())) return;
    if (!t || t->isEmpty()) return;  // the record window started the new record by itself
    // The flag is set only around the call, so the record window can tell an insert asked for by
    // the list.
    form->InsertFromBrowse = true;
    form->InsertRecord();
    form->InsertFromBrowse = false;
}

int TfrmBrowse::SelectedRowCount() const
{
    // Counts the model's marked rows, not the view's selection.
    return gridModel->markedCount();
}

QStringList TfrmBrowse::ShownColumnFields() const
{
    QStringList names;
    for (int c = 0; c < gridModel->columnCount(); ++c) {
        const zv::db::Field* f = gridModel->columnField(c);
        // Visible columns with a field, in model column order.
        if (f && !dbgBrowse->isColumnHidden(c)) names << f->name();
    }
    return names;
}

QString TfrmBrowse::ShownRowText() const
{
    const DataSet* ds = dsoBrowse->dataSet();
    if (!ds || !ds->active() || ds->isEmpty()) return {};
    QList<const zv::db::Field*> fields;
    for (int c = 0; c < gridModel->columnCount(); ++c)
        if (!dbgBrowse->isColumnHidden(c)) fields << gridModel->columnField(c);
    return ShownFieldsText(fields);
}

QString TfrmBrowse::CurrentRowName()
{
    return RowNameFromText(ShownRowText());
}

void TfrmBrowse::DeleteRecords()
{
    if (!CanDelete()) return;
    if (!HostRecordShown()) {
        // The host moved a moment ago or stands on a record the user cannot
        // see: nothing is deleted, and the list follows the host now.
        CatchUpWithHost();
        return;
    }
    TableDataSet* t = ListTable();
    // The current row must be one the list's filter or scope shows.
    if (!t || !t->active() || t->isEmpty() || !t->shows(t->recNo())) {
        Dialogs::current().message(QStringLiteral("Du må velge hvilken post du vil slette!"));
        return;
    }
    const QString title = zv::sys::applicationTitle();
    // An Abort is swallowed without a box; a DataError shows its message; other exceptions pass
    // on.
    auto deleteCurrent = [t] {
        try {
            t->deleteRecord();
        } catch (const zv::db::Abort&) {
        } catch (const zv::db::DataError& e) {
            Dialogs::current().message(e.message());
        }
    };
    // After the question: the rows asked about are deleted only while the
    // list still shows them for the same host record.
    auto stillShown = [this, t](zv::db::Bookmark b) {
        // Also false when the table was closed or went into edit while the question was open.
        return HostRecordShown() && t->active() && !t->editing() && t->shows(b);
    };
    // More than one marked row takes the batch path; otherwise the current row is deleted.
    if (SelectedRowCount() > 1) {
        const auto marked = gridModel->markedBookmarks();
        // No is the default answer.
        if (!Dialogs::current().yesNo(
                QStringLiteral("Slette disse ") + QString::number(marked.size()) + QStringLiteral(" postene?"),
                title, DialogButton::No))
            return;
        // Each row's refusal is kept for one summary that names the rows
        // kept, why, and the rows deleted.
        QStringList deleted, kept;
        int gone = 0;
        for (zv::db::Bookmark b : marked) {
            // A row the list no longer shows is counted as gone and left alone.
            if (!stillShown(b)) {
                ++gone;
                continue;
            }
            t->gotoBookmark(b);
            const QString name = CurrentRowName();
            // Made per row: the informative boxes of this row's delete become its reasons;
            // questions still reach the user.
            TKeptMessages messages;
            try {
                t->deleteRecord();
                deleted << name;
                // A deleted row is not listed as kept.
                continue;
            } catch (const zv::db::Abort&) {
            } catch (const zv::db::DataError& e) {
                messages.texts << e.message();
            } catch (const std::exception& e) {
                messages.texts << QString::fromUtf8(e.what());
            }
            kept << KeptRowText(name, messages.texts);
        }
        // Marks are cleared whether or not every row went.
        gridModel->clearMarks();
        // A batch where every row was deleted ends without a box.
        if (!kept.isEmpty() || gone > 0)
            Dialogs::current().warning(DeleteSummaryText(deleted, kept, gone), title);
    } else {
        // Bookmark and name are taken before the question; afterwards the row must still be shown,
        // be made current again, and carry the same name, or nothing is deleted.
        const zv::db::Bookmark row = t->bookmark();
        const QString name = CurrentRowName();
        if (!Dialogs::current().yesNo(QStringLiteral("Slette ") + name + QStringLiteral("?"), title, DialogButton::No))
            return;
        if (!stillShown(row)) return;
        if (t->bookmark() != row) t->gotoBookmark(row);
        if (CurrentRowName() != name) return;
        deleteCurrent();
    }
    // Runs after either path, unless the user said No.
    t->refresh();
    UpdateActions();
}

void TfrmBrowse::MarkAll()
{
    DataSet* ds = dsoBrowse->dataSet();
    if (!ds || !ds->active() || !GridManager || !GridManager->ActiveForm()) return;
    // Stopped so the sub-lists do not follow each row as it is marked.
    timerBrowse->stop();
    markStop_ = false;
    const int rows = gridModel->rowCount();
    // At least one row per batch.
    const int step = std::max(1, MarkAllStep);
    // A long list shows its progress; "Avbryt" or Esc there stops as Esc in the grid does.
    std::unique_ptr<TfrmGauge> gauge;
    // The gauge appears only when more than one batch is needed.
    if (rows > step) {
        gauge = std::make_unique<TfrmGauge>(this);
        gauge->setWindowTitle(QStringLiteral("Merk alt"));
        gauge->StatusText = QStringLiteral("Merker rader:");
        gauge->bCancel->show();
        // Closing the gauge sets the stop flag checked between batches.
        connect(gauge.get(), &QDialog::rejected, this, [this] { markStop_ = true; });
        gauge->ReportProgress(1);
    }
    int row = 0;
    try {
        if (rows > 0) gridModel->setCurrentRow(0);
        while (row < rows && !markStop_) {
            // With 250 rows and a step of 100 the batches are 0-99, 100-199 and 200-249, reporting
            // 40, 80 and 100.
            const int end = std::min(rows, row + step);
            for (; row < end; ++row) gridModel->setMarked(row, true);
            // Computed in 64 bits so row*100 cannot overflow int; at least 1 so the gauge never
            // shows 0.
            if (gauge) gauge->ReportProgress(std::max(1, int(qint64(row) * 100 / rows)));
            // Lets Esc in the grid and the gauge's cancel set markStop_ between batches.
            QCoreApplication::processEvents();
            if (gauge && gauge->Cancelled) markStop_ = true;
        }
        // The current row ends on the last row marked.
        if (row > 0) gridModel->setCurrentRow(row - 1);
    } catch (const std::exception& e) {
        Dialogs::current().warning(QString::fromUtf8(e.what()));
    }
    // true again means no marking is under way, which OnGridKey tests.
    markStop_ = true;
    // The sub-lists follow the new current row, except in speed edit.
    if (!speedEditing_) timerBrowse->start();
}

void TfrmBrowse::SetSpeedEdit(bool on)
{
    // Turning on is refused without the change right or while the host record is not shown; the
    // action's check follows.
    if (on && (!FormHasRight(Kind, rtChange) || !HostRecordShown())) on = false;
    speedEditing_ = on;
    // setChecked emits toggled, which calls this again with the same value; the comparison stops
    // that second call here.
    if (acSpeedEdit->isChecked() != on) acSpeedEdit->setChecked(on);
    // Any key typed in a cell starts editing it.
    dbgBrowse->setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                        QAbstractItemView::AnyKeyPressed
                                  : QAbstractItemView::NoEditTriggers);
    // Leaving speed edit lets the sub-lists catch up with the current row.
    if (!on) timerBrowse->start();
}

void TfrmBrowse::FollowCurrentRow()
{
    // Only a pending update is run early; with none the sub-lists are already current.
    if (!timerBrowse->isActive()) return;
    timerBrowse->stop();
    UpdateRelations();
}

void TfrmBrowse::SpeedEditEnter()
{
    DataSet* ds = dsoBrowse->dataSet();
    if (!speedEditing_ || !ds || !ds->active() || ds->isEmpty()) return;
    const QModelIndex at = dbgBrowse->currentIndex();
    const int row = at.isValid() ? at.row() : gridModel->currentRow();
    // Enter moves down a row in the same column, e.g. from row 3 of 10 to row 4.
    if (row + 1 < gridModel->rowCount()) {
        dbgBrowse->setCurrentIndex(gridModel->index(row + 1, at.isValid() ? at.column() : 0));
        return;
    }
    // The last row: a value still pending is written.
    if (!ds->editing()) return;
    try {
        ds->post();
    } catch (const zv::db::Abort&) {
        // The refusal told the user why; the row stays in edit.
    } catch (const std::exception& e) {
        Dialogs::current().message(QString::fromUtf8(e.what()));
    }
}

bool TfrmBrowse::SpeedEditWrite(int row, int column, const QVariant& value)
{
    TableDataSet* t = ListTable();
    zv::db::Field* f = gridModel->columnField(column);
    if (!speedEditing_ || !t || !f || !t->active() || !HostRecordShown()) return false;
    if (!FormHasRight(Kind, rtChange)) {
        Dialogs::current().message(QStringLiteral("Du har ikke tilgang til å lagre endrede data!"));
        return false;
    }
    if (!f->isData() || f->readOnly()) return false;
    QString keyExpr = PrimaryKey.isEmpty() ? QString() : GetPrimaryKeyExpr();
    // Without a named primary key the first index's expression serves.
    if (keyExpr.isEmpty() && !t->tagNames().isEmpty()) keyExpr = t->keyExpression(t->tagNames().first());
    // A field that is part of the key expression cannot be changed here.
    if (!TagKeyField(keyExpr, {f->name()}).isEmpty()) {
        Dialogs::current().message(QStringLiteral("Kan ikke endre primærnøkkel!"));
        return false;
    }
    // Making the row current puts the table on its record, so recNo belongs to that row.
    gridModel->setCurrentRow(row);
    const uint32_t recno = t->recNo();
    // recno 0 means there is no record to write to.
    if (recno == 0) return false;
    // Retries the lock as long as the user answers yes.
    while (!t->lockRecord(recno)) {
        if (zv::sys::HeldDialogs::held()) {
            // Typed into a cell: the question waits until the grid is done
            // with its editor, and the write is tried again from there.
            const zv::db::Bookmark at = gridModel->bookmarkAt(row);
            QMetaObject::invokeMethod(
                this,
                [this, at, column, value] {
                    const int now = gridModel->rowOf(at);
                    if (now >= 0) SpeedEditWrite(now, column, value);
                },
                Qt::QueuedConnection);
            return false;
        }
        if (!Dialogs::current().yesNo(t->lockedRecordText(recno) + QStringLiteral("\r") +
                                          QStringLiteral("Vil du forsøke igjen?"),
                                      QStringLiteral("Lagre")))
            return false;
    }
    // The guard unlocks the record on every path after the lock.
    struct Unlock {
        TableDataSet* t;
        uint32_t r;
        ~Unlock() { t->unlockRecord(r); }
    } unlock{t, recno};
    try {
        t->edit();
        f->setValue(value);
        QString error;
        // A refusal by the validator cancels the change and shows why.
        if (SpeedEditValidate && !SpeedEditValidate(*t, error)) {
            t->cancel();
            Dialogs::current().warning(error, QStringLiteral("Lagre data"));
            return false;
        }
        t->post();
        // The audit callback gets the key value of the record just written.
        if (SpeedEditAudit && !keyExpr.isEmpty()) SpeedEditAudit(t->evaluate(keyExpr).toString());
        return true;
    } catch (const zv::db::Abort&) {
        if (t->editing()) t->cancel();
    } catch (const std::exception& e) {
        if (t->editing()) t->cancel();
        Dialogs::current().message(QString::fromUtf8(e.what()));
    }
    return false;
}

// ---------------------------------------------------------------- virtuals

QString TfrmBrowse::ChildTableName()
{
    // Subclasses name their sub-lists' table; empty by default.
    return {};
}

bool TfrmBrowse::CanDelete()
{
    // Subclasses may refuse; DeleteRecords asks before anything else.
    return true;
}

void TfrmBrowse::ChildChanged(TfrmBrowse*) {}

void TfrmBrowse::UpdateRelations()
{
    const auto relations = findChildren<TChildGrid*>(Qt::FindDirectChildrenOnly);
    // ChildTableName is asked only when there are relations.
    const QString tableName = relations.isEmpty() ? QString() : ChildTableName();
    if (!EditForm) {
        for (TChildGrid* rel : relations) {
            try {
                // Without a record window each relation follows the current row; a failing one is
                // traced and the rest still run.
                rel->UpdateRelation(tableName);
            } catch (const std::exception& e) {
                TraceFailure(QStringLiteral("Relasjon ") + rel->objectName() + QStringLiteral(" i ") + objectName(), e);
            }
        }
        UpdateInfoWin();
        return;
    }
    // With a record window open the sub-lists follow the list only while the
    // user works in the list (the record window keeps the list on its own
    // record) and never while the record window changes its record.
    DataSet* editing = EditForm->RelationDataSet();
    if ((editing && editing->editing()) || !IsActiveForm()) return;
    for (TChildGrid* rel : relations) {
        try {
            rel->UpdateRelation(tableName);
        } catch (const std::exception& e) {
            Dialogs::current().message(QStringLiteral("Kunne ikke kjøre UpdateRelations (Editform <> nil)\r") +
                                       QString::fromUtf8(e.what()) +
                                       (editing ? editing->name() : QString()) + QStringLiteral("\r") +
                                       objectName() + QStringLiteral("\r") +
                                       (rel->ChildGrid() ? rel->ChildGrid()->objectName() : QString()));
            // The first failure shows its message and stops the remaining relations and the info
            // window update.
            return;
        }
    }
    if (InfoWin) UpdateInfoWin();
}

void TfrmBrowse::GiveKeysToInnerList(QWidget* focus)
{
    // A list docked in this one (a tab's sub-list) knows the same keys (F5,
    // Ctrl+N, ...): while the focus is in it, they are its own.
    bool inner = false;
    if (focus && isAncestorOf(focus))
        for (QWidget* w = focus; w && w != this && !inner; w = w->parentWidget()) inner = qobject_cast<TfrmBrowse*>(w);
    // With the focus in an inner list, the outer list's marked keys narrow to WidgetShortcut, so
    // only the inner list's actions match them.
    const Qt::ShortcutContext context = inner ? Qt::WidgetShortcut : Qt::WidgetWithChildrenShortcut;
    for (QAction* a : actions())
        if (!a->shortcut().isEmpty() && a->shortcutContext() != context && a->property(kOwnKeys).toBool())
            a->setShortcutContext(context);
}

bool TfrmBrowse::IsActiveForm() const
{
    const QWidget* focus = QApplication::focusWidget();
    // A focus inside the list makes it active; with no focus widget, only a floating list that is
    // the active window counts.
    if (focus) return focus == this || isAncestorOf(focus);
    return isWindow() && isActiveWindow();
}

void TfrmBrowse::CloseAllLists()
{
    const auto* host = dynamic_cast<const TListPanelHost*>(window());
    QWidget* panel = host ? host->ListPanel() : nullptr;
    if (!panel) return;
    // Each list may refuse to close (closeEvent); the others still get the request.
    for (TfrmBrowse* list : panel->findChildren<TfrmBrowse*>(Qt::FindDirectChildrenOnly)) list->close();
}

// ---------------------------------------------------------------- for other windows

void TfrmBrowse::HideListOnlyTools()
{
    for (QAction* action : {acFind, bClose, HelpContents1}) action->setVisible(false);
    for (QAction* action : tbBrowse->actions()) {
        const QWidget* w = tbBrowse->widgetForAction(action);
        // The label and combo have no named action; they are found through their widgets.
        if (w && (w == lblSok || w == cbSok)) action->setVisible(false);
    }
}

void TfrmBrowse::ListShownAgain()
{
    // Refreshes and stays on the current record, or on none for an empty table.
    if (const TableDataSet* t = ListTable(); t && t->active()) RefreshAt(t->isEmpty() ? 0 : t->recNo());
}

void TfrmBrowse::LendToolsToMain()
{
    // The main window's "Ny", "|<" ... "Skriv ut" carry these out; the tool
    // bar keeps room for the quick search.
    for (TListTool tool : {TListTool::New, TListTool::First, TListTool::Prev, TListTool::Next, TListTool::Last,
                           TListTool::Delete, TListTool::Find, TListTool::Print})
        if (QAction* a = ListToolAction(tool)) tbBrowse->removeAction(a);
}

QAction* TfrmBrowse::ListToolAction(TListTool tool) const
{
    switch (tool) {
    case TListTool::New: return DataSetInsert1;
    case TListTool::First: return DataSetFirst1;
    case TListTool::Prev: return DataSetPrior1;
    case TListTool::Next: return DataSetNext1;
    case TListTool::Last: return DataSetLast1;
    case TListTool::Delete: return DataSetDelete1;
    case TListTool::Find: return acFind;
    case TListTool::Print: return acPrint;
    }
    // Reached only for a value outside the enumeration.
    return nullptr;
}

int TfrmBrowse::AddWindowMenuItem(QAction* item)
{
    if (!mnuVindu) return 0;
    mnuVindu->addAction(item);
    // Returns the menu's item count after adding, "&Lukk alle lister" included; 0 without the
    // menu.
    return int(mnuVindu->actions().size());
}

void TfrmBrowse::RemoveWindowMenuItem(QAction* item)
{
    if (mnuVindu) mnuVindu->removeAction(item);
}

void TfrmBrowse::FollowHostState(DataSetState state)
{
    // The tool bar shows only while the host browses; the grid is disabled while the host inserts.
    tbBrowse->setVisible(state == DataSetState::Browse);
    dbgBrowse->setEnabled(state != DataSetState::Insert);
}

void TfrmBrowse::SetCurrentEditForm(TfrmEdit* form)
{
    EditForm = form;
}

void TfrmBrowse::ForgetEditForm(TfrmEdit* form)
{
    if (!form) return;
    // The name is freed for OpenRow's numbering to use again.
    EditFormNames.removeAll(form->objectName());
    if (EditForm == form) EditForm = nullptr;
}

void TfrmBrowse::PrintList()
{
    if (TBrowseTools* tools = TBrowseTools::Of(this)) tools->PrintList();
}

void TfrmBrowse::ExportList()
{
    if (TBrowseTools* tools = TBrowseTools::Of(this)) tools->PrintList();
}

bool TfrmBrowse::RecordMatches(DataSet& dataSet, const QString& expression)
{
    return DefaultRecordMatches(dataSet, expression);
}

bool TfrmBrowse::TestsItself(const QString&)
{
    return false;
}

void TfrmBrowse::PrepareSearchLookUp(TVxLookUp&) {}

void TfrmBrowse::BuildTree()
{
    if (TBrowseTools* tools = TBrowseTools::Of(this)) tools->Tree->BuildTree();
}

void TfrmBrowse::BeforeFilter(const QString&) {}

void TfrmBrowse::Search()
{
    if (TBrowseTools* tools = TBrowseTools::Of(this)) tools->Search->DoSearch();
}

void TfrmBrowse::ResetSearch()
{
    if (TBrowseTools* tools = TBrowseTools::Of(this)) tools->Search->DoResetSearch();
}

bool TfrmBrowse::ApplyFilter(const QString& expression)
{
    TBrowseTools* tools = TBrowseTools::Of(this);
    if (!tools) return false;
    const bool ok = tools->Search->DoApplyFilter(expression);
    // The search box follows the row the filter leaves current.
    if (tools->Sort->SortColumn >= 0) tools->Sort->ShowCurrentKey();
    return ok;
}

void TfrmBrowse::SetTreeFields(const QString& keyField, const QString& textField, const QString& indexName)
{
    TBrowseTools* tools = TBrowseTools::Of(this);
    if (!tools) return;
    tools->Tree->TreeKeyField = keyField;
    tools->Tree->TreeTextField = textField;
    tools->Tree->TreeIndexName = indexName;
    tools->UpdateTreeAction();
}

const QVector<TSearchFrame*>& TfrmBrowse::SearchFrames() const
{
    // A static empty vector keeps the returned reference valid without tools.
    static const QVector<TSearchFrame*> none;
    const TBrowseTools* tools = TBrowseTools::Of(this);
    return tools ? tools->Search->SearchFrames : none;
}

QString TfrmBrowse::BaseFilter() const
{
    const TBrowseTools* tools = TBrowseTools::Of(this);
    return tools ? tools->Search->BaseFilter : QString();
}

QString TfrmBrowse::BaseScopeValue() const
{
    const TBrowseTools* tools = TBrowseTools::Of(this);
    return tools ? tools->Search->BaseScopeValue : QString();
}

QString TfrmBrowse::SearchText(bool* ok) const
{
    const TBrowseTools* tools = TBrowseTools::Of(this);
    if (!tools) {
        // With no tools there is no search text, and that counts as valid.
        if (ok) *ok = true;
        return {};
    }
    return tools->Search->SearchText(ok);
}

void TfrmBrowse::ShowTreeNodes(const QVector<TTreeNode>& nodes)
{
    if (TBrowseTools* tools = TBrowseTools::Of(this)) tools->ShowTreeNodes(nodes);
}

void TfrmBrowse::UpdateInfoWin() {}

void TfrmBrowse::ShowRowHistory()
{
    ShowHistory(dsoBrowse);
}

void TfrmBrowse::LabelAction(int tag)
{
    // Tag 2 opens the setup; otherwise one row (or none marked) prints the current row and two or
    // more print the marked ones.
    if (tag == 2) LabelDialog(dsoBrowse);
    else if (SelectedRowCount() < 2) Labelprint(dsoBrowse);
    else LabelprintMore(dsoBrowse, gridModel->markedBookmarks());
}

// ---------------------------------------------------------------- events

void TfrmBrowse::OnStateChange()
{
    DataSet* ds = dsoBrowse->dataSet();
    // New records are made in the record window only.
    if (ds && ds->state() == DataSetState::Insert && !cancellingInsert_) {
        cancellingInsert_ = true;
        ds->cancel();
        cancellingInsert_ = false;
    }
    UpdateActions();
}

void TfrmBrowse::OnDataChange()
{
    UpdateActions();
    // Only a sub-list outside speed edit reports changes.
    if (speedEditing_ || !isChildGrid_) return;
    // Only a host that is a list, with its data set active, is told.
    if (qobject_cast<TfrmBrowse*>(ParentForm.data()) && ParentDataSet && ParentDataSet->active())
        tmChildUpdate->start();
}

void TfrmBrowse::OnChildUpdateTimer()
{
    auto* host = qobject_cast<TfrmBrowse*>(ParentForm.data());
    // The host is told only if it is still there and active; the signal goes out either way.
    if (host && ParentDataSet && ParentDataSet->active()) host->ChildChanged(this);
    emit childDataChanged();
}

bool TfrmBrowse::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == dbgBrowse && event->type() == QEvent::FocusIn) dbgBrowseEnter();
    if (watched == dbgBrowse->viewport() && event->type() == QEvent::Paint) dbgBrowseDrawColumnCell();
    if (watched == dbgBrowse && event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        bool handled = false;
        OnGridKey(k->key(), k->modifiers(), handled);
        // A key OnGridKey handled is kept from the grid; others reach it.
        if (handled) return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmBrowse::OnGridKey(int key, Qt::KeyboardModifiers mods, bool& handled)
{
    DataSet* ds = dsoBrowse->dataSet();
    // Esc stops a "Merk alt" under way.
    if (key == Qt::Key_Escape && !markStop_) markStop_ = true;
    // In speed edit only Esc (leave) and Enter (move down or write) are taken; all else goes to
    // the cell editor and does not restart the timer.
    if (speedEditing_) {
        if (key == Qt::Key_Escape) {
            SetSpeedEdit(false);
            handled = true;
        } else if ((key == Qt::Key_Return || key == Qt::Key_Enter) && mods == Qt::NoModifier) {
            SpeedEditEnter();
            handled = true;
        }
        return;
    }
    if (key == Qt::Key_Tab && mods == Qt::ControlModifier) {
        handled = true;
        FocusPageControl();
        return;
    }
    if (key == Qt::Key_Delete && mods == Qt::ControlModifier) {
        handled = true;
        // The key is taken even without the system right, so it never reaches the grid.
        if (FormHasRight(akSystem, rtSystem)) DeleteRecords();
        return;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && mods == Qt::NoModifier) {
        handled = true;
        OpenRow();
        return;
    }
    // Esc or Delete outside edit clears the search text instead of acting on the row.
    if (ds && !ds->editing() && (key == Qt::Key_Escape || (key == Qt::Key_Delete && mods == Qt::NoModifier))) {
        cbSok->setCurrentText(QString());
        handled = true;
        return;
    }
    // Any other key, arrow keys included, restarts the delay before the sub-lists follow.
    if (!speedEditing_) timerBrowse->start();
}

void TfrmBrowse::closeEvent(QCloseEvent* event)
{
    // A record window still visible after close kept its changes at the user's choice, and the
    // list stays open.
    for (TfrmEdit* form : findChildren<TfrmEdit*>(Qt::FindDirectChildrenOnly)) {
        form->close();
        if (form->isVisible()) {
            event->ignore();
            return;
        }
    }
    if (GridManager) {
        GridManager->FormClosed(this);
        GridManager->ResetListHeader();
    }
    // The table is closed and the list deleted once the close goes through.
    if (TableDataSet* t = ListTable()) t->close();
    setAttribute(Qt::WA_DeleteOnClose);
    QWidget::closeEvent(event);
}

void TfrmBrowse::changeEvent(QEvent* event)
{
    // Only a floating list is activated as a window of its own; docked lists
    // follow the focus (dbgBrowseEnter and the window manager).
    if (event->type() == QEvent::ActivationChange && isWindow() && isActiveWindow()) FormActivate();
    // F1 moves between list and host window as the list docks or floats.
    if (event->type() == QEvent::ParentChange) UpdateHelpKey();
    QWidget::changeEvent(event);
}

// ---------------------------------------------------------------- header, menu and focus

void TfrmBrowse::FormActivate()
{
    // Makes this the window manager's active list and shows its header.
    if (!GridManager) return;
    GridManager->SetActiveForm(this);
    GridManager->ShowListHeader(this);
}

void TfrmBrowse::dbgBrowseEnter()
{
    // Entering the grid shows this list's header in the window manager.
    if (GridManager) GridManager->ShowListHeader(this);
    // A sub-list left behind by its host (a record window moved the host
    // while the user worked there) shows the host's record once entered.
    if (isChildGrid_ && !HostRecordShown()) CatchUpWithHost();
    UpdateActions();
}

void TfrmBrowse::dbgBrowseDrawColumnCell()
{
    if (!dsoBrowse->dataSet() || speedEditing_) return;
    // A header still showing the "..." placeholder gets this list's header.
    if (GridManager && GridManager->HeaderText() == QLatin1String("...")) GridManager->ShowListHeader(this);
    // A main list gets its tool bar back once it paints; sub-lists keep theirs as set.
    if (!isChildGrid_ && tbBrowse && tbBrowse->isHidden()) tbBrowse->show();
}

void TfrmBrowse::FocusPageControl()
{
    // A tab widget inside the list comes first; otherwise the tab sheet holding the list, one or
    // two levels up.
    QTabWidget* pages = findChild<QTabWidget*>();
    if (!pages) {
        // The list on a tab sheet, directly or through a panel on it.
        QWidget* holder = parentWidget();
        pages = PageControlOf(holder);
        if (!pages && holder) pages = PageControlOf(holder->parentWidget());
    }
    if (pages) pages->setFocus(Qt::TabFocusReason);
}

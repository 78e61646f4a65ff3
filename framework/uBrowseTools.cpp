/*
 * Attaches a search panel, column-title sorting with quick search, a group tree and per-user
 * column layouts to one list window, and routes the window's input to them. The constructor builds
 * the TBrowseSearch, TBrowseSort and TBrowseTree parts and gives them callbacks into the list. It
 * also reworks the layout so the search panel sits above the grid and a splitter holds the tree
 * and the grid. A single event filter on the grid, the search combo, its line edit and the window
 * handles Ctrl+arrow sorting, quick-search timing, Enter in the combo, and loading and saving
 * columns on show and close. Each watched part is recorded so ListGoing can detach the filter
 * before the list is taken down.
 */
#include "uBrowseTools.h"

#include <algorithm>

#include "uColumnLayout.h"
#include "VlxEdit.h"
#include "VxLookUp.h"
#include "uFrmBrowse.h"
#include "uFrmEdit.h"
#include "uListListing.h"
#include "WindowTeardown.h"

#include "core/uGlobals.h"
#include "core/uSecClass.h"
#include "core/uTraceList.h"
#include "db/GridModel.h"
#include "db/TableDataSet.h"
#include "sys/Clock.h"

#include <QAction>
#include <QComboBox>
#include <QAbstractItemView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QEvent>
#include <QHeaderView>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

TBrowseTools::TBrowseTools(TfrmBrowse& list) : QObject(&list), list_(list)
{
    setObjectName(QStringLiteral("browseTools"));
    // The list's table must already be set: it is dereferenced here, and the search and tree parts
    // are given it by reference.
    zv::db::TableDataSet& table = *list.ListTable();
    Search = new TBrowseSearch(&list, table, list.objectName(), &list);
    // Read each time it is called, so it follows later column changes: the fields behind the
    // grid's columns in column order, skipping any column with no field.
    Search->GridFields = [this] {
        QVector<zv::db::Field*> fields;
        for (int c = 0; c < list_.gridModel->columnCount(); ++c)
            if (zv::db::Field* f = list_.gridModel->columnField(c)) fields << f;
        return fields;
    };
    // The record window is made once from EditFormClass and kept hidden; the QPointer empties if
    // that window is destroyed, so the next call makes another. With no EditFormClass, or when it
    // returns null, this gives null.
    Search->LookupSource = [this]() -> QWidget* {
        if (!LookupSourceForm && list_.EditFormClass) {
            TfrmEdit* form = list_.EditFormClass(&list_);
            if (form) {
                form->hide();
                LookupSourceForm = form;
            }
        }
        return LookupSourceForm;
    };
    // Inserting at the grid's index puts the panel directly above the grid.
    list.layoutMain->insertWidget(list.layoutMain->indexOf(list.dbgBrowse), Search->pnlFind);

    Sort = new TBrowseSort(&list, *list.gridModel, table, list.lblSok, list.cbSok);
    Sort->PrepareSearchLookUp = [this](TVxLookUp& edit) { list_.PrepareSearchLookUp(edit); };
    // Needs Sort to exist already: it gives Sort the search edits and the callback that switches
    // between them.
    PutSearchEdits();
    Tree = new TBrowseTree(&list, table, list.objectName());
    // These take the values the fields hold now; later changes to LocalPath or the search's base
    // filter or scope do not reach the tree.
    Tree->CacheFolder = LocalPath;
    Tree->BaseFilter = Search->BaseFilter;
    Tree->BaseScopeValue = Search->BaseScopeValue;
    Tree->BuildTreeHook = [this] { list_.BuildTree(); };
    // The tree sits left of the grid, behind a splitter.
    brwSplitTreeView = new QSplitter(Qt::Horizontal, &list);
    brwSplitTreeView->setObjectName(QStringLiteral("brwSplitTreeView"));
    // The splitter takes the grid's place: in the list's layout, or in the
    // splitter above a list's bottom panel.
    if (auto* outer = qobject_cast<QSplitter*>(list.dbgBrowse->parentWidget())) {
        const int gridAt = outer->indexOf(list.dbgBrowse);
        outer->insertWidget(gridAt, brwSplitTreeView);
        // The splitter now occupies the grid's former index, so this stretch factor applies to it.
        outer->setStretchFactor(gridAt, 3);
    } else {
        const int gridAt = list.layoutMain->indexOf(list.dbgBrowse);
        list.layoutMain->insertWidget(gridAt, brwSplitTreeView, 1);
    }
    // Adding the grid to the splitter takes it out of its old container; the tree is pane 0 and
    // the grid is pane 1.
    brwSplitTreeView->addWidget(Tree->twBrowse);
    brwSplitTreeView->addWidget(list.dbgBrowse);
    // Only the grid pane grows when the window widens; the tree keeps its width.
    brwSplitTreeView->setStretchFactor(1, 1);

    acUtforsk = new QAction(QStringLiteral("&Utforsk"), &list);
    acUtforsk->setObjectName(QStringLiteral("acUtforsk"));
    acUtforsk->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+U")));
    acUtforsk->setCheckable(true);
    // Stays hidden until UpdateTreeAction finds a tree key on a list that is not a sub-list.
    acUtforsk->setVisible(false);
    list.addAction(acUtforsk);
    connect(acUtforsk, &QAction::toggled, this, [this](bool on) { ShowTree(on); });
    Tilbakestillkolonner1 = new QAction(QStringLiteral("Tilbakestill kolonner"), &list);
    Tilbakestillkolonner1->setObjectName(QStringLiteral("Tilbakestillkolonner1"));
    list.addAction(Tilbakestillkolonner1);
    connect(Tilbakestillkolonner1, &QAction::triggered, this, [this] { ResetColumns(); });
    if (list.popGrid) {
        list.popGrid->insertAction(list.acSpeedEdit, acUtforsk);
        list.popGrid->addAction(Tilbakestillkolonner1);
        // The action's visibility and check mark are refreshed each time the menu opens, because
        // the tree can be shown or hidden elsewhere.
        connect(list.popGrid, &QMenu::aboutToShow, this, &TBrowseTools::UpdateTreeAction);
    }
    // "V&is": the tree, the outlook panel, the columns back as they were.
    if (list.mnuVis) {
        list.mnuVis->insertAction(list.Mappeliste1, acUtforsk);
        list.mnuVis->addAction(Tilbakestillkolonner1);
        connect(list.mnuVis, &QMenu::aboutToShow, this, &TBrowseTools::UpdateTreeAction);
    }
    Watch(list.dbgBrowse);

    // Title clicks sort only on a list that is not a sub-list, while neither the search panel nor
    // the tree is showing.
    Sort->CanSort = [this] {
        return !list_.IsChildGrid() && !Search->pnlFind->isVisible() && !Tree->twBrowse->isVisible();
    };

    // Made checkable so the action's check mark follows the search panel it toggles.
    list.acFind->setCheckable(true);
    connect(list.acFind, &QAction::toggled, this, [this](bool on) { Search->SetPanelVisible(on); });
    list.dbgBrowse->horizontalHeader()->setSectionsClickable(true);
    connect(list.dbgBrowse->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int logical) { Sort->TitleClick(logical); });
    // Only a TSearchCombo gets the drop-down hook and the Enter handling; a plain combo is not
    // watched.
    if (auto* combo = qobject_cast<TSearchCombo*>(list.cbSok)) {
        connect(combo, &TSearchCombo::aboutToDropDown, this, &TBrowseTools::DropDown);
        Watch(combo);
        // An editable combo delivers typed keys to its line edit, so both objects are watched for
        // Enter.
        if (combo->lineEdit()) Watch(combo->lineEdit());
    }
    Watch(&list);
    // A window that is already visible will not get its first Show event here, so its columns load
    // now; otherwise eventFilter loads them on Show.
    if (list.isVisible()) LoadColumns();
}

void TBrowseTools::Watch(QObject* part)
{
    // Each part is kept through a QPointer, so ListGoing skips parts already destroyed.
    part->installEventFilter(this);
    watched_.append(part);
}

void TBrowseTools::ListGoing()
{
    // Each part that is still there: a docked list's search box sits in the
    // main window's tool bar, which may have gone first, or go later.
    for (const QPointer<QObject>& part : std::as_const(watched_))
        if (part) part->removeEventFilter(this);
    // Emptied so that a second call finds nothing left to detach.
    watched_.clear();
    DisconnectPartsFrom(&list_, this);
}

TBrowseTools* TBrowseTools::Of(const TfrmBrowse* list)
{
    // Found by the object name the constructor sets, among direct children only; a null list gives
    // null.
    return list ? list->findChild<TBrowseTools*>(QStringLiteral("browseTools"), Qt::FindDirectChildrenOnly) : nullptr;
}

QString TBrowseTools::ColumnLayoutFile() const
{
    // Without SecClass the user code is empty. For example, window "frmA" and user code "AB" give
    // "frmA.AB.kolonner" in LocalPath.
    return ColumnLayoutPath(LocalPath, list_.objectName(), SecClass ? SecClass->UserCode : QString());
}

void TBrowseTools::LoadColumns()
{
    // The flag is set before loading, so closing saves the grid's columns even when the stored
    // layout was rejected and the columns were reset.
    columnsLoaded_ = true;
    ::LoadColumns(*list_.dbgBrowse, *list_.gridModel, ColumnLayoutFile());
}

void TBrowseTools::SaveColumns()
{
    // A window that never loaded its columns, or one with no LocalPath, writes nothing, so its
    // stored layout is not replaced by untouched columns.
    if (columnsLoaded_ && !LocalPath.isEmpty()) ::SaveColumns(*list_.dbgBrowse, *list_.gridModel, ColumnLayoutFile());
}

// columnsLoaded_ is left as it is, so the next close saves the default columns this produces.
void TBrowseTools::ResetColumns()
{
    ::ResetColumns(*list_.dbgBrowse, *list_.gridModel, ColumnLayoutFile());
}

void TBrowseTools::PrintList()
{
    ListToHTML(list_.windowTitle(), list_.dbgBrowse, zv::sys::Clock::current().now());
}

void TBrowseTools::SearchComboEnter()
{
    // While a row is being edited in place, Enter in the combo does nothing here.
    if (list_.SpeedEditing()) return;
    // A quick search still waiting on its timer runs now, so the row that opens is the one the
    // typed text found.
    if (Sort->tmrSok->isActive()) Sort->tmrSokTimer();
    list_.OpenRow();
}

zv::db::TableDataSet* TBrowseTools::ListCursor()
{
    zv::db::TableDataSet* table = list_.ListTable();
    if (!table || !table->active()) return nullptr;
    // Reused while it is open on the same file as the list's table; when the list's table has
    // moved to another file, it is closed and reopened below.
    if (listCursor_ && listCursor_->active() && listCursor_->filePath() == table->filePath()) return listCursor_;
    if (!listCursor_) {
        listCursor_ = new zv::db::TableDataSet(this);
        listCursor_->setName(QStringLiteral("ListTable"));
    }
    try {
        listCursor_->close();
        listCursor_->setDatabaseName(table->databaseName());
        listCursor_->setTableName(table->tableName());
        listCursor_->open();
        // The orders the list was sorted by (temporary index files) too.
        for (const QString& file : table->indexFiles())
            if (!listCursor_->indexFiles().contains(file, Qt::CaseInsensitive)) listCursor_->addIndexFile(file);
        // The list's order is taken only when the cursor has that tag; otherwise the cursor keeps
        // its own order.
        if (!table->indexName().isEmpty() && listCursor_->tagNames().contains(table->indexName(), Qt::CaseInsensitive))
            listCursor_->setIndexName(table->indexName());
    } catch (const std::exception& e) {
        TraceFailure(QStringLiteral("Andre peker til ") + list_.objectName(), e);
        // On any failure the cursor is left closed and the caller gets null.
        if (listCursor_->active()) listCursor_->close();
        return nullptr;
    }
    return listCursor_;
}

void TBrowseTools::DropDown()
{
    // With no cursor available, the combo's list is not filled.
    if (zv::db::TableDataSet* cursor = ListCursor()) Sort->cbSokDropDown(*cursor);
}

void TBrowseTools::PutSearchEdits()
{
    auto* lookUp = new TVxLookUp(list_.tbBrowse);
    lookUp->setObjectName(QStringLiteral("vxLookUp"));
    // Both edits get the combo's width, so the tool bar looks the same whichever edit shows.
    auto* kal = new TVlxKalDLG(list_.tbBrowse);
    kal->setObjectName(QStringLiteral("vxKal"));
    if (list_.cbSok) {
        lookUp->setFixedWidth(list_.cbSok->sizeHint().width());
        kal->setFixedWidth(list_.cbSok->sizeHint().width());
    }
    // The edits sit right after the search combo, in its place when shown.
    QAction* before = nullptr;
    const QList<QAction*> actions = list_.tbBrowse->actions();
    // For example, tool bar actions [A, combo, B] give B, and the edits go between the combo and
    // B; with the combo last or missing they are appended.
    for (int i = 0; i < actions.size(); ++i)
        if (list_.tbBrowse->widgetForAction(actions[i]) == list_.cbSok && i + 1 < actions.size()) before = actions[i + 1];
    if (before) {
        list_.tbBrowse->insertWidget(before, lookUp);
        list_.tbBrowse->insertWidget(before, kal);
    } else {
        list_.tbBrowse->addWidget(lookUp);
        list_.tbBrowse->addWidget(kal);
    }
    // Sort switches between the combo and the two edits through this callback.
    Sort->ShowSearchEdit = [this](QWidget* edit) { ShowSearchEdit(edit); };
    Sort->SetSearchEdits(lookUp, kal);
}

void TBrowseTools::ShowSearchEdit(QWidget* edit)
{
    // A tool bar's widget shows and hides through its action.
    for (QAction* a : list_.tbBrowse->actions()) {
        QWidget* w = list_.tbBrowse->widgetForAction(a);
        // Only the three search edits are touched, and the one passed in is the one shown; for
        // example, passing vxKal hides the combo and the lookup edit.
        if (w && (w == list_.cbSok || w == Sort->vxLookUp || w == Sort->vxKal)) a->setVisible(w == edit);
    }
}

void TBrowseTools::UpdateTreeAction()
{
    // Offered only on lists with a tree key that are no sub-lists; checked
    // while the tree shows.
    acUtforsk->setVisible(!Tree->TreeKeyField.isEmpty() && !list_.IsChildGrid());
    // Blocked so setting the check mark does not emit toggled, which would call ShowTree and show
    // or hide the tree again.
    const QSignalBlocker block(acUtforsk);
    acUtforsk->setChecked(Tree->twBrowse->isVisible());
}

void TBrowseTools::SizeTreePane()
{
    // The first time the tree shows it takes a narrow strip; the user's
    // later sizing of the splitter stays.
    if (treeSized_) return;
    treeSized_ = true;
    const int width = brwSplitTreeView->width();
    // A quarter of the splitter, clamped to 120–220 pixels. For example, width 1000 gives 250,
    // clamped to 220, and the grid gets 780; width 400 gives 100, raised to 120, and the grid gets
    // 280; width 0 gives 120 and 1.
    const int tree = std::min(220, std::max(120, width / 4));
    brwSplitTreeView->setSizes({tree, std::max(1, width - tree)});
}

void TBrowseTools::ShowTreeNodes(const QVector<TTreeNode>& nodes)
{
    SizeTreePane();
    Tree->ShowNodes(nodes);
    // The tree scopes the list, so all three search edits are hidden while it shows.
    ShowSearchEdit(nullptr);
    UpdateTreeAction();
}

void TBrowseTools::ShowTree(bool on)
{
    // Ignored on lists without a tree key and on sub-lists, which matches when UpdateTreeAction
    // offers the action.
    if (Tree->TreeKeyField.isEmpty() || list_.IsChildGrid()) return;
    // The combo comes back when the tree hides; no edit shows while the tree is visible.
    ShowSearchEdit(on ? nullptr : list_.cbSok);
    if (on) SizeTreePane();
    if (on) Tree->Show();
    else Tree->Hide();
}

bool TBrowseTools::IsCharacterKey(const QKeyEvent& key)
{
    // Shift is allowed, so capitals and shifted signs count; Ctrl, Alt or Meta rule the key out.
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const QString text = key.text();
    // Keys whose text is empty or not printable (Tab, Escape, the arrows) are not character keys.
    return !text.isEmpty() && text.at(0).isPrint();
}

bool TBrowseTools::SortKey(int key, Qt::KeyboardModifiers mods)
{
    // Only Ctrl with no other modifier is taken, so Ctrl+Shift+Left stays with the grid; with no
    // table, or a record being edited, the key also passes on.
    if (mods != Qt::ControlModifier || !list_.ListTable() || list_.ListTable()->editing()) return false;
    const int columns = list_.gridModel->columnCount();
    const int at = Sort->SortColumn;
    if (at < 0 && (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down)) {
        // A list in its table's own order has no sort column yet: the keys
        // sort by the column the cursor is in.
        const QModelIndex current = list_.dbgBrowse->currentIndex();
        // With no current cell, the first column is used.
        Sort->TitleClick(current.isValid() ? current.column() : 0);
        return true;
    }
    switch (key) {
    case Qt::Key_Left:
        // The key is consumed even at an edge: at column 0, Ctrl+Left does nothing and returns
        // true.
        if (at > 0) Sort->TitleClick(at - 1);
        return true;
    case Qt::Key_Right:
        if (at >= 0 && at + 1 < columns) Sort->TitleClick(at + 1);
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Clicking the current sort column again sorts by it again; the header describes this as
        // reversing the order.
        if (at >= 0) Sort->TitleClick(at);
        return true;
    default:
        return false;
    }
}

bool TBrowseTools::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list_.dbgBrowse && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Returning true keeps a Ctrl+arrow the sort used from moving the grid's cursor.
        if (SortKey(key->key(), key->modifiers())) return true;
        // QTimer::start on a running timer restarts it, so the quick search waits until typing
        // pauses.
        if (IsCharacterKey(*key)) Sort->tmrSok->start();
    }
    if (event->type() == QEvent::KeyPress && list_.cbSok
        && (watched == list_.cbSok || watched == list_.cbSok->lineEdit())) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter is left to the combo while its popup list is open, so it picks the highlighted
        // item there; Alt+Enter is also left alone.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::AltModifier)
            && !list_.cbSok->view()->isVisible()) {
            SearchComboEnter();
            return true;
        }
    }
    if (watched == &list_) {
        if (event->type() == QEvent::Show) {
            // Covers a window that was hidden when the tools were made.
            if (!columnsLoaded_) LoadColumns();
            // The order the list opened in marks its column, so the title
            // shows it and Ctrl+arrows sort from there.
            if (!sortMarked_) {
                sortMarked_ = true;
                const QModelIndex current = list_.dbgBrowse->currentIndex();
                // Done on the first Show only; with no current cell the first column is marked.
                Sort->MarkSortColumn(current.isValid() ? current.column() : 0);
            }
        } else if (event->type() == QEvent::Close) {
            SaveColumns();
        }
    }
    // Every event is passed on, including the ones handled above except where true was returned.
    return QObject::eventFilter(watched, event);
}

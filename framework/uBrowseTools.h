// TBrowseTools: the search panel, the sorting by column title with the quick
// search, the group tree and the column layout of one list window, put on
// the window when its table is set. A register's list gives its own record
// test, tree fields and the like through the members of Search, Sort and Tree.
#pragma once

#include "uBrowseSearch.h"
#include "uBrowseSort.h"
#include "uBrowseTree.h"

#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
class QKeyEvent;
class QSplitter;
class TfrmBrowse;

namespace zv::db {
class TableDataSet;
}

class TBrowseTools : public QObject {
    Q_OBJECT
public:
    explicit TBrowseTools(TfrmBrowse& list);

    // The tools of a list window; nullptr before its table is set.
    static TBrowseTools* Of(const TfrmBrowse* list);

    TBrowseSearch* Search = nullptr;
    QAction* acUtforsk = nullptr;
    QAction* Tilbakestillkolonner1 = nullptr;
    QSplitter* brwSplitTreeView = nullptr;
    TBrowseSort* Sort = nullptr;
    TBrowseTree* Tree = nullptr;
    // A hidden record window of the list's register, made the first time the
    // search panel looks for lookup edits; it goes with the list.
    QPointer<QWidget> LookupSourceForm;

    // The file of the list's column layout for the logged-in user.
    QString ColumnLayoutFile() const;
    void LoadColumns();
    void SaveColumns();
    void ResetColumns();
    // "&Skriv ut.." and "Kopier til Excel": the grid as an HTML page.
    void PrintList();
    // "&Utforsk": shows or hides the group tree (lists with a tree key only).
    void ShowTree(bool on);
    // "&Utforsk" is offered by the tree key and checked while the tree shows.
    void UpdateTreeAction();
    // A tree a register's BuildTree built: shown beside the grid and cached.
    void ShowTreeNodes(const QVector<TTreeNode>& nodes);
    // Ctrl+Left / Ctrl+Right sort by the column beside the sort column,
    // Ctrl+Up / Ctrl+Down by the sort column again (reversing it).
    bool SortKey(int key, Qt::KeyboardModifiers mods);
    // A key that types a character (letters, digits, blanks, signs; no
    // Ctrl or Alt): in the grid it restarts the quick search's timer.
    static bool IsCharacterKey(const QKeyEvent& key);
    // Shows one of the tool bar's search edits (the combo, the lookup edit,
    // the date edit) and hides the others; nullptr hides all three.
    void ShowSearchEdit(QWidget* edit);
    // The search combo's list: the next values of the sort column, read
    // through a second cursor on the list's table so the list stays put.
    void DropDown();
    // The second cursor on the list's table (opened on first need, opened
    // again when the list's table changed); nullptr when it cannot be opened.
    zv::db::TableDataSet* ListCursor();
    // The list is being taken down: the events and signals of its grid, its
    // search combo and its other parts no longer come here.
    void ListGoing();

private:
    void PutSearchEdits();
    // Its events come to eventFilter until the list goes.
    void Watch(QObject* part);
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Enter in the search combo: the pending quick search, then the row opens.
    void SearchComboEnter();
    void SizeTreePane();

    TfrmBrowse& list_;
    QList<QPointer<QObject>> watched_;
    bool columnsLoaded_ = false;
    bool sortMarked_ = false;
    bool treeSized_ = false;
    QPointer<zv::db::TableDataSet> listCursor_;
};

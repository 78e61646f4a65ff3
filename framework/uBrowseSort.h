// TBrowseSort: sorting a list by a click on a column title, and the quick
// search of the tool bar, which seeks in the order in force 500 ms after the
// last key. The label shows the sort column's title; the search text shows
// the current record's key after a sort.
#pragma once

#include "uListSort.h"

#include <QComboBox>
#include <QObject>
#include <QString>

#include <functional>

class QColor;
class QLabel;
class QTimer;
class QWidget;
class TVlxKalDLG;
class TVxLookUp;

namespace zv::db {
class GridModel;
class TableDataSet;
}

// The tool bar's search combo: typed text for the quick search and, when
// its list is opened, the next values of the sort column.
class TSearchCombo : public QComboBox {
    Q_OBJECT
public:
    explicit TSearchCombo(QWidget* parent = nullptr);
    void showPopup() override;

signals:
    // Just before the list opens: the time to fill it.
    void aboutToDropDown();
};

class TBrowseSort : public QObject {
    Q_OBJECT
public:
    TBrowseSort(QObject* owner, zv::db::GridModel& model, zv::db::TableDataSet& table, QLabel* lblSok, QComboBox* cbSok);

    QTimer* tmrSok = nullptr;
    // Puts back the titles that read "Kan ikke sortere" 800 ms after the click.
    QTimer* timerColumbus = nullptr;
    QString SortField;
    int SortColumn = -1;
    TListSorter Sorter;
    // False while the list cannot be sorted (tree shown, sub-list, search panel open).
    std::function<bool()> CanSort;
    // The key expression a character column sorts by instead of UP(field).
    std::function<QString(const QString& field)> DefaultExpression;
    // The edits that take the search combo's place: a lookup edit for a
    // lookup column, a date edit for a date column.
    TVxLookUp* vxLookUp = nullptr;
    TVlxKalDLG* vxKal = nullptr;
    void SetSearchEdits(TVxLookUp* lookUp, TVlxKalDLG* kal);
    // Gives the lookup edit its find table and keys before it is shown; the
    // list decides by the search label's text.
    std::function<void(TVxLookUp&)> PrepareSearchLookUp;
    // Shows `edit` (the combo, the lookup edit or the date edit) and hides
    // the other two; a tool bar shows its widgets through their actions.
    std::function<void(QWidget* edit)> ShowSearchEdit;

    // Sorts by the grid column; a second click on the same column reverses.
    void TitleClick(int column);
    // Runs the quick search with the text of the search combo.
    void tmrSokTimer();
    // Fills the search combo's list from `listTable` (a second cursor on the
    // list's table, in the same order) from the list's current record on.
    void cbSokDropDown(zv::db::TableDataSet& listTable);
    // When the list is first shown: the column the order in force is over
    // (the selected one when the key begins with it, else the one whose
    // field comes first in the key) is marked as the sort column, its title
    // on the search label, without changing the order.
    void MarkSortColumn(int selectedColumn);
    void timerColumbusTimer();
    // The lookup edit's text changed: the seek runs at once with it.
    void vxLookUpChange();
    // After the lookup edit's dialog: the seek runs with its result.
    void vxLookUpCustomDlg();
    // The date edit's date changed: seeks the first record at or after it.
    void vxKalChange();

    // The search box shows the current row's value of the sort column (as
    // the grid shows it), all of it selected, so typing replaces it.
    void ShowCurrentKey();

private:
    QString ColumnKeyField(int column) const;
    // The list's order was changed from outside (a window that opens the
    // list in an order of its own): the sort column and the quick search
    // follow it, so typed text is sought in the order it is shown in.
    void FollowOrder();
    void Marked();
    void PaintTitles(int column, const QColor& colour);
    // The column's title and the search label show the list sorted by the
    // column's field.
    void ShowSortedBy(int column, const zv::db::Field& field);
    void ShowEdit(QWidget* edit);
    void ReplaceCombo(QWidget* edit);

    zv::db::GridModel& model_;
    zv::db::TableDataSet& table_;
    QLabel* lblSok_;
    QComboBox* cbSok_;
    QString markedOrder_;   // the order the sort column was marked in
    bool sorting_ = false;
};

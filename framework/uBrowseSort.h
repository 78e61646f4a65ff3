// TBrowseSort: sorting a list by a click on a column title, and the quick
// search of the tool bar, which seeks in the order in force 500 ms after the
// last key. The label shows the sort column's title; the search text shows
// the current record's key after a sort.
#pragma once

#include "uListSort.h"

#include <QObject>
#include <QString>

#include <functional>

class QColor;
class QComboBox;
class QLabel;
class QTimer;

namespace zv::db {
class GridModel;
class TableDataSet;
}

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

    // Sorts by the grid column; a second click on the same column reverses.
    void TitleClick(int column);
    // Runs the quick search with the text of the search combo.
    void tmrSokTimer();
    // Fills the search combo's list from `listTable` (a second cursor on the
    // list's table, in the same order) from the list's current record on.
    void cbSokDropDown(zv::db::TableDataSet& listTable);
    // At construction: when the order in force is a column's key, that column
    // is marked as the sort column without changing the order.
    void MarkSortColumn(int selectedColumn);
    void timerColumbusTimer();

private:
    void ShowCurrentKey();
    void PaintTitles(int column, const QColor& colour);

    zv::db::GridModel& model_;
    zv::db::TableDataSet& table_;
    QLabel* lblSok_;
    QComboBox* cbSok_;
};

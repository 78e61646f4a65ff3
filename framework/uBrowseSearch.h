// TBrowseSearch: the search panel of a list window and the filters it puts
// in force. The panel has one TSearchFrame per grid column and the buttons
// "Søk", "Tilbakestill", "Avansert.." and "Åpne spørring". Every filter it
// sets - a search, an advanced filter, a saved query - keeps the list's base
// filter (the table's filter when the list was made), so a user never sees
// rows the list must hide.
#pragma once

#include "uListFilter.h"
#include "uSearchFrame.h"

#include <QObject>
#include <QPointer>

#include "db/TableDataSet.h"
#include <QVector>

#include <functional>

class QPushButton;
class TVxLookUp;
class QVBoxLayout;
class QWidget;

namespace zv::db {
class Field;
class TableDataSet;
}

// The list the panel searches: its search, reset, filter, record test and
// the moment before a filter is set are its own operations, which a
// register's list may replace. The panel's buttons, its hiding, saved and
// advanced queries all go through them.
class TSearchHost {
public:
    virtual void Search() = 0;
    virtual void ResetSearch() = 0;
    virtual bool ApplyFilter(const QString& expression) = 0;
    virtual bool RecordMatches(zv::db::DataSet& dataSet, const QString& expression) = 0;
    // True for an expression RecordMatches gives a meaning of its own: the
    // filter then tests every record with it, never an index. On a table the
    // database server holds, any other expression is tested by the engine
    // there, as RecordMatches' default does.
    virtual bool TestsItself(const QString& expression) = 0;
    virtual void BeforeFilter(const QString& expression) = 0;
    // Runs after every filter change (the list's sub-list relations).
    virtual void UpdateRelations() = 0;

protected:
    ~TSearchHost() = default;
};

class TBrowseSearch : public QObject {
    Q_OBJECT
public:
    // `owner` holds the panel; `host` is the list whose operations the panel
    // runs (none: the panel's own base operations, the engine's record test).
    TBrowseSearch(QWidget* owner, zv::db::TableDataSet& table, const QString& listName, TSearchHost* host = nullptr);
    ~TBrowseSearch() override;

    QWidget* pnlFind = nullptr;
    QPushButton* sbOk = nullptr;
    QPushButton* sbCancel = nullptr;
    QPushButton* sbAdvanced = nullptr;
    QPushButton* sbOpenQuery = nullptr;
    // Rows 1..n by grid column (index 0 unused).
    QVector<TSearchFrame*> SearchFrames;

    QString BaseFilter;
    QString BaseScopeValue;

    // File choosers; the Qt dialogs in the data folder when unset.
    std::function<QString()> ChooseQueryToOpen;
    std::function<QString()> ChooseQueryToSave;
    // Which fields the rows are for; the dataset's fields when unset.
    std::function<QVector<zv::db::Field*>()> GridFields;
    // The list's record window, kept hidden (made on first need, may
    // throw): its lookup edits lend their find tables to the rows of the
    // same fields. Unset: the rows take typed text only.
    std::function<QWidget*()> LookupSource;
    // The lookup edits put over the rows, by row (index 0 unused; nullptr
    // for a row without one).
    QVector<TVxLookUp*> SearchEdits;

    // Shows or hides the panel; showing builds the rows, hiding resets the search.
    void SetPanelVisible(bool on);
    void BuildRows();
    // Puts a lookup edit over each text row whose field a lookup edit of
    // the record window searches (by its data field or its result key).
    void PutSearchLookUps();

    // The list's operations (the host's, which may be a register's own).
    void Search();
    void ResetSearch();
    bool ApplyFilter(const QString& expression);

    // The base operations the host's run unless a register replaces them.
    // DoSearch builds the expression from the rows under the base filter;
    // DoResetSearch empties the rows and puts the base filter back;
    // DoApplyFilter puts `expression` in force exactly (callers add the base
    // filter where they need it) and is false after an error, shown to the user.
    void DoSearch();
    void DoResetSearch();
    bool DoApplyFilter(const QString& expression);
    void Advanced();
    void OpenQuery();
    // The advanced filter with an expression already built (the dialog's result).
    void ApplyAdvanced(const QString& expression);
    void OpenQueryFile(const QString& path);

    // The expression the rows give now ("" and a message for a date that cannot be read).
    QString SearchText(bool* ok = nullptr) const;

private:
    TSearchHost* host_;
    zv::db::TableDataSet& table_;
    // The table belongs to the list's data module, which may go first.
    QPointer<zv::db::TableDataSet> tableAlive_;
    QString listName_;
    TListFilter filter_;
    QVBoxLayout* rowsLayout_ = nullptr;
    bool rowsBuilt_ = false;
};

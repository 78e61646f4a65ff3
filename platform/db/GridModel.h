// zv::db::GridModel: a table model over the dataset of a data source, for
// QTableView. It holds the bookmarks of the visible records of the current
// order, filters and range as a snapshot (4 bytes a record) and reads rows
// only when the view asks for them, keeping the latest decoded rows in a
// cache; so a list of a million records shows at once. The snapshot is taken
// again when the dataset's order, filters, range or contents change
// (layoutChanged), and a written record's row is read again.
//
// The model keeps its current row and the dataset's current record in step:
// setCurrentRow() moves the dataset, and a move of the dataset is reported by
// currentRowChanged(). Rows can be marked (the grid's multi-selection); marks
// follow the records, not the row numbers. A row style hook colours rows.
#pragma once

#include "DataSource.h"

#include <QAbstractTableModel>
#include <QCache>
#include <QColor>
#include <QElapsedTimer>
#include <QFont>
#include <QHash>
#include <QPointer>
#include <QSet>

#include <functional>
#include <optional>
#include <vector>

class QTableView;

namespace zv::db {

struct RowStyle {
    QColor foreground;   // invalid: the view's own
    QColor background;
    bool bold = false;
};

class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        MarkedRole = Qt::UserRole + 1,  // bool
        BookmarkRole,                   // the row's bookmark
        ValueRole,                      // the field's typed value
    };
    // Called with the dataset reading the row (fields give the row's values).
    using RowStyleHook = std::function<void(const DataSet& row, RowStyle& style)>;

    explicit GridModel(DataSource* source, QObject* parent = nullptr);
    ~GridModel() override;

    DataSource* source() const { return source_; }
    // The fields shown, by name; empty: every visible field of the dataset.
    void setColumns(const QStringList& fieldNames);
    QStringList columns() const;
    Field* columnField(int column) const;
    void setRowStyleHook(RowStyleHook hook);
    // Fields not shown whose values a cell painter needs (an officer code
    // behind a shown name); read with each row and given by extraValue().
    void setExtraFields(const QStringList& fieldNames);
    QVariant extraValue(int row, const QString& fieldName) const;
    // Column titles: a colour (invalid: the view's own) and a text that
    // stands instead of the field's label (empty: the label). Both are kept
    // per column position until changed or cleared.
    void setHeaderForeground(int column, const QColor& colour);
    void setAllHeaderForegrounds(const QColor& colour);
    void setHeaderText(int column, const QString& text);
    QString fieldTitle(int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;

    Bookmark bookmarkAt(int row) const;
    // The row of a bookmark; -1 when it is not in the snapshot.
    int rowOf(Bookmark b) const;
    int currentRow() const { return current_; }
    // Moves the dataset to the row's record. A move a handler refuses (Abort)
    // leaves the dataset where it was and reports its row again.
    void setCurrentRow(int row);
    // Takes the snapshot again (after the program changed what the dataset shows).
    void rebuild();

    // Marks.
    bool isMarked(int row) const;
    void setMarked(int row, bool on);
    void toggleMark(int row);
    // Marks the rows from `from` to `to` (either way round); `keepOthers`
    // false unmarks every other row first.
    void markRange(int from, int to, bool keepOthers);
    void markAll();
    void clearMarks();
    int markedCount() const { return int(markOrder_.size()); }
    // Marked records in the order they were marked.
    std::vector<Bookmark> markedBookmarks() const { return markOrder_; }

    // Rows decoded and kept (for tests and the bench).
    int cachedRows() const { return cache_.size(); }
    // Bytes the snapshot holds.
    size_t snapshotBytes() const { return snapshot_.capacity() * sizeof(Bookmark); }

signals:
    void currentRowChanged(int row);
    void marksChanged();

private:
    struct CachedRow {
        QVector<QString> text;
        QVector<QVariant> value;
        QVector<QVariant> extra;
        RowStyle style;
    };
    const CachedRow* rowData(int row) const;
    void askRowsAhead(int row) const;
    void attach();
    void onLayout();
    void onData(Field* f);
    void onWritten(Bookmark b, bool inserted);
    void followDataSet();
    void emitRow(int row);
    QVector<Field*> shownFields() const;

    QPointer<DataSource> source_;
    QPointer<DataSet> dataSet_;
    QStringList columnNames_;
    QStringList extraNames_;
    QVector<Field*> fields_;
    std::vector<Bookmark> snapshot_;
    mutable QCache<Bookmark, CachedRow> cache_;
    // Rows offered to the dataset's rows-ahead handler lately.
    mutable QSet<Bookmark> offered_;
    mutable QElapsedTimer offeredAt_;
    RowStyleHook styleHook_;
    QHash<int, QColor> headerColours_;
    QHash<int, QString> headerTexts_;
    int current_ = -1;
    bool moving_ = false;
    QSet<Bookmark> marks_;
    std::vector<Bookmark> markOrder_;
};

// Ties a view to a model: the view's current row follows the dataset and a
// click moves the dataset; the view gets fixed row heights (fast for large
// tables). Whenever the model shows other columns, they get their default
// widths (defaultColumnWidths); new or refreshed rows leave the widths as
// they are, so widths the user or a layout set stay.
void bindTableView(QTableView* view, GridModel* model);

// Gives every column its default width: its field's display width, and never
// less than its title needs, drawn bold as the title of the current column is.
void defaultColumnWidths(QTableView* view, const GridModel* model);

} // namespace zv::db

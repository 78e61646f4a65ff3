// zv::db::MemDataSet: rows held in memory with the same field API as every
// dataset (in place of the original's client data sets). The structure comes
// from the data fields declared before open, or from a source dataset whose
// rows it copies at open and at refresh (the provider of a client data set).
// Orders are named indexes on field lists, optionally case-insensitive or
// descending; text compares in Norwegian letter order (... Z Æ Ø Å).
#pragma once

#include "DataSet.h"

namespace zv::db {

struct MemIndexOptions {
    bool caseInsensitive = false;
    bool descending = false;
};

class MemDataSet : public DataSet {
    Q_OBJECT
public:
    explicit MemDataSet(QObject* parent = nullptr);
    ~MemDataSet() override;

    // Rows are copied from `source` (opened when needed) at open and refresh.
    void setSource(DataSet* source) { source_ = source; }
    DataSet* source() const { return source_; }

    // Named orders. Fields are separated by ";". Changing the order keeps the
    // current record; adding an order under a name already known replaces it
    // (and re-sorts when it is the order in use).
    void addIndex(const QString& name, const QString& fields, MemIndexOptions options = {});
    void setIndexName(const QString& name);
    const QString& indexName() const { return indexName_; }
    // The names of the named orders, in the order they were first added.
    QStringList indexNames() const;
    // An unnamed order on these fields ("" = insertion order).
    void setIndexFieldNames(const QString& fields);
    QString indexFieldNames() const;

    // Moves to the record whose order fields equal `values` (the first ones
    // when fewer values are given; text compares on its own length); false and
    // no move when there is none.
    bool findKey(const QVariantList& values);
    // Moves to the first record at or after `values` in the order (the last
    // record when every key is smaller).
    void findNearest(const QVariantList& values);

    // Removes every row.
    void emptyDataSet();

protected:
    // Datasets that fetch their rows (from the source, a query, ...) answer
    // true and give their columns (used when none are declared) and rows.
    virtual bool fetchesRows() const { return source_ != nullptr; }
    virtual QVector<SourceColumn> fetchColumns();
    virtual void fetchRows(const QVector<SourceColumn>& columns, std::vector<QVector<QVariant>>& rows);

    void doOpen() override;
    void doClose() override;
    bool doFirst() override;
    bool doLast() override;
    bool doNext() override;
    bool doPrior() override;
    bool doGoto(Bookmark b) override;
    bool doExists(Bookmark b) const override;
    Bookmark doBookmark() const override;
    int doRecordCount() const override;
    std::vector<Bookmark> doBookmarks() const override;
    void doLoadCurrent(RecordBuffer& buf) override;
    void doReadRow(Bookmark b, RecordBuffer& buf) const override;
    void doEdit(RecordBuffer& buf) override;
    Bookmark doPost(RecordBuffer& buf, bool inserting) override;
    void doCancel(bool inserting) override;
    bool doDelete() override;
    void doRefresh() override;

private:
    struct Index {
        QString name;
        QStringList fields;
        MemIndexOptions options;
    };
    struct Row {
        QVector<QVariant> values;  // by data column
        bool deleted = false;
    };
    void loadRows();
    void sortRows();
    int compareKey(const Row& row, const QVariantList& key, bool partial) const;
    const Index* activeIndex() const;
    QVector<int> orderColumns() const;

    DataSet* source_ = nullptr;
    QVector<SourceColumn> columns_;
    std::vector<Row> rows_;           // bookmark = position + 1
    std::vector<Bookmark> order_;     // live rows in the current order
    long pos_ = -1;
    std::vector<Index> indexes_;
    QString indexName_;
    Index adHoc_;
};

// Compares two values of one field type; text in Norwegian letter order.
int compareValues(const QVariant& a, const QVariant& b, bool caseInsensitive);

} // namespace zv::db

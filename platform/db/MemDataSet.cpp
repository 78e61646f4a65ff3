/*
 * Keeps a dataset's rows in memory as value vectors, addressed by bookmarks that are their storage
 * position plus one, beside a list of live bookmarks in the current order that the cursor position
 * indexes. Opening takes the columns from the declared data fields or, failing those, from the
 * source, then loads and sorts the rows; refresh reloads and sorts again. Sorting, key searches
 * and the placement of a posted record all go through compareValues, so they agree on one order.
 * Deleted rows keep their slot, flagged, so no other bookmark shifts.
 */
#include "MemDataSet.h"

#include <algorithm>

namespace zv::db {

namespace {

// Æ, Ø and Å sort after Z (and æ, ø, å after z), as Norwegian readers expect.
QString sortText(QString s, bool caseInsensitive)
{
    // Upper-casing first turns æ, ø and å into Æ, Ø and Å, so case-insensitive text only ever
    // meets the first three cases below.
    if (caseInsensitive) s = s.toUpper();
    for (QChar& c : s) {
        switch (c.unicode()) {
        // The replacements are the codes right after Z (0x5A) and z (0x7A), so a compare in code
        // order gives "ZETA" < "ÆRE" < "ØST" < "ÅS".
        case 0xC6: c = QChar(0x5B); break;  // Æ
        case 0xD8: c = QChar(0x5C); break;  // Ø
        case 0xC5: c = QChar(0x5D); break;  // Å
        case 0xE6: c = QChar(0x7B); break;  // æ
        case 0xF8: c = QChar(0x7C); break;  // ø
        case 0xE5: c = QChar(0x7D); break;  // å
        default: break;
        }
    }
    return s;
}

} // namespace

int compareValues(const QVariant& a, const QVariant& b, bool caseInsensitive)
{
    // Invalid and null count alike: two empty values are equal, and an empty value sorts before
    // any other.
    const bool an = a.isNull() || !a.isValid(), bn = b.isNull() || !b.isValid();
    if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
    // The type of a alone picks the comparison, and b is converted to that type.
    switch (a.typeId()) {
    case QMetaType::QString: {
        // The compare is case-sensitive because sortText has already folded case when that was
        // asked for.
        const int c = QString::compare(sortText(a.toString(), caseInsensitive),
                                       sortText(b.toString(), caseInsensitive), Qt::CaseSensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    case QMetaType::QDate: {
        const qint64 x = a.toDate().toJulianDay(), y = b.toDate().toJulianDay();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Two equal flags give 0 and true against false gives 1, so false sorts first.
    case QMetaType::Bool: return int(a.toBool()) - int(b.toBool());
    default: {
        // Every other type, numbers included, compares as double.
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    }
}

MemDataSet::MemDataSet(QObject* parent) : DataSet(parent) {}

MemDataSet::~MemDataSet() = default;

void MemDataSet::addIndex(const QString& name, const QString& fields, MemIndexOptions options)
{
    Index index{name, fields.split(QLatin1Char(';'), Qt::SkipEmptyParts), options};
    // A name is one order: defined again, the new definition replaces the
    // old one (a list re-sorted by another column keeps one "sort" order).
    for (Index& i : indexes_)
        if (i.name.compare(name, Qt::CaseInsensitive) == 0) {
            i.fields = std::move(index.fields);
            i.options = index.options;
            // Only an open dataset that is sorted by this very name is sorted again; if another
            // order is in use, it is left alone.
            if (active() && !indexName_.isEmpty() && indexName_.compare(name, Qt::CaseInsensitive) == 0) {
                checkBrowseMode();
                sortRows();
                resync(true);
            }
            return;
        }
    indexes_.push_back(std::move(index));
}

QStringList MemDataSet::indexNames() const
{
    QStringList names;
    for (const Index& i : indexes_) names << i.name;
    return names;
}

const MemDataSet::Index* MemDataSet::activeIndex() const
{
    // With no name, the unnamed field order is used if it has fields; with neither, null means
    // insertion order.
    if (indexName_.isEmpty()) return adHoc_.fields.isEmpty() ? nullptr : &adHoc_;
    for (const Index& i : indexes_)
        if (i.name.compare(indexName_, Qt::CaseInsensitive) == 0) return &i;
    return nullptr;
}

void MemDataSet::setIndexName(const QString& name)
{
    // An empty name is accepted, and because the unnamed order is also cleared below, it returns
    // to insertion order.
    if (!name.isEmpty()) {
        const bool known = std::any_of(indexes_.begin(), indexes_.end(), [&](const Index& i) {
            return i.name.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (!known)
            throw DataError(xb::Error::Kind::NotFound,
                            QStringLiteral("Indeksen %1 finnes ikke i %2").arg(name, displayName()));
    }
    indexName_ = name;
    // A named order and an unnamed one exclude each other.
    adHoc_ = {};
    if (active()) {
        checkBrowseMode();
        sortRows();
        resync(true);
    }
}

void MemDataSet::setIndexFieldNames(const QString& fields)
{
    indexName_.clear();
    adHoc_ = {QString(), fields.split(QLatin1Char(';'), Qt::SkipEmptyParts), {}};
    if (active()) {
        checkBrowseMode();
        sortRows();
        resync(true);
    }
}

QString MemDataSet::indexFieldNames() const { return adHoc_.fields.join(QLatin1Char(';')); }

QVector<int> MemDataSet::orderColumns() const
{
    QVector<int> cols;
    if (const Index* ix = activeIndex())
        for (const QString& n : ix->fields) cols << sourceOf(field(n));
    return cols;
}

void MemDataSet::sortRows()
{
    // The current record's bookmark (0 when there is none) is kept so its position can be found
    // again after reordering.
    const Bookmark at = pos_ >= 0 && pos_ < long(order_.size()) ? order_[size_t(pos_)] : 0;
    order_.clear();
    for (size_t i = 0; i < rows_.size(); ++i)
        if (!rows_[i].deleted) order_.push_back(Bookmark(i + 1));
    const Index* ix = activeIndex();
    if (ix) {
        const QVector<int> cols = orderColumns();
        const bool ci = ix->options.caseInsensitive, desc = ix->options.descending;
        // A stable sort keeps records with equal keys in insertion order; descending flips only
        // the comparison, so equal records stay in insertion order there too.
        std::stable_sort(order_.begin(), order_.end(), [&](Bookmark x, Bookmark y) {
            const Row& a = rows_[x - 1];
            const Row& b = rows_[y - 1];
            for (int c : cols) {
                const int r = compareValues(a.values[c], b.values[c], ci);
                if (r != 0) return desc ? r > 0 : r < 0;
            }
            return false;
        });
    }
    // When the remembered record is no longer there, the position stays -1.
    pos_ = -1;
    if (at != 0) {
        auto it = std::find(order_.begin(), order_.end(), at);
        if (it != order_.end()) pos_ = long(it - order_.begin());
    }
}

int MemDataSet::compareKey(const Row& row, const QVariantList& key, bool partial) const
{
    const Index* ix = activeIndex();
    const QVector<int> cols = orderColumns();
    const bool ci = ix && ix->options.caseInsensitive;
    // Only as many order fields as there are key values take part; one value against a two-field
    // order matches on the first field alone.
    const int n = int(std::min<qsizetype>(cols.size(), key.size()));
    for (int i = 0; i < n; ++i) {
        const QVariant& have = row.values[cols[i]];
        QVariant want = key[i];
        // For a partial match the row's text is cut to the key's length, so the key "Han" matches
        // "Hansen" ("Hansen".left(3) == "Han").
        if (partial && have.typeId() == QMetaType::QString) {
            const QString w = want.toString();
            const int r = compareValues(have.toString().left(int(w.size())), w, ci);
            if (r != 0) return r;
            continue;
        }
        const int r = compareValues(have, want, ci);
        if (r != 0) return r;
    }
    return 0;
}

bool MemDataSet::findKey(const QVariantList& values)
{
    if (!activeIndex())
        throw DataError(xb::Error::Kind::Invalid, QStringLiteral("%1 har ingen aktiv indeks").arg(displayName()));
    // The scan is linear and in order, so the first match is the first such record in the order.
    for (size_t i = 0; i < order_.size(); ++i) {
        if (compareKey(rows_[order_[i] - 1], values, true) == 0) {
            beginScroll();
            pos_ = long(i);
            finishScroll(true);
            return true;
        }
    }
    return false;
}

void MemDataSet::findNearest(const QVariantList& values)
{
    if (!activeIndex())
        throw DataError(xb::Error::Kind::Invalid, QStringLiteral("%1 har ingen aktiv indeks").arg(displayName()));
    const bool desc = activeIndex()->options.descending;
    beginScroll();
    // The default is the last record, for when every record is smaller; on an empty dataset it is
    // -1, and finishScroll is told nothing was found.
    long found = long(order_.size()) - 1;
    for (size_t i = 0; i < order_.size(); ++i) {
        const int c = compareKey(rows_[order_[i] - 1], values, false);
        // In a descending order, the first record at or below the key is the first one at or after
        // it in the order.
        if (desc ? c <= 0 : c >= 0) {
            found = long(i);
            break;
        }
    }
    pos_ = found;
    finishScroll(found >= 0);
}

void MemDataSet::emptyDataSet()
{
    rows_.clear();
    order_.clear();
    // Rows and position are cleared even when the dataset is closed.
    pos_ = -1;
    if (active()) {
        // An edit in progress is cancelled, because the rows it was made against are gone.
        if (editing()) cancel();
        resync(true);
    }
}

QVector<DataSet::SourceColumn> MemDataSet::fetchColumns()
{
    QVector<SourceColumn> cols;
    // Without a source there are no columns, and doOpen then throws.
    if (!source_) return cols;
    if (!source_->active()) source_->open();
    int n = 0;
    for (Field* f : source_->dataFields())
        cols.push_back({f->name(), f->type(), f->size(), f->decimals(), n++});
    return cols;
}

void MemDataSet::fetchRows(const QVector<SourceColumn>& columns, std::vector<QVector<QVariant>>& rows)
{
    if (!source_) return;
    if (!source_->active()) source_->open();
    QVector<Field*> from;
    // Each column's field is looked up in the source by name once, before the row loop.
    for (const SourceColumn& c : columns) from << &source_->field(c.name);
    // Rows are copied in the order of the source's bookmarks, so the n-th row the source gives
    // gets bookmark n here.
    for (Bookmark b : source_->bookmarks()) {
        QVector<QVariant> row(columns.size());
        source_->visitRow(b, [&] {
            for (int i = 0; i < from.size(); ++i) row[i] = from[i]->value();
        });
        rows.push_back(std::move(row));
    }
}

void MemDataSet::loadRows()
{
    // Datasets that do not fetch keep their own rows_; only fetched rows are replaced.
    if (!fetchesRows()) return;
    rows_.clear();
    std::vector<QVector<QVariant>> fetched;
    fetchRows(columns_, fetched);
    rows_.reserve(fetched.size());
    for (auto& values : fetched) {
        Row row;
        row.values = std::move(values);
        // Padding or trimming each row to the column count lets every column index be read without
        // a range check.
        row.values.resize(columns_.size());
        rows_.push_back(std::move(row));
    }
}

void MemDataSet::doOpen()
{
    columns_.clear();
    int n = 0;
    for (Field* f : dataFields())
        columns_.push_back({f->name(), f->type(), f->size(), f->decimals(), n++});
    // Declared data fields win; the source's columns define the structure only when none are
    // declared.
    if (columns_.isEmpty() && fetchesRows()) columns_ = fetchColumns();
    if (columns_.isEmpty())
        throw DataError(xb::Error::Kind::Invalid, QStringLiteral("%1 har ingen felt").arg(displayName()));
    bindFields(columns_);
    loadRows();
    // Rows held from before the open are fitted to the column count, which may have changed.
    for (Row& r : rows_) r.values.resize(columns_.size());
    pos_ = -1;
    sortRows();
}

void MemDataSet::doClose()
{
    order_.clear();
    pos_ = -1;
    // Rows a dataset holds itself survive close; fetched rows are dropped and read again at the
    // next open.
    if (fetchesRows()) rows_.clear();
}

bool MemDataSet::doFirst()
{
    pos_ = order_.empty() ? -1 : 0;
    return pos_ >= 0;
}

bool MemDataSet::doLast()
{
    pos_ = long(order_.size()) - 1;
    return pos_ >= 0;
}

bool MemDataSet::doNext()
{
    if (pos_ + 1 >= long(order_.size())) return false;
    ++pos_;
    return true;
}

bool MemDataSet::doPrior()
{
    if (pos_ <= 0) return false;
    --pos_;
    return true;
}

bool MemDataSet::doGoto(Bookmark b)
{
    // The search is linear; a deleted or unknown bookmark is not in order_, so the answer is
    // false.
    auto it = std::find(order_.begin(), order_.end(), b);
    if (it == order_.end()) return false;
    pos_ = long(it - order_.begin());
    return true;
}

bool MemDataSet::doExists(Bookmark b) const
{
    // Bookmarks start at 1, so 0 never names a record.
    return b >= 1 && b <= rows_.size() && !rows_[b - 1].deleted;
}

Bookmark MemDataSet::doBookmark() const
{
    return pos_ >= 0 && pos_ < long(order_.size()) ? order_[size_t(pos_)] : 0;
}

int MemDataSet::doRecordCount() const { return int(order_.size()); }

std::vector<Bookmark> MemDataSet::doBookmarks() const { return order_; }

void MemDataSet::doReadRow(Bookmark b, RecordBuffer& buf) const
{
    // An unknown or deleted bookmark leaves the buffer as it is.
    if (!doExists(b)) return;
    const Row& row = rows_[b - 1];
    for (Field* f : dataFields()) buf.values[f->index()] = row.values[sourceOf(*f)];
}

void MemDataSet::doLoadCurrent(RecordBuffer& buf) { doReadRow(doBookmark(), buf); }

void MemDataSet::doEdit(RecordBuffer& buf) { doLoadCurrent(buf); }

Bookmark MemDataSet::doPost(RecordBuffer& buf, bool inserting)
{
    Bookmark b = doBookmark();
    if (inserting) {
        Row row;
        row.values.resize(columns_.size());
        rows_.push_back(std::move(row));
        // A new row goes at the end of storage, and its bookmark is the new size: the 6th stored
        // row gets bookmark 6.
        b = Bookmark(rows_.size());
    } else {
        // An edited record is first taken out of the order so it can be placed again by its new
        // values.
        order_.erase(order_.begin() + pos_);
    }
    Row& row = rows_[b - 1];
    for (Field* f : dataFields()) row.values[sourceOf(*f)] = buf.values[f->index()];
    // The record goes after its equals in the order (at the end without one).
    auto at = order_.end();
    if (const Index* ix = activeIndex()) {
        const QVector<int> cols = orderColumns();
        const bool ci = ix->options.caseInsensitive, desc = ix->options.descending;
        // upper_bound places the record after every record equal to it, which is where the stable
        // sort would put the latest one.
        at = std::upper_bound(order_.begin(), order_.end(), b, [&](Bookmark x, Bookmark y) {
            for (int c : cols) {
                const int r = compareValues(rows_[x - 1].values[c], rows_[y - 1].values[c], ci);
                if (r != 0) return desc ? r > 0 : r < 0;
            }
            return false;
        });
    } else if (!inserting) {
        // Without an order, order_ holds ascending bookmarks, so lower_bound puts an edited record
        // back at its old place; an insert goes to the end.
        at = std::lower_bound(order_.begin(), order_.end(), b);
    }
    const auto placed = order_.insert(at, b);
    // The position follows the posted record.
    pos_ = long(placed - order_.begin());
    return b;
}

void MemDataSet::doCancel(bool) {}

bool MemDataSet::doDelete()
{
    const Bookmark b = doBookmark();
    if (b == 0) return !order_.empty();
    // The row stays in rows_, flagged, so the bookmarks after it keep their numbers.
    rows_[b - 1].deleted = true;
    order_.erase(order_.begin() + pos_);
    // After the last record in the order is deleted, the position moves to the new last; when
    // nothing is left it is -1 and the result is false.
    if (pos_ >= long(order_.size())) pos_ = long(order_.size()) - 1;
    return pos_ >= 0;
}

void MemDataSet::doRefresh()
{
    // The source is refreshed first so that its rows are current before they are copied.
    if (source_ && source_->active()) source_->refresh();
    if (fetchesRows()) loadRows();
    sortRows();
}

} // namespace zv::db

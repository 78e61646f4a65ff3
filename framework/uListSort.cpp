/*
 * Orders a list's table by a column and seeks keys in that order. TListSorter keeps tags_ and
 * expressions_ parallel, index for index. BuildExpressionList fills both from the table's tags,
 * and FindEntry and SortBy can match an existing tag only after it has run. SortBy appends each
 * temporary order it creates. The quick-search functions turn typed text or a date into a key of
 * the current order's type, move with findKey and fall back to findNearest. DropDownValues reads
 * values forward from the current record.
 */
#include "uListSort.h"

#include "core/zvUp.h"
#include "db/TableDataSet.h"

#include <QSet>

#include <algorithm>

using zv::db::FieldType;
using zv::db::TableDataSet;

namespace {

// Normalizes an expression to "*KEY*" in upper case, so FindEntry can match a whole key exactly
// and a key's start as "*FIELD+". For example, " name " becomes "*NAME*".
QString entryOf(const QString& key) { return QLatin1Char('*') + key.trimmed().toUpper() + QLatin1Char('*'); }

// The key a temporary index of the field is built on, and the entry it adds.
struct TemporaryKey {
    QString expression;
    QString entry;
};

// A character column's entry is always "*UP(FIELD)*", even when defaultExpression builds the
// index. A later SortBy by the same field therefore finds it through FindEntry's UP() form. Dates
// index as DTOS text so the order runs year first.
TemporaryKey temporaryKey(const QString& f, FieldType type, const QString& defaultExpression)
{
    switch (type) {
    case FieldType::String:
    case FieldType::Memo: {
        const QString expr = defaultExpression.trimmed().isEmpty() ? QStringLiteral("UP(") + f + QLatin1Char(')')
                                                                   : defaultExpression.trimmed();
        return {expr, entryOf(QStringLiteral("UP(") + f + QLatin1Char(')'))};
    }
    case FieldType::Date:
        return {QStringLiteral("DTOS(") + f + QLatin1Char(')'), entryOf(QStringLiteral("DTOS(") + f + QLatin1Char(')'))};
    default:
        return {f, entryOf(f)};
    }
}

} // namespace

TListSorter::TListSorter(TableDataSet& table) : table_(table) {}

void TListSorter::BuildExpressionList()
{
    expressions_.clear();
    tags_.clear();
    // Resetting the count lets up to kMaxTemporary new temporary orders be built against the
    // freshly read tag list.
    temporary_ = 0;
    for (const QString& tag : table_.tagNames()) {
        tags_ << tag;
        expressions_ << entryOf(table_.keyExpression(tag));
    }
}

int TListSorter::FindEntry(const QString& sortField) const
{
    const QString f = sortField.trimmed().toUpper();
    if (f.isEmpty()) return -1;
    // Exact forms are tried in this order: the bare key, UPPER(), UP() and DTOS(). The earliest
    // entry of the first form that matches wins.
    for (const QString& exact : {QLatin1Char('*') + f + QLatin1Char('*'), QStringLiteral("*UPPER(") + f + QStringLiteral(")*"),
                                 QStringLiteral("*UP(") + f + QStringLiteral(")*"),
                                 QStringLiteral("*DTOS(") + f + QStringLiteral(")*")}) {
        const int at = int(expressions_.indexOf(exact));
        if (at >= 0) return at;
    }
    // Failing an exact match, the first compound key that starts with the field is taken.
    // "*NAVN+POSTNR*" matches NAVN, as does a key starting "*IF(NAVN".
    for (int i = 0; i < expressions_.size(); ++i) {
        const QString& e = expressions_[i];
        if (e.contains(QLatin1Char('*') + f + QLatin1Char('+')) || e.contains(QLatin1Char('*') + f + QStringLiteral(" +"))
            || e.contains(QStringLiteral("*IF(") + f))
            return i;
    }
    return -1;
}

TListSorter::Result TListSorter::SortBy(const QString& sortField, FieldType type, const QString& defaultExpression)
{
    const QString f = sortField.trimmed().toUpper();
    if (f.isEmpty()) return Result::Nothing;
    const int at = FindEntry(f);
    if (at >= 0) {
        const QString& tag = tags_[at];
        // Only the first ten characters of the current index name and the tag are compared,
        // case-insensitively. A match means this column already orders the list, so the direction
        // flips.
        if (table_.indexName().left(10).compare(tag.left(10), Qt::CaseInsensitive) == 0) {
            table_.setDescending(!table_.descending());
            return Result::Reversed;
        }
        // Switching to another tag always starts ascending.
        if (table_.descending()) table_.setDescending(false);
        table_.setIndexName(tag);
        return Result::Tag;
    }
    // Once 30 temporary orders exist, or when the table is inactive, no further temporary order is
    // built.
    if (temporary_ >= kMaxTemporary || !table_.active()) return Result::Nothing;
    // The record number is taken before the order changes so the cursor returns to the same record
    // afterwards. A zero means no record, and the goto is skipped.
    const uint32_t recno = table_.recNo();
    const TemporaryKey key = temporaryKey(f, type, defaultExpression);
    QString tag;
    try {
        tag = table_.createTemporaryOrder(key.expression);
    } catch (const zv::db::LockError&) {
        throw LockFailed{};
    }
    ++temporary_;
    tags_ << tag;
    expressions_ << key.entry;
    if (table_.descending()) table_.setDescending(false);
    table_.setIndexName(tag);
    if (recno != 0) table_.gotoRecNo(recno);
    return Result::Temporary;
}

QString QuickSearchKey(const QString& keyExpression, const QString& text)
{
    // Against an UP() key, the text is folded with UpperOem and read back as CP850 so it matches
    // UP's folding. Any other key gets a plain toUpper.
    if (keyExpression.toUpper().contains(QStringLiteral("UP(")))
        return zv::db::decodeText(UpperOem(text), zv::db::CodePage::Cp850);
    return text.toUpper();
}

bool QuickSearch(TableDataSet& table, const QString& text)
{
    const std::optional<zv::db::OrderKey> order = table.currentOrderKey();
    if (!order || text.isEmpty()) return false;
    QVariant key;
    switch (order->type) {
    // Text that does not parse as a number returns false without moving the cursor.
    case FieldType::Float: {
        double v = 0;
        if (!zv::db::parseNumber(text, v)) return false;
        key = v;
        break;
    }
    case FieldType::Date: {
        const QDate d = zv::db::parseDate(text);
        if (!d.isValid()) return false;
        key = d;
        break;
    }
    default: {
        const QString& keyExpression = order->expression;
        // A date key stored as text (DTOS): a typed date is sought as the key
        // holds it, year first.
        if (keyExpression.trimmed().startsWith(QLatin1String("DTOS("), Qt::CaseInsensitive)) {
            // A typed date becomes yyyyMMdd text such as "20061204". Text that does not parse as a
            // date falls through to the ordinary text search.
            if (const QDate d = zv::db::parseDate(text); d.isValid()) {
                key = d.toString(QStringLiteral("yyyyMMdd"));
                break;
            }
        }
        QString k = QuickSearchKey(keyExpression, text);
        // An UP() key is CP850 bytes; the dataset turns the text into the
        // table's code page, so it gets the characters those bytes stand for there.
        if (keyExpression.toUpper().contains(QStringLiteral("UP(")))
            k = zv::db::decodeText(zv::db::encodeText(k, zv::db::CodePage::Cp850), table.codePage());
        key = k;
    }
    }
    // On a miss the cursor still moves to the nearest key, yet the result is false.
    if (table.findKey(key)) return true;
    table.findNearest(key);
    return false;
}

bool QuickSearchDate(TableDataSet& table, const QDate& date)
{
    const std::optional<zv::db::OrderKey> order = table.currentOrderKey();
    if (!order || !date.isValid()) return false;
    // A date order gets the QDate itself; any other order gets yyyyMMdd text, which fits a DTOS
    // key.
    const QVariant key = order->type == FieldType::Date
                             ? QVariant(date)
                             : QVariant(date.toString(QStringLiteral("yyyyMMdd")));
    if (table.findKey(key)) return true;
    table.findNearest(key);
    return false;
}

QStringList DropDownValues(TableDataSet& table, const QString& field, int maxCount)
{
    QStringList out;
    QSet<QString> seen;
    zv::db::Field* f = table.findField(field);
    if (!f || !table.active()) return out;
    // The table is left after the last record read, or at eof, so the caller must reposition it.
    // Values are compared after trimming, so "Oslo " and "Oslo" count once. A maxCount of zero or
    // less returns an empty list.
    while (!table.eof() && out.size() < maxCount) {
        const QString v = f->displayText().trimmed();
        if (!v.isEmpty() && !seen.contains(v)) {
            seen.insert(v);
            out << v;
        }
        table.next();
    }
    return out;
}

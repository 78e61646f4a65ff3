#include "HtmlParts.h"

#include <QStringView>

#include <algorithm>

namespace zv::html {

namespace {

// A table met while reading the page: where its rows start and where it ends.
struct Table {
    std::vector<qsizetype> rows;
    int titleRows = 0;   // leading rows of column titles (<th>)
    bool sections = false;
    // Where its row groups (<tbody>) start: an entry of several rows each.
    std::vector<qsizetype> groups;
    // The section the reading is in: none, <thead> or <tbody>.
    enum { None, Head, Body } in = None;
    // Rows that no group holds (outside every section, or in a <tfoot>, or
    // a <thead> after the groups): such a table is not cut by its groups.
    bool ungrouped = false;
    qsizetype end = -1;  // where its </table> starts
};

int DataRows(const Table& t) { return int(t.rows.size()) - t.titleRows; }

// The table's groups when each of its rows stands in one (a heading group
// before them is the page's head), none when it is not cut by its groups.
size_t Groups(const Table& t) { return t.sections && !t.ungrouped ? t.groups.size() : 0; }

// What a table is cut into: its rows, or its groups of rows.
int Entries(const Table& t) { return t.sections ? int(Groups(t)) : DataRows(t); }

bool IsNameChar(QChar c) { return c.isLetterOrNumber(); }

// The position after the tag that starts at `at` (past its '>'), quotes in
// its attributes respected; the page's end when it never closes.
qsizetype TagEnd(QStringView page, qsizetype at)
{
    QChar quote;
    for (qsizetype i = at + 1; i < page.size(); ++i) {
        const QChar c = page[i];
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'>') {
            return i + 1;
        }
    }
    return page.size();
}

} // namespace

int PageParts::RowsIn(int i) const
{
    const size_t next = size_t(i) + 1;
    return (next < spans_.size() ? spans_[next].firstRow : rows_) - spans_[size_t(i)].firstRow;
}

QString PageParts::Part(const QString& page, int i) const
{
    const Span& s = spans_[size_t(i)];
    QString part;
    part.reserve(head_.size() + (s.to - s.from) + tail_.size());
    part += head_;
    part += QStringView(page).mid(s.from, s.to - s.from);
    part += tail_;
    return part;
}

PageParts CutPage(const QString& text, qsizetype budget, const std::function<bool(int)>& progress)
{
    const QStringView page(text);
    std::vector<Table> open;
    Table longest;
    // Where the rules (<hr>) outside every table end.
    std::vector<qsizetype> rules;
    // Told every so many characters.
    constexpr qsizetype kStep = 1 << 16;
    qsizetype told = 0;
    qsizetype i = 0;
    while (i < page.size()) {
        if (progress && i - told >= kStep) {
            told = i;
            if (!progress(int(i * 100 / page.size()))) return {};
        }
        i = page.indexOf(u'<', i);
        if (i < 0) break;
        const qsizetype at = i;
        if (page.mid(at, 4) == u"<!--") {
            const qsizetype close = page.indexOf(u"-->", at + 4);
            i = close < 0 ? page.size() : close + 3;
            continue;
        }
        qsizetype n = at + 1;
        const bool closing = n < page.size() && page[n] == u'/';
        if (closing) ++n;
        const qsizetype nameFrom = n;
        while (n < page.size() && IsNameChar(page[n])) ++n;
        const QStringView name = page.mid(nameFrom, n - nameFrom);
        i = nameFrom == n ? at + 1 : TagEnd(page, at);
        if (name.isEmpty()) continue;
        const auto is = [&name](const char16_t* tag) { return name.compare(QStringView(tag), Qt::CaseInsensitive) == 0; };
        if (!closing && (is(u"script") || is(u"style"))) {
            // Their text is no markup.
            const qsizetype close = page.indexOf(QString(QStringLiteral("</") + name.toString()), i, Qt::CaseInsensitive);
            i = close < 0 ? page.size() : close;
        } else if (is(u"table")) {
            if (!closing) {
                open.emplace_back();
            } else if (!open.empty()) {
                Table done = std::move(open.back());
                open.pop_back();
                done.end = at;
                if (Entries(done) > Entries(longest)) longest = std::move(done);
            }
        } else if (open.empty() && !closing && is(u"hr")) {
            rules.push_back(i);
        } else if (open.empty()) {
            continue;
        } else if (is(u"thead") || is(u"tbody") || is(u"tfoot")) {
            Table& t = open.back();
            t.sections = true;
            if (closing) {
                t.in = Table::None;
            } else if (is(u"tbody")) {
                t.in = Table::Body;
                t.groups.push_back(at);
            } else if (is(u"thead") && t.groups.empty()) {
                t.in = Table::Head;
            } else {
                t.in = Table::None;
                t.ungrouped = true;
            }
        } else if (closing) {
            continue;
        } else if (is(u"tr")) {
            Table& t = open.back();
            t.rows.push_back(at);
            if (t.in == Table::None) t.ungrouped = true;
        } else if (is(u"th")) {
            Table& t = open.back();
            if (!t.rows.empty() && int(t.rows.size()) - 1 == t.titleRows) ++t.titleRows;
        }
    }
    // Parts of the entries that start at `starts` (the last one ends at
    // `end`). Each part carries what stands around the entries: a page that
    // is long for other things is shown whole.
    const auto cut = [&](const qsizetype* starts, size_t count, qsizetype end, bool entries) {
        PageParts parts;
        if (count < 2) return parts;
        const auto entryEnd = [&](size_t e) { return e + 1 < count ? starts[e + 1] : end; };
        PageParts::Span span{starts[0], starts[0], 0};
        for (size_t e = 0; e < count; ++e) {
            if (span.to > span.from && entryEnd(e) - span.from > budget) {
                parts.spans_.push_back(span);
                span = {span.to, span.to, int(e)};
            }
            span.to = entryEnd(e);
        }
        parts.spans_.push_back(span);
        if (parts.spans_.size() < 2 || starts[0] + (page.size() - end) > budget) return PageParts();
        parts.rows_ = int(count);
        parts.entries_ = entries;
        parts.head_ = text.left(starts[0]);
        parts.tail_ = text.mid(end);
        return parts;
    };
    // A table of entries of several rows each, each in a group of its own,
    // is cut between its groups.
    if (Groups(longest) >= 2) {
        PageParts parts = cut(longest.groups.data(), longest.groups.size(), longest.end, true);
        if (parts.Count() > 0) return parts;
    }
    const size_t first = size_t(longest.titleRows);
    if (!longest.sections && DataRows(longest) >= 2) {
        PageParts parts = cut(longest.rows.data() + first, longest.rows.size() - first, longest.end, false);
        if (parts.Count() > 0) return parts;
    }
    // No table to cut: entries that each end with a rule.
    if (rules.size() < 3) return {};
    return cut(rules.data(), rules.size() - 1, rules.back(), true);
}

} // namespace zv::html

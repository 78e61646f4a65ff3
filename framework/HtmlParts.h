// A long list page (thousands of rows in one table, or of entries each ended
// by a rule) cut into parts the preview shows one at a time: reading and laying out a table of 20,000 rows
// takes half a minute, a part of a few hundred rows a fraction of a second.
// Each part is a page of its own: the page's head (title, headings and the
// table's column titles), some of the table's rows, and what follows the
// table. The rows are cut between rows only, so no row is split or lost.
// A page of entries is cut in the same way after the rule that ends one, and
// a table whose entries take several rows each, each entry's rows in a row
// group (<tbody>) of its own, between its groups: no entry is split.
#pragma once

#include <QString>

#include <functional>
#include <vector>

namespace zv::html {

class PageParts {
public:
    // No parts: the page is to be shown whole (short, or no long table).
    int Count() const { return int(spans_.size()); }
    // The rows of the long table (its column titles not counted), or the
    // entries (ByEntries()) of a page of entries each ended by a rule or of a
    // table whose entries are its row groups.
    int Rows() const { return rows_; }
    bool ByEntries() const { return entries_; }
    // The rows before part `i`, and those in it.
    int FirstRow(int i) const { return spans_[size_t(i)].firstRow; }
    int RowsIn(int i) const;
    // Part `i` of `page` (the text the parts were cut from) as a page.
    QString Part(const QString& page, int i) const;

private:
    friend PageParts CutPage(const QString&, qsizetype, const std::function<bool(int)>&);
    struct Span {
        qsizetype from = 0, to = 0;
        int firstRow = 0;
    };
    QString head_, tail_;
    std::vector<Span> spans_;
    int rows_ = 0;
    bool entries_ = false;
};

// Cuts `page` into parts of about `budget` characters of rows each, by the
// table with the most rows, or with the most row groups when each of its rows
// stands in a <tbody> (one <thead> before them is repeated as the column
// titles); a page with no such table (a journal of entries, each ended by a
// rule, <hr>) is cut between its entries. No parts when it all goes into one,
// when the page has no table it can cut (one in sections with rows outside
// every <tbody>, or a single <tbody>, is kept whole), or when what stands
// around the table is itself longer than `budget`. `progress` is told the percentage read now and then; false stops
// the reading, and no parts are made.
PageParts CutPage(const QString& page, qsizetype budget, const std::function<bool(int percent)>& progress = {});

} // namespace zv::html

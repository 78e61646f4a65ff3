#include "framework/HtmlParts.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// A list page as the lists write it: a heading table, then the list's table
// with its column titles and `rows` rows ("Rad n").
QString ListPage(int rows, const QString& before = {}, const QString& tableAttributes = QStringLiteral(" border=\"1\""))
{
    QString h = QStringLiteral("<html><head><title>Liste</title></head><body>");
    h += QStringLiteral("<table width=\"100%\"><tr><td><b>Arkiv</b></td></tr></table><p>\r\n");
    h += before;
    h += QStringLiteral("<table") + tableAttributes + QStringLiteral(">\r\n<tr><th>Nr</th><th>Dato</th></tr>\r\n");
    for (int r = 1; r <= rows; ++r)
        h += QStringLiteral("<tr><td>Rad %1</td><td>08.08.2026</td></tr>\r\n").arg(r);
    h += QStringLiteral("</table>\r\n<p>Slutt</p></body></html>\r\n");
    return h;
}

// A list of cards as the public post list writes it: a heading table, then
// one table holding `cards` cards of one to three rows ("Kort n", "Fra:",
// "Dok:"), each card's rows in a group of their own; `head` stands before the
// first group.
QString CardPage(int cards, const QString& head = {})
{
    QString h = QStringLiteral("<html><body><table><tr><td>Offentlig postliste</td></tr></table><br>\n<table>\n") + head;
    for (int c = 1; c <= cards; ++c) {
        h += QStringLiteral("<tbody><tr><td>Kort %1</td></tr>").arg(c);
        if (c % 3 != 0) h += QStringLiteral("<tr><td>Fra: Bakeriet</td></tr>");
        if (c % 5 != 0) h += QStringLiteral("<tr><td>Dok: Søknad</td></tr>");
        h += QStringLiteral("</tbody>\n");
    }
    h += QStringLiteral("</table></div></body></html>");
    return h;
}

// The rows of a part, in order.
QStringList RowsOf(const QString& part)
{
    QStringList rows;
    for (const QRegularExpressionMatch& m : QRegularExpression(QStringLiteral("Rad (\\d+)<")).globalMatch(part))
        rows << m.captured(1);
    return rows;
}

// Each part is a page of its own: the heading, the column titles, its rows
// and what follows the table; together the parts hold every row once, in
// order, each part within its budget unless one row is longer.
TEST(HtmlParts, ALongTableIsCutBetweenRowsAndEachPartIsAWholePage)
{
    const QString page = ListPage(1000);
    const int rowChars = int(QStringLiteral("<tr><td>Rad 1000</td><td>08.08.2026</td></tr>\r\n").size());
    const zv::html::PageParts parts = zv::html::CutPage(page, 100 * rowChars);
    ASSERT_GE(parts.Count(), 10);
    ASSERT_LE(parts.Count(), 12);
    EXPECT_EQ(parts.Rows(), 1000);
    QStringList all;
    int counted = 0;
    for (int i = 0; i < parts.Count(); ++i) {
        SCOPED_TRACE(i);
        const QString part = parts.Part(page, i);
        EXPECT_TRUE(part.startsWith(QStringLiteral("<html><head><title>Liste</title></head><body>")));
        EXPECT_EQ(part.count(QStringLiteral("<th>Nr</th>")), 1);
        EXPECT_TRUE(part.endsWith(QStringLiteral("</table>\r\n<p>Slutt</p></body></html>\r\n")));
        EXPECT_EQ(part.count(QStringLiteral("<table")), 2);
        EXPECT_EQ(part.count(QStringLiteral("</table>")), 2);
        const QStringList rows = RowsOf(part);
        EXPECT_EQ(rows.size(), parts.RowsIn(i));
        EXPECT_EQ(parts.FirstRow(i), counted);
        counted += int(rows.size());
        all += rows;
    }
    QStringList expected;
    for (int r = 1; r <= 1000; ++r) expected << QString::number(r);
    EXPECT_EQ(all, expected);
}

// Pages that are shown whole: nothing to cut, or nothing it can cut safely.
TEST(HtmlParts, WhatCannotBeCutBetweenRowsIsShownWhole)
{
    const struct {
        const char* what;
        QString page;
    } cases[] = {
        {"short", ListPage(10)},
        {"one row", ListPage(1)},
        {"no table", QStringLiteral("<html><body>") + QStringLiteral("<p>Avsnitt</p>").repeated(5000) + QStringLiteral("</body></html>")},
        {"rows in sections", ListPage(1000).replace(QStringLiteral("<tr><th>"), QStringLiteral("<tbody><tr><th>"))
                                 .replace(QStringLiteral("</table>\r\n<p>"), QStringLiteral("</tbody></table>\r\n<p>"))},
        {"groups with a row outside them", CardPage(1000).replace(QStringLiteral("</tbody>\n<tbody><tr><td>Kort 500<"),
                                                                  QStringLiteral("</tbody>\n<tr><td>Løs</td></tr><tbody><tr><td>Kort 500<"))},
        {"groups and a foot", CardPage(1000).replace(QStringLiteral("</table></div>"),
                                                     QStringLiteral("<tfoot><tr><td>Sum</td></tr></tfoot></table></div>"))},
        {"a heading group after the groups", CardPage(1000).replace(QStringLiteral("</table></div>"),
                                                                    QStringLiteral("<thead><tr><th>Nr</th></tr></thead></table></div>"))},
        {"a table never closed", ListPage(1000).replace(QStringLiteral("</table>\r\n<p>Slutt"), QStringLiteral("<p>Slutt"))},
        {"a long table in a longer page", ListPage(1000) + QStringLiteral("<p>Avsnitt</p>").repeated(5000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(zv::html::CutPage(c.page, 2000).Count(), 0);
    }
}

// The table cut is the one with the most rows: a table inside a row goes
// with its row, and markup in comments, scripts and quoted attributes is no
// markup.
TEST(HtmlParts, TheLongestTableIsCutAndNestedTablesStayInTheirRow)
{
    const QString nested = QStringLiteral("<tr><td><table><tr><td>a</td></tr><tr><td>b</td></tr><tr><td>c</td></tr></table></td></tr>");
    const QString noise = QStringLiteral("<!-- <table><tr><td>x</td></tr> --><script>var s = '<tr><table>';</script>"
                                         "<p title=\"a > b <tr>\">Merk</p>");
    QString page = ListPage(300, noise, QStringLiteral(" title=\"<table>\" border=\"1\""));
    page.replace(QStringLiteral("<tr><td>Rad 150</td>"), nested + QStringLiteral("<tr><td>Rad 150</td>"));
    const zv::html::PageParts parts = zv::html::CutPage(page, 1000);
    ASSERT_GT(parts.Count(), 1);
    EXPECT_EQ(parts.Rows(), 301);
    int withNested = 0;
    int rows = 0;
    for (int i = 0; i < parts.Count(); ++i) {
        const QString part = parts.Part(page, i);
        EXPECT_TRUE(part.contains(noise));
        if (part.contains(nested)) ++withNested;
        EXPECT_EQ(part.count(QStringLiteral("<table")), part.count(QStringLiteral("</table>")) + 3) << part.toStdString();
        rows += parts.RowsIn(i);
    }
    EXPECT_EQ(withNested, 1);
    EXPECT_EQ(rows, 301);
}

// A journal of entries, each ended by a rule, is cut after the rules: each
// part has the heading, whole entries and the page's foot; a rule inside a
// table ends no entry.
TEST(HtmlParts, AJournalOfEntriesIsCutAfterTheRuleThatEndsOne)
{
    QString page = QStringLiteral("<html><body><div><table><tr><td>Postliste</td></tr><tr><td><hr></td></tr></table></div>"
                                  "<br><hr noshade size=\"1\">\n");
    for (int e = 1; e <= 600; ++e)
        page += QStringLiteral("<p>&nbsp;<b>Jnr: %1/26</b><br>Søknad om skjenkebevilling</p><hr noshade size=\"1\">\n").arg(e);
    page += QStringLiteral("<h5>Miljøkontoret</h5></body></html>");
    const zv::html::PageParts parts = zv::html::CutPage(page, 5000);
    ASSERT_GE(parts.Count(), 10);
    EXPECT_TRUE(parts.ByEntries());
    EXPECT_EQ(parts.Rows(), 600);
    QStringList all;
    for (int i = 0; i < parts.Count(); ++i) {
        SCOPED_TRACE(i);
        const QString part = parts.Part(page, i);
        EXPECT_TRUE(part.startsWith(QStringLiteral("<html><body><div><table><tr><td>Postliste</td></tr>")));
        EXPECT_TRUE(part.endsWith(QStringLiteral("</p><hr noshade size=\"1\">\n<h5>Miljøkontoret</h5></body></html>")));
        QStringList entries;
        for (const QRegularExpressionMatch& m : QRegularExpression(QStringLiteral("Jnr: (\\d+)/26")).globalMatch(part))
            entries << m.captured(1);
        EXPECT_EQ(entries.size(), parts.RowsIn(i));
        EXPECT_EQ(part.count(QStringLiteral("<p>")), entries.size());
        all += entries;
    }
    QStringList expected;
    for (int e = 1; e <= 600; ++e) expected << QString::number(e);
    EXPECT_EQ(all, expected);
}

// A table of cards of several rows each, each card's rows in a group of
// their own, is cut between the groups: each part has the heading and the
// heading group, begins with a card's first row and holds whole cards, every
// card once and in order; a card's rows that are not grouped stay whole.
TEST(HtmlParts, ATableOfCardsInRowGroupsIsCutBetweenWholeCards)
{
    const QString head = QStringLiteral("<thead><tr><th>Journal</th></tr></thead>\n");
    for (const QString& before : {QString(), head}) {
        SCOPED_TRACE(before.isEmpty() ? "no heading group" : "a heading group");
        const QString page = CardPage(900, before);
        const zv::html::PageParts parts = zv::html::CutPage(page, 4000);
        ASSERT_GE(parts.Count(), 10);
        EXPECT_TRUE(parts.ByEntries());
        EXPECT_EQ(parts.Rows(), 900);
        QStringList all;
        int counted = 0;
        for (int i = 0; i < parts.Count(); ++i) {
            SCOPED_TRACE(i);
            const QString part = parts.Part(page, i);
            const QString top = QStringLiteral("<html><body><table><tr><td>Offentlig postliste</td></tr></table><br>\n<table>\n") +
                                before + QStringLiteral("<tbody><tr><td>Kort ");
            EXPECT_TRUE(part.startsWith(top)) << part.left(200).toStdString();
            EXPECT_TRUE(part.endsWith(QStringLiteral("</tbody>\n</table></div></body></html>")));
            QStringList cards;
            for (const QRegularExpressionMatch& m : QRegularExpression(QStringLiteral("Kort (\\d+)<")).globalMatch(part))
                cards << m.captured(1);
            EXPECT_EQ(cards.size(), parts.RowsIn(i));
            EXPECT_EQ(parts.FirstRow(i), counted);
            counted += int(cards.size());
            // Every card whole: its rows, and nothing of another card's.
            int rows = 0;
            for (const QString& c : cards) {
                const int n = c.toInt();
                rows += 1 + int(n % 3 != 0) + int(n % 5 != 0);
            }
            EXPECT_EQ(part.count(QStringLiteral("<tr>")), rows + 1 + int(!before.isEmpty()));
            EXPECT_EQ(part.count(QStringLiteral("<tbody>")), cards.size());
            EXPECT_EQ(part.count(QStringLiteral("</tbody>")), cards.size());
            all += cards;
        }
        QStringList expected;
        for (int c = 1; c <= 900; ++c) expected << QString::number(c);
        EXPECT_EQ(all, expected);
    }
}

// The reading tells its percentage and stops when told: no parts.
TEST(HtmlParts, ReadingTellsItsProgressAndStopsWhenTold)
{
    const QString page = ListPage(20000);
    QList<int> told;
    const zv::html::PageParts whole = zv::html::CutPage(page, 100000, [&told](int percent) {
        told << percent;
        return true;
    });
    EXPECT_GT(whole.Count(), 1);
    ASSERT_GT(told.size(), 5);
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_LT(told.last(), 100);
    int calls = 0;
    const zv::html::PageParts stopped = zv::html::CutPage(page, 100000, [&calls](int) { return ++calls < 3; });
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(stopped.Count(), 0);
}

} // namespace

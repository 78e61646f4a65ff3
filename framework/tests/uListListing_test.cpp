/*
 * Checks the listing subheading, which puts a Norwegian weekday, day, month name, year and time
 * after the word Utlisting. It also checks the HTML page ListToHTML writes from a grid view. The
 * window runner is replaced so the test reads the written file and its caption instead of showing
 * a window.
 */
#include "framework/uListListing.h"

#include <gtest/gtest.h>

TEST(ListListing, SubHeadingNamesDayAndMonthInNorwegian)
{
    const struct {
        QDateTime when;
        const char* text;
    } cases[] = {
        {QDateTime(QDate(2006, 12, 4), QTime(14, 5)), "Utlisting : mandag, 4 desember 2006, kl 14:05"},
        {QDateTime(QDate(2026, 5, 16), QTime(9, 0)), "Utlisting : lørdag, 16 mai 2026, kl 09:00"},
        {QDateTime(QDate(2026, 2, 1), QTime(23, 59)), "Utlisting : søndag, 1 februar 2026, kl 23:59"},
        {QDateTime(), ""},
    };
    // A null QDateTime gives an empty heading; hours and minutes are zero-padded to two digits.
    for (const auto& c : cases) EXPECT_EQ(ListingSubHeading(c.when).toStdString(), c.text);
}

#include "ListFixture.h"

#include "framework/uHTML.h"

#include "db/DataSource.h"
#include "db/GridModel.h"
#include "sys/testing/TestDialogs.h"

#include <QFile>
#include <QTableView>

namespace {

class ListListingPage : public ListFixture {};

TEST_F(ListListingPage, ShowsTheGridUnderTheCaptionWithEscapedValues)
{
    table->first();
    table->edit();
    // The stored name holds markup characters, so the page must show them escaped and not as a
    // bold tag.
    table->field(QStringLiteral("NAVN")).setValue(QStringLiteral("<b>Berg & Co</b>"));
    table->post();
    zv::db::DataSource source;
    source.setDataSet(table.get());
    zv::db::GridModel model(&source);
    QTableView grid;
    zv::db::bindTableView(&grid, &model);
    QString page, caption;
    // The replacement runner reads the file the form was given and the form's title, then returns
    // 0 instead of opening a window.
    SetShowHTMLRunner([&](TfrmHTML& frm) {
        QFile f(frm.FileName);
        if (f.open(QIODevice::ReadOnly)) page = QString::fromUtf8(f.readAll());
        caption = frm.windowTitle();
        return 0;
    });
    zv::sys::TestDialogs dialogs;
    EXPECT_TRUE(ListToHTML(QStringLiteral("Personer"), &grid, QDateTime(QDate(2006, 12, 4), QTime(14, 5))));
    // The runner is reset so later tests do not reach this capture.
    SetShowHTMLRunner(nullptr);
    // The caption, the subheading for the passed time, the escaped markup and a non-ASCII name
    // must all appear, and the raw tag must not.
    EXPECT_TRUE(page.contains(QStringLiteral("Personer")));
    EXPECT_TRUE(page.contains(QStringLiteral("Utlisting : mandag, 4 desember 2006, kl 14:05")));
    EXPECT_TRUE(page.contains(QStringLiteral("&lt;b&gt;Berg &amp; Co&lt;/b&gt;")));
    EXPECT_FALSE(page.contains(QStringLiteral("<b>Berg")));
    EXPECT_TRUE(page.contains(QStringLiteral("Ødegård")));
}

} // namespace

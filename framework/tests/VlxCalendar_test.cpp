/*
 * Checks the calendar helpers and the date and combo controls against fixed dates: ISO week
 * numbers, holidays, month and year shifts, the month grid of TVlxCalendar, the steps and year
 * text of TFVlxCalDlg, date parsing in TVlxKalDLG, and the record-bound TDBVlxKalDLG and
 * TDBVlxComboBox. Tests whose result depends on today install a FixedClock through a ScopedService
 * before building the control, so every run sees the same today. Bound controls stand on a
 * one-record MemDataSet behind a DataSource. TestDialogs collects message texts instead of showing
 * them, so each test can compare the messages with an exact list.
 */
#include "framework/VlxCalendar.h"
#include "framework/VlxClDlg.h"
#include "framework/VlxEdit.h"

#include "db/MemDataSet.h"
#include "sys/FixedClock.h"
#include "sys/testing/TestDialogs.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace VlxCalendar;
using zv::sys::DialogButton;

namespace {

TEST(VlxCalendar, WeekNumbersFollowIso8601)
{
    // Each row is a date and the ISO week it belongs to. The rows sit around new year: when 1
    // January falls on a Friday, Saturday or Sunday, the first days of January belong to the last
    // week of the year before. In the other direction, 29 to 31 December can already be week 1 of
    // the next year, as 30 and 31 December 2024 are.
    const struct {
        int y, m, d, week;
    } cases[] = {
        {2020, 12, 31, 53}, {2021, 1, 1, 53}, {2021, 1, 3, 53}, {2021, 1, 4, 1},   // 1 Jan on a Friday
        {2022, 1, 1, 52},   {2022, 1, 2, 52}, {2022, 1, 3, 1},                     // on a Saturday
        {2023, 1, 1, 52},   {2023, 1, 2, 1},  {2023, 12, 31, 52},                  // on a Sunday
        {2024, 1, 1, 1},    {2024, 12, 29, 52}, {2024, 12, 30, 1}, {2024, 12, 31, 1},
        {2025, 12, 29, 1},  {2026, 1, 1, 1},  {2026, 12, 31, 53}, {2027, 1, 3, 53},
        {2016, 1, 3, 53},   {2016, 1, 4, 1},  {2015, 12, 31, 53},                  // leap year starting on a Friday
        {2028, 1, 1, 52},   {2028, 1, 2, 52}, {2028, 1, 3, 1},                     // leap year starting on a Saturday
        {2009, 12, 31, 53}, {2010, 1, 3, 53}, {2010, 1, 4, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WeekNumber(QDate(c.y, c.m, c.d)), c.week) << c.y << "-" << c.m << "-" << c.d;
    // An invalid QDate gives week 0, not a week of some year.
    EXPECT_EQ(WeekNumber(QDate()), 0);
}

TEST(VlxCalendar, Holidays)
{
    // Movable feasts follow Easter, so each group first pins Easter for its year. For Easter on 31
    // March 2024 the rows expect Thursday 28 March and Friday 29 March, Easter Monday 1 April, 9
    // May (39 days after Easter) and 20 May (50 days after) to be holidays. 1 May and 17 May are
    // fixed days.
    const struct {
        int y, m, d;
        bool holiday;
    } cases[] = {
        // Easter 2024 on 31 March.
        {2024, 3, 27, false}, {2024, 3, 28, true}, {2024, 3, 29, true}, {2024, 3, 30, false},
        {2024, 3, 31, true},  {2024, 4, 1, true},  {2024, 4, 2, false}, {2024, 5, 9, true},
        {2024, 5, 20, true},  {2024, 5, 10, false}, {2024, 5, 17, true}, {2024, 5, 1, true},
        // Easter 2025 on 20 April.
        {2025, 4, 17, true}, {2025, 4, 18, true}, {2025, 4, 21, true}, {2025, 5, 29, true}, {2025, 6, 9, true},
        {2025, 4, 16, false},
        // Easter 2000 on 23 April; 1950 on 9 April; 2079 on 23 April.
        {2000, 4, 20, true}, {2000, 4, 24, true}, {2000, 6, 1, true}, {2000, 6, 12, true},
        {1950, 4, 6, true},  {1950, 4, 10, true}, {2079, 4, 24, true},
        // Outside 1950-2079 only the fixed days and Sundays.
        {2080, 3, 28, false}, {2080, 3, 29, false}, {2080, 4, 1, false}, {2080, 5, 9, false},
        {2080, 5, 20, false}, {1949, 4, 18, false}, {2080, 5, 17, true}, {2080, 3, 31, true},
        // Fixed days and ordinary days.
        {2026, 1, 1, true}, {2026, 12, 25, true}, {2026, 12, 26, true}, {2026, 12, 24, false},
        {2026, 12, 13, true}, {2026, 12, 14, false}, {2026, 2, 30, false},
    };
    // IsHoliday takes day, month and year in that order, the reverse of QDate's constructor.
    for (const auto& c : cases)
        EXPECT_EQ(IsHoliday(c.d, c.m, c.y), c.holiday) << c.y << "-" << c.m << "-" << c.d;
}

TEST(VlxCalendar, MonthsAndYears)
{
    EXPECT_TRUE(IsLeapYear(2024));
    // Century years are leap years only when they divide by 400: 2000 is one and 1900 is not.
    // DaysPerMonth follows the same rule, so February 2100 has 28 days.
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_FALSE(IsLeapYear(2025));
    EXPECT_EQ(DaysPerMonth(2024, 2), 29);
    EXPECT_EQ(DaysPerMonth(2100, 2), 28);
    EXPECT_EQ(DaysPerMonth(2025, 4), 30);
    const struct {
        QDate from;
        int months, years;
        QDate to;
    } cases[] = {
        {QDate(2024, 1, 31), 1, 0, QDate(2024, 2, 29)},  {QDate(2025, 1, 31), 1, 0, QDate(2025, 2, 28)},
        {QDate(2024, 3, 31), -1, 0, QDate(2024, 2, 29)}, {QDate(2024, 12, 15), 1, 0, QDate(2025, 1, 15)},
        {QDate(2024, 1, 15), -1, 0, QDate(2023, 12, 15)}, {QDate(2024, 2, 29), 0, 1, QDate(2025, 2, 28)},
        {QDate(2024, 2, 29), 0, -1, QDate(2023, 2, 28)}, {QDate(2024, 2, 29), 0, 4, QDate(2028, 2, 28)},
    };
    for (const auto& c : cases) {
        // A row with a non-zero month count exercises ShiftMonth, otherwise ShiftYear. Where the
        // day does not exist in the target month, the result is that month's last day: 31 January
        // 2024 plus one month is 29 February, and in 2025 it is 28 February.
        const QDate got = c.months ? ShiftMonth(c.from, c.months) : ShiftYear(c.from, c.years);
        EXPECT_EQ(got, c.to) << c.from.toString().toStdString();
    }
}

// The grid has week numbers in column 0 and Monday to Sunday in columns 1 to 7. Row 0 holds the
// headers and rows 1 to 6 hold the weeks. FirstCellDay is the day number of row 1, column 1.
// November 2026 begins on a Sunday, so the Monday of that week is day 1 - 6 = -5, and the first of
// the month lands in column 7.
TEST(VlxCalendar, LayoutOfAMonth)
{
    zv::sys::FixedClock clock(QDate(2026, 12, 13));
    zv::sys::ScopedService<zv::sys::Clock> scope(clock);
    TVlxCalendar cal;
    cal.SetDate(QDate(2026, 11, 10));   // November 2026 starts on a Sunday
    EXPECT_EQ(cal.FirstCellDay(), -5);
    EXPECT_EQ(cal.CellText(7, 1), QStringLiteral("1"));
    EXPECT_EQ(cal.CellText(6, 1), QString());
    EXPECT_EQ(cal.CellText(0, 1), QStringLiteral("44"));   // the week of Sunday 1 November
    EXPECT_EQ(cal.CellText(0, 0), QStringLiteral("Uk"));
    EXPECT_EQ(cal.CellText(1, 0), QStringLiteral("Ma"));
    EXPECT_EQ(cal.CellText(7, 0), QStringLiteral("Sø"));
    // 30 November 2026 is the Monday of the sixth week row. The month ends there, so the Tuesday
    // cell is empty; that week is ISO week 49.
    EXPECT_EQ(cal.CellText(1, 6), QStringLiteral("30"));
    EXPECT_EQ(cal.CellText(2, 6), QString());
    EXPECT_EQ(cal.CellText(0, 6), QStringLiteral("49"));
    // The selected 10 November is a Tuesday (column 2) in the week of 9 to 15 November (row 3).
    EXPECT_EQ(cal.currentRow(), 3);
    EXPECT_EQ(cal.currentColumn(), 2);

    cal.SetDate(QDate(2024, 4, 1));     // April 2024 starts on a Monday
    EXPECT_EQ(cal.FirstCellDay(), 1);
    EXPECT_EQ(cal.CellText(1, 1), QStringLiteral("1"));
    // Holiday cells are drawn in SpecialColor. 1 April 2024 is Easter Monday, while 2 April is an
    // ordinary Tuesday in the next column.
    EXPECT_EQ(cal.item(1, 1)->foreground().color(), cal.SpecialColor);   // Easter Monday
    EXPECT_NE(cal.item(1, 2)->foreground().color(), cal.SpecialColor);

    // Parts: impossible dates and empty cells change nothing.
    cal.SetDate(QDate(2024, 1, 31));
    // Month 2 on 31 January would make 31 February, so the date is left as it was. Unlike
    // ShiftMonth, SetMonth does not move the day to the month's end.
    cal.SetMonth(2);
    EXPECT_EQ(cal.date(), QDate(2024, 1, 31));
    cal.SetDay(32);
    cal.SetMonth(13);
    cal.SetYear(0);
    EXPECT_EQ(cal.date(), QDate(2024, 1, 31));
    // UseCurrentDate stays true through SetDate and the refused setters. The first setter that
    // changes the date, SetDay(5), turns it off.
    EXPECT_TRUE(cal.UseCurrentDate());
    cal.SetDay(5);
    EXPECT_EQ(cal.date(), QDate(2024, 1, 5));
    EXPECT_FALSE(cal.UseCurrentDate());
    // A read-only calendar ignores moves of the current cell, so the date stays on 5 January.
    cal.setReadOnly(true);
    cal.setCurrentCell(3, 3);
    EXPECT_EQ(cal.date(), QDate(2024, 1, 5));
}

// The expectations give the meaning of the step codes: 2 moves a month forward and 4 a year
// forward, each ending on the month's last day when the day does not exist. 31 January 2024
// becomes 29 February 2024, then 28 February 2025. Steps 1 and 3 together go back one month and
// one year, to 28 January 2024.
TEST(VlxCalendar, DialogStepsAndYearText)
{
    zv::sys::TestDialogs dialogs;
    TFVlxCalDlg dlg;
    dlg.Kal->SetDate(QDate(2024, 1, 31));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("  2024, onsdag 31 januar"));
    dlg.Step(2);
    EXPECT_EQ(dlg.Kal->date(), QDate(2024, 2, 29));
    dlg.Step(4);
    EXPECT_EQ(dlg.Kal->date(), QDate(2025, 2, 28));
    dlg.Step(1);
    dlg.Step(3);
    EXPECT_EQ(dlg.Kal->date(), QDate(2024, 1, 28));
    EXPECT_EQ(dlg.MndCombo->currentIndex(), 0);
    EXPECT_EQ(dlg.YearCombo->count(), 201);

    // Year text acts only once it has four characters. A four-digit year moves the date and keeps
    // day and month. A four-character text that is not a number shows one message, puts the year
    // box back to the last good year and leaves the date alone.
    dlg.YearTextChanged(QStringLiteral("202"));       // three characters: nothing
    EXPECT_EQ(dlg.Kal->date(), QDate(2024, 1, 28));
    dlg.YearTextChanged(QStringLiteral("2031"));
    EXPECT_EQ(dlg.Kal->date(), QDate(2031, 1, 28));
    dlg.YearTextChanged(QStringLiteral("20x1"));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Feil årstall !")});
    EXPECT_EQ(dlg.YearCombo->currentText(), QStringLiteral("2031"));
    EXPECT_EQ(dlg.Kal->date(), QDate(2031, 1, 28));

    dlg.Kal->SetDate(QDate(2024, 3, 31));
    // Changing year and month keeps the day where it exists, otherwise it uses the last day: 31
    // March becomes 30 April.
    dlg.SetYearMonth(2024, 4);
    EXPECT_EQ(dlg.Kal->date(), QDate(2024, 4, 30));
}

TEST(VlxKalDLG, DatesWithTwoAndFourDigitYears)
{
    // Two-digit years are not all put in one century: 05 reads as 2005 and 99 as 1999. Six digits
    // without dots read as day, month and year. An impossible day such as 29.02.23 or 32.01.2024,
    // empty text and non-date text all give a null QDate.
    const struct {
        const char* text;
        QDate date;
    } cases[] = {
        {"01.02.2005", QDate(2005, 2, 1)}, {"1.2.05", QDate(2005, 2, 1)}, {"31.12.99", QDate(1999, 12, 31)},
        {"29.02.24", QDate(2024, 2, 29)},  {"29.02.23", QDate()},         {"010205", QDate(2005, 2, 1)},
        {"", QDate()},                     {"32.01.2024", QDate()},       {"abc", QDate()},
    };
    TVlxKalDLG edit;
    for (const auto& c : cases) {
        edit.setText(QString::fromLatin1(c.text));
        EXPECT_EQ(edit.Date(), c.date) << c.text;
    }
}

TEST(VlxKalDLG, CalendarAndDoubleClick)
{
    zv::sys::FixedClock clock(QDate(2026, 12, 13));
    zv::sys::ScopedService<zv::sys::Clock> scope(clock);
    TVlxKalDLG edit;
    QDate shown;
    // RunCalendar stands in for running the dialog. It receives the built dialog, so the lambda
    // records the date the calendar opened on, picks another date and returns the result code.
    edit.RunCalendar = [&](TFVlxCalDlg& dlg) {
        shown = dlg.Kal->date();
        dlg.Kal->SetDate(QDate(2025, 6, 2));
        return int(QDialog::Accepted);
    };
    edit.setText(QStringLiteral("24.12.2024"));
    // On Accepted, ShowCalendar returns true and writes the picked date back as dd.MM.yyyy.
    EXPECT_TRUE(edit.ShowCalendar());
    EXPECT_EQ(shown, QDate(2024, 12, 24));
    EXPECT_EQ(edit.text(), QStringLiteral("02.06.2025"));

    edit.setText(QStringLiteral("99.99.9999"));   // no date: the calendar starts today
    edit.ShowCalendar();
    EXPECT_EQ(shown, QDate(2026, 12, 13));

    edit.RunCalendar = [](TFVlxCalDlg&) { return int(QDialog::Rejected); };
    edit.setText(QStringLiteral("01.01.2020"));
    // On Rejected, ShowCalendar returns false and the text is left as typed.
    EXPECT_FALSE(edit.ShowCalendar());
    EXPECT_EQ(edit.text(), QStringLiteral("01.01.2020"));

    // PutToday writes the fixed today, 13 December 2026. A read-only edit is left empty.
    edit.PutToday();
    EXPECT_EQ(edit.text(), QStringLiteral("13.12.2026"));
    edit.setReadOnly(true);
    edit.clear();
    edit.PutToday();
    EXPECT_EQ(edit.text(), QString());
}

// One posted record with an empty date and STATUS G, so date tests start from no date and combo
// tests start on a known value. source is declared after ds and is therefore built after it, which
// its initializer needs.
struct BoundRecord {
    zv::db::MemDataSet ds;
    zv::db::DataSource source{&ds};
    BoundRecord()
    {
        ds.addField(QStringLiteral("DATO"), zv::db::FieldType::Date);
        ds.addField(QStringLiteral("STATUS"), zv::db::FieldType::String, 1);
        ds.open();
        ds.append();
        ds.field(QStringLiteral("STATUS")).setValue(QStringLiteral("G"));
        ds.post();
    }
};

TEST(DBVlxKalDLG, EmptyDateStaysEmptyAndBadTextIsRefused)
{
    zv::sys::TestDialogs dialogs;
    BoundRecord rec;
    TDBVlxKalDLG edit;
    edit.Bind(&rec.source, QStringLiteral("DATO"));
    EXPECT_EQ(edit.text(), QString());

    const struct {
        const char* typed;
        bool ok;
        QDate stored;
    } cases[] = {
        {"05.03.2024", true, QDate(2024, 3, 5)},
        {"6.3.24", true, QDate(2024, 3, 6)},
        {"", true, QDate()},
        {"31.02.2024", false, QDate()},
    };
    for (const auto& c : cases) {
        edit.setText(QString::fromLatin1(c.typed));
        // QLineEdit::setText clears the modified flag, so each row sets it again to make the text
        // count as typed.
        edit.setModified(true);
        EXPECT_EQ(edit.Commit(), c.ok) << c.typed;
        EXPECT_EQ(rec.ds.field(QStringLiteral("DATO")).asDate(), c.stored) << c.typed;
        if (c.ok) {
            EXPECT_EQ(edit.text(), c.stored.isValid() ? c.stored.toString(QStringLiteral("dd.MM.yyyy")) : QString());
        }
    }
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Ugyldig dato: 31.02.2024")});

    edit.setText(QStringLiteral("01.01.2024"));
    // One Backspace on a whole date empties the edit, not just one character.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), QString());
}

// An untouched edit has no input mask and gets one with the first typed key, so an empty date does
// not show the mask's dots. A single 1 leaves 1.. on screen, which is no date and is refused.
TEST(DBVlxKalDLG, TypedDatesFollowTheMask)
{
    zv::sys::TestDialogs dialogs;
    const struct {
        const char* keys;
        const char* shown;
        QDate stored;
    } cases[] = {
        {"05032024", "05.03.2024", QDate(2024, 3, 5)},
        {"", "", QDate()},
        {"1", "1..", QDate()},   // refused below
    };
    for (const auto& c : cases) {
        BoundRecord rec;
        TDBVlxKalDLG edit;
        edit.Bind(&rec.source, QStringLiteral("DATO"));
        QTest::keyClicks(&edit, QString::fromLatin1(c.keys));
        EXPECT_EQ(edit.inputMask().isEmpty(), !*c.keys) << c.keys;
        EXPECT_EQ(edit.text(), QString::fromLatin1(c.shown)) << c.keys;
        edit.setModified(true);
        // Commit succeeds when the text makes a date or when nothing was typed.
        EXPECT_EQ(edit.Commit(), c.stored.isValid() || !*c.keys) << c.keys;
        EXPECT_EQ(rec.ds.field(QStringLiteral("DATO")).asDate(), c.stored) << c.keys;
    }
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Ugyldig dato: 1..")});

    // Emptied under the mask, the date stays empty and no message is shown.
    BoundRecord rec;
    TDBVlxKalDLG edit;
    edit.Bind(&rec.source, QStringLiteral("DATO"));
    QTest::keyClicks(&edit, QStringLiteral("01012024"));
    EXPECT_TRUE(edit.Commit());
    QTest::keyClick(&edit, Qt::Key_Delete);
    EXPECT_EQ(edit.Commit(), true);
    EXPECT_FALSE(rec.ds.field(QStringLiteral("DATO")).asDate().isValid());
    // Delete under the mask empties the date without a message. The one message counted here is
    // the one from the 1.. row.
    EXPECT_EQ(dialogs.texts().size(), 1);
}

TEST(DBVlxComboBox, FieldHoldsTheValue)
{
    BoundRecord rec;
    TDBVlxComboBox combo;
    combo.Bind(&rec.source, QStringLiteral("STATUS"));
    combo.SetItems({QStringLiteral("Autorisert"), QStringLiteral("Godkjent"), QStringLiteral("Opphørt")});
    combo.SetValues({QStringLiteral("A"), QStringLiteral("G"), QStringLiteral("O")});
    // SetItems gives the shown texts and SetValues the stored codes at the same positions, so the
    // field's G selects index 1. ValueOf maps a shown text to its code and gives an empty string
    // for a text that is not among the items.
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_EQ(combo.ValueOf(QStringLiteral("Opphørt")), QStringLiteral("O"));
    EXPECT_EQ(combo.ValueOf(QStringLiteral("Ukjent")), QString());
    EXPECT_EQ(combo.ValueOf(QString()), QString());

    combo.setCurrentIndex(2);
    // The pick is completed by emitting activated, the signal a user's choice sends. After it the
    // field holds O.
    emit combo.activated(2);
    EXPECT_EQ(rec.ds.field(QStringLiteral("STATUS")).asString(), QStringLiteral("O"));
    rec.ds.post();

    rec.ds.edit();
    rec.ds.field(QStringLiteral("STATUS")).setValue(QStringLiteral("X"));   // not among the values
    // A field value that matches no item leaves the combo with no current item. Cancel restores O,
    // and the combo follows back to index 2.
    EXPECT_EQ(combo.currentIndex(), -1);
    rec.ds.cancel();
    EXPECT_EQ(combo.currentIndex(), 2);
}

// Right-aligned ids as values: the item picked stays shown while its field
// gives the id back, and a stored id shows its item.
TEST(DBVlxComboBox, ARightAlignedIdShowsItsItem)
{
    zv::db::MemDataSet ds;
    ds.addField(QStringLiteral("UEHID"), zv::db::FieldType::String, 7);
    ds.open();
    ds.append();
    ds.field(QStringLiteral("UEHID")).setValue(QStringLiteral("     13"));
    ds.post();
    zv::db::DataSource source(&ds);
    TDBVlxComboBox combo;
    combo.Bind(&source, QStringLiteral("UEHID"));
    // The first item pairs an empty text with an empty value, so a record without a value has an
    // item to show.
    combo.SetItems({QString(), QStringLiteral("Kjøkken"), QStringLiteral("Kafeteria")});
    combo.SetValues({QString(), QStringLiteral("      2"), QStringLiteral("     13")});
    EXPECT_EQ(combo.currentText(), QStringLiteral("Kafeteria"));
    combo.setCurrentIndex(1);
    emit combo.activated(1);
    EXPECT_EQ(ds.field(QStringLiteral("UEHID")).asString(), QStringLiteral("      2"));
    EXPECT_EQ(combo.currentText(), QStringLiteral("Kjøkken"));
    // ShowValue matches codes without their leading blanks: 13 selects the item whose value is "
    // 13". A value of blanks only selects nothing.
    combo.ShowValue(QStringLiteral("13"));
    EXPECT_EQ(combo.currentText(), QStringLiteral("Kafeteria"));
    combo.ShowValue(QStringLiteral("  "));
    EXPECT_EQ(combo.currentIndex(), -1);
}

} // namespace

// The date field of the search panels takes a date as it is typed, from
// wherever a click left the cursor: a digit overwrites a full part, a part
// being typed takes the next digit, a full part moves on by itself and the
// separator typed after it is not taken twice.
#include "framework/DateField.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(DateField, TakesTheDateAsItIsTypedFromWhereverTheCursorStands)
{
    const struct {
        const char* name;
        int cursor;   // where a click leaves the cursor in "14.12.2026"
        const char* typed;
        QDate expected;
    } cases[] = {
        {"a day over the day, cursor before it", 0, "15", QDate(2026, 12, 15)},
        {"a day over the day, cursor after it", 2, "07", QDate(2026, 12, 7)},
        {"a whole date, without separators", 0, "05032019", QDate(2019, 3, 5)},
        {"a whole date, with separators", 1, "31.01.2024", QDate(2024, 1, 31)},
        {"one digit of a day", 0, "3", QDate(2026, 12, 3)},
        {"a month over the month", 3, "06", QDate(2026, 6, 14)},
        {"a year over the year, cursor at its end", 10, "2019", QDate(2019, 12, 14)},
        {"the day's separator typed where no part moved on", 0, "3.", QDate(2026, 12, 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TDateField field;
        field.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&field));
        field.setDate(QDate(2026, 12, 14));
        field.setFocus();
        QLineEdit* edit = field.findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        edit->deselect();
        edit->setCursorPosition(c.cursor);
        QTest::keyClicks(&field, QString::fromLatin1(c.typed));
        QTest::keyClick(&field, Qt::Key_Tab);
        EXPECT_EQ(field.date(), c.expected) << field.text().toStdString();
    }
}

TEST(DateField, AReadOnlyFieldKeepsItsDate)
{
    TDateField field;
    field.setDate(QDate(2026, 12, 14));
    field.setReadOnly(true);
    field.show();
    field.setFocus();
    QTest::keyClicks(&field, QStringLiteral("05032019"));
    EXPECT_EQ(field.date(), QDate(2026, 12, 14));
}

} // namespace

/*
 * Table-driven check of StoredClockTime: typed times with a colon, a dot or no separator, three or
 * four digits and surrounding blanks become HH:MM. Blank text becomes empty, and out-of-range or
 * malformed text yields no value.
 */
#include "core/ClockTime.h"

#include <gtest/gtest.h>

namespace {

TEST(ClockTime, TypedTimesOfDayAreStoredAsHoursColonMinutes)
{
    const struct {
        const char* typed;
        const char* stored;   // nullptr: not a time of day
    } cases[] = {
        {"", ""},           {"   ", ""},        {"08:30", "08:30"}, {"8:30", "08:30"},  {"0830", "08:30"},
        {"830", "08:30"},   {"08.30", "08:30"}, {" 23:59 ", "23:59"}, {"00:00", "00:00"},
        {"25:99", nullptr}, {"24:00", nullptr}, {"12:60", nullptr}, {"8", nullptr},     {"08:3", nullptr},
        {"12345", nullptr}, {"ab:cd", nullptr}, {"08:30:00", nullptr},
    };
    for (const auto& c : cases) {
        // Tags each failure with the typed text.
        SCOPED_TRACE(c.typed);
        const std::optional<QString> stored = StoredClockTime(QString::fromLatin1(c.typed));
        if (c.stored) {
            ASSERT_TRUE(stored.has_value());
            EXPECT_EQ(*stored, QString::fromLatin1(c.stored));
        } else {
            EXPECT_FALSE(stored.has_value());
        }
    }
}

} // namespace

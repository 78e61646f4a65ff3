#include "registers/LoggedInUsers.h"

#include <gtest/gtest.h>

namespace {

TEST(LoggedInUsers, ALogInIsListedTodayAndRemovedOnALaterDay)
{
    const QDate today(2027, 3, 12);
    struct Case {
        const char* plsu;
        TLoginState::Kind kind;
        const char* since;
    };
    const Case cases[] = {
        {"INN12.03.2027 08:02:11", TLoginState::LoggedIn, "12.03.2027 08:02:11"},
        {"INN11.03.2027 23:59:59", TLoginState::LeftOver, "11.03.2027 23:59:59"},
        // The 15th of last month is earlier than the 12th of this one.
        {"INN15.02.2027 07:55:02", TLoginState::LeftOver, "15.02.2027 07:55:02"},
        {"INN15.03.2026 07:55:02", TLoginState::LeftOver, "15.03.2026 07:55:02"},
        {"INN12.03.27 08:00:00", TLoginState::LoggedIn, "12.03.27 08:00:00"},
        // A date that cannot be read is never taken for an old one.
        {"INN??.03.2027 08:00", TLoginState::LoggedIn, "??.03.2027 08:00"},
        {"UT11.03.202716:00:00", TLoginState::NotLoggedIn, ""},
        {"Dato for siste nyheter", TLoginState::NotLoggedIn, ""},
        {"", TLoginState::NotLoggedIn, ""},
    };
    for (const Case& c : cases) {
        const TLoginState s = LoginStateOf(QString::fromLatin1(c.plsu), today);
        EXPECT_EQ(s.kind, c.kind) << c.plsu;
        if (c.kind != TLoginState::NotLoggedIn) {
            EXPECT_EQ(s.since, QString::fromLatin1(c.since)) << c.plsu;
        }
    }
}

} // namespace

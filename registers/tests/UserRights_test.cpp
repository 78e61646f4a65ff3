/*
 * Rights are stored in a user record's DIVERSE field as a six-character password part followed by
 * twelve digits, one per area. The tests check how DecodeRights turns the twelve digits into the
 * ten-row grid and how EncodeRights writes them back, keeping the two areas the grid does not
 * show. They then cover how ComposeDiverse rebuilds the field around the password, together with
 * the grid captions and level digits. The last tests cover the inactive "#" mark on names and how
 * WithoutSecretFields strips DIVERSE from change-log text.
 */
#include "registers/UserRights.h"

#include <gtest/gtest.h>

using namespace zv::users;

namespace {

// DIVERSE of a record: the password part, then the twelve stored digits.
QString Diverse(const char* password, const char* digits, const char* rest = "")
{
    // The password part is padded to six characters so the digits always start at the seventh.
    return QString::fromLatin1(password).leftJustified(6) + QString::fromLatin1(digits) + QString::fromLatin1(rest);
}

// Traced case: "135678913599" drops the digits of the two hidden areas (8 and 5) and leaves the
// grid "1356791399". In the grid, 1 means no rights and 9 means every right. The laboratory and
// MHV rows show 0 when those parts are switched off.
TEST(UserRights, TheGridShowsTheLevelTheLoginGives)
{
    struct Case {
        const char* name;
        QString diverse;
        bool lab, mhv;
        const char* grid;
    };
    const Case cases[] = {
        {"every level in turn", Diverse("PW", "135678913599"), true, true, "1356791399"},
        // areas: system, adressat, arkiv, lab, forbruk, [bedrift], saksbeh, tabell, endring, [kjøtt], merkantil, mhv
        {"4 reads as 3 does, 2 gives nothing", Diverse("PW", "423111111111"), true, true, "3131111111"},
        {"a blank or a record holding only the password gives every right", Diverse("PW", ""), true, true,
         "9999999999"},
        {"a letter leaves the system area with every right, the others with none", Diverse("PW", "XX1111111111"),
         true, true, "9111111111"},
        {"a stored 0 shows as no rights", Diverse("PW", "010111111111"), true, true, "1111111111"},
        {"laboratory and MHV switched off", Diverse("PW", "999999999999"), false, false, "9990999990"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeRights(c.diverse, c.lab, c.mhv), QString::fromLatin1(c.grid)) << c.name;
}

// Worked case: a blank record with grid "1111111111" writes "111119111911", the hidden areas
// getting 9 as a blank reads. Stored hidden digits 4 and 2 are kept. A grid shorter than ten rows
// or a non-digit writes 1 for those rows, and switched-off parts always write 0.
TEST(UserRights, ASaveWritesAnExplicitDigitForEveryArea)
{
    struct Case {
        const char* name;
        const char* grid;
        QString diverse;
        bool lab, mhv;
        const char* digits;
    };
    const Case cases[] = {
        {"a new user without rights: the hidden areas keep every right", "1111111111", QString(30, QLatin1Char(' ')),
         true, true, "111119111911"},
        {"the hidden areas keep their stored digits", "3333333333", Diverse("PW", "999994999299"), true, true,
         "333334333233"},
        {"a letter in a hidden area gives nothing, and is written as 0", "9999999999", Diverse("PW", "99999X999999"),
         true, true, "999990999999"},
        {"parts switched off write 0 whatever the grid holds", "9999999999", Diverse("PW", "999999999999"), false,
         false, "999099999990"},
        {"a short or odd grid value gives no rights", "95x", Diverse("PW", "999999999999"), true, true,
         "951119111911"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EncodeRights(QString::fromLatin1(c.grid), c.diverse, c.lab, c.mhv), QString::fromLatin1(c.digits))
            << c.name;
}

// nullopt keeps the stored password. A new one is upper-cased and padded or cut to six characters.
// The text after the twelve digits is kept, or twelve spaces if nothing was stored.
TEST(UserRights, ThePasswordIsWrittenOnlyWhenChanged)
{
    const QString rights = QStringLiteral("111119111911");
    const QString stored = Diverse("HEMMEL", "999999999999", "ABCDEFGHIJKL");
    EXPECT_EQ(ComposeDiverse(stored, std::nullopt, rights), QStringLiteral("HEMMEL111119111911ABCDEFGHIJKL"));
    EXPECT_EQ(ComposeDiverse(stored, QStringLiteral("ny"), rights), QStringLiteral("NY    111119111911ABCDEFGHIJKL"));
    EXPECT_EQ(ComposeDiverse(QString(), QStringLiteral("abcdefgh"), rights),
              QStringLiteral("ABCDEF111119111911") + QString(12, QLatin1Char(' ')));
}

// Rows map to areas, an inactive part adds " <inaktiv>" after its caption, and an active caption
// keeps a leading space. LevelDigit gives 1 for index 0 and also for 8.
TEST(UserRights, TheGridRowsAndLevels)
{
    EXPECT_EQ(GridArea(5), akSaksbeh);
    EXPECT_EQ(GridArea(9), akMhv);
    EXPECT_EQ(GridCaption(3, false, true), QStringLiteral("LAB <inaktiv>"));
    EXPECT_EQ(GridCaption(9, true, false), QStringLiteral("MHV <inaktiv>"));
    EXPECT_EQ(GridCaption(9, true, true), QStringLiteral(" MHV"));
    EXPECT_EQ(LevelName(6), QStringLiteral("Endre status"));
    EXPECT_EQ(LevelDigit(7), QLatin1Char('9'));
    EXPECT_EQ(LevelDigit(0), QLatin1Char('1'));
    EXPECT_EQ(LevelDigit(8), QLatin1Char('1'));
}

// Toggling adds " #" to an active name. On a marked name it removes the "#" and trims the ends, so
// "  Ola # Lie  " becomes "Ola  Lie" with the inner spaces left as they were.
TEST(UserRights, TheInactiveMarkIsAddedOnceAndRemovedOnce)
{
    struct Case {
        const char* name;
        const char* toggled;
    };
    const Case cases[] = {
        {"Kari Bakken Holm", "Kari Bakken Holm #"},
        {"Kari Bakken Holm #", "Kari Bakken Holm"},
        {"  Ola # Lie  ", "Ola  Lie"},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        EXPECT_EQ(ToggleActiveName(name), QString::fromLatin1(c.toggled)) << c.name;
        EXPECT_NE(IsActiveName(name), IsActiveName(ToggleActiveName(name))) << c.name;
    }
    EXPECT_EQ(ToggleActiveName(ToggleActiveName(QStringLiteral("Kari Bakken Holm"))), QStringLiteral("Kari Bakken Holm"));
}

// Only the DIVERSE line, which holds the password, is dropped; the other carriage-return-separated
// lines stay in order.
TEST(UserRights, TheChangeLogNeverHoldsThePassword)
{
    EXPECT_EQ(WithoutSecretFields(QStringLiteral("T: I\rKODE: KBH\rDIVERSE: HEMMEL999999999999\rTABID:      7\r")),
              QStringLiteral("T: I\rKODE: KBH\rTABID:      7\r"));
}

} // namespace

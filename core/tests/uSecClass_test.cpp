/*
 * Checks how a user's security record becomes rights per area. RightsOfDigit turns one character
 * into a bit mask. RightsDigitAt picks an area's character from the record text that follows its
 * six-character password, and PasswordMatches compares that password. ApplyLoginGrant combines
 * these with the master flag and the lab and mhv part switches into a TSecClass. Each case uses a
 * fresh TSecClass, except where a second login on the same object is the point.
 */
#include "core/uSecClass.h"

#include <gtest/gtest.h>

namespace {

struct DigitCase {
    char digit;
    // The mask the digit should give; nullopt marks a character RightsOfDigit must reject.
    std::optional<uint8_t> rights;
};

TEST(RightsOfDigit, MapsEveryDigitAndRejectsOtherCharacters)
{
    // Digits 0 to 2 give nothing, 3 and 4 both give read alone, and each digit from 5 to 9 adds
    // one bit, so 9 gives 0x3F. The slash and the colon sit just before '0' and just after '9' in
    // Latin-1, so they test both ends of the range.
    const DigitCase cases[] = {
        {'0', 0x00}, {'1', 0x00}, {'2', 0x00}, {'3', 0x01}, {'4', 0x01},
        {'5', 0x03}, {'6', 0x07}, {'7', 0x0F}, {'8', 0x1F}, {'9', 0x3F},
        {' ', std::nullopt}, {'A', std::nullopt}, {'/', std::nullopt}, {':', std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RightsOfDigit(QLatin1Char(c.digit)), c.rights) << "digit '" << c.digit << "'";
}

TEST(RightsOfDigit, BitsBuildUpInTheOrderReadChangeCreateDeleteStatusSystem)
{
    // Read with the table above, these fix the bit of each right: read 0x01, change 0x02, create
    // 0x04, delete 0x08, status 0x10 and system 0x20. Only digits the first test shows to give a
    // value are dereferenced.
    EXPECT_EQ(*RightsOfDigit(u'3'), rtRead);
    EXPECT_EQ(*RightsOfDigit(u'5'), rtRead | rtChange);
    EXPECT_EQ(*RightsOfDigit(u'6'), rtRead | rtChange | rtCreate);
    EXPECT_EQ(*RightsOfDigit(u'7'), rtRead | rtChange | rtCreate | rtDelete);
    EXPECT_EQ(*RightsOfDigit(u'8'), rtRead | rtChange | rtCreate | rtDelete | rtStatus);
    EXPECT_EQ(*RightsOfDigit(u'9'), rtRead | rtChange | rtCreate | rtDelete | rtStatus | rtSystem);
}

struct DigitAtCase {
    const char* diverse;
    TKind kind;
    char expected;
};

TEST(RightsDigitAt, ReadsTheAreaPositionAndTreatsBlankOrMissingAsNine)
{
    // The area characters start at index 6, one per TKind in the order of the area comment further
    // down. akSystem reads index 6, and akEndring, the ninth area, reads index 14, which is '8'
    // here. akArkiv reads index 8, which is blank in the fifth case, and akForbruk needs index 10,
    // past the end of the shorter text; both give '9'.
    const DigitAtCase cases[] = {
        {"PASSW 012345678901", akSystem, '0'},
        {"PASSW 012345678901", akAdressat, '1'},
        {"PASSW 012345678901", akMhv, '1'},
        {"PASSW 012345678901", akEndring, '8'},
        {"PASSW 01 345678901", akArkiv, '9'},   // blank position
        {"PASSW 0123", akForbruk, '9'},          // too short for the area
        {"PASSW", akSystem, '9'},                // password only
        {"", akMhv, '9'},
        {"PASSW 01X3", akArkiv, 'X'},              // not a digit: returned as it is
    };
    for (const auto& c : cases)
        EXPECT_EQ(RightsDigitAt(QString::fromLatin1(c.diverse), c.kind), QLatin1Char(c.expected))
            << c.diverse << " area " << int(c.kind);
}

struct PasswordCase {
    const char* diverse;
    const char* entry;
    bool matches;
};

TEST(PasswordMatches, ComparesTheFirstSixCharactersUpperCasedAndTrimmed)
{
    // Only the first six characters of the record count. Both sides are upper-cased, the entry is
    // trimmed and the record's blank padding is ignored, so "ABC" matches "ABC   ". An empty
    // record matches only an empty entry.
    const PasswordCase cases[] = {
        {"HEMMEL999999999999", "HEMMEL", true},
        {"hemmel999999999999", "HEMMEL", true},    // stored in lower case
        {"HEMMEL999999999999", "hemmel", true},    // typed in lower case
        {"ABC   999999999999", "ABC", true},       // short password, blank padded
        {"ABC   999999999999", " ABC ", true},     // entry trimmed
        {"HEMMEL999999999999", "HEMMEL9", false},  // digits are not part of it
        {"HEMMEL999999999999", "HEMME", false},
        {"HEMMEL999999999999", "", false},
        {"", "", true},                            // a record without a password
        {"", "X", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PasswordMatches(QString::fromLatin1(c.diverse), QString::fromLatin1(c.entry)), c.matches)
            << c.diverse << " / " << c.entry;
}

using Rights = std::array<uint8_t, kKindCount>;

// One login: the record text, whether the master password was used, whether the lab and mhv parts
// are in use, and the rights each area should end with.
struct GrantCase {
    const char* name;
    const char* diverse;
    bool master;
    bool useLab;
    bool useMhv;
    Rights expected;
};

// Areas: Sys Adr Ark Lab Forb Bed Saks Tab End Kjott Merk Mhv
const GrantCase kGrantCases[] = {
    {"one digit per area", "PASSW 012345678943", false, true, true,
     {0x00, 0x00, 0x00, 0x01, 0x01, 0x03, 0x07, 0x0F, 0x1F, 0x3F, 0x01, 0x01}},
    {"password only gives every right", "PASSW ", false, true, true,
     {0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F}},
    {"password only, parts switched off", "PASSW", false, false, false,
     {0x3F, 0x3F, 0x3F, 0x00, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x00}},
    {"lab right 9 without the lab part", "PASSW 339933333399", false, false, true,
     {0x01, 0x01, 0x3F, 0x00, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x3F, 0x3F}},
    {"mhv right without the mhv part", "PASSW 333333333339", false, true, false,
     {0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x00}},
    {"blank digits read as nine", "PASSW 1 1 1 1 1 1 ", false, true, true,
     {0x00, 0x3F, 0x00, 0x3F, 0x00, 0x3F, 0x00, 0x3F, 0x00, 0x3F, 0x00, 0x3F}},
    {"short record: missing areas read as nine", "PASSW 2222", false, true, true,
     {0x00, 0x00, 0x00, 0x00, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F}},
    {"non-digit keeps system right, other areas none", "PASSW XX22222222XX", false, true, true,
     {0x3F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {"master password gives every right", "PASSW 000000000000", true, true, true,
     {0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F}},
    {"master password still honours switched-off parts", "PASSW 000000000000", true, false, false,
     {0x3F, 0x3F, 0x3F, 0x00, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x3F, 0x00}},
};

TEST(ApplyLoginGrant, SetsTheRightsOfEveryAreaFromTheRecord)
{
    for (const auto& c : kGrantCases) {
        TSecClass sec;
        // The braced record gives code, name, record text, master flag, lab switch and mhv switch
        // in that order. In the first case "012345678943" gives 0, 0, 0, 1, 1, 3, 7, 0x0F, 0x1F
        // and 0x3F for the first ten areas, then 4 and 3 both give 0x01. A switched-off part
        // zeroes its area even when the master password or a 9 would grant it. A non-digit keeps
        // 0x3F only in the system area.
        ApplyLoginGrant(sec, {QStringLiteral("AB    "), QStringLiteral("Anne Berg"), QString::fromLatin1(c.diverse),
                              c.master, c.useLab, c.useMhv});
        // Both the array and GetRights are checked, so the accessor cannot drift from the stored
        // array.
        EXPECT_EQ(sec.Rights, c.expected) << c.name;
        for (int k = 0; k < kKindCount; ++k)
            EXPECT_EQ(sec.GetRights(TKind(k)), c.expected[size_t(k)]) << c.name << " area " << k;
    }
}

TEST(ApplyLoginGrant, DigitFourReadsExactlyAsDigitThree)
{
    TSecClass three, four;
    // The two records differ only in the digit, so any difference in Rights comes from 3 versus 4
    // alone.
    ApplyLoginGrant(three, {QStringLiteral("A"), {}, QStringLiteral("PW    333333333333"), false, true, true});
    ApplyLoginGrant(four, {QStringLiteral("A"), {}, QStringLiteral("PW    444444444444"), false, true, true});
    EXPECT_EQ(three.Rights, four.Rights);
    EXPECT_TRUE(four.Has(akArkiv, rtRead));
    EXPECT_FALSE(four.Has(akArkiv, rtChange));
}

TEST(ApplyLoginGrant, CutsCodeAndNameToTheirWidths)
{
    TSecClass sec;
    // The code loses its padding and a 40-character name is cut to 30. A record holding nothing
    // but a short password still counts as logged in.
    ApplyLoginGrant(sec, {QStringLiteral("ABC   "), QString(40, QLatin1Char('N')), QStringLiteral("PW"), false, true, true});
    EXPECT_EQ(sec.UserCode, QStringLiteral("ABC"));
    EXPECT_EQ(sec.UserName, QString(30, QLatin1Char('N')));
    EXPECT_TRUE(sec.LoggedIn());
}

TEST(ApplyLoginGrant, DropsTheBlanksThatPadTheFields)
{
    TSecClass sec;
    ApplyLoginGrant(sec, {QStringLiteral("AB    "), QStringLiteral("Anne Berg") + QString(21, QLatin1Char(' ')),
                          QStringLiteral("PW"), false, true, true});
    EXPECT_EQ(sec.UserCode, QStringLiteral("AB"));
    EXPECT_EQ(sec.UserName, QStringLiteral("Anne Berg"));
}

TEST(ApplyLoginGrant, ASecondLoginKeepsNothingOfTheFirst)
{
    TSecClass sec;
    ApplyLoginGrant(sec, {QStringLiteral("SYS"), QStringLiteral("Systemansvarlig"), QStringLiteral("PW    999999999999"),
                          false, true, true});
    // The second record's system digit 0 and the X characters elsewhere give no right anywhere. An
    // all-zero result therefore shows that none of the first login's 0x3F rights was kept.
    ApplyLoginGrant(sec, {QStringLiteral("GJE"), QStringLiteral("Gjest"), QStringLiteral("PW    0XXXXXXXXXXX"),
                          false, true, true});
    EXPECT_EQ(sec.UserCode, QStringLiteral("GJE"));
    EXPECT_EQ(sec.UserName, QStringLiteral("Gjest"));
    Rights none{};
    EXPECT_EQ(sec.Rights, none);
}

TEST(TSecClass, StartsEmptyWithoutRights)
{
    // A default TSecClass is not logged in and every area reads 0.
    TSecClass sec;
    EXPECT_FALSE(sec.LoggedIn());
    for (int k = 0; k < kKindCount; ++k)
        EXPECT_EQ(sec.GetRights(TKind(k)), 0);
}

} // namespace

// The limit check as a table of cases: which key's rows apply, which row is
// in force on the sample date, and the mark of a value against its bounds.
#include "laboratory/AnswerMask.h"
#include "laboratory/LabLimits.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Each bound is optional, and an empty one is no bound at all. DV 1101 has only its high
// acceptable bound, so -3 gets no mark while 1 gets '*'.
struct Bounds {
    std::optional<double> lowAcceptable, lowNormal, highNormal, highAcceptable;
};

// validFrom is read as yyyyMMdd. The guide value defaults to empty. The cases expect a row with a
// guide to report its norm as "Norm (veil.guide)", and a row without one to report the norm alone.
TLimitRow Row(const char* validFrom, const char* norm, Bounds b, const char* guide = "")
{
    TLimitRow row;
    row.ValidFrom = QDate::fromString(QString::fromLatin1(validFrom), QStringLiteral("yyyyMMdd"));
    row.Norm = QString::fromUtf8(norm);
    row.GuideValue = QString::fromUtf8(guide);
    row.LowAcceptable = b.lowAcceptable;
    row.LowNormal = b.lowNormal;
    row.HighNormal = b.highNormal;
    row.HighAcceptable = b.highAcceptable;
    return row;
}

// The limit table of the cases: rows by key, newest first.
const std::map<QString, std::vector<TLimitRow>>& Limits()
{
    // Built once, on the first call. Each key is the material padded to six characters followed by
    // the analysis padded to four, the same form LimitKeys gives, so "DV" and "1203" meet as "DV
    // 1203".
    static const std::map<QString, std::vector<TLimitRow>> limits = {
        // Drinking water, pH: acceptable 0-10 and normal 2-8; an older row
        // with other bounds before 2024.
        {QStringLiteral("DV    1203"),
         {Row("20240101", "Drikkevannsforskriften", {0, 2, 8, 10}, "6.5-9.5"),
          Row("20100101", "Gammel forskrift", {0, 1, 9, 12})}},
        // Only an upper acceptable bound: the lower bounds and the normal
        // values are blank.
        {QStringLiteral("DV    1101"), {Row("20170101", "Drikkevann", {std::nullopt, std::nullopt, std::nullopt, 0})}},
        // Rows that come into force only later.
        {QStringLiteral("DV    1301"), {Row("20300101", "Ny grense", {0, 0, 100, 200})}},
        // Material group and every material.
        {QStringLiteral("MATF  1401"), {Row("20200101", "Kjøtt", {std::nullopt, std::nullopt, 10, 100})}},
        {QStringLiteral("      1402"), {Row("20200101", "Alle", {std::nullopt, std::nullopt, std::nullopt, 0})}},
        {QStringLiteral("MA    1402"), {Row("20200101", "Mat", {std::nullopt, std::nullopt, 5, 50})}},
    };
    // The table is returned by reference, so RowsOf can look keys up in it on every call without
    // rebuilding it.
    return limits;
}

// This is the lookup that CheckLimitRows calls for each key it tries. An unknown key gives an
// empty vector, which reads as no row, so the check goes on to the next key or ends with no mark
// and an empty norm.
std::vector<TLimitRow> RowsOf(const QString& key)
{
    const auto it = Limits().find(key);
    return it == Limits().end() ? std::vector<TLimitRow>{} : it->second;
}

// mark is '*' beyond the acceptable bounds, '!' beyond the normal bounds only, and ' ' inside them
// or when no row is in force.
struct LimitCase {
    const char* what;
    const char* material;
    const char* analysis;
    const char* taken;    // "" no sample date
    double value;
    char mark;
    const char* norm;
};

TEST(LabLimits, TheMarkOfAResultAgainstTheRowInForce)
{
    // Worked cases. Value 10 on DV 1203 equals the high acceptable bound, so it is beyond normal
    // (8) but not acceptable, and gets '!'. On 20240101 the newer row is already in force, so 9 >
    // 8 gives '!'. In 2015 the older row's high normal of 9 holds, giving ' '. MAT finds no "MAT
    // 1402" row, then cut to two finds "MA    1402", so 6 > 5 gives '!'.
    const LimitCase cases[] = {
        {"above the acceptable values", "DV", "1203", "20260506", 12, '*', "Drikkevannsforskriften (veil.6.5-9.5)"},
        {"above the normal values", "DV", "1203", "20260506", 9, '!', "Drikkevannsforskriften (veil.6.5-9.5)"},
        {"inside", "DV", "1203", "20260506", 5, ' ', "Drikkevannsforskriften (veil.6.5-9.5)"},
        {"below the normal values", "DV", "1203", "20260506", 1, '!', "Drikkevannsforskriften (veil.6.5-9.5)"},
        {"below the acceptable values", "DV", "1203", "20260506", -0.5, '*', "Drikkevannsforskriften (veil.6.5-9.5)"},
        {"on a bound", "DV", "1203", "20260506", 10, '!', "Drikkevannsforskriften (veil.6.5-9.5)"},
        {"the older row on an older date", "DV", "1203", "20150301", 9, ' ', "Gammel forskrift"},
        {"the day the newer row comes into force", "DV", "1203", "20240101", 9, '!', "Drikkevannsforskriften (veil.6.5-9.5)"},
        {"no date: the newest row", "DV", "1203", "", 12, '*', "Drikkevannsforskriften (veil.6.5-9.5)"},
        {"blank bounds are no bounds", "DV", "1101", "20260506", 0, ' ', "Drikkevann"},
        {"above the one bound given", "DV", "1101", "20260506", 1, '*', "Drikkevann"},
        {"below zero without a lower bound", "DV", "1101", "20260506", -3, ' ', "Drikkevann"},
        {"no row in force yet: no mark", "DV", "1301", "20260506", 500, ' ', ""},
        {"material cut to four", "MATFISK", "1401", "20260506", 50, '!', "Kjøtt"},
        {"material cut to two before every material", "MAT", "1402", "20260506", 6, '!', "Mat"},
        {"every material", "RV", "1402", "20260506", 1, '*', "Alle"},
        {"no row at all", "RV", "9999", "20260506", 1000, ' ', ""},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty string parses to an invalid QDate, which CheckLimitRows takes as no sample
        // date. The first, newest row is then used.
        const QDate taken = QDate::fromString(QString::fromLatin1(c.taken), QStringLiteral("yyyyMMdd"));
        const TLimitCheck check = CheckLimitRows(QString::fromLatin1(c.material), QString::fromLatin1(c.analysis),
                                                 taken, c.value, RowsOf);
        EXPECT_EQ(check.Mark, QLatin1Char(c.mark));
        EXPECT_EQ(check.Norm, QString::fromUtf8(c.norm));
    }
}

// The keys are the whole material, then the material cut to four, then cut to two, then six
// blanks. The analysis is padded or cut to four after each.
TEST(LabLimits, KeysAreTriedFromTheWholeMaterialToEveryMaterial)
{
    EXPECT_EQ(LimitKeys(QStringLiteral("ABCDEF"), QStringLiteral("X1")),
              (QStringList{QStringLiteral("ABCDEFX1  "), QStringLiteral("ABCD  X1  "), QStringLiteral("AB    X1  "),
                           QStringLiteral("      X1  ")}));
    // Codes longer than their fields are cut.
    EXPECT_EQ(LimitKeys(QStringLiteral("ABCDEFGH"), QStringLiteral("12345")).first(), QStringLiteral("ABCDEF1234"));
}

// Per these cases, each '9' becomes '0', '!' becomes 'c', a '+' between digits is escaped while a
// trailing one stays, and the ";1; " tail is appended. Trailing blanks are dropped, and an empty
// or all-blank format gives an empty mask.
TEST(AnswerMask, MadeFromTheNumberFormat)
{
    const struct {
        const char* format;
        const char* mask;
    } cases[] = {
        {"99.9", "00.0;1; "}, {"99.9 ", "00.0;1; "}, {"9!9+9", "0c0\\+0;1; "}, {"99+9+", "00\\+0+;1; "},
        {"", ""},             {"     ", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AnswerMask(QString::fromLatin1(c.format)), QString::fromLatin1(c.mask)) << c.format;
}

} // namespace

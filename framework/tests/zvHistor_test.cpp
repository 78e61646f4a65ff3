// The rows of the history: which record a row's ID opens, and where the
// document of an archive row lies.
#include "framework/zvHistor.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// An ID is a kind, padding, a dash and a key. A two-digit archive year is widened to four digits,
// for example 06→2006, 85→1985, 40→2040. BedrArkiv opens as Arkiv, V/Pålegg as Tilsyn, and Kontakt
// as Kontakter. Keys keep their inner and leading spaces, and each kind names its own table tag.
TEST(zvHistor, ARowOpensTheRecordOfItsKind)
{
    struct Case {
        const char* id;
        const char* kind;
        const char* key;
        const char* tag;
    };
    const Case cases[] = {
        {"Sak           -202600012", "Sak", "202600012", "NMKSak"},
        {"Arkiv          -06000123", "Arkiv", "2006000123", "NMK011"},
        {"Arkiv          -85000123", "Arkiv", "1985000123", "NMK011"},
        {"Arkiv          -40000123", "Arkiv", "2040000123", "NMK011"},
        {"BedrArkiv          -26000007", "Arkiv", "2026000007", "NMK011"},
        {"Tilsyn             -      7", "Tilsyn", "      7", "NMKMHT"},
        {"V/Pålegg       -      7", "Tilsyn", "      7", "NMKMHT"},
        {"Kontakt     -200   0001", "Kontakter", "200   0001", "NMK10"},
        {"Lab           -  12345", "Lab", "  12345", "NMK24"},
        {"Labserie      -20260042", "Labserie", "20260042", "NMKJR1"},
    };
    for (const Case& c : cases) {
        const std::optional<THistoryTarget> t = HistoryRowTarget(QString::fromUtf8(c.id));
        ASSERT_TRUE(t.has_value()) << c.id;
        EXPECT_EQ(t->Kind, QLatin1String(c.kind)) << c.id;
        EXPECT_EQ(t->Key, QLatin1String(c.key)) << c.id;
        EXPECT_EQ(t->Tag, QLatin1String(c.tag)) << c.id;
    }
    // A kind the function does not know gives no target at all.
    EXPECT_FALSE(HistoryRowTarget(QStringLiteral("Ukjent -1")).has_value());
}

// "Arkiv -26000123" dated 2026-03-09 maps to 2026/03/A26000123.DOC under the document folder, and
// a trailing slash on the folder gives the same path. Non-archive rows and rows with an invalid
// date give an empty path.
TEST(zvHistor, AnArchiveRowsDocumentLiesUnderTheYearAndMonthOfItsDate)
{
    EXPECT_EQ(HistoryDocumentFile(QStringLiteral("/data/dok/"), QStringLiteral("Arkiv          -26000123"), QDate(2026, 3, 9)),
              QDir(QStringLiteral("/data/dok")).filePath(QStringLiteral("2026/03/A26000123.DOC")));
    EXPECT_TRUE(HistoryDocumentFile(QStringLiteral("/data/dok"), QStringLiteral("Tilsyn -  1"), QDate(2026, 3, 9)).isEmpty());
    EXPECT_TRUE(HistoryDocumentFile(QStringLiteral("/data/dok"), QStringLiteral("Arkiv -1"), QDate()).isEmpty());
}

} // namespace

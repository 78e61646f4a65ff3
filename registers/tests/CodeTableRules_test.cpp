// The rules of the small code tables, as tables of cases.
#include "registers/CodeTableRules.h"

#include <gtest/gtest.h>

namespace {

TEST(CodeTableRules, FourDigitsAreFourDigitsAndNothingElse)
{
    const std::pair<const char*, bool> cases[] = {
        {"3510", true}, {"0001", true}, {"351", false}, {"35100", false}, {"35A0", false},
        {" 351", false}, {"351 ", false}, {"", false}, {"-351", false},
    };
    for (const auto& [text, four] : cases) EXPECT_EQ(IsFourDigits(QString::fromLatin1(text)), four) << text;
}

TEST(CodeTableRules, SaveWaitsForACompletePostcodeAndMunicipality)
{
    EXPECT_TRUE(PostcodeComplete(QStringLiteral("3510"), QStringLiteral("3305"), QStringLiteral("HØNEFOSS")));
    EXPECT_FALSE(PostcodeComplete(QStringLiteral("351"), QStringLiteral("3305"), QStringLiteral("HØNEFOSS")));
    EXPECT_FALSE(PostcodeComplete(QStringLiteral("3510"), QStringLiteral("330 "), QStringLiteral("HØNEFOSS")));
    EXPECT_FALSE(PostcodeComplete(QStringLiteral("3510"), QStringLiteral("3305"), QStringLiteral("  ")));
    // The letter is caught on saving, not here.
    EXPECT_TRUE(PostcodeComplete(QStringLiteral("35A0"), QStringLiteral("3305"), QStringLiteral("X")));
    EXPECT_TRUE(MunicipalityComplete(QStringLiteral("3305"), QStringLiteral("RINGERIKE")));
    EXPECT_FALSE(MunicipalityComplete(QStringLiteral("33A5"), QStringLiteral("RINGERIKE")));
    EXPECT_FALSE(MunicipalityComplete(QStringLiteral("3305"), QString()));
}

TEST(CodeTableRules, MacrosAreNumberedAfterTheLastOne)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", "M0"}, {"M0", "M1"}, {"M4", "M5"}, {"M9", "M:"}, {"M:", "M;"},
    };
    for (const auto& [last, next] : cases) EXPECT_EQ(NextMacroCode(QString::fromLatin1(last)), QLatin1String(next)) << last;
}

TEST(CodeTableRules, ClassCodesAreTitledAndSizedByTheirKind)
{
    const std::tuple<const char*, const char*, int> cases[] = {
        {"a", "Koder  fellesklasse:", 3}, {"b", "Koder  fagklasse:", 3}, {"c", "Koder  tilleggsklasse:", 3},
        {"M", "Koder  arkiv:", 6},        {"x", "Koder....", 3},
    };
    for (const auto& [kind, caption, width] : cases) {
        EXPECT_EQ(ClassCodeCaption(QString::fromLatin1(kind)), QString::fromUtf8(caption)) << kind;
        EXPECT_EQ(ClassCodeWidth(QString::fromLatin1(kind)), width) << kind;
    }
}

TEST(CodeTableRules, TheCategoryUpdateFollowsTheFirstLetterOfTheTypeOfBusiness)
{
    const std::pair<const char*, const char*> cases[] = {
        {"G", "NJNN"}, {"L", "NJNN"}, {"H", "NNNJ"}, {"J", "JJNN"}, {"M", "JJNN"}, {"T", "JJNN"},
        {"V", "JJNN"}, {"A", "NNNN"}, {"P", "NNNN"}, {" H", "NNNJ"}, {"h", "NNNN"},
    };
    for (const auto& [inspsted, categories] : cases)
        EXPECT_EQ(CategoriesForInspSted(QString::fromLatin1(inspsted)), QString::fromLatin1(categories)) << inspsted;
    EXPECT_EQ(CategoriesForInspSted(QString()), std::nullopt);
    EXPECT_EQ(CategoriesForInspSted(QStringLiteral("  ")), std::nullopt);
}

} // namespace

namespace {

TEST(CodeTableRules, AnAnalysisCodesPackedValuesAreReadAtTheirPlaces)
{
    // Unit, format, rule, decimals, three free, work place, Pelnis, one free,
    // price, label, method, accreditation.
    const QString plsu = QStringLiteral("mg/l    ") + QStringLiteral("99.9 ") + QStringLiteral("23") + QStringLiteral("   ") +
                         QStringLiteral("A1 ") + QStringLiteral("PEL1") + QStringLiteral(" ") + QStringLiteral(" 45") +
                         QStringLiteral("E1") + QStringLiteral("M-1234  ") + QStringLiteral("J");
    const QString diverse = QStringLiteral("0,01 0,1  0,2  1    12345678 U");
    const QList<TPackedValue> v = AnalysisPackedValues(plsu, diverse);
    ASSERT_EQ(v.size(), 16);
    const std::pair<const char*, const char*> cases[] = {
        {"Benevning:", "mg/l    "}, {"Format:", "99.9 "}, {"Behandlingsregel:", "2"}, {"Ant. deimaler:", "3"},
        {"Arbeidpunkt:", "A1 "},    {"Pelnis kode", "PEL1"}, {"Pris (kr.)", "45"},    {"Etikettkode:", "E1"},
        {"Metode:", "M-1234  "},    {"Akkreditert:", "J"},    {"Deteksjonsgrense:", "0,01 "},
        {"Lav:", "0,1  "},          {"Høy:", "0,2  "},      {"Lav/Høy:", "1    "},   {"Kontonr:", "12345678"},
        {"Fotnote (f.eks. utført av)", "U"},
    };
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(v[i].Caption, QString::fromUtf8(cases[i].first));
        EXPECT_EQ(v[i].Value, QString::fromUtf8(cases[i].second)) << cases[i].first;
    }
    // A short record gives empty values, never a failure.
    EXPECT_EQ(AnalysisPackedValues(QString(), QString()).value(6).Value, QString());
}

} // namespace

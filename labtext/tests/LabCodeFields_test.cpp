// The values packed into the laboratory's code-table records: each position
// read from a stored record, and written without disturbing the others.
#include "labtext/LabCodeFields.h"

#include <gtest/gtest.h>

namespace {

// An analysis record as the laboratory stores it: every slot filled, so a
// position off by one shows in a neighbour.
QString StoredPlsu()
{
    //      1-8       9-13   14 15 16-18 19-21 22-25 26-29 30-31 32-39     40
    return QStringLiteral("CFU/ml  99+9 R2   A01P1231250L1NS4788  J");
}
QString StoredDiverse()
{
    //      1-5   6-10  11-15 16-20 21-28     29 30
    return QStringLiteral("<1   10   20   100  30051234 7");
}

} // namespace

TEST(LabCodeFields, EachValueOfAnAnalysisCodeIsReadAtItsPosition)
{
    ASSERT_EQ(StoredPlsu().size(), 40);
    ASSERT_EQ(StoredDiverse().size(), 30);
    const TAnalysisCode a(StoredPlsu(), StoredDiverse());
    EXPECT_EQ(a.Unit(), QStringLiteral("CFU/ml  "));
    EXPECT_EQ(a.NumberFormat(), QStringLiteral("99+9 "));
    EXPECT_EQ(a.Rule(), QStringLiteral("R"));
    EXPECT_EQ(a.Decimals(), QStringLiteral("2"));
    EXPECT_EQ(a.WorkPoint(), QStringLiteral("A01"));
    EXPECT_EQ(a.PelnisCode(), QStringLiteral("P123"));
    EXPECT_EQ(a.Price(), 1250);
    EXPECT_EQ(a.LabelCode(), QStringLiteral("L1"));
    EXPECT_EQ(a.Method(), QStringLiteral("NS4788  "));
    EXPECT_EQ(a.MethodCode(), QStringLiteral("NS4788"));
    EXPECT_TRUE(a.Accredited());
    EXPECT_EQ(a.DetectionLimit(), QStringLiteral("<1   "));
    EXPECT_EQ(a.UncertaintyLow(), QStringLiteral("10   "));
    EXPECT_EQ(a.UncertaintyHigh(), QStringLiteral("20   "));
    EXPECT_EQ(a.LowHigh(), QStringLiteral("100  "));
    EXPECT_EQ(a.Account(), QStringLiteral("30051234"));
    EXPECT_EQ(a.Footnote(), QStringLiteral("7"));
}

TEST(LabCodeFields, ShortOrBlankRecordsGiveShortOrEmptyValues)
{
    const TAnalysisCode shortPlsu(QStringLiteral("mg/l    99."), QString());
    EXPECT_EQ(shortPlsu.Unit(), QStringLiteral("mg/l    "));
    EXPECT_EQ(shortPlsu.NumberFormat(), QStringLiteral("99."));
    EXPECT_EQ(shortPlsu.Price(), std::nullopt);
    EXPECT_FALSE(shortPlsu.Accredited());
    EXPECT_EQ(shortPlsu.DetectionLimit(), QString());
    EXPECT_EQ(shortPlsu.Footnote(), QString());

    const TAnalysisCode oddPrice(QString(25, QLatin1Char(' ')) + QStringLiteral(" 1,5"), QString());
    EXPECT_EQ(oddPrice.Price(), std::nullopt);
}

TEST(LabCodeFields, WritingAValueKeepsEveryOtherPosition)
{
    TAnalysisCode a(StoredPlsu(), StoredDiverse());
    a.SetUnit(QStringLiteral("g"));
    a.SetNumberFormat(QStringLiteral("9.9"));
    a.SetPrice(32);
    a.SetDetectionLimit(QStringLiteral("0.5"));
    EXPECT_EQ(a.Plsu(), QStringLiteral("g       9.9  R2   A01P123  32L1NS4788  J"));
    EXPECT_EQ(a.Diverse(), QStringLiteral("0.5  10   20   100  30051234 7"));

    // A new record: a 4-character unit and a 4-character format leave four
    // blanks between them, and the field is padded to its width.
    TAnalysisCode fresh;
    fresh.SetUnit(QStringLiteral("mg/l"));
    fresh.SetNumberFormat(QStringLiteral("99.9"));
    EXPECT_EQ(fresh.Plsu(), QStringLiteral("mg/l    99.9") + QString(28, QLatin1Char(' ')));

    TAnalysisCode big;
    big.SetPrice(12345);
    EXPECT_EQ(big.Price(), 2345);
}

TEST(LabCodeFields, MaterialsSetupNamesAndSetups)
{
    TMaterialCode m(QStringLiteral("X"));
    m.SetEuCode(QStringLiteral(" A0123 "));
    EXPECT_EQ(m.Plsu(), QStringLiteral("XA0123") + QString(34, QLatin1Char(' ')));
    EXPECT_EQ(m.EuCode(), QStringLiteral("A0123 "));
    EXPECT_EQ(m.EuCodeShown(), QStringLiteral("A012"));

    const TSetupName n(QStringLiteral("Drikkevannsforskriften   B"));
    EXPECT_EQ(n.Norm(), QStringLiteral("Drikkevannsforskriften   "));
    EXPECT_EQ(n.Type(), QStringLiteral("B"));

    // Codes run on from TEKST into PLSU; the list ends at the first empty slot.
    const QString tekst = QStringLiteral("110511061201130114011501160117");   // the eighth code crosses into PLSU
    const TAnalysisSetup full(tekst, QStringLiteral("011801") + QString(8, QLatin1Char(' ')) + QStringLiteral("2101"));
    EXPECT_EQ(full.AnalysisCodes(), (QStringList{QStringLiteral("1105"), QStringLiteral("1106"), QStringLiteral("1201"),
                                                 QStringLiteral("1301"), QStringLiteral("1401"), QStringLiteral("1501"),
                                                 QStringLiteral("1601"), QStringLiteral("1701"), QStringLiteral("1801")}));
    const TAnalysisSetup gap(QStringLiteral("11051106    1301"), QString());
    EXPECT_EQ(gap.AnalysisCodes(), (QStringList{QStringLiteral("1105"), QStringLiteral("1106")}));
}

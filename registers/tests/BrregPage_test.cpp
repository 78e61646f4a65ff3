// The business register's pages: addresses with the values encoded, and the
// values read from stored pages by the reduction rules.
#include "registers/BrregPage.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

QStringList StoredPage(const char* name)
{
    QFile f(QStringLiteral(ZV_REGISTERS_FIXTURES "/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return BrregPageLines(QString::fromUtf8(f.readAll()));
}

TEST(BrregPage, AddressesCarryTheirValuesEncoded)
{
    const QString base = QStringLiteral("https://register.example/");
    EXPECT_EQ(BrregDetailsUrl(base, QStringLiteral("987654321")),
              QStringLiteral("https://register.example/enhet/sok/detalj.jsp?orgnr=987654321"));
    EXPECT_EQ(BrregSearchUrl(base, QStringLiteral("Bakeri & Kafé AS"), QStringLiteral("3305")),
              QStringLiteral("https://register.example/enhet/sok/treffliste.jsp?navn=Bakeri%20%26%20Kaf%C3%A9%20AS"
                             "&orgform=0&fylke=0&kommune=3305"));
    // A value cannot add a key of its own.
    EXPECT_EQ(BrregDetailsUrl(base, QStringLiteral("1&orgnr=2")),
              QStringLiteral("https://register.example/enhet/sok/detalj.jsp?orgnr=1%26orgnr%3D2"));
    EXPECT_TRUE(IsBrregDetailsUrl(base, BrregDetailsUrl(base, QStringLiteral("987654321"))));
    EXPECT_FALSE(IsBrregDetailsUrl(base, BrregSearchUrl(base, QStringLiteral("X"), QString())));
    EXPECT_FALSE(IsBrregDetailsUrl(base, QStringLiteral("https://other.example/enhet/sok/detalj.jsp?orgnr=1")));
}

TEST(BrregPage, TheValuesOfAStoredDetailsPage)
{
    const TBrregValues v = ReadBrregValues(ReduceBrregLines(StoredPage("brreg-detalj.html")));
    ASSERT_TRUE(v.Found());
    const std::pair<QString, const char*> cases[] = {
        {v.Orgnr, "987 654 321"},          {v.Navn, "RESTAURANT FOSSEN AS"},
        {v.Adresse, "Storgata 12"},        {v.Postnr, "3510 HØNEFOSS"},
        {v.Telefon, "32 12 34 56"},        {v.Mobil, "912 34 567"},
        {v.Telefaks, "32 12 34 57"},       {v.Epost, "post@fossen.example"},
        {v.Internett, "www.fossen.example"}, {v.DagligLeder, "Kari Nordmann"},
    };
    for (const auto& [read, expected] : cases) EXPECT_EQ(read, QString::fromUtf8(expected));
    EXPECT_EQ(v.Merknader, (QStringList{QStringLiteral("Næringskode(r) Næringskode(r): 56.101 Drift av restauranter og kafeer"),
                                        QStringLiteral("Sektorkode Sektorkode: 2100 Private aksjeselskaper mv.")}));
}

TEST(BrregPage, TheReductionKeepsTheEnterpriseOnly)
{
    const QStringList lines{QStringLiteral("Telefon: 75 00 75 00"), QStringLiteral("Organisasjonsnummer: 1"),
                            QStringLiteral("Telefon: 2"), QStringLiteral("Også registrert i: X"),
                            QStringLiteral("Telefon: 3")};
    EXPECT_EQ(ReduceBrregLines(lines), (QStringList{QStringLiteral("Organisasjonsnummer: 1"), QStringLiteral("Telefon: 2")}));
    // Without the closing line nothing is kept; without the number the top is.
    EXPECT_TRUE(ReduceBrregLines(lines.mid(0, 3)).isEmpty());
    EXPECT_FALSE(ReadBrregValues(ReduceBrregLines(StoredPage("brreg-annen-form.html"))).Found());
    EXPECT_FALSE(ReadBrregValues(ReduceBrregLines(StoredPage("brreg-treffliste.html"))).Found());
}

TEST(BrregPage, RemarksAreAddedAsLines)
{
    EXPECT_EQ(AppendRemark(QString(), QStringLiteral("Mobil"), QStringLiteral("912")), QStringLiteral("* Mobil=912"));
    EXPECT_EQ(AppendRemark(QStringLiteral("Første linje  "), QStringLiteral("Internet"), QStringLiteral("www.x")),
              QStringLiteral("Første linje\r* Internet=www.x"));
}

} // namespace

// The addressee list's data module: its columns, the name of attached
// addressees, the sub-unit look-up of the trade filter and the delete check.
#include "AdrFixture.h"

#include "registers/zvdmBrowseAdr.h"

#include "sys/testing/TestDialogs.h"

namespace {

class AdrListModule : public zv::adrtest::AdrTest {
protected:
    void SetUp() override
    {
        AdrTest::SetUp();
        addAddressees();
        openLookup();
        module.DoCreate();
    }

    TzvdmAdrMain module;
};

TEST_F(AdrListModule, TheListShowsItsColumnsUnderNorwegianTitles)
{
    QStringList titles;
    for (int i = 0; i < module.tNmkadr->fieldCount(); ++i)
        if (module.tNmkadr->fieldAt(i)->visible()) titles << module.tNmkadr->fieldAt(i)->displayLabel();
    EXPECT_EQ(titles.join(QLatin1Char('|')),
              QStringLiteral("Kode|Navn|Navn 2|Besøksadresse|Postnr|Bransje|Kommune|Saksbeh|NACE-kode|Poststed|Bransjetekst"))
        << titles.join(QLatin1Char('|')).toStdString();
}

TEST_F(AdrListModule, PlaceAndTradeNamesComeFromTheirTables)
{
    appendRows("NMK52", {{{"POSTNR", "3531"}, {"POSTSTED", "KROKKLEIVA"}, {"KOMMUNENR", "3038"}}});
    appendRows("NMK50", {{{"T", "B"}, {"KODE", "HO01"}, {"TEKST", "Hotell"}, {"TABID", "      1"}},
                         {{"T", "A"}, {"KODE", "HO01"}, {"TEKST", "Ikke en bransje"}, {"TABID", "      2"}}});
    TzvdmAdrMain fresh;
    fresh.DoCreate();
    zv::db::TableDataSet& t = *fresh.tNmkadr;
    ASSERT_TRUE(t.findKey(QStringLiteral("HO0101"), true));
    EXPECT_EQ(t.field(QStringLiteral("STED")).asString(), QStringLiteral("KROKKLEIVA"));
    EXPECT_EQ(t.field(QStringLiteral("BRANSJER")).asString(), QStringLiteral("Hotell"));
}

TEST_F(AdrListModule, AnAttachedAddresseeShowsTwoDotsBeforeItsName)
{
    zv::db::TableDataSet& t = *module.tNmkadr;
    ASSERT_TRUE(t.findKey(QStringLiteral("HO0102"), true));
    EXPECT_EQ(t.field(QStringLiteral("NAVN")).displayText().trimmed(), QStringLiteral("..Sundvollen Kro"));
    ASSERT_TRUE(t.findKey(QStringLiteral("HO0101"), true));
    EXPECT_EQ(t.field(QStringLiteral("NAVN")).displayText().trimmed(), QStringLiteral("Sundvollen Hotell AS"));
}

TEST_F(AdrListModule, ASubunitIsFoundByTheAddresseesIdAndTrade)
{
    appendRows("NMKUEH", {{{"UEHID", "      1"}, {"VIRID", "      2"}, {"NAVN", "Kantina"}, {"BRANSJE", "SE01"}}});
    module.tNMkUeh->refresh();
    EXPECT_TRUE(module.HasSubunit(QStringLiteral("      2SE")));
    EXPECT_TRUE(module.HasSubunit(QStringLiteral("      2SE01")));
    EXPECT_FALSE(module.HasSubunit(QStringLiteral("      2SE02")));
    EXPECT_FALSE(module.HasSubunit(QStringLiteral("      1SE")));
}

TEST_F(AdrListModule, AnAddresseeWithALaboratorySeriesIsNotDeleted)
{
    appendRows("NMKJR", {{{"PAAR", "26"}, {"JRNLNR", "0101"}, {"REKV", "VV0701"}}});
    zv::sys::TestDialogs dialogs;
    ASSERT_TRUE(module.tNmkadr->findKey(QStringLiteral("VV0701"), true));
    EXPECT_THROW(module.tNmkadr->deleteRecord(), zv::db::Abort);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Du kan ikke slette denne posten fordi den refererer til data i NMKJR.DBF!")});
}

} // namespace

// The laboratory lookups: the guarded tables made and their indexes checked
// at start, the code data read into memory with its packed values, and a
// loading failure that names the dataset and the connection.
#include "LabFixture.h"

#include "laboratory/zvDmLabOppslag.h"

#include "sys/testing/TestDialogs.h"
#include "xbase/CdxFile.h"

#include <QFile>

using labtest::Row;

namespace {

class LabLookups : public labtest::LabTest {
protected:
    std::unique_ptr<TdmLabOppslag> openLookups()
    {
        auto module = std::make_unique<TdmLabOppslag>();
        module->DoCreate();
        return module;
    }

    // The rows of a dataset in its order, each as its fields' values
    // joined with "|" (text as stored, with its blanks).
    static QStringList rows(zv::db::DataSet& ds, std::initializer_list<const char*> fields)
    {
        QStringList out;
        for (ds.first(); !ds.eof(); ds.next()) {
            QStringList values;
            for (const char* f : fields)
                values << ds.field(QString::fromLatin1(f)).displayText();
            out << values.join(QLatin1Char('|'));
        }
        return out;
    }
};

TEST_F(LabLookups, AFolderWithoutTheLimitAndPlaceTablesGetsThemAndStartsUp)
{
    ASSERT_FALSE(QFile::exists(QString::fromStdString(dataFile("NMK66.DBF"))));
    ASSERT_FALSE(QFile::exists(QString::fromStdString(dataFile("NMK60.DBF"))));
    zv::sys::TestDialogs dialogs;
    auto lookups = openLookups();
    EXPECT_EQ(dmLabOppslag, lookups.get());
    for (const char* table : {"NMK66", "NMK60"}) {
        SCOPED_TRACE(table);
        const std::string path = dataFile(std::string(table) + ".DBF");
        ASSERT_TRUE(QFile::exists(QString::fromStdString(path)));
        auto cursor = xb::Cursor::open(path);
        EXPECT_EQ(cursor->table().recordCount(), 0u);
        const std::vector<xb::Field> expected = xb::Table::parseFieldDefinitions(TableStruct(path));
        ASSERT_EQ(cursor->table().schema().fields.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(cursor->table().schema().fields[i].name, expected[i].name);
        EXPECT_FALSE(cursor->tags().empty());
        EXPECT_TRUE(cursor->checkIndexes().empty());
    }
    EXPECT_EQ(lookups->cdsGrenser->recordCount(), 0);
    EXPECT_TRUE(dialogs.texts().isEmpty());
    lookups.reset();
    EXPECT_EQ(dmLabOppslag, nullptr);
}


TEST_F(LabLookups, CodeDataIsReadWithItsPackedValuesAndKeptInItsOrders)
{
    appendTo("NMK50", {{{"T", "E"}, {"KODE", "1101"}, {"TEKST", "Koliforme bakterier"}, {"TABID", "     11"},
                        {"PLSU", "/100 ml 999+9                          J"}, {"DIVERSE", "<1"}},
                       {{"T", "E"}, {"KODE", "1203"}, {"TEKST", "pH"}, {"TABID", "     12"},
                        {"PLSU", "        99.9"}, {"DIVERSE", "0.1  5    10"}},
                       {{"T", "E"}, {"KODE", "1301"}, {"TEKST", "Jern"}, {"TABID", "     13"}, {"PLSU", "µg/l"}},
                       {{"T", "D"}, {"KODE", "RV"}, {"TEKST", "Råvann"}, {"TABID", "     21"}},
                       {{"T", "D"}, {"KODE", "DV"}, {"TEKST", "drikkevann"}, {"TABID", "     22"}},
                       {{"T", "D"}, {"KODE", "AV"}, {"TEKST", "Avløpsvann"}, {"TABID", "     23"}},
                       {{"T", "L"}, {"KODE", "B"}, {"TEKST", "Badevann"}, {"TABID", "     31"}},
                       {{"T", "L"}, {"KODE", "A"}, {"TEKST", "Vannverk"}, {"TABID", "     32"}},
                       {{"T", "J"}, {"KODE", "DV1"}, {"TEKST", "Drikkevann, enkel"}, {"TABID", "     41"},
                        {"PLSU", "Drikkevannsforskriften   A"}},
                       {{"T", "I"}, {"KODE", "KBH"}, {"TEKST", "Kari"}, {"TABID", "     51"}}});
    createDictionaryTable("NMK66.DBF");
    appendTo("NMK66", {{{"MATERIALE", "DV"}, {"ANALYSE", "1203"}, {"DATO", "20240101"}, {"NORMER", "Drikkevann"},
                        {"LAKSEPT", "6.5"}, {"HAKSEPT", "9.5"}, {"VEILNORM", "6.5-9.5"}},
                       {{"MATERIALE", "DV"}, {"ANALYSE", "1101"}, {"DATO", "20170101"}, {"NORMER", "Drikkevann"},
                        {"HAKSEPT", "0"}}});
    zv::sys::TestDialogs dialogs;
    auto lookups = openLookups();

    // Analyses by name without regard to case; unit, number format and
    // detection limit from their positions, short where PLSU is short.
    EXPECT_EQ(rows(*lookups->cdsAnalyser, {"tabid", "kode", "tekst", "benevning", "format", "deteksjon"}),
              (QStringList{QStringLiteral("     13|1301  |Jern                          |µg/l    |     |     "),
                           QStringLiteral("     11|1101  |Koliforme bakterier           |/100 ml |999+9|<1   "),
                           QStringLiteral("     12|1203  |pH                            |        |99.9 |0.1  ")}));
    // Materials by name in Norwegian order, whatever the case.
    EXPECT_EQ(rows(*lookups->cdsMaterialer, {"kode"}),
              (QStringList{QStringLiteral("AV    "), QStringLiteral("DV    "), QStringLiteral("RV    ")}));
    ASSERT_TRUE(lookups->cdsMaterialer->locate({QStringLiteral("tabid")}, {QStringLiteral("     21")}));
    EXPECT_EQ(lookups->cdsMaterialer->field(QStringLiteral("tekst")).asString().trimmed(), QStringLiteral("Råvann"));
    // Projects by code; set-up names with their norm and type.
    EXPECT_EQ(rows(*lookups->cdsProsjekter, {"kode"}), (QStringList{QStringLiteral("A     "), QStringLiteral("B     ")}));
    EXPECT_EQ(rows(*lookups->cdsOppsettNavn, {"kode", "norm", "type"}),
              QStringList{QStringLiteral("DV1   |Drikkevannsforskriften   |A")});
    // Every limit row, by material, analysis and date.
    EXPECT_EQ(rows(*lookups->cdsGrenser, {"materiale", "analyse", "dato", "normer", "haksept", "veilnorm"}),
              (QStringList{QStringLiteral("DV    |1101|01.01.2017|Drikkevann               |0,000|          "),
                           QStringLiteral("DV    |1203|01.01.2024|Drikkevann               |9,500|6.5-9.5   ")}));
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

struct IndexCase {
    const char* what;
    bool removeIndex;      // the index file is gone; otherwise its tag is of another key
    bool heldElsewhere;    // another workstation has the table open
    bool rebuilt;
};

TEST_F(LabLookups, ALimitTableWithABadIndexIsMendedOnlyWhenNobodyElseHasItOpen)
{
    const IndexCase cases[] = {
        {"index file missing", true, false, true},
        {"tag of another key", false, false, true},
        {"index file missing, table open elsewhere", true, true, false},
    };
    for (const IndexCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string table = dataFile("NMK66.DBF");
        for (const char* ext : {".DBF", ".CDX"})
            QFile::remove(QString::fromStdString(dataFile(std::string("NMK66") + ext)));
        TdmStandard::CheckedTables().clear();
        if (c.removeIndex) {
            createTable(table, TableStruct(table), {});
        } else {
            createTable(table, TableStruct(table), {{"NMK66", "MATERIALE"}});
        }
        appendTo("NMK66", {{{"MATERIALE", "DV"}, {"ANALYSE", "1203"}, {"DATO", "20240101"}},
                           {{"MATERIALE", "DV"}, {"ANALYSE", "1203"}, {"DATO", "20250101"}}});
        std::unique_ptr<xb::Cursor> elsewhere;
        if (c.heldElsewhere)
            elsewhere = xb::Cursor::open(table);
        zv::sys::TestDialogs dialogs;
        openLookups();
        elsewhere.reset();

        const auto tags = xb::Cursor::open(table)->tags();
        const bool mended = tags.size() == 1 && tags[0].name == "NMK66"
                            && tags[0].keyExpression == "MATERIALE+ANALYSE+STR(99999999-VAL(DTOS(DATO)))";
        EXPECT_EQ(mended, c.rebuilt);
        if (c.rebuilt) {
            // Newest date first within material and analysis.
            auto cursor = xb::Cursor::open(table);
            cursor->setOrder("NMK66");
            ASSERT_TRUE(cursor->first());
            EXPECT_EQ(cursor->table().fieldValue(cursor->record(), cursor->table().schema().find("DATO")).julian,
                      xb::julianFromYmd(2025, 1, 1));
        }
    }
}

TEST_F(LabLookups, ALoadingFailureNamesTheDataSetItsPlaceAndTheConnection)
{
    ConnectionString = TdmSysDatasettings::BuildConnectionString(dataDir + QStringLiteral("/borte"));
    zv::sys::TestDialogs dialogs;
    try {
        openLookups();
        FAIL() << "the lookups loaded without a connection";
    } catch (const TZvError& e) {
        const QString expectedEnd = QStringLiteral(" cdsAnalyser (11) (Ikke åpnet) ") + ConnectionString;
        EXPECT_TRUE(e.text().endsWith(expectedEnd)) << e.text().toStdString();
        EXPECT_GT(e.text().size(), expectedEnd.size()) << "the error met comes first";
    }
    EXPECT_EQ(dmLabOppslag, nullptr);
}

} // namespace

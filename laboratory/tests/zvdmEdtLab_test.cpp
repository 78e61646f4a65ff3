// The data modules of laboratory series and their samples on a copy of the
// demo folder: the numbering of series and samples under the semaphore, from
// one workstation and from two at once; the first series of a year with its
// tables; deletes that would leave samples behind; the answers of a series;
// the results of samples in the year's table.
#include "SeriesFixture.h"

#include "core/tests/Workstations.h"

#include "laboratory/SeriesCompleteness.h"
#include "laboratory/zvdmEdtLab.h"
#include "laboratory/zvdmEdtProver.h"

#include "db/TableDataSet.h"

#include <QDir>
#include <QFileInfo>

#include <set>

using zv::db::TableDataSet;

namespace {

// Helpers for the tests below: storeSeries stores one series through the module's series table and
// reads back the row the file holds, and toNextYear moves the test clock into the next year.
class SeriesModule : public seriestest::SeriesTest {
protected:
    // A new series of `rekv`, stored through the module; its row as stored.
    std::map<std::string, QString> storeSeries(TdmEdtLab& m, const char* rekv)
    {
        // Only REKV is set here; year, number, key, answer state and dates are left to the
        // module's post, which the tests then check.
        m.tNmkJr->append();
        m.tNmkJr->field(QStringLiteral("REKV")).setValue(QString::fromLatin1(rekv));
        m.tNmkJr->post();
        // The row is read back by the key the post gave it, so callers see the stored values
        // rather than the edit buffer; the dereference assumes the row was stored.
        return *rowWhere(QStringLiteral("NMKJR"), "PK_SERIE", m.tNmkJr->field(QStringLiteral("PK_SERIE")).asString());
    }

    // The clock on 2 January next year: that year's two digits.
    QString toNextYear()
    {
        const QDate nextYear(QDate::currentDate().year() + 1, 1, 2);
        // The clock is made before useClock, which is built from it, so every module created
        // afterwards sees the new date.
        clock.emplace(nextYear);
        useClock.emplace(*clock);
        // The two-digit year is the PAAR value of the new year's series, for example "27" for
        // 2027.
        return nextYear.toString(QStringLiteral("yy"));
    }
};

TEST_F(SeriesModule, ANewSeriesTakesTheNextNumberOfTheYearAndItsKeyWhenStored)
{
    QObject owner;
    TdmEdtLab m(&owner);
    m.DoCreate();
    const auto row = storeSeries(m, "100101");
    EXPECT_EQ(row.at("PAAR"), yy);
    EXPECT_EQ(row.at("JRNLNR"), QStringLiteral(" 115"));   // after the demo's last, 114
    // The key is right-aligned in seven characters and the number in four, as the stored fields
    // hold them.
    EXPECT_EQ(row.at("PK_SERIE"), QStringLiteral("     15"));
    EXPECT_EQ(row.at("BESVART"), QStringLiteral("U"));
    EXPECT_EQ(row.at("PDATO"), QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
    EXPECT_EQ(row.at("STARTDATO"), row.at("PDATO"));
    // The semaphore taken to number the series is released once post returns.
    EXPECT_FALSE(m.Semaphore().Locked()) << "the semaphore goes with the post";
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    // The change is logged for the series.
    EXPECT_TRUE(rowWhere(QStringLiteral("NMK2M4"), "ID", QStringLiteral("     15")).has_value());
    // A second post on the same module takes 116, so the number is worked out again for each new
    // series.
    EXPECT_EQ(storeSeries(m, "100102").at("JRNLNR"), QStringLiteral(" 116"));
}

TEST_F(SeriesModule, TheFirstSeriesOfAYearMakesTheYearsTablesAfterItIsStored)
{
    // The clock must move before the module is created so that the module numbers in the new year.
    const QString next = toNextYear();
    QObject owner;
    TdmEdtLab m(&owner);
    m.DoCreate();
    bool semaphoreFree = false;
    // The callback records whether the semaphore is already released when the year's tables are
    // made and the greeting is shown.
    m.OnNewYear = [&](const QString& paar) {
        EXPECT_EQ(paar, next);
        semaphoreFree = !m.Semaphore().Locked();
    };
    const auto row = storeSeries(m, "100101");
    EXPECT_EQ(row.at("PAAR"), next);
    // The first series of a year starts again at 1.
    EXPECT_EQ(row.at("JRNLNR"), QStringLiteral("   1"));
    EXPECT_TRUE(semaphoreFree) << "nobody waits while the year's tables are made or the greeting is read";
    // Both of the year's tables, NMK20yy and NMK27yy, must exist with consistent indexes.
    for (const QString& table : {QStringLiteral("NMK20"), QStringLiteral("NMK27")}) {
        const std::string file = dataFile((table + next + QStringLiteral(".DBF")).toStdString());
        EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(file))) << file;
        EXPECT_TRUE(indexProblems(file).empty()) << file;
    }
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Godt nytt år fra Vorlix!")});
    // The second series of the year takes 2 and shows no second greeting.
    EXPECT_EQ(storeSeries(m, "100102").at("JRNLNR"), QStringLiteral("   2"));
    EXPECT_EQ(dialogs->texts().size(), 1) << "greeted once a year";
}

// In server mode the year's tables are made on the server's machine: the
// first series of a year is stored, and one message names both tables and
// says how they are made there; nothing is made in a folder of the station.
TEST_F(SeriesModule, TheFirstSeriesOfAYearOnTheServerSaysOnceThatTheYearsTablesAreMadeThere)
{
    std::unique_ptr<zv::test::ServedStation> own;
    // When the fixture runs without a served station, the test makes its own, and `own` keeps it
    // alive until the test ends.
    if (!station) {
        own = std::make_unique<zv::test::ServedStation>(dataDir);
        ASSERT_TRUE(own->ok());
    }
    const QString next = toNextYear();
    QObject owner;
    TdmEdtLab m(&owner);
    m.DoCreate();
    const auto row = storeSeries(m, "100101");
    EXPECT_EQ(row.at("PAAR"), next);
    EXPECT_EQ(row.at("JRNLNR"), QStringLiteral("   1"));
    ASSERT_EQ(dialogs->texts().size(), 1) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(dialogs->texts().at(0).startsWith(
        QStringLiteral("Dette gjøres på databaseserveren: Tabellene NMK20%1.DBF, NMK27%1.DBF finnes ikke i databasen på "
                       "serveren, og de lages i datamappen der.")
            .arg(next)))
        << dialogs->texts().at(0).toStdString();
    // The pattern ".*" matches every extension, so neither a table file nor an index of either
    // table may appear in the station's folder.
    for (const QString& table : {QStringLiteral("NMK20"), QStringLiteral("NMK27")})
        EXPECT_TRUE(QDir(dataDir).entryList({table + next + QStringLiteral(".*")}, QDir::Files).isEmpty()) << table.toStdString();
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(ServerDataPath)));
}

TEST_F(SeriesModule, ANumberThatWouldBreakTheOrderStoresNothingAndFreesTheSemaphore)
{
    {
        QObject owner;
        TdmEdtLab m(&owner);
        m.DoCreate();
        ASSERT_TRUE(m.FindSeries(yy, QStringLiteral(" 114")));
        m.tNmkJr->locate({QStringLiteral("JRNLNR")}, {QStringLiteral(" 114")});
        m.tNmkJr->edit();
        // Series 114 is renumbered to Z999, so the number a new series would follow no longer fits
        // the order.
        m.tNmkJr->field(QStringLiteral("JRNLNR")).setValue(QStringLiteral("Z999"));
        m.tNmkJr->post();
    }
    QObject owner;
    TdmEdtLab m(&owner);
    m.DoCreate();
    const size_t before = tableRows(QStringLiteral("NMKJR")).size();
    m.tNmkJr->append();
    m.tNmkJr->field(QStringLiteral("REKV")).setValue(QStringLiteral("100101"));
    // The post throws, and the semaphore must already be released when it does.
    EXPECT_THROW(m.tNmkJr->post(), std::exception);
    EXPECT_FALSE(m.Semaphore().Locked()) << "the reason is read with the semaphore free";
    // Cancel drops the unposted append, so the row count can be compared with the count taken
    // before.
    m.tNmkJr->cancel();
    EXPECT_EQ(tableRows(QStringLiteral("NMKJR")).size(), before);
}

// Two stations store 40 series each, which is 80 new rows.
constexpr int kSeriesPerStation = 40;

// Each call runs as one workstation with a module of its own, and it returns 2 if the semaphore is
// still held after the 40 posts and 0 if it is free.
int storeSeriesAt(const char* rekv)
{
    QObject owner;
    TdmEdtLab module(&owner);
    module.DoCreate();
    for (int i = 0; i < kSeriesPerStation; ++i) {
        module.tNmkJr->append();
        module.tNmkJr->field(QStringLiteral("REKV")).setValue(QString::fromLatin1(rekv));
        module.tNmkJr->post();
    }
    return module.Semaphore().Locked() ? 2 : 0;
}

TEST_F(SeriesModule, TwoWorkstationsNumberingSeriesAtOnceNeverShareANumberOrAKey)
{
    const size_t before = tableRows(QStringLiteral("NMKJR")).size();
    lookup.reset();
    dmLookup = nullptr;
    labLookups.reset();
    zv::testing::RunAsWorkstations({[] { return storeSeriesAt("100101"); }, [] { return storeSeriesAt("100102"); }});
    const auto rows = tableRows(QStringLiteral("NMKJR"));
    ASSERT_EQ(rows.size(), before + 2 * kSeriesPerStation);
    std::set<QString> numbers, keys;
    for (const auto& r : rows) {
        // A number is unique only together with its year, so PAAR and JRNLNR are joined into a
        // single key.
        EXPECT_TRUE(numbers.insert(r.at("PAAR") + r.at("JRNLNR")).second) << r.at("JRNLNR").toStdString();
        EXPECT_TRUE(keys.insert(r.at("PK_SERIE")).second) << r.at("PK_SERIE").toStdString();
    }
    // The demo's last number is 114; 114 plus 80 gives 194, which is present only if no number was
    // skipped.
    EXPECT_TRUE(numbers.count(yy + QStringLiteral(" 194"))) << "the numbers run on without a gap";
    EXPECT_TRUE(indexProblems(dataFile("NMKJR.DBF")).empty());
}

constexpr int kSamplesPerStation = 30;

// Stores 30 samples in series 106 of the given year, with the material telling apart the two
// stations' rows.
int storeSamplesAt(const QString& paar, const char* material)
{
    QObject owner;
    TdmEdtProver module(&owner);
    module.DoCreate();
    for (int i = 0; i < kSamplesPerStation; ++i) {
        module.tNmkAar->append();
        module.tNmkAar->field(QStringLiteral("PAAR")).setValue(paar);
        module.tNmkAar->field(QStringLiteral("JRNLNR")).setValue(QStringLiteral(" 106"));
        module.tNmkAar->field(QStringLiteral("MATERIALE")).setValue(QString::fromLatin1(material));
        module.tNmkAar->post();
    }
    return module.Semaphore().Locked() ? 2 : 0;
}

TEST_F(SeriesModule, TwoWorkstationsAddingSamplesToOneSeriesNeverShareASampleNumber)
{
    lookup.reset();
    dmLookup = nullptr;
    labLookups.reset();
    const QString paar = yy;
    zv::testing::RunAsWorkstations(
        {[paar] { return storeSamplesAt(paar, "DV"); }, [paar] { return storeSamplesAt(paar, "RV"); }});
    std::set<QString> numbers, keys;
    int rows = 0;
    for (const auto& r : tableRows(QStringLiteral("NMK21"))) {
        // Keys must be unique across the whole table, while sample numbers are checked only within
        // series 106.
        EXPECT_TRUE(keys.insert(r.at("PK_PROVE")).second) << r.at("PK_PROVE").toStdString();
        if (r.at("JRNLNR") != QLatin1String(" 106"))
            continue;
        ++rows;
        EXPECT_TRUE(numbers.insert(r.at("PRVNR")).second) << r.at("PRVNR").toStdString();
        // PRONR is the single character whose code is PRVNR plus 47; for sample 3 that is code 50,
        // the character "2".
        EXPECT_EQ(r.at("PRONR"), QString(QChar(r.at("PRVNR").trimmed().toInt() + 47))) << r.at("PRVNR").toStdString();
    }
    // Series 106 already holds two samples, and 60 are added, so 62 rows are expected.
    EXPECT_EQ(rows, 2 + 2 * kSamplesPerStation);
    // The two earlier samples plus 60 new ones means the numbering runs up to 62 without a gap.
    EXPECT_TRUE(numbers.count(QStringLiteral(" 62"))) << "the numbers run on without a gap";
    EXPECT_TRUE(indexProblems(dataFile("NMK21.DBF")).empty());
}

TEST_F(SeriesModule, ASeriesGoesOnlyWhileNoSampleTableHoldsItsSamples)
{
    QObject owner;
    TdmEdtLab m(&owner);
    m.DoCreate();
    const struct {
        const char* jrnlnr;
        QString message;
    } kept[] = {
        {" 103", QStringLiteral("Du kan ikke slette denne posten fordi den refererer til data i NMK21.DBF!")},
        {" 112", QStringLiteral("Du kan ikke slette denne posten fordi den refererer til data i NMK20") + yy
                     + QStringLiteral(".DBF!")},
    };
    // Series 103 has samples in NMK21 and series 112 has samples in the year's NMK20 table; each
    // delete must abort, show the message naming that table, and leave the row in place.
    for (const auto& k : kept) {
        ASSERT_TRUE(m.tNmkJr->locate({QStringLiteral("JRNLNR")}, {QString::fromLatin1(k.jrnlnr)}));
        // The dialog log is cleared so each case sees only its own message.
        dialogs->clear();
        EXPECT_THROW(m.tNmkJr->deleteRecord(), zv::db::Abort) << k.jrnlnr;
        EXPECT_EQ(dialogs->texts(), QStringList{k.message}) << k.jrnlnr;
        EXPECT_TRUE(rowWhere(QStringLiteral("NMKJR"), "JRNLNR", QString::fromLatin1(k.jrnlnr))) << k.jrnlnr;
    }
    // A series without samples goes, and its delete is logged.
    const auto added = storeSeries(m, "100101");
    ASSERT_TRUE(m.tNmkJr->locate({QStringLiteral("JRNLNR")}, {added.at("JRNLNR")}));
    m.tNmkJr->deleteRecord();
    EXPECT_FALSE(rowWhere(QStringLiteral("NMKJR"), "JRNLNR", added.at("JRNLNR")));
}

TEST_F(SeriesModule, TheAnswersOfASeriesDecideWhetherItIsAnswered)
{
    QObject owner;
    TdmEdtLab m(&owner);
    m.DoCreate();
    const struct {
        const char* jrnlnr;
        bool answered;
    } cases[] = {{" 106", false}, {" 107", true}, {" 108", true}, {" 109", false}, {" 999", true}};
    // Each case gives a series number and whether AllAnalysesAnswered should report that series as
    // answered.
    for (const auto& c : cases)
        EXPECT_EQ(m.AllAnalysesAnswered(yy, QString::fromLatin1(c.jrnlnr)), c.answered) << c.jrnlnr;
    EXPECT_EQ(m.SeriesAnswers(yy, QStringLiteral(" 106")).size(), 2u);
}

TEST_F(SeriesModule, SamplesAreNumberedInTheirSeriesAndSamplesOfAYearTableKeepTheirResults)
{
    QObject owner;
    TdmEdtProver m(&owner);
    m.DoCreate();
    // A sample of a series in work: the next number of the series, a key.
    m.tNmkAar->append();
    for (const auto& [field, value] : {std::pair{"PAAR", yy}, {"JRNLNR", QStringLiteral(" 106")},
                                       {"MATERIALE", QStringLiteral("DV")}})
        m.tNmkAar->field(QString::fromLatin1(field)).setValue(value);
    m.tNmkAar->post();
    const auto sample = *rowWhere(QStringLiteral("NMK21"), "PK_PROVE", m.tNmkAar->field(QStringLiteral("PK_PROVE")).asString());
    // Series 106 already has two samples, so the new one is 3; its PRONR is "2" because 3 plus 47
    // is the code of "2".
    EXPECT_EQ(sample.at("PRVNR"), QStringLiteral("  3"));
    EXPECT_EQ(sample.at("PRONR"), QStringLiteral("2"));
    EXPECT_EQ(sample.at("PARNR"), QStringLiteral("0"));
    EXPECT_EQ(sample.at("TATTDATO"), QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
    EXPECT_FALSE(m.Semaphore().Locked());

    // A sample of a finished series: its answers are its results too.
    m.tNmkAar->close();
    m.tNmkAar->setTableName(QStringLiteral("NMK20") + yy + QStringLiteral(".DBF"));
    m.tNmkAar->open();
    ASSERT_TRUE(m.tNmkAar->locate({QStringLiteral("JRNLNR"), QStringLiteral("PARNR")}, {QStringLiteral(" 112"), QStringLiteral("0")}));
    m.tNmkAar->edit();
    m.tNmkAar->field(QStringLiteral("SV13")).setValue(QStringLiteral("4"));
    m.tNmkAar->post();
    bool found = false;
    // The answer set on the sample through SV13 must appear in the year's NMK27 table as the
    // answer of analysis 1104 for series 112.
    for (const auto& r : tableRows(QStringLiteral("NMK27") + yy))
        if (r.at("JRNLNR") == QLatin1String(" 112") && r.at("ANALYSE") == QLatin1String("1104")) {
            EXPECT_EQ(r.at("SVAR").trimmed(), QStringLiteral("4"));
            found = true;
        }
    EXPECT_TRUE(found);
}

} // namespace

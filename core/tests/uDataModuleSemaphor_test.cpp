// The semaphore module: the change log of series, and two workstations
// numbering records at the same time.
#include "DataModuleFixture.h"
#include "Workstations.h"

#include "sys/FixedClock.h"
#include "sys/testing/TestDialogs.h"

#include <QFileInfo>

#include <set>


using zv::db::DataSetEvent;
using zv::db::TableDataSet;
using zv::testing::TestModule;

namespace {

// Fixture for the change log: every test starts with the semaphore dictionary table and an empty
// NMK2M4 log table in the data folder.
class SeriesChangeLog : public zv::testing::DataModuleTest {
protected:
    void SetUp() override
    {
        DataModuleTest::SetUp();
        createDictionaryTable("NMK50.DBF");
        createDictionaryTable("NMK2M4.DBF");
    }

    struct Logged {
        std::string id, station, date, status;
        double sec;
        bool operator==(const Logged&) const = default;
    };

    // Reads the log back from disk through its own cursor, so the test sees what was written
    // rather than what the module's data set holds. Every row must name the table as "NMKJR"
    // padded to eight characters, and the Julian day in DATO is turned into yyyyMMdd so rows
    // compare as plain strings.
    std::vector<Logged> logged() const
    {
        auto cursor = xb::Cursor::open(dataFile("NMK2M4.DBF"));
        xb::Table& t = cursor->table();
        auto value = [&](const char* f) { return t.fieldValue(cursor->record(), t.schema().find(f)); };
        std::vector<Logged> out;
        for (bool ok = cursor->first(); ok; ok = cursor->next()) {
            EXPECT_EQ(value("TABELL").str, "NMKJR   ");
            out.push_back({value("ID").str, value("STASJON").str,
                           QDate::fromJulianDay(value("DATO").julian).toString(QStringLiteral("yyyyMMdd")).toStdString(),
                           value("STATUS").str, value("SEC").num});
        }
        return out;
    }
};

TEST_F(SeriesChangeLog, OneRecordPerSeriesAndTheDeleteMarkKeepsTheStatus)
{
    // The clock stands at 01:02:03, so the first logged SEC is 1*3600 + 2*60 + 3 = 3723.
    zv::sys::FixedClock clock(QDateTime(QDate(2026, 5, 6), QTime(1, 2, 3)));
    zv::sys::ScopedClock useClock(clock);
    zv::sys::TestDialogs dialogs;
    TestModule module;
    module.DoCreate();
    // DoCreate leaves the log closed; the first LogChange opens it.
    EXPECT_FALSE(module.M4Logg->active());

    module.LogChange(QStringLiteral("   1001"), QStringLiteral("B"));
    EXPECT_TRUE(module.M4Logg->active());
    EXPECT_EQ(logged(), (std::vector<Logged>{{"   1001", "K", "20260506", "B", 3723}}));

    // The same id again writes nothing, even with another status.
    clock.advanceSeconds(10);
    module.LogChange(QStringLiteral("   1001"), QStringLiteral("C"));
    EXPECT_EQ(logged(), (std::vector<Logged>{{"   1001", "K", "20260506", "B", 3723}}));

    // Ten seconds after the first entry, so 1002 is logged with SEC 3723 + 10 = 3733.
    module.LogChange(QStringLiteral("   1002"), QStringLiteral("A"));
    // A null id and an all-blank id are both ignored: neither adds a row.
    module.LogChange(QString(), QStringLiteral("A"));
    module.LogChange(QStringLiteral("       "), QStringLiteral("A"));
    // From here the station is M, and the next day at 00:00:05 gives SEC 5. Logging 1001 again
    // updates its one row with the new station, date and second, but the status stays B rather
    // than becoming D.
    WriteStation(QStringLiteral("M"));
    clock.set(QDateTime(QDate(2026, 5, 7), QTime(0, 0, 5)));
    module.LogChange(QStringLiteral("   1001"), QStringLiteral("D"));
    EXPECT_EQ(logged(), (std::vector<Logged>{{"   1001", "M", "20260507", "B", 5},
                                             {"   1002", "K", "20260506", "A", 3733}}));
    EXPECT_TRUE(indexProblems(dataFile("NMK2M4.DBF")).empty());
}

// Each workstation appends this many records, so the two together must number 2 * 500 = 1000.
constexpr int kRecordsPerProcess = 500;

// Appends the records as a register does: BeforePost locks the semaphore,
// takes the key and unlocks; the key stays locked until the record is on file.
int appendNumbered(const QString& group)
{
    TestModule module;
    TableDataSet* keys = numberedKeys(module);
    module.DoCreate();
    for (int i = 0; i < kRecordsPerProcess; ++i) {
        keys->append();
        keys->field(QStringLiteral("GRP")).setValue(group);
        keys->post();
    }
    // A non-zero result reports that the semaphore was still held after the last post.
    return module.Semaphore().Locked() ? 2 : 0;
}

class TwoWorkstations : public zv::testing::DataModuleTest {};

TEST_F(TwoWorkstations, NumberRecordsAtOnceWithoutSharingAKey)
{
    createDictionaryTable("NMK50.DBF");
    createDictionaryTable("NMKAUDIT.DBF");
    const std::string keysFile = dataFile("KEYS.DBF");
    createTable(keysFile, "GRP,C,2,0,KODE,C,7,0", {{"KODE", "KODE"}, {"GRPKODE", "GRP+KODE"}});
    {
        // The first module checks the files and adds the semaphore record, so
        // both workstations start from the same examined data folder.
        zv::sys::TestDialogs dialogs;
        TestModule module;
        // Registering KEYS with tag KODE lets this first DoCreate examine the keys table too,
        // before the workstations start.
        module.AddTable(QStringLiteral("tKeys"), QStringLiteral("KEYS"), QStringLiteral("KODE"));
        module.DoCreate();
    }

    // Both workstations append at the same time, each into its own group.
    zv::testing::RunAsWorkstations({[] { return appendNumbered(QStringLiteral("A")); },
                                    [] { return appendNumbered(QStringLiteral("B")); }});

    const std::vector<std::string> codes = column(keysFile, "KODE");
    const std::vector<std::string> groups = column(keysFile, "GRP");
    ASSERT_EQ(codes.size(), 2u * kRecordsPerProcess);
    std::set<std::string> distinct(codes.begin(), codes.end());
    EXPECT_EQ(distinct.size(), codes.size());
    // Codes are right-aligned in seven characters, and a blank sorts below any digit, so string
    // order matches number order ("   1000" sorts above "    999"). With 1000 distinct codes
    // running from 1 to 1000, each number from 1 to 1000 was used exactly once.
    EXPECT_EQ(*distinct.begin(), "      1");
    EXPECT_EQ(*distinct.rbegin(), "   1000");
    // Exactly half of the records carry group "A" (padded to the field width of two), so neither
    // workstation lost a post.
    EXPECT_EQ(std::count(groups.begin(), groups.end(), "A "), kRecordsPerProcess);
    EXPECT_TRUE(indexProblems(keysFile).empty());
    EXPECT_TRUE(indexProblems(dataFile("NMK50.DBF")).empty());
}

} // namespace

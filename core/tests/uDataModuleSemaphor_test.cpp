// The semaphore module: the change log of series, and two workstations
// numbering records at the same time.
#include "DataModuleFixture.h"

#include "sys/FixedClock.h"
#include "sys/testing/TestDialogs.h"

#include <QFileInfo>

#include <set>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

using zv::db::DataSetEvent;
using zv::db::TableDataSet;
using zv::testing::TestModule;

namespace {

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
    zv::sys::FixedClock clock(QDateTime(QDate(2026, 5, 6), QTime(1, 2, 3)));
    zv::sys::ScopedClock useClock(clock);
    zv::sys::TestDialogs dialogs;
    TestModule module;
    module.DoCreate();
    EXPECT_FALSE(module.M4Logg->active());

    module.LogChange(QStringLiteral("   1001"), QStringLiteral("B"));
    EXPECT_TRUE(module.M4Logg->active());
    EXPECT_EQ(logged(), (std::vector<Logged>{{"   1001", "K", "20260506", "B", 3723}}));

    // The same id again writes nothing, even with another status.
    clock.advanceSeconds(10);
    module.LogChange(QStringLiteral("   1001"), QStringLiteral("C"));
    EXPECT_EQ(logged(), (std::vector<Logged>{{"   1001", "K", "20260506", "B", 3723}}));

    module.LogChange(QStringLiteral("   1002"), QStringLiteral("A"));
    module.LogChange(QString(), QStringLiteral("A"));
    module.LogChange(QStringLiteral("       "), QStringLiteral("A"));
    WriteStation(QStringLiteral("M"));
    clock.set(QDateTime(QDate(2026, 5, 7), QTime(0, 0, 5)));
    module.LogChange(QStringLiteral("   1001"), QStringLiteral("D"));
    EXPECT_EQ(logged(), (std::vector<Logged>{{"   1001", "M", "20260507", "B", 5},
                                             {"   1002", "K", "20260506", "A", 3733}}));
    EXPECT_TRUE(indexProblems(dataFile("NMK2M4.DBF")).empty());
}

// A dialog service that keeps trying while the other workstation holds the
// semaphore.
class KeepTrying : public zv::sys::Dialogs {
protected:
    zv::sys::DialogButton show(const zv::sys::DialogMessage&) override
    {
        sched_yield();
        return zv::sys::DialogButton::Yes;
    }
    std::optional<QString> showInput(const zv::sys::InputRequest&) override { return std::nullopt; }
};

constexpr int kRecordsPerProcess = 500;

// Appends the records as a register does: BeforePost locks the semaphore,
// takes the key and unlocks; the key stays locked until the record is on file.
int appendNumbered(const QString& group)
{
    KeepTrying answers;
    zv::sys::ScopedDialogs useAnswers(answers);
    TestModule module;
    TableDataSet* keys = numberedKeys(module);
    module.DoCreate();
    for (int i = 0; i < kRecordsPerProcess; ++i) {
        keys->append();
        keys->field(QStringLiteral("GRP")).setValue(group);
        keys->post();
    }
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
        module.AddTable(QStringLiteral("tKeys"), QStringLiteral("KEYS"), QStringLiteral("KODE"));
        module.DoCreate();
    }

    int start[2];
    ASSERT_EQ(pipe(start), 0);
    std::vector<pid_t> children;
    for (const char* group : {"A", "B"}) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(start[1]);
            char go = 0;
            int code = 3;
            if (read(start[0], &go, 1) == 0) {   // both begin when the parent closes the pipe
                try {
                    code = appendNumbered(QString::fromLatin1(group));
                } catch (...) {
                    code = 4;
                }
            }
            _exit(code);
        }
        children.push_back(pid);
    }
    close(start[0]);
    close(start[1]);
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }

    const std::vector<std::string> codes = column(keysFile, "KODE");
    const std::vector<std::string> groups = column(keysFile, "GRP");
    ASSERT_EQ(codes.size(), 2u * kRecordsPerProcess);
    std::set<std::string> distinct(codes.begin(), codes.end());
    EXPECT_EQ(distinct.size(), codes.size());
    EXPECT_EQ(*distinct.begin(), "      1");
    EXPECT_EQ(*distinct.rbegin(), "   1000");
    EXPECT_EQ(std::count(groups.begin(), groups.end(), "A "), kRecordsPerProcess);
    EXPECT_TRUE(indexProblems(keysFile).empty());
    EXPECT_TRUE(indexProblems(dataFile("NMK50.DBF")).empty());
}

} // namespace

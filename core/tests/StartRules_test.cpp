// The rules of the start of work: which rotating copy a day's backup goes
// to, what a workstation does with the day's backup, which tables a start
// renews after an update, and the key of a workstation's log-in record.
#include "core/StartRecords.h"
#include "core/uStartZ.h"

#include "sys/FixedMachine.h"

#include <gtest/gtest.h>

namespace {

TEST(StartRules, TheBackupCopyRotatesOverFourWeeksOfTheMonth)
{
    const struct {
        int day;
        const char* copy;
    } cases[] = {{1, "BACKUP0.ZIP"},  {6, "BACKUP0.ZIP"},  {7, "BACKUP1.ZIP"},  {13, "BACKUP1.ZIP"},
                 {14, "BACKUP2.ZIP"}, {20, "BACKUP2.ZIP"}, {21, "BACKUP3.ZIP"}, {27, "BACKUP3.ZIP"},
                 {28, "BACKUP0.ZIP"}, {31, "BACKUP0.ZIP"}};
    for (const auto& c : cases)
        EXPECT_EQ(BackupCopyName(QDate(2026, 12, c.day)), QLatin1String(c.copy)) << c.day;
}

TEST(StartRules, TheStationLetterDecidesWhoBacksUpAndWhoWaits)
{
    const struct {
        const char* letter;   // in the shared record
        const char* mine;     // this workstation's
        TBackupStep step;
    } cases[] = {
        {"", "a", TBackupStep::Nothing},
        {"A", "a", TBackupStep::Run},
        {"A", "A", TBackupStep::Run},
        {"A", "b", TBackupStep::OtherStationFirst},
        {"A", "", TBackupStep::Nothing},
        {"a", "a", TBackupStep::AskRun},
        {"a", "A", TBackupStep::AskRun},
        {"a", "b", TBackupStep::AskStartWithout},
        {"a", "", TBackupStep::AskStartWithout},
        {"1", "1", TBackupStep::AskRun},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BackupStepFor(QLatin1String(c.letter), QLatin1String(c.mine)), c.step) << c.letter << "/" << c.mine;
}

TEST(StartRules, AnUpdateRenewsTheTablesOfTheVersionsItLeavesBehind)
{
    const struct {
        const char* recorded;
        bool labTables;
        bool archiveCards;
    } cases[] = {{"1", false, false},     {"1.001", false, false}, {"1.010", true, true},
                 {"1.026", true, false},  {"3.699", true, false},  {"3.700", false, false},
                 {"7.300", false, false}};
    for (const auto& c : cases) {
        const TVersionRenewals r = RenewalsAfter(QLatin1String(c.recorded));
        EXPECT_EQ(r.labTables, c.labTables) << c.recorded;
        EXPECT_EQ(r.archiveCards, c.archiveCards) << c.recorded;
    }
}

TEST(StartRules, TheMachineKeyIsTheByteSumOfTheFirstAdapter)
{
    const struct {
        QStringList addresses;
        const char* name;
        const char* key;
    } cases[] = {
        {{QStringLiteral("00-1A-2B-3C-4D-5E")}, "PC1", "300   "},   // 0x00+0x1A+0x2B+0x3C+0x4D+0x5E = 300
        {{QStringLiteral("5E-4D-3C-2B-1A-00"), QStringLiteral("FF-FF-FF-FF-FF-FF")}, "PC2", "300   "},
        {{}, "AB", "171   "},          // no adapter: the computer name, read as hexadecimal
        {{}, "KONTOR-7", "0     "},    // a name that is no hexadecimal text
    };
    for (const auto& c : cases) {
        zv::sys::FixedMachine m;
        m.addresses = c.addresses;
        m.name = QLatin1String(c.name);
        EXPECT_EQ(MachineKey(m), QLatin1String(c.key)) << c.name;
    }
}

TEST(StartRules, LogInAndLogOutMarks)
{
    const QDateTime at(QDate(2026, 12, 14), QTime(7, 5, 9));
    EXPECT_EQ(LoginMark(at), QStringLiteral("INN14.12.2026 07:05:09"));
    EXPECT_EQ(LogoutMark(at), QStringLiteral("UT14.12.202607:05:09"));
}

} // namespace

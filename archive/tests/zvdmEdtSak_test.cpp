// The case module: case numbers per year under the semaphore, the defaults
// of a new case, and the delete check against the case's cards.
#include "ArchiveFixture.h"

#include "archive/zvdmEdtSak.h"

#include "sys/testing/TestDialogs.h"

using archivetest::Row;
using zv::db::TableDataSet;
using zv::sys::DialogButton;
using zv::sys::FixedClock;
using zv::sys::ScopedClock;
using zv::sys::TestDialogs;

namespace {

class CaseModule : public archivetest::ArchiveTest {
protected:
    void SetUp() override
    {
        ArchiveTest::SetUp();
        // The logged-in officer's user record, which a new case names.
        appendTo("NMK50", {{{"T", "I"}, {"KODE", "KBH"}, {"TEKST", "Kari Bakken Holm"}, {"TABID", "      1"}}});
    }
    static void storeCase(TdmEdtSak& module)
    {
        module.tNmkSak->append();
        module.tNmkSak->field(QStringLiteral("TITTEL")).setValue(QStringLiteral("Tilsyn med drikkevannsforsyning"));
        module.tNmkSak->post();
    }
    static QString caseKey(const TableDataSet& sak)
    {
        return sak.field(QStringLiteral("SAKAAR")).asString() + QLatin1Char('/')
               + sak.field(QStringLiteral("SAKNR")).asString();
    }
};

struct CaseNumberCase {
    const char* what;
    std::vector<Row> cases;
    QDate today;
    const char* expected;
};

TEST_F(CaseModule, NumbersANewCaseWithinTheCurrentYear)
{
    const std::vector<CaseNumberCase> table = {
        {"the first case ever", {}, QDate(2026, 3, 2), "2026/00001"},
        {"the next case of the year",
         {{{"SAKAAR", "2026"}, {"SAKNR", "00002"}}, {{"SAKAAR", "2026"}, {"SAKNR", "00014"}}},
         QDate(2026, 3, 2), "2026/00015"},
        {"the first case of a new year, whatever last year's numbers",
         {{{"SAKAAR", "2026"}, {"SAKNR", "00014"}}}, QDate(2027, 1, 4), "2027/00001"},
        {"cases of a later year (a wrong clock elsewhere) leave this year's numbering alone",
         {{{"SAKAAR", "2026"}, {"SAKNR", "00014"}}, {{"SAKAAR", "2027"}, {"SAKNR", "00003"}}},
         QDate(2026, 11, 30), "2026/00015"},
    };
    for (const CaseNumberCase& c : table) {
        SCOPED_TRACE(c.what);
        freshTable("NMKSAK");
        appendTo("NMKSAK", c.cases);
        FixedClock clock(c.today);
        ScopedClock useClock(clock);
        TestDialogs dialogs;
        TdmEdtSak module;
        module.DoCreate();
        storeCase(module);
        EXPECT_EQ(caseKey(*module.tNmkSak), QString::fromLatin1(c.expected));
        EXPECT_EQ(module.tNmkSak->field(QStringLiteral("REGDATO")).asDate(), c.today);
        EXPECT_EQ(module.tNmkSak->field(QStringLiteral("SAKSBEH")).asString(), QStringLiteral("KBH"));
        EXPECT_FALSE(module.Semaphore().Locked());
    }
}

TEST_F(CaseModule, ARefusedSemaphoreStoresNoCase)
{
    TestDialogs dialogs;
    TdmEdtSak module;
    module.DoCreate();
    zv::testing::TestModule other;
    other.DoCreate();
    ASSERT_TRUE(other.LockSemaphore(true));
    dialogs.answer(DialogButton::No);
    EXPECT_THROW(storeCase(module), zv::db::Abort);
    module.tNmkSak->cancel();
    EXPECT_TRUE(column(dataFile("NMKSAK.DBF"), "SAKNR").empty());
}

TEST_F(CaseModule, ACaseWithCardsCannotBeDeleted)
{
    appendTo("NMKSAK", {{{"SAKAAR", "2026"}, {"SAKNR", "00001"}}, {{"SAKAAR", "2026"}, {"SAKNR", "00002"}}});
    appendTo("NMK01", {{{"AAR", "26"}, {"JRNLNR", "00001"}, {"SAKAAR", "2026"}, {"SAKNR", "00001"}, {"DOK", "  1"}}});
    TestDialogs dialogs;
    TdmEdtSak module;
    module.DoCreate();
    TableDataSet& sak = *module.tNmkSak;
    ASSERT_TRUE(sak.findKey(QStringLiteral("202600001"), true));
    EXPECT_THROW(sak.deleteRecord(), zv::db::Abort);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Du kan ikke slette denne posten fordi den refererer til data i NMK01.DBF!")});
    ASSERT_TRUE(sak.findKey(QStringLiteral("202600002"), true));
    sak.deleteRecord();
    EXPECT_EQ(column(dataFile("NMKSAK.DBF"), "SAKNR"), std::vector<std::string>{"00001"});
}

} // namespace

// The invoice module: numbers within the year under the semaphore (across a
// year change and from two workstations at once), the totals of the lines
// without the user's unsaved changes, and the transfer of a paid invoice to
// the account overview, all or nothing and once.
#include "MhvFixture.h"

#include "core/tests/Workstations.h"

#include "registers/zvdmEdtFakt.h"

#include "db/Errors.h"
#include "sys/testing/TestDialogs.h"

#include <QFile>

#include <set>

using zv::db::DataSet;
using zv::db::DataSetEvent;
using zv::sys::TestDialogs;

namespace {

class Invoices : public zv::mhvtest::MhvTest {
protected:
    void SetUp() override
    {
        MhvTest::SetUp();
        for (const char* t : {"NMKFAKT", "NMKVARER", "NMKKONOVER", "NMKKONTO", "NMKVARL"}) createDictionaryTable(t);
        addPractice();
        // The accounts the lines and the ledger name.
        appendRows("NMKKONTO", {{{"KNR", "      1"}, {"KONTO", "3000"}, {"BESKR", "Tilsynsgebyr"}},
                                {{"KNR", "      2"}, {"KONTO", "3010"}, {"BESKR", "Prøvetaking"}}});
        // Last year's invoices and two of this one, as the tables store them.
        appendRows("NMKFAKT", {{{"FID", "      1"}, {"FNR", "00120"}, {"AAR", "23"}, {"VIRID", "0100105"}},
                               {{"FID", "      2"}, {"FNR", "00017"}, {"AAR", "24"}, {"VIRID", "0100105"}},
                               {{"FID", "      3"}, {"FNR", "00009"}, {"AAR", "24"}, {"VIRID", "0100112"},
                                {"BETALT", "20240305"}, {"EKSTRA", "Gjelder tilsyn mars"}}});
        appendRows("NMKVARER", {{{"VNR", "      1"}, {"FID", "      3"}, {"KONTO", "3000"}, {"ANTALL", "3"},
                                 {"BESKR", "Tilsynsgebyr"}, {"BELOP", "100,00"}, {"BMVA", "J"}, {"RABATT", "10"},
                                 {"SUM", "270,00"}, {"MVA", "67,50"}, {"ENDSUM", "337,50"}},
                                {{"VNR", "      2"}, {"FID", "      3"}, {"KONTO", "3010"}, {"ANTALL", "1"},
                                 {"BESKR", "Prøvetaking"}, {"BELOP", "450,00"}, {"BMVA", "N"}, {"RABATT", "0"},
                                 {"SUM", "450,00"}, {"MVA", "0,00"}, {"ENDSUM", "450,00"}},
                                {{"VNR", "      3"}, {"FID", "      2"}, {"KONTO", "3000"}, {"ANTALL", "1"},
                                 {"BESKR", "Tilsynsgebyr"}, {"SUM", "100,00"}, {"MVA", "25,00"}, {"ENDSUM", "125,00"}}});
        appendRows("NMKKONOVER", {{{"KONR", "      4"}, {"KONTO", "3000"}, {"AAR", "24"}, {"DATO", "20240110"},
                                   {"INN", "500,00"}, {"BESKR", "Kontant"}}});
        openLookup();
    }

    static QDate day(int y, int m, int d) { return QDate(y, m, d); }

    // A new invoice as the list's "Ny" makes it: saved at once.
    static void newInvoice(TdmEdtFakt& dm) { dm.tNmkFakt->append(); }

    QString stored(const char* table, const char* keyField, const char* key, const char* field) const
    {
        const auto keys = column(table, keyField);
        const auto values = column(table, field);
        for (size_t i = 0; i < keys.size(); ++i)
            if (keys[i] == key) return QString::fromStdString(values[i]);
        return QStringLiteral("<none>");
    }
};

TEST_F(Invoices, NumbersCountWithinTheYearAndBeginAgainAfterTheYearChanges)
{
    TestDialogs dialogs;
    TdmEdtFakt dm;
    QDate today = day(2024, 12, 31);
    dm.Today = [&] { return today; };
    dm.DoCreate();

    newInvoice(dm);
    ASSERT_FALSE(dm.tNmkFakt->editing()) << "saved at once";
    EXPECT_EQ(dm.tNmkFakt->field(QStringLiteral("FID")).asString(), QStringLiteral("      4"));
    EXPECT_EQ(dm.tNmkFakt->field(QStringLiteral("AAR")).asString(), QStringLiteral("24"));
    EXPECT_EQ(dm.tNmkFakt->field(QStringLiteral("FNR")).asString(), QStringLiteral("00018")) << "after the highest, 00017";
    EXPECT_EQ(dm.tNmkFakt->field(QStringLiteral("DATO")).asDate(), today);
    EXPECT_EQ(dm.tNmkFakt->field(QStringLiteral("FRIST")).asDate(), today.addDays(14)) << "no Faktura.ini: 14 days";
    EXPECT_TRUE(dialogs.texts().isEmpty());

    // New Year's Day: the greeting, number 1 of the new year, then 2.
    today = day(2025, 1, 1);
    QFile ini(path(QStringLiteral("program/Faktura.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Faktura]\r\nForfall=30\r\n");
    ini.close();
    newInvoice(dm);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Godt nytt år fra Vorlix!")});
    newInvoice(dm);
    EXPECT_EQ(dialogs.texts().size(), 1) << "greeted once";
    EXPECT_EQ(column("NMKFAKT", "FID"), (std::vector<std::string>{"      1", "      2", "      3", "      4", "      5", "      6"}));
    EXPECT_EQ(column("NMKFAKT", "AAR"), (std::vector<std::string>{"23", "24", "24", "24", "25", "25"}));
    EXPECT_EQ(column("NMKFAKT", "FNR"), (std::vector<std::string>{"00120", "00017", "00009", "00018", "00001", "00002"}));
    EXPECT_EQ(dm.tNmkFakt->field(QStringLiteral("FRIST")).asDate(), day(2025, 1, 31));

    // A clock set back a year counts on in that year: no number twice.
    today = day(2024, 6, 1);
    newInvoice(dm);
    EXPECT_EQ(dm.tNmkFakt->field(QStringLiteral("FNR")).asString(), QStringLiteral("00019"));
}

TEST_F(Invoices, ARefusedSemaphoreSavesNoInvoice)
{
    TestDialogs dialogs;
    TdmEdtFakt dm;
    dm.DoCreate();
    holdSemaphoreElsewhere();
    dialogs.answer(zv::sys::DialogButton::No);   // "Prøve igjen?"
    newInvoice(dm);
    EXPECT_TRUE(dm.tNmkFakt->editing()) << "left for the user to save";
    EXPECT_EQ(column("NMKFAKT", "FID").size(), 3u);
    releaseSemaphore();
    dm.tNmkFakt->post();
    EXPECT_EQ(column("NMKFAKT", "FID").size(), 4u);
    EXPECT_FALSE(dm.Semaphore().Locked());
}

constexpr int kInvoicesPerStation = 60;

int CreateInvoices()
{
    dmLookup = nullptr;   // the parent's; this process has none
    TdmEdtFakt dm;
    dm.Today = [] { return QDate(2024, 5, 2); };
    dm.DoCreate();
    for (int i = 0; i < kInvoicesPerStation; ++i) {
        dm.tNmkFakt->append();
        if (dm.tNmkFakt->editing()) return 1;
    }
    return dm.Semaphore().Locked() ? 2 : 0;
}

TEST_F(Invoices, TwoWorkstationsNeverGiveOneNumberTwice)
{
    zv::testing::RunAsWorkstations({CreateInvoices, CreateInvoices});
    const std::vector<std::string> fids = column("NMKFAKT", "FID");
    const std::vector<std::string> numbers = column("NMKFAKT", "FNR");
    const std::vector<std::string> years = column("NMKFAKT", "AAR");
    ASSERT_EQ(fids.size(), 3u + 2u * kInvoicesPerStation);
    EXPECT_EQ(std::set<std::string>(fids.begin(), fids.end()).size(), fids.size());
    std::set<std::string> thisYear;
    for (size_t i = 3; i < numbers.size(); ++i) {
        EXPECT_EQ(years[i], "24");
        EXPECT_NE(numbers[i], std::string("     ")) << "never blank";
        thisYear.insert(numbers[i]);
    }
    EXPECT_EQ(thisYear.size(), 2u * kInvoicesPerStation);
    EXPECT_EQ(*thisYear.begin(), "00018");
    EXPECT_EQ(*thisYear.rbegin(), "00137");
}

TEST_F(Invoices, RecountWritesTheTotalsButNeverTheUsersUnsavedChanges)
{
    TestDialogs dialogs;
    TdmEdtFakt dm;
    dm.DoCreate();
    ASSERT_TRUE(dm.tNmkFakt->findKey(QStringLiteral("      3"), true));
    dm.Recount();
    EXPECT_EQ(stored("NMKFAKT", "FID", "      3", "SUM"), QStringLiteral("720,00    "));
    EXPECT_EQ(stored("NMKFAKT", "FID", "      3", "MVA"), QStringLiteral("67,50     "));
    EXPECT_EQ(stored("NMKFAKT", "FID", "      3", "ENDSUM"), QStringLiteral("787,50    "));

    // The user is changing the extra text when a line changes.
    dm.tNmkFakt->edit();
    dm.tNmkFakt->field(QStringLiteral("EKSTRA")).setValue(QStringLiteral("Ikke lagret ennå"));
    appendRows("NMKVARER", {{{"VNR", "      4"}, {"FID", "      3"}, {"KONTO", "3000"}, {"ANTALL", "1"},
                             {"SUM", "80,00"}, {"MVA", "20,00"}, {"ENDSUM", "100,00"}}});
    dm.Recount();
    EXPECT_TRUE(dm.tNmkFakt->editing());
    EXPECT_EQ(dm.tNmkFakt->field(QStringLiteral("ENDSUM")).asString(), QStringLiteral("887,50")) << "shown at once";
    EXPECT_EQ(stored("NMKFAKT", "FID", "      3", "EKSTRA").trimmed(), QStringLiteral("Gjelder tilsyn mars"));
    EXPECT_EQ(stored("NMKFAKT", "FID", "      3", "ENDSUM").trimmed(), QStringLiteral("787,50"));
    // Cancelled: the text stays as stored, the totals follow the lines.
    dm.tNmkFakt->cancel();
    EXPECT_EQ(stored("NMKFAKT", "FID", "      3", "EKSTRA").trimmed(), QStringLiteral("Gjelder tilsyn mars"));
    EXPECT_EQ(stored("NMKFAKT", "FID", "      3", "ENDSUM").trimmed(), QStringLiteral("887,50"));
    EXPECT_EQ(stored("NMKFAKT", "FID", "      3", "SUM").trimmed(), QStringLiteral("800,00"));
}

TEST_F(Invoices, APaidInvoiceGoesToTheAccountOverviewOnceAndWhole)
{
    TestDialogs dialogs;
    TdmEdtFakt dm;
    dm.DoCreate();
    // Unpaid: refused.
    ASSERT_TRUE(dm.tNmkFakt->findKey(QStringLiteral("      2"), true));
    EXPECT_EQ(dm.TransferToAccounts(QStringLiteral("  .  .    "), QStringLiteral("100105")), 0);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Faktura er ikke betalt...")});

    ASSERT_TRUE(dm.tNmkFakt->findKey(QStringLiteral("      3"), true));
    // The second entry fails to be written: the first is taken back.
    int posts = 0;
    const DataSet::Handler keys = dm.TKONOVER->handler(DataSetEvent::BeforePost);
    dm.TKONOVER->setHandler(DataSetEvent::BeforePost, [&](DataSet& d) {
        keys(d);
        if (++posts == 2)
            throw zv::db::DataError(zv::db::DataError::Kind::Io, QStringLiteral("Disken er full"));
    });
    dialogs.clear();
    EXPECT_EQ(dm.TransferToAccounts(QStringLiteral("05.03.2024"), QStringLiteral("100112")), 0);
    ASSERT_EQ(dialogs.texts().size(), 1) << dialogs.texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(dialogs.texts().first().contains(QStringLiteral("Disken er full"))) << dialogs.texts().first().toStdString();
    EXPECT_TRUE(dialogs.texts().first().contains(QStringLiteral("Ingen varelinjer ble overført")));
    EXPECT_EQ(column("NMKKONOVER", "KONR"), std::vector<std::string>{"      4"});
    EXPECT_FALSE(dm.Semaphore().Locked());

    // Run again: both lines, under keys after the highest (the key the
    // taken-back entry had stays unused).
    dm.TKONOVER->setHandler(DataSetEvent::BeforePost, keys);
    dialogs.clear();
    EXPECT_EQ(dm.TransferToAccounts(QStringLiteral("05.03.2024"), QStringLiteral("100112")), 2);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("2 varer ble overført til konto-oversikt.")});
    EXPECT_EQ(column("NMKKONOVER", "KONR"), (std::vector<std::string>{"      4", "      6", "      7"}));
    EXPECT_EQ(column("NMKKONOVER", "KONTO"), (std::vector<std::string>{"3000    ", "3000    ", "3010    "}));
    EXPECT_EQ(column("NMKKONOVER", "AAR"), (std::vector<std::string>{"24", "24", "24"}));
    EXPECT_EQ(column("NMKKONOVER", "INN"),
              (std::vector<std::string>{"500,00      ", "337,50      ", "450,00      "}));
    EXPECT_EQ(stored("NMKKONOVER", "KONR", "      6", "BESKR").trimmed(), QStringLiteral("3 Tilsynsgebyr"));
    EXPECT_EQ(stored("NMKKONOVER", "KONR", "      7", "FID"), QStringLiteral("      3"));
    EXPECT_EQ(stored("NMKKONOVER", "KONR", "      7", "Adressat").trimmed(), QStringLiteral("100112"));
    ASSERT_TRUE(dm.ATCheck->findKey(QStringLiteral("      7"), true));
    EXPECT_EQ(dm.ATCheck->field(QStringLiteral("DATO")).asDate(), QDate(2024, 3, 5));

    // Once only.
    dialogs.clear();
    EXPECT_EQ(dm.TransferToAccounts(QStringLiteral("05.03.2024"), QStringLiteral("100112")), 0);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Varelinjene til faktura er allerede tatt opp i kontoversikten.")});
    EXPECT_EQ(column("NMKKONOVER", "KONR").size(), 3u);
}

TEST_F(Invoices, ALineOnTheAllAccountsChoiceStopsTheTransferBeforeAnyEntry)
{
    appendRows("NMKVARER", {{{"VNR", "      4"}, {"FID", "      3"}, {"KONTO", "<ALLE>"}, {"ANTALL", "1"},
                             {"SUM", "80,00"}, {"MVA", "20,00"}, {"ENDSUM", "100,00"}}});
    TestDialogs dialogs;
    TdmEdtFakt dm;
    dm.DoCreate();
    ASSERT_TRUE(dm.tNmkFakt->findKey(QStringLiteral("      3"), true));
    EXPECT_EQ(dm.TransferToAccounts(QStringLiteral("05.03.2024"), QStringLiteral("100112")), 0);
    ASSERT_EQ(dialogs.texts().size(), 1) << dialogs.texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(dialogs.texts().first().startsWith(QStringLiteral("Varelinje 3 står på kontoen <ALLE>")));
    EXPECT_EQ(column("NMKKONOVER", "KONR").size(), 1u);
}

} // namespace

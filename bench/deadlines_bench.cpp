// The deadlines, the stored reports and the account overview on registers of
// the reference size (1,000,000 orders, archive cards and account entries by
// default): the deadlines read into memory, a stored report with a typed
// value bound as a parameter, and the account overview's view of one year
// and account with its totals, then of every account of the year.
// Usage: deadlines_bench [records]
#include "DictionaryTables.h"

#include "core/uGlobals.h"
#include "core/uSecClass.h"
#include "registers/KontoOverRules.h"
#include "registers/RapportRules.h"
#include "registers/zvdmBrwFrister.h"
#include "registers/zvdmKontoOver.h"
#include "registers/zvdmRapporter.h"

#include "db/SqlDataSet.h"
#include "sys/ScriptedDialogs.h"

#include <QApplication>
#include <QTemporaryDir>

using namespace bench;

namespace {

std::string Id(uint32_t n)
{
    return Right(n, 7);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A message a module would show is printed instead, and the run goes on.
    zv::sys::ScriptedDialogs dialogs([](const QString& what) { std::fprintf(stderr, "%s\n", qPrintable(what)); });
    zv::sys::ScopedDialogs useDialogs(dialogs);
    const uint32_t n = argc > 1 ? uint32_t(std::stoul(argv[1])) : 1000000u;
    QTemporaryDir dir;
    DataPath = dir.path();
    LocalPath = dir.path();
    ConnectionString = QStringLiteral("Provider=VFPOLEDB.1;Data Source=") + dir.path()
                       + QStringLiteral(";Collating Sequence=MACHINE;Deleted=True");
    const uint32_t addressees = 20000, inspections = n / 5;

    auto t = Clock::now();
    MakeTable(dir.path(), "NMKAUDIT", 0, {});
    MakeTable(dir.path(), "NMK50", 0, {});
    MakeTable(dir.path(), "NMKADR", addressees, [](uint32_t r) {
        return std::map<std::string, std::string>{{"REKV", std::to_string(100000 + r)}, {"VIRID", Id(r)},
                                                  {"NAVN", "Adressat " + std::to_string(r)}, {"BRANSJE", std::to_string(10 + r % 40)}};
    });
    {
        // The name order the account overview's addressee list uses (built on
        // UP in the office's tables; the bench has no user functions bound).
        auto adr = xb::Cursor::open(QDir(dir.path()).filePath(QStringLiteral("NMKADR.DBF")).toStdString(),
                                    xb::OpenMode::Exclusive);
        adr->createTag({"NMKADR2", "UPPER(NAVN)", "", false, false});
    }
    MakeTable(dir.path(), "NMKMHT", inspections, [](uint32_t r) {
        return std::map<std::string, std::string>{{"TSNID", Id(r)}, {"VIRID", Id(1 + r % addressees)}, {"SAKSBEH", "KBH"}};
    });
    // The orders and cards carry no deadline dates, so the whole of both
    // tables is read to find that none is open.
    MakeTable(dir.path(), "NMKMHP", n, [&](uint32_t r) {
        return std::map<std::string, std::string>{{"PLGID", Id(r)}, {"TSNID", Id(1 + r % inspections)}, {"GJELDER", "Pålegg"}};
    });
    MakeTable(dir.path(), "NMK01", n, [](uint32_t r) {
        return std::map<std::string, std::string>{{"AAR", r % 2 ? "24" : "23"}, {"JRNLNR", Right(r % 100000, 5)},
                                                  {"REKV", std::to_string(100000 + 1 + r % addressees)}, {"STATUS", "S"},
                                                  {"OVERSKRIFT", "Søknad"}};
    });
    const char* accounts[] = {"3000", "3100", "3200", "6500", "6600", "7100", "7200", "7300"};
    MakeTable(dir.path(), "NMKKONTO", 8, [&](uint32_t r) {
        return std::map<std::string, std::string>{{"KNR", Id(r)}, {"KONTO", accounts[r - 1]}, {"BESKR", "Konto"}};
    });
    MakeTable(dir.path(), "NMKKONOVER", n, [&](uint32_t r) {
        return std::map<std::string, std::string>{{"KONR", Id(r)}, {"KONTO", accounts[(r / 10) % 8]},
                                                  {"AAR", Right(15 + r % 10, 2)}, {"INN", r % 3 ? "1234,56" : ""},
                                                  {"UT", r % 3 ? "" : "99,95"}, {"BESKR", "Post " + std::to_string(r)}};
    });
    std::printf("tables of %u records made in %.1f s\n", n, ms(t) / 1000.0);

    TSecClass everyone;
    everyone.Rights.fill(0xFF);
    {
        TdmBrwFrister frister;
        t = Clock::now();
        frister.Open(everyone);
        std::printf("%-52s %8.0f ms  %d rows\n", "deadlines read (orders and cards, none met)", ms(t),
                    frister.ClientDataSet1->recordCount());
    }
    {
        TdmRapporter reports;
        TReportConditions conditions;
        conditions.Code(QStringLiteral("Bransje"), QStringLiteral("Er lik"), QStringLiteral("12, 13"));
        conditions.Text(QStringLiteral("Upper(navn+\" \"+navn2)"), QStringLiteral("Inneh."), QStringLiteral("adressat 1"));
        t = Clock::now();
        reports.Run(conditions.Statement(QStringLiteral("SELECT NMKADR.REKV, NMKADR.NAVN, NMKADR.BRANSJE FROM NMKADR")));
        std::printf("%-52s %8.0f ms  %d rows\n", "stored report over 20,000 addressees, two values bound", ms(t),
                    reports.AQ->recordCount());
        TReportConditions year;
        year.Year(2024);
        t = Clock::now();
        // Half the cards: more than a result may hold, stopped with a message.
        try {
            reports.Run(year.Statement(QStringLiteral("SELECT NMK01.AAR, NMK01.JRNLNR, NMK01.OVERSKRIFT FROM NMK01")));
            std::printf("%-52s %8.0f ms  %d rows\n", "stored report over the cards, year bound", ms(t),
                        reports.AQ->recordCount());
        } catch (const std::exception& e) {
            std::printf("%-52s %8.0f ms  stopped: %s\n", "stored report over the cards, year bound", ms(t), e.what());
        }
    }
    {
        TdmKontoOver konto;
        konto.DoCreate();
        for (const char* account : {"3000", "<ALLE>"}) {
            t = Clock::now();
            konto.ApplyFilter(QStringLiteral("2024"), QString::fromLatin1(account));
            const double filtered = ms(t);
            t = Clock::now();
            const TKontoTotals totals = konto.Totals();
            for (const QString& text : dialogs.texts()) std::fprintf(stderr, "melding: %s\n", qPrintable(text));
            std::printf("account overview 2024 %-8s filter %6.0f ms  totals %6.0f ms  in %s out %s\n", account, filtered,
                        ms(t), totals.In.Text().c_str(), totals.Out.Text().c_str());
        }
    }
    return 0;
}

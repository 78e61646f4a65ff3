// The laboratory's orders on a register of 1,000,000 orders (the main
// window's order list over every order): opening the list at its last order,
// the texts of a screen of rows (the order number with its check digit, the
// addressee read through an inspection or directly, the case officer and
// what the order belongs to), the switch to the orders under work and back,
// and a new order numbered under the semaphore. Prints its figures; not run
// by the tests.
//
//   order_bench [orders]
#include "laboratory/SampleKind.h"
#include "laboratory/zvdmEdtOrdre.h"

#include "DictionaryTables.h"

#include "core/uDataModule.h"
#include "core/uGlobals.h"
#include "db/TableDataSet.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <map>

using bench::Clock;
using bench::MakeTable;
using bench::ms;

namespace {

std::string Id(uint32_t n)
{
    return bench::Right(n, 7);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const uint32_t n = argc > 1 ? uint32_t(std::stoul(argv[1])) : 1000000u;
    QTemporaryDir dir;
    DataPath = dir.path();
    LocalPath = dir.path();
    const uint32_t addressees = 20000, inspections = 50000;

    auto t = Clock::now();
    MakeTable(dir.path(), "NMK52", 1, [](uint32_t) { return std::map<std::string, std::string>{{"POSTNR", "3510"}, {"POSTSTED", "HØNEFOSS"}}; });
    MakeTable(dir.path(), "NMK50", 3, [](uint32_t r) {
        const char* users[] = {"KBH", "OLS", "ASL"};
        return std::map<std::string, std::string>{{"T", "I"}, {"KODE", users[r - 1]}, {"TEKST", "Saksbehandler"}, {"TABID", Id(r)}};
    });
    MakeTable(dir.path(), "NMKADR", addressees, [](uint32_t r) {
        return std::map<std::string, std::string>{{"REKV", std::to_string(100000 + r)}, {"VIRID", Id(r)},
                                                  {"NAVN", "Adressat " + std::to_string(r)}, {"ADR2", "Storgata 1"},
                                                  {"POSTNR", "3510"}, {"SAKSBEH", r % 2 ? "KBH" : "OLS"}};
    });
    MakeTable(dir.path(), "NMKMHT", inspections, [](uint32_t r) {
        return std::map<std::string, std::string>{{"TSNID", Id(r)}, {"VIRID", Id(1 + r % addressees)}, {"OMRADE", "Kjøkken"}};
    });
    MakeTable(dir.path(), "NMKIMP", 0, {});
    MakeTable(dir.path(), "NMKAUDIT", 0, {});
    MakeTable(dir.path(), "NMKORDRE", n, [](uint32_t r) {
        const bool inspection = r % 3 == 0;
        return std::map<std::string, std::string>{{"ORDREID", Id(r)}, {"TYPE", inspection ? "3" : "1"},
                                                  {"LINKID", inspection ? Id(1 + r % inspections) : Id(1 + r % addressees)},
                                                  {"GJELDER", "Vannprøver"}, {"SAKSBEH", Id(1 + r % 3)},
                                                  {"STATUS", r % 50 ? "F" : "U"}};
    });
    std::printf("tables of %u orders made                        %9.1f ms\n", n, ms(t));

    QObject owner;
    SetComponentTag(&owner, 0);
    TdmEdtOrdre module(&owner);
    module.ShowEveryKind();
    t = Clock::now();
    module.DoCreate();
    zv::db::TableDataSet& orders = *module.tNMkordre;
    orders.last();
    std::printf("order list open at its last order                %9.1f ms\n", ms(t));

    const QString texts = bench::ReadScreen(orders, {"OrdreCalc", "CurrVirAdr", "SbKode", "OrdreTilordning"});

    t = Clock::now();
    orders.setQuery(QStringLiteral("STATUS=\"U\""));
    const int underWork = orders.recordCount();
    orders.last();
    orders.setQuery(QString());
    orders.last();
    std::printf("\"Under arbeid\" on (%d orders) and off          %9.1f ms\n", underWork, ms(t));

    // An addressee's panel: the orders of kind 1, scoped to the addressee.
    SetComponentTag(&owner, 1);
    TdmEdtOrdre panel(&owner);
    t = Clock::now();
    panel.DoCreate();
    panel.tNMkordre->setIndexName(QStringLiteral("LINKID"));
    panel.tNMkordre->setScope(QString::fromStdString(Id(17)), QString::fromStdString(Id(17)));
    const int ofAddressee = panel.tNMkordre->recordCount();
    std::printf("an addressee's panel open (%d orders)            %9.1f ms\n", ofAddressee, ms(t));
    t = Clock::now();
    panel.tNMkordre->append();
    panel.tNMkordre->field(QStringLiteral("LINKID")).setValue(QString::fromStdString(Id(17)));
    panel.tNMkordre->post();
    std::printf("a new order numbered and written (id %s)      %9.1f ms\n",
                qPrintable(panel.tNMkordre->field(QStringLiteral("ORDREID")).asString()), ms(t));
    return texts.isEmpty() ? 1 : 0;
}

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

#include "core/uDataModule.h"
#include "core/uGlobals.h"
#include "core/zvTableConst.h"
#include "db/TableDataSet.h"
#include "xbase/CodePage.h"
#include "xbase/Cursor.h"
#include "xbase/Table.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <map>

using Clock = std::chrono::steady_clock;

namespace {

double ms(Clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// A dictionary table with its tags that need no user function; `rows` gives
// each record's values by field name.
void MakeTable(const QString& folder, const char* name, uint32_t count,
               const std::function<std::map<std::string, std::string>(uint32_t)>& rows)
{
    const TableDef* def = FindTableDef(name);
    const std::string path = QDir(folder).filePath(QString::fromLatin1(name) + QStringLiteral(".DBF")).toStdString();
    xb::Table::create(path, xb::Table::parseFieldDefinitions(def->fields));
    auto cursor = xb::Cursor::open(path, xb::OpenMode::Exclusive);
    xb::Table& t = cursor->table();
    for (uint32_t r = 1; r <= count; ++r) {
        xb::Record rec = t.blank();
        for (const auto& [field, value] : rows(r))
            t.setValue(rec, t.schema().find(field), xb::Value::chars(xb::fromUtf8(value, xb::CodePage::Cp850)));
        cursor->append(rec);
    }
    for (const TagDef& tag : def->tags)
        if (std::string(tag.key).find("UP(") == std::string::npos)
            cursor->createTag({std::string(tag.name).substr(0, 10), tag.key, tag.forExpression, false, false});
    // Made here, as the dictionary says: nothing for the first open to check.
    TdmStandard::CheckedTables() << QString::fromStdString(path).toUpper();
}

std::string Id(uint32_t n)
{
    return QString::number(n).rightJustified(7).toStdString();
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

    t = Clock::now();
    QString texts;
    int rows = 0;
    for (; rows < 40 && !orders.bof(); ++rows, orders.prior())
        for (const char* f : {"OrdreCalc", "CurrVirAdr", "SbKode", "OrdreTilordning"})
            texts += orders.field(QString::fromLatin1(f)).asString();
    std::printf("texts of a screen of %d rows                     %9.1f ms\n", rows, ms(t));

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

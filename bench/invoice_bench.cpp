// Invoices on a register of 1,000,000 invoices (twenty years of 50,000) with
// two lines each and an account overview of as many entries: opening the
// list at its newest invoice, a new invoice numbered within its year and
// written under the semaphore, the totals of an invoice from its lines, and
// the transfer of a paid invoice to the overview (its check that the
// invoice is not there yet reads every entry). Prints its figures; not run
// by the tests.
//
//   invoice_bench [invoices]
#include "registers/zvdmBrwFaktura.h"
#include "registers/zvdmEdtFakt.h"

#include "DictionaryTables.h"

#include "core/uGlobals.h"
#include "db/TableDataSet.h"
#include "sys/Dialogs.h"

#include <QApplication>
#include <QDate>
#include <QTemporaryDir>

#include <cstdio>
#include <map>

using bench::Clock;
using bench::MakeTable;
using bench::ms;
using bench::Right;

namespace {

// Answers every message with OK and keeps nothing.
class Quiet : public zv::sys::Dialogs {
protected:
    zv::sys::DialogButton show(const zv::sys::DialogMessage&) override { return zv::sys::DialogButton::Ok; }
    std::optional<QString> showInput(const zv::sys::InputRequest&) override { return std::nullopt; }
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Quiet quiet;
    zv::sys::ScopedDialogs useQuiet(quiet);
    const uint32_t n = argc > 1 ? uint32_t(std::stoul(argv[1])) : 1000000u;
    QTemporaryDir dir;
    DataPath = dir.path();
    LocalPath = dir.path();
    const uint32_t perYear = 50000;
    const uint32_t years = (n + perYear - 1) / perYear;
    const int thisYear = QDate::currentDate().year();
    const auto yearOf = [&](uint32_t r) { return thisYear - int(years) + 1 + int((r - 1) / perYear); };
    const auto aar = [](int year) { return QString::number(year % 100).rightJustified(2, QLatin1Char('0')).toStdString(); };

    auto t = Clock::now();
    MakeTable(dir.path(), "NMK50", 1, [](uint32_t) {
        return std::map<std::string, std::string>{{"T", "I"}, {"KODE", "KBH"}, {"TEKST", "Saksbehandler"}, {"TABID", Right(1, 7)}};
    });
    MakeTable(dir.path(), "NMKAUDIT", 0, {});
    MakeTable(dir.path(), "NMKFAKT", n, [&](uint32_t r) {
        std::map<std::string, std::string> row{
            {"FID", Right(r, 7)}, {"FNR", QString::number((r - 1) % perYear + 1).rightJustified(5, QLatin1Char('0')).toStdString()},
            {"AAR", aar(yearOf(r))}, {"VIRID", Right(100000 + r % 20000, 7)}, {"SUM", "1500,00"}, {"MVA", "375,00"},
            {"ENDSUM", "1875,00"}};
        return row;
    });
    MakeTable(dir.path(), "NMKVARER", 2 * n, [&](uint32_t r) {
        return std::map<std::string, std::string>{{"VNR", Right(r, 7)}, {"FID", Right((r + 1) / 2, 7)}, {"KONTO", "3000"},
                                                  {"ANTALL", "1"}, {"BESKR", "Tilsynsgebyr"}, {"SUM", "750,00"},
                                                  {"MVA", "187,50"}, {"ENDSUM", "937,50"}};
    });
    MakeTable(dir.path(), "NMKKONOVER", n, [&](uint32_t r) {
        return std::map<std::string, std::string>{{"KONR", Right(r, 7)}, {"KONTO", "3000"}, {"AAR", "24"},
                                                  {"INN", "937,50"}, {"FID", Right((r + 1) / 2, 7)}};
    });
    std::printf("tables of %u invoices made                      %9.1f ms\n", n, ms(t));

    QObject owner;
    TdmBrwFaktura list(&owner);
    t = Clock::now();
    list.DoCreate();
    std::printf("invoice list open at its newest invoice          %9.1f ms\n", ms(t));
    const QString texts = bench::ReadScreen(*list.tNMkFakt, {"AAR", "FNR", "ENDSUM", "Virksomhet"});

    TdmEdtFakt edit(&owner);
    t = Clock::now();
    edit.DoCreate();
    std::printf("invoice window's module open                     %9.1f ms\n", ms(t));
    t = Clock::now();
    edit.tNmkFakt->append();
    std::printf("a new invoice numbered and written (%s / %s)  %9.1f ms\n",
                qPrintable(edit.tNmkFakt->field(QStringLiteral("AAR")).asString()),
                qPrintable(edit.tNmkFakt->field(QStringLiteral("FNR")).asString()), ms(t));

    edit.tNmkFakt->findKey(QString::fromStdString(Right(n - 50, 7)), true);
    t = Clock::now();
    edit.Recount();
    std::printf("totals of an invoice from its lines (%s)       %9.1f ms\n",
                qPrintable(edit.tNmkFakt->field(QStringLiteral("ENDSUM")).asString().trimmed()), ms(t));

    edit.tNmkFakt->findKey(QString::fromStdString(Right(n - 200, 7)), true);
    t = Clock::now();
    const int entries = edit.TransferToAccounts(QStringLiteral("05.03.2024"), QStringLiteral("100101"));
    std::printf("transfer of a paid invoice's %d lines            %9.1f ms\n", entries, ms(t));
    return texts.isEmpty() || entries != 2 ? 1 : 0;
}

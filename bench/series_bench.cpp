// The laboratory's series on a register of 1,000,000 series (the main
// window's "Labserier" over every series of many years): opening the list
// at its last series with the series from outside hidden, the texts of a
// screen of rows, a new series numbered and written under the semaphore, and
// the completeness check of a series with twenty samples in work. Prints its
// figures; not run by the tests.
//
//   series_bench [series]
#include "laboratory/zvdmBrwLab.h"

#include "DictionaryTables.h"

#include "core/uDataModule.h"
#include "core/uGlobals.h"
#include "db/TableDataSet.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <map>

using bench::Clock;
using bench::MakeTable;
using bench::ms;
using bench::Right;

namespace {

// The number of the k-th series of a year: "   1" to "9999", then "A001".
std::string SeriesNumber(uint32_t k)
{
    if (k <= 9999)
        return Right(k, 4);
    const uint32_t past = k - 10000;
    return (QChar(char16_t(u'A' + past / 999)) + QString::number(past % 999 + 1).rightJustified(3, QLatin1Char('0')))
        .toStdString();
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
    // Series spread over the years before this one, 35,000 a year (numbers
    // with letters after 9999), the last year's running on into this one.
    const uint32_t perYear = 35000;
    const uint32_t years = (n + perYear - 1) / perYear;
    const int thisYear = QDate::currentDate().year();
    const auto paarOf = [&](uint32_t r) {
        const int year = thisYear - int(years) + 1 + int((r - 1) / perYear);
        return QString::number(year % 100).rightJustified(2, QLatin1Char('0')).toStdString();
    };
    const QString lastPaar = QString::fromStdString(paarOf(n));
    const QString lastJrnlNr = QString::fromStdString(SeriesNumber((n - 1) % perYear + 1));

    auto t = Clock::now();
    MakeTable(dir.path(), "NMK50", 1, [](uint32_t) {
        return std::map<std::string, std::string>{{"T", "I"}, {"KODE", "KBH"}, {"TEKST", "Saksbehandler"}, {"TABID", Right(1, 7)}};
    });
    MakeTable(dir.path(), "NMKIMP", 0, {});
    MakeTable(dir.path(), "NMKAUDIT", 0, {});
    MakeTable(dir.path(), "NMK2M4", 0, {});
    MakeTable(dir.path(), "NMKJR", n, [&](uint32_t r) {
        return std::map<std::string, std::string>{{"PAAR", paarOf(r)}, {"JRNLNR", SeriesNumber((r - 1) % perYear + 1)},
                                                  {"PK_SERIE", Right(r, 7)}, {"REKV", std::to_string(100000 + r % 20000)},
                                                  {"GJELDER", r % 10 ? "R" : "E"}, {"FAKTURA", "F"}, {"SVARBREV", "I"},
                                                  {"BESVART", r + 200 > n ? "U" : "F"}};
    });
    // The last series in work: twenty samples, every analysis answered.
    MakeTable(dir.path(), "NMK21", 20, [&](uint32_t r) {
        std::map<std::string, std::string> row{{"PAAR", lastPaar.toStdString()}, {"JRNLNR", lastJrnlNr.toStdString()},
                                               {"PRVNR", Right(r, 3)}, {"PARNR", "0"}, {"PK_PROVE", Right(r, 7)}};
        for (int slot = 11; slot <= 25; ++slot) {
            row["AN" + std::to_string(slot)] = std::to_string(1100 + slot);
            row["SV" + std::to_string(slot)] = "12";
        }
        return row;
    });
    std::printf("tables of %u series made                        %9.1f ms\n", n, ms(t));

    QObject owner;
    TdmBrwLab module(&owner);
    t = Clock::now();
    module.DoCreate();
    zv::db::TableDataSet& series = *module.tNmkJr;
    series.last();
    std::printf("series list open at its last series              %9.1f ms\n", ms(t));

    const QString texts = bench::ReadScreen(series, {"Labnr", "REKV", "PDATO", "BESVART"});

    // The series window's own module numbers the new series.
    TdmEdtLab edit(&owner);
    t = Clock::now();
    edit.DoCreate();
    std::printf("series window's module open                      %9.1f ms\n", ms(t));
    zv::db::TableDataSet& record = *edit.tNmkJr;
    t = Clock::now();
    record.append();
    record.field(QStringLiteral("REKV")).setValue(QStringLiteral("100101"));
    record.field(QStringLiteral("FAKTURA")).setValue(QStringLiteral("F"));
    record.field(QStringLiteral("SVARBREV")).setValue(QStringLiteral("I"));
    record.post();
    std::printf("a new series numbered and written (%s/%s)      %9.1f ms\n",
                qPrintable(record.field(QStringLiteral("PAAR")).asString()),
                qPrintable(record.field(QStringLiteral("JRNLNR")).asString()), ms(t));

    t = Clock::now();
    const bool answered = edit.AllAnalysesAnswered(lastPaar, lastJrnlNr);
    std::printf("completeness of a series of 20 samples (%s)     %9.1f ms\n", answered ? "yes" : "no", ms(t));
    return texts.isEmpty() || !answered ? 1 : 0;
}

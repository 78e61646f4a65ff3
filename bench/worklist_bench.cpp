// Work lists and result histories on a laboratory of many years: 9,999
// series a year (NMKJR, 100,000 series over ten years by default), ten
// samples a series in this year's table (NMK20yy, 100,000 rows) and the
// last 1,000 series' samples in work (NMK21, 10,000 rows), each sample with
// five analyses at one of a few places of one of 500 addressees. Measures the
// deviation of one result through its own hidden window, the validation of a
// list of 100 samples (500 results through one window), and a new list built
// from the samples in work. Prints its figures; not run by the tests.
//
//   worklist_bench [years]
#include "laboratory/frmLabTrend.h"
#include "laboratory/zvdmEdtArbList.h"

#include "DictionaryTables.h"

#include "core/uGlobals.h"
#include "db/TableDataSet.h"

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

constexpr uint32_t kPerYear = 9999;
constexpr uint32_t kSamples = 10;
constexpr uint32_t kInWork = 1000;
constexpr uint32_t kAddressees = 500;

std::map<std::string, std::string> SampleRow(const std::string& paar, uint32_t series, uint32_t sample)
{
    std::map<std::string, std::string> row{{"PAAR", paar},
                                           {"JRNLNR", Right(series, 4)},
                                           {"PRVNR", Right(sample, 3)},
                                           {"PARNR", "0"},
                                           {"MATERIALE", sample % 2 ? "DV" : "RV"},
                                           {"STED", Right(sample % 3 + 1, 2)},
                                           {"PK_PROVE", Right(series * kSamples + sample, 7)}};
    for (int slot = 0; slot < 5; ++slot) {
        row["AN" + std::to_string(11 + slot)] = std::to_string(1101 + slot);
        row["SV" + std::to_string(11 + slot)] = std::to_string(5 + (series + sample + slot) % 20);
    }
    return row;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const uint32_t years = argc > 1 ? uint32_t(std::stoul(argv[1])) : 10u;
    QTemporaryDir dir;
    DataPath = dir.path();
    LocalPath = dir.path();
    const int thisYear = QDate::currentDate().year();
    const auto paarOf = [&](uint32_t r) {
        const int year = thisYear - int(years) + 1 + int((r - 1) / kPerYear);
        return QString::number(year % 100).rightJustified(2, QLatin1Char('0')).toStdString();
    };
    const uint32_t n = years * kPerYear;
    const std::string yy = paarOf(n);

    auto t = Clock::now();
    MakeTable(dir.path(), "NMK50", 0, {});
    MakeTable(dir.path(), "NMKAUDIT", 0, {});
    MakeTable(dir.path(), "NMK2M4", 0, {});
    MakeTable(dir.path(), "NMKADR", 0, {});
    MakeTable(dir.path(), "NMKJR", n, [&](uint32_t r) {
        return std::map<std::string, std::string>{{"PAAR", paarOf(r)}, {"JRNLNR", Right((r - 1) % kPerYear + 1, 4)},
                                                  {"PK_SERIE", Right(r, 7)}, {"REKV", std::to_string(100000 + r % kAddressees)},
                                                  {"BESVART", r + kInWork > n ? "U" : "F"}};
    });
    const QByteArray yearTable = QByteArray("NMK20") + QByteArray::fromStdString(yy);
    MakeTable(dir.path(), yearTable.constData(), (kPerYear - kInWork) * kSamples, [&](uint32_t r) {
        return SampleRow(yy, (r - 1) / kSamples + 1, (r - 1) % kSamples + 1);
    });
    MakeTable(dir.path(), "NMK21", kInWork * kSamples, [&](uint32_t r) {
        return SampleRow(yy, kPerYear - kInWork + (r - 1) / kSamples + 1, (r - 1) % kSamples + 1);
    });
    MakeTable(dir.path(), "NMKADEF", 1, [](uint32_t) {
        return std::map<std::string, std::string>{{"KODE", "KO"}, {"TEKST", "Bakterier"}, {"ARB11", "1101"},
                                                  {"ARB12", "1102"}, {"ARB13", "1104"}};
    });
    MakeTable(dir.path(), "NMKARBKO", 0, {});
    std::printf("tables made: %u series, %u samples in %s, %u in work  %9.1f ms\n", n,
                (kPerYear - kInWork) * kSamples, yearTable.constData(), kInWork * kSamples, ms(t));

    // One result of the last series in work, through a window of its own.
    const QString last = QString::fromStdString(yy + Right(kPerYear, 4) + Right(kSamples - 1, 3));
    double average = 0;
    t = Clock::now();
    double deviation = TfrmLabTrend::ResultDeviation(last, QStringLiteral("1101"), average, QStringLiteral("12"));
    std::printf("one result's deviation (average %.3f, %.1f %%)        %9.1f ms\n", average, deviation, ms(t));

    // A list of 100 samples validated: 500 results through one window.
    t = Clock::now();
    TfrmLabTrend trend;
    int judged = 0;
    for (uint32_t s = 0; s < 100; ++s) {
        const QString key = QString::fromStdString(yy + Right(kPerYear - s / kSamples, 4) + Right(s % kSamples + 1, 3));
        for (int code = 1101; code <= 1105; ++code)
            judged += trend.Deviation(key, QString::number(code), average, QStringLiteral("12")) >= 0;
    }
    std::printf("validation of 500 results (%d with a history)         %9.1f ms\n", judged, ms(t));

    // A new list from the samples in work.
    QObject owner;
    TdmEdtArbList module(&owner);
    module.DoCreate();
    module.tNmkADef->first();
    t = Clock::now();
    const int rows = module.BuildList();
    std::printf("a new list of %d rows from %u samples in work      %9.1f ms\n", rows, kInWork * kSamples, ms(t));
    return rows > 0 && judged > 0 ? 0 : 1;
}

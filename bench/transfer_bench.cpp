// The transfer of answered series on a large register: 1,000,000 series
// (300 still in work with ten samples each: 100 approved and answered, 100
// under work, 100 transferred last run), a year's sample table of 500,000
// samples, 200,000 invoice lines and 300,000 archive cards. Measures the
// dialog's count of the series in work and one whole run (the letters'
// PDFs stand in as a small document, the paper copies are left out).
// Prints its figures; not run by the tests.
//
//   transfer_bench [series]
#include "laboratory/LabTransfer.h"

#include "DictionaryTables.h"

#include "core/dmSysDatasettings.h"
#include "core/uGlobals.h"
#include "core/uSecClass.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using bench::Clock;
using bench::MakeTable;
using bench::ms;
using bench::Right;

int main(int argc, char** argv)
{
    // Set before QApplication is constructed, so the run needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const uint32_t n = argc > 1 ? uint32_t(std::stoul(argv[1])) : 1000000u;
    QTemporaryDir dir;
    // DataPath, LocalPath and DocPath are globals that all point into the temporary folder. That
    // folder is removed when dir goes out of scope at the end of main.
    DataPath = dir.path();
    LocalPath = dir.path();
    DocPath = dir.filePath(QStringLiteral("Dokumenter"));
    QDir().mkpath(DocPath);
    // The database container the queries go through, from the demo folder
    // the build makes.
    const QDir demo(QCoreApplication::applicationDirPath() + QStringLiteral("/../demo-template/data"));
    // Copies every file matching zor.* from the demo folder; the connection string is built only
    // after this.
    for (const QString& file : demo.entryList({QStringLiteral("zor.*")}, QDir::Files))
        QFile::copy(demo.filePath(file), dir.filePath(file));
    ConnectionString = TdmSysDatasettings::BuildConnectionString(DataPath);
    TSecClass user;
    user.UserCode = QStringLiteral("KBH");
    user.UserName = QStringLiteral("Kari Bakken Holm");
    // SecClass points at a local object, which stays valid until main returns.
    SecClass = &user;
    const std::string yy = QDate::currentDate().toString(QStringLiteral("yy")).toStdString();
    constexpr uint32_t kInWork = 300, kSamples = 10;
    // The series in work are the last ones, numbered 1..300 of this year.
    const auto inWork = [&](uint32_t r) { return r + kInWork > n; };
    const auto workNo = [&](uint32_t r) { return r + kInWork - n; };   // 1..300
    // Work numbers 1 to 100 get B, 101 to 200 get U, and 201 to 300 get O.
    const auto status = [&](uint32_t w) { return w <= 100 ? "B" : w <= 200 ? "U" : "O"; };

    auto t = Clock::now();
    MakeTable(dir.path(), "NMK50", 1, [](uint32_t) {
        return std::map<std::string, std::string>{{"T", "I"}, {"KODE", "KBH"}, {"TEKST", "Saksbehandler"}, {"TABID", Right(1, 7)}};
    });
    // These tables have no rows, so no row function is given.
    for (const char* empty : {"NMKIMP", "NMKAUDIT", "NMK2M4"}) MakeTable(dir.path(), empty, 0, {});
    // REKV runs from 100001 to 120000. NMKJR's 100001 + r % 20000 stays in that range, so every
    // series names an existing addressee.
    MakeTable(dir.path(), "NMKADR", 20000, [](uint32_t r) {
        return std::map<std::string, std::string>{{"REKV", std::to_string(100000 + r)}, {"NAVN", "Kunde " + std::to_string(r)},
                                                  {"VIRID", Right(r, 7)}};
    });
    // Older series get years 10 to 24 and journal numbers r % 9999 + 1. Series in work get this
    // year and numbers 1 to 300.
    MakeTable(dir.path(), "NMKJR", n, [&](uint32_t r) {
        const bool work = inWork(r);
        return std::map<std::string, std::string>{
            {"PAAR", work ? yy : std::to_string(10 + r % 15)}, {"JRNLNR", work ? Right(workNo(r), 4) : Right(r % 9999 + 1, 4)},
            {"PK_SERIE", Right(r, 7)}, {"REKV", std::to_string(100001 + r % 20000)}, {"FAKTURA", "F"}, {"SVARBREV", "I"},
            {"BESVART", work ? status(workNo(r)) : "F"}};
    });
    {
        // One letter for each series in work.
        auto cursor = xb::Cursor::open(dir.filePath(QStringLiteral("NMKJR.DBF")).toStdString(), xb::OpenMode::Exclusive);
        // The table gives the field number and sets the value, while the write goes through the
        // cursor.
        xb::Table& table = cursor->table();
        const int antsvar = table.schema().find("ANTSVAR");
        // These are the same rows inWork selects: n - 299 to n.
        for (uint32_t r = n - kInWork + 1; r <= n; ++r) {
            cursor->go(r);
            xb::Record rec = cursor->record();
            table.setValue(rec, antsvar, xb::Value::number(1, 1, 0));
            cursor->write(rec);
        }
    }
    // Builds a sample row for journal number w, sample number s and key pk. All fifteen analysis
    // slots, AN11 to AN25, are filled.
    const auto sample = [&](uint32_t w, uint32_t s, uint32_t pk) {
        std::map<std::string, std::string> row{{"PAAR", yy}, {"JRNLNR", Right(w, 4)}, {"PRVNR", Right(s, 3)}, {"PARNR", "0"},
                                               {"PK_PROVE", Right(pk, 7)}, {"REKV", "100001"}};
        for (int slot = 11; slot <= 25; ++slot) {
            row["AN" + std::to_string(slot)] = std::to_string(1100 + slot);
            // Only the first sample of series 101 to 200 has empty answers, so each of those
            // series has one unanswered sample.
            row["SV" + std::to_string(slot)] = (w > 100 && w <= 200 && s == 1) ? "" : "12";
        }
        return row;
    };
    MakeTable(dir.path(), "NMK21", kInWork * kSamples, [&](uint32_t r) {
        // Ten rows per series: r 1 to 10 give w 1 with s 1 to 10, and r 11 gives w 2, s 1. The
        // keys run from 1000001 to 1003000.
        return sample((r - 1) / kSamples + 1, (r - 1) % kSamples + 1, 1000000 + r);
    });
    // The year's table: older samples, and the copies of last run's series.
    const uint32_t older = 500000;
    MakeTable(dir.path(), "NMK20", older + 100 * kSamples, [&](uint32_t r) {
        if (r <= older) {
            // Older samples get journal numbers from 5000 upward, so they never share a number
            // with series 1 to 300. For example, r 1 gives w 5000, s 2, and r 10 gives w 5001, s
            // 1.
            auto row = sample(5000 + r / kSamples, r % kSamples + 1, r);
            return row;
        }
        const uint32_t i = r - older - 1;
        // The last 1,000 rows repeat the samples of series 201 to 300 with the keys NMK21 gives
        // them. For example, i 0 gives w 201, s 1 and key 1002001, the same as NMK21's row 2001.
        return sample(201 + i / kSamples, i % kSamples + 1, 1000000 + 200 * kSamples + i + 1);
    });
    // The year's table carries the two-digit year in its name, and its data, index and memo files
    // are all renamed.
    for (const char* ext : {".DBF", ".CDX", ".FPT"})
        QFile::rename(dir.filePath(QStringLiteral("NMK20") + QString::fromLatin1(ext)),
                      dir.filePath(QStringLiteral("NMK20") + QString::fromStdString(yy) + QString::fromLatin1(ext)));
    // The renamed table's full path goes upper-cased into TdmStandard::CheckedTables.
    TdmStandard::CheckedTables() << dir.filePath(QStringLiteral("NMK20") + QString::fromStdString(yy) + QStringLiteral(".DBF")).toUpper();
    MakeTable(dir.path(), "NMK85", 200000, [](uint32_t r) {
        return std::map<std::string, std::string>{{"REKV", "100001"}, {"AAR", std::to_string(10 + r % 15)},
                                                  {"FAKTNR", Right(r % 9999, 4)}, {"PAAR", "20"}};
    });
    // Rows above 290000, 10,000 cards, are this year's. Journal numbers are r % 99999 + 1 padded
    // to five digits, so r 7 gives 00008.
    MakeTable(dir.path(), "NMK01", 300000, [&](uint32_t r) {
        return std::map<std::string, std::string>{{"AAR", r > 290000 ? yy : std::to_string(10 + r % 15)},
                                                  {"JRNLNR", QString::number(r % 99999 + 1).rightJustified(5, QLatin1Char('0')).toStdString()},
                                                  {"INNUT", "I"}, {"REKV", "100001"}};
    });
    std::printf("tables of %u series made                           %9.1f ms\n", n, ms(t));

    QObject owner;
    TdmOverforing module(&owner);
    t = Clock::now();
    module.DoCreate();
    // The series are counted after DoCreate, and the timing covers both.
    const size_t counted = module.SeriesInWork().size();
    std::printf("dialog open: %zu series in work counted            %9.1f ms\n", counted, ms(t));

    TLabTransfer run(module);
    run.UserCode = user.UserCode;
    const QByteArray letter = QByteArray("%PDF-1.4\n") + QByteArray(40000, 'x') + "\n%%EOF\n";
    // Every letter is the same fixed block of about 40 KB. letter lives in main, so the capture by
    // reference stays valid through Run.
    run.MakeLetterPdf = [&](const TTransferSeries&) { return letter; };
    t = Clock::now();
    run.Run();
    const double total = ms(t);
    // The per-series figure divides by a fixed 200, whatever Transferred and Failed are.
    std::printf("run: %d transferred, %d failed, 100 removed          %9.1f ms (%.1f ms a series)\n", run.Transferred,
                run.Failed, total, total / 200.0);
    // When there are failures, up to four log lines containing "Ikke" are printed.
    if (run.Failed > 0)
        for (const QString& line : run.Log.filter(QStringLiteral("Ikke")).mid(0, 4)) std::printf("  %s\n", qPrintable(line));
    // The exit status is 0 only when exactly 100 series were transferred and none failed.
    return run.Transferred == 100 && run.Failed == 0 ? 0 : 1;
}

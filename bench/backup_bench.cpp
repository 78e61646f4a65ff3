// The daily backup of a data folder with 100,000 samples and 500,000
// analysis rows (and a code table, the laboratory's tie tables and a
// database container): the whole folder packed at level 9 into the local
// work folder's archive and copied to the day's rotating copy; then the
// same backup again a day later, updating the archive in place; then the
// copies of the four laboratory tables taken before an import. Prints its
// figures; not run by the tests.
//
//   backup_bench [samples] [analysis rows per sample]
#include "DictionaryTables.h"

#include "core/LabTablesBackup.h"
#include "core/uGlobals.h"
#include "core/uStartZ.h"
#include "sys/FixedClock.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

qint64 FolderBytes(const QString& folder)
{
    qint64 bytes = 0;
    for (QDirIterator it(folder, QDir::Files); it.hasNext();)
        bytes += QFileInfo(it.next()).size();
    return bytes;
}

void RunBackup(const QString& data)
{
    zv::db::TableDataSet codes;
    codes.setDatabaseName(data);
    codes.setTableName(QStringLiteral("NMK50.DBF"));
    codes.setIndexName(QStringLiteral("NMK50"));
    codes.open();
    TStartZ backup(codes, nullptr);
    backup.RunBackup();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const uint32_t samples = argc > 1 ? uint32_t(std::atoi(argv[1])) : 100000;
    const uint32_t rows = argc > 2 ? uint32_t(std::atoi(argv[2])) : 5;
    QTemporaryDir dir;
    qputenv("ZORVO_PROGRAM_DIR", dir.filePath(QStringLiteral("program")).toUtf8());
    QDir().mkpath(dir.filePath(QStringLiteral("program")));
    QDir().mkpath(dir.filePath(QStringLiteral("data")));
    QDir().mkpath(dir.filePath(QStringLiteral("local")));
    const QString data = dir.filePath(QStringLiteral("data"));
    DataPath = data;
    LocalPath = dir.filePath(QStringLiteral("local"));
    WriteStation(QStringLiteral("K"));

    auto t = bench::Clock::now();
    bench::MakeTable(data, "NMK50", 2000, [](uint32_t r) -> std::map<std::string, std::string> {
        if (r == 1)
            return {{"T", "*"}, {"KODE", "INIT  "}, {"DIVERSE", "K"}, {"PLSU", "01.12.2026"}, {"TABID", bench::Right(r, 7)}};
        return {{"T", "E"}, {"KODE", bench::Right(r, 6)}, {"TEKST", "Analyse nr " + std::to_string(r)}, {"TABID", bench::Right(r, 7)}};
    });
    bench::MakeTable(data, "NMK24", samples, [](uint32_t r) -> std::map<std::string, std::string> {
        return {{"PRVID", bench::Right(r, 7)}, {"VIRID", bench::Right(100000 + r % 5000, 7)}, {"LABID", "3305"},
                {"AAR", "26"}, {"JRNLNR", bench::Right(r % 10000, 4)}, {"PRONR", bench::Right(r % 7, 3)}};
    });
    bench::MakeTable(data, "NMK241", samples * rows, [rows](uint32_t r) -> std::map<std::string, std::string> {
        return {{"USID", bench::Right(r, 7)}, {"PRVID", bench::Right(1 + (r - 1) / rows, 7)},
                {"ANALYSE", bench::Right(r % 40, 7)}, {"SVAR", std::to_string((r * 37) % 1000)}};
    });
    bench::MakeTable(data, "NMKK50", 500, [](uint32_t r) -> std::map<std::string, std::string> {
        return {{"LABID", "3305"}, {"FRAID", bench::Right(r, 7)}, {"TILID", bench::Right(r, 7)}};
    });
    bench::MakeTable(data, "NMKK51", 500, [](uint32_t r) -> std::map<std::string, std::string> {
        return {{"LABID", "3305"}, {"FRAID", bench::Right(r, 7)}, {"TILID", bench::Right(r, 7)}};
    });
    for (const char* container : {"ZOR.DBC", "ZOR.DCT", "ZOR.DCX"}) {
        QFile f(QDir(data).filePath(QLatin1String(container)));
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray(64 * 1024, 'c'));
    }
    std::printf("data folder of %u samples, %u rows: %.1f MB     %9.1f ms\n", samples, samples * rows,
                FolderBytes(data) / 1e6, bench::ms(t));

    zv::sys::FixedClock clock(QDate(2026, 12, 14), QTime(7, 0));
    zv::sys::ScopedService<zv::sys::Clock> useClock(clock);
    t = bench::Clock::now();
    RunBackup(data);
    const QString archive = QDir(LocalPath).filePath(QStringLiteral("backup.zip"));
    std::printf("daily backup, new archive (%.1f MB)              %9.1f ms\n", QFileInfo(archive).size() / 1e6,
                bench::ms(t));
    clock.advanceDays(1);
    t = bench::Clock::now();
    RunBackup(data);
    std::printf("daily backup the next day, archive updated       %9.1f ms\n", bench::ms(t));
    t = bench::Clock::now();
    const QString missing = BackupLabTables(data, nullptr);
    std::printf("copies of the laboratory tables%s                 %9.1f ms\n", qPrintable(missing), bench::ms(t));
    return QFile::exists(QDir(LocalPath).filePath(QStringLiteral("BACKUP2.ZIP"))) ? 0 : 1;
}

// The laboratory import of an exchange file of 10,000 samples with 10
// answers each (1,000 series of 10 samples) from our own laboratory: the
// file unpacked and read, every sample and analysis row numbered under the
// semaphore and written with its indexes, the report written; then the same
// file imported again, which finds and updates every sample and row. Prints
// its figures; not run by the tests.
//
//   labimport_bench [samples] [answers per sample] [samples on file before]
#include "laboratory/LabImportQuestions.h"
#include "laboratory/zvdmEdtTsnProver.h"

#include "core/uDataModule.h"
#include "core/uGlobals.h"
#include "core/zvTableConst.h"
#include "office/ZipPackage.h"
#include "xbase/CodePage.h"
#include "xbase/Cursor.h"
#include "xbase/Table.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>

using Clock = std::chrono::steady_clock;
using Row = std::map<std::string, std::string>;

namespace {

// Milliseconds elapsed since `since`, as a double.
double ms(Clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

// Pads with spaces on the left to `width` and never cuts a longer number. For example, Id(42) is
// five spaces then "42", and Id(3, 4) is "   3".
std::string Id(uint32_t n, int width = 7)
{
    return QString::number(n).rightJustified(width).toStdString();
}

// A table of `fields` with `count` records; its tags (those that need no
// user function) when `tags` are given.
void MakeTable(const std::string& path, const char* fields, uint32_t count, const std::function<Row(uint32_t)>& rows,
               const std::vector<TagDef>& tags = {})
{
    // The table is created, then filled through an exclusive cursor. Each value is given as UTF-8
    // text: 'D' fields are read as yyyyMMdd and stored as Julian days, and every other field is
    // converted to Cp850 characters.
    xb::Table::create(path, xb::Table::parseFieldDefinitions(fields));
    auto cursor = xb::Cursor::open(path, xb::OpenMode::Exclusive);
    xb::Table& t = cursor->table();
    for (uint32_t r = 1; r <= count; ++r) {
        xb::Record rec = t.blank();
        for (const auto& [field, value] : rows(r)) {
            const int i = t.schema().find(field);
            if (t.schema().fields[size_t(i)].type == 'D')
                t.setValue(rec, i, xb::Value::date(int32_t(QDate::fromString(QString::fromStdString(value), QStringLiteral("yyyyMMdd")).toJulianDay())));
            else
                t.setValue(rec, i, xb::Value::chars(xb::fromUtf8(value, xb::CodePage::Cp850)));
        }
        cursor->append(rec);
    }
    // Tags whose key contains "UP(" are skipped, and tag names are cut to 10 characters.
    for (const TagDef& tag : tags)
        if (std::string(tag.key).find("UP(") == std::string::npos)
            cursor->createTag({std::string(tag.name).substr(0, 10), tag.key, tag.forExpression, false, false});
}

// A table of the data folder as the dictionary defines it.
void MakeDataTable(const QString& folder, const char* name, uint32_t count = 0,
                   const std::function<Row(uint32_t)>& rows = {})
{
    // The fields and tags come from the dictionary's definition of `name`; the file is name +
    // ".DBF" in `folder`.
    const TableDef* def = FindTableDef(name);
    const std::string path = QDir(folder).filePath(QString::fromLatin1(name) + QStringLiteral(".DBF")).toStdString();
    MakeTable(path, def->fields, count, rows, def->tags);
    // Made here, as the dictionary says: nothing for the first open to check.
    TdmStandard::CheckedTables() << QString::fromStdString(path).toUpper();
}

// The user, who answers nothing: our own laboratory's file asks nothing.
struct TQuiet : TLabImportQuestions {
    // Every question gets the default choice, and `Cancelled` is always false, so the import runs
    // to its end without stopping.
    TChoice ChooseAddressee(const TLabAddressee&, const QList<TSampleLine>&) override { return {}; }
    TChoice ChooseCode(const TLabCode&) override { return {}; }
    void BeginProgress(const QString&, int) override {}
    void Step(const QString&) override {}
    bool Cancelled() override { return false; }
    void EndProgress() override {}
    void ShowMessages(const QList<QPair<QString, QString>>&) override {}
};

// 15 analysis codes; main caps `answers` at 15, so `kAnalyses[a]` stays in range.
const char* const kAnalyses[] = {"1101", "1102", "1103", "1104", "1105", "1201", "1202", "1203", "1301", "1302",
                                  "1401", "1402", "1403", "1404", "1405"};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const uint32_t samples = argc > 1 ? uint32_t(std::stoul(argv[1])) : 10000u;
    const uint32_t answers = std::min(argc > 2 ? uint32_t(std::stoul(argv[2])) : 10u, 15u);
    const uint32_t before = argc > 3 ? uint32_t(std::stoul(argv[3])) : 0u;
    const uint32_t perSeries = 10, addressees = 1000;
    // Series are rounded up: 10000 samples give 1000 series, and 10001 give 1001.
    const uint32_t series = (samples + perSeries - 1) / perSeries;
    const std::string yy = QDate::currentDate().toString(QStringLiteral("yy")).toStdString();
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    const QString exchange = dir.filePath(QStringLiteral("exchange"));
    QDir().mkpath(data);
    QDir().mkpath(exchange);
    // The globals point the program's data and local folders into the temporary folder.
    DataPath = data;
    LocalPath = dir.path();

    auto t = Clock::now();
    // Our code table: the settings, a user, a material and the analyses.
    std::vector<Row> codes = {{{"T", "*"}, {"KODE", "IDENT"}, {"TEKST", "3305"}},
                              {{"T", "*"}, {"KODE", "LABKUN"}, {"TEKST", "100001"}},
                              {{"T", "I"}, {"KODE", "KBH"}, {"TEKST", "Kari Bakken Holm"}},
                              {{"T", "D"}, {"KODE", "DV"}, {"TEKST", "Drikkevann"}}};
    for (const char* a : kAnalyses)
        codes.push_back({{"T", "E"}, {"KODE", a}, {"TEKST", std::string("Analyse ") + a},
                         {"PLSU", "/100 ml"}, {"DIVERSE", "<1   10%  5%   100  "}});
    // Row r of the code table, numbered in TABID. The same rows fill the exchange file's zor50
    // below.
    auto code = [&](uint32_t r) {
        Row row = codes[r - 1];
        row["TABID"] = Id(r);
        return row;
    };
    MakeDataTable(data, "NMK50", uint32_t(codes.size()), code);
    // REKV runs from 100001 to 101000. The references `100001 + r % addressees` below stay in that
    // range: r = 999 gives 101000, and r = 1000 gives 100001.
    MakeDataTable(data, "NMKADR", addressees, [](uint32_t r) {
        return Row{{"REKV", std::to_string(100000 + r)}, {"VIRID", Id(100000 + r)},
                   {"NAVN", "Adressat " + std::to_string(r)}, {"SAKSBEH", "KBH"}};
    });
    MakeDataTable(data, "NMK24", before, [&](uint32_t r) {
        return Row{{"PRVID", Id(r)}, {"VIRID", Id(100001 + r % addressees)}, {"LABID", "EGEN"}, {"AAR", yy},
                   {"JRNLNR", Id(1 + r / 10, 4)}, {"PRONR", Id(1 + r % 10, 3)}, {"MATERIALE", Id(4)}, {"STATUS", "3"}};
    });
    // Row r belongs to sample 1 + (r-1)/answers and sits in place 1 + (r-1)%answers. For example,
    // with 10 answers, row 23 is sample 3, place 3.
    MakeDataTable(data, "NMK241", before * answers, [&](uint32_t r) {
        return Row{{"USID", Id(r)}, {"PRVID", Id(1 + (r - 1) / answers)}, {"PLASS", Id(1 + (r - 1) % answers, 3)},
                   {"ANALYSE", Id(5 + (r - 1) % answers)}, {"SVAR", "1"}};
    });
    for (const char* name : {"NMKK50", "NMKK51", "NMKORDRE", "NMKMHT", "NMKIMP", "NMKAUDIT", "NMK2M4"})
        MakeDataTable(data, name);

    // The laboratory's exchange file: its id, series, samples, codes and addressees.
    auto file = [&](const char* name) { return QDir(exchange).filePath(QString::fromLatin1(name)).toStdString(); };
    MakeTable(file("zorlab.dbf"), "LAB,C,4,0", 1, [](uint32_t) { return Row{{"LAB", "3305"}}; });
    MakeTable(file("zorjr.dbf"), FindTableDef("NMKJR")->fields, series, [&](uint32_t r) {
        return Row{{"PAAR", yy}, {"JRNLNR", Id(r, 4)}, {"REKV", std::to_string(100001 + r % addressees)},
                   {"KUNDE", "100001"}, {"PDATO", QDate::currentDate().addDays(-7).toString(QStringLiteral("yyyyMMdd")).toStdString()},
                   {"SVARDATO", QDate::currentDate().toString(QStringLiteral("yyyyMMdd")).toStdString()}};
    });
    // Sample r is in series 1 + (r-1)/10 with sample number 1 + (r-1)%10; r = 11 is series 2,
    // sample 1. Its answers go in AN11, SV11 and the fields after them.
    MakeTable(file(("ZOR20" + yy + ".DBF").c_str()), FindTableDef("NMK20")->fields, samples, [&](uint32_t r) {
        Row row{{"PAAR", yy}, {"JRNLNR", Id(1 + (r - 1) / perSeries, 4)}, {"PRVNR", Id(1 + (r - 1) % perSeries, 3)},
                {"PARNR", "0"}, {"MATERIALE", "DV"}, {"REFERANSE", "Nettprøve " + std::to_string(r)},
                {"IDENT", "ID-" + std::to_string(r)},
                {"TATTDATO", QDate::currentDate().addDays(-8).toString(QStringLiteral("yyyyMMdd")).toStdString()}};
        for (uint32_t a = 0; a < answers; ++a) {
            row["AN" + std::to_string(11 + a)] = kAnalyses[a];
            row["SV" + std::to_string(11 + a)] = std::to_string((r + a) % 200);
        }
        return row;
    });
    MakeTable(file("zor50.dbf"), FindTableDef("NMK50")->fields, uint32_t(codes.size()), code);
    MakeTable(file("zor51.dbf"), FindTableDef("NMKADR")->fields, addressees, [](uint32_t r) {
        return Row{{"REKV", std::to_string(100000 + r)}, {"VIRID", Id(100000 + r)},
                   {"NAVN", "Adressat " + std::to_string(r)}, {"SAKSBEH", "KBH"}};
    });
    // The last exchange table is created empty.
    MakeTable(file("zor60.dbf"), FindTableDef("NMK60")->fields, 0, {});
    zv::office::ZipPackage zip;
    // Every file in the exchange folder becomes one entry of the packed file, which is written as
    // ZOR_DATA.001.
    for (const QString& name : QDir(exchange).entryList(QDir::Files)) {
        QFile f(QDir(exchange).filePath(name));
        f.open(QIODevice::ReadOnly);
        zip.setEntry(name, f.readAll());
    }
    const QString zipPath = dir.filePath(QStringLiteral("ZOR_DATA.001"));
    zip.write(zipPath);
    std::printf("tables and an exchange file of %u samples with %u answers made (%u samples on file)   %9.1f ms\n",
                samples, answers, before, ms(t));

    TQuiet quiet;
    // The second run imports the same file into the tables the first run filled.
    for (const char* run : {"first import (every sample and row new)", "same file again (every sample and row updated)"}) {
        // A fresh module is created and destroyed around each import, and only `ImportLabData`
        // itself is timed.
        TdmEdtTsnProver module(nullptr, quiet);
        module.DoCreate();
        t = Clock::now();
        const TLabImportResult result = module.ImportLabData(zipPath);
        const double took = ms(t);
        module.DoDestroy();
        std::printf("%-48s %6d samples %7d rows  %9.1f ms  %s\n", run, result.SamplesStored, result.AnalysesStored, took,
                    result.Done ? "" : qPrintable(result.Failure));
    }
    // The goal is only printed; nothing here compares the times with it.
    std::printf("goal: under 30000 ms for 10,000 samples with 10 answers each\n");
    return 0;
}

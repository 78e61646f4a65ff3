#include "core/uGlobals.h"
#include "core/zvTableConst.h"

#include "office/TextDocument.h"
#include "office/ZipPackage.h"
#include "office/ZipArchive.h"
#include "sys/IniFile.h"
#include "sys/Registry.h"
#include "sys/testing/PrivateEnvironment.h"
#include "testsupport/DemoFolder.h"
#include "textfold/testing/BindUp.h"
#include "core/Money.h"
#include "sql/Connection.h"
#include "xbase/CodePage.h"
#include "xbase/Cursor.h"
#include "xbase/Date.h"
#include "xbase/Table.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <map>
#include <set>

#include <gtest/gtest.h>

namespace {

struct DemoRun {
    int exitCode = -1;
    QString out;
};

DemoRun RunMkdemo(const QStringList& args, const QString& workingFolder = QString())
{
    QProcess p;
    if (!workingFolder.isEmpty())
        p.setWorkingDirectory(workingFolder);
    p.start(QStringLiteral(ZV_BIN_DIR "/mkdemo"), args);
    DemoRun run;
    if (!p.waitForFinished(120000))
        return run;
    run.exitCode = p.exitCode();
    run.out = QString::fromUtf8(p.readAllStandardOutput());
    return run;
}

// The values of the fields of every record of a table of the folder, as stored.
std::vector<std::vector<std::string>> Rows(const QString& folder, const char* table,
                                           std::initializer_list<const char*> fields)
{
    auto cursor = xb::Cursor::open(QDir(folder).filePath(QString::fromLatin1(table) + ".DBF").toStdString());
    const xb::Schema& s = cursor->table().schema();
    std::vector<std::vector<std::string>> out;
    for (bool ok = cursor->first(); ok; ok = cursor->next()) {
        out.emplace_back();
        for (const char* f : fields)
            out.back().push_back(cursor->record().fieldValue(s.find(f)).str);
    }
    return out;
}

TEST(mkdemo, MakesAFolderForAFirstStart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString data = dir.filePath(QStringLiteral("demo"));
    const QString ini = dir.filePath(QStringLiteral("ekovdata.ini"));
    const DemoRun run = RunMkdemo({data, QStringLiteral("--ini"), ini});
    ASSERT_EQ(run.exitCode, 0) << run.out.toStdString();
    zv::testing::bindUpThroughRegistration();

    // Every table of the dictionary that has fields, with its tags.
    const QString yy = QDate::currentDate().toString(QStringLiteral("yy"));
    int tables = 0;
    for (const TableDef& t : TableDictionary()) {
        if (*t.fields == '\0' || (t.prefixLength != 0 && t.prefixLength != 5))
            continue;
        QString name = QString::fromLatin1(t.name);
        if (t.prefixLength == 5)
            name = name.left(5) + yy;
        const std::string path = QDir(data).filePath(name + QStringLiteral(".DBF")).toStdString();
        SCOPED_TRACE(path);
        auto cursor = xb::Cursor::open(path);
        EXPECT_EQ(cursor->table().schema().fields.size(), xb::Table::parseFieldDefinitions(t.fields).size());
        EXPECT_EQ(cursor->tags().size(), t.tags.size());
        ++tables;
    }
    EXPECT_GT(tables, 60);

    // The database container with its standard records and the container flag.
    QFile dbc(QDir(data).filePath(QStringLiteral("ZOR.DBC")));
    ASSERT_TRUE(dbc.open(QIODevice::ReadOnly));
    const QByteArray header = dbc.read(32);
    EXPECT_EQ(uint8_t(header[0]), 0x30);
    EXPECT_EQ(uint8_t(header[28]) & 0x04, 0x04);
    EXPECT_EQ(uint8_t(header[4]), 5);   // five records
    EXPECT_TRUE(QFile::exists(QDir(data).filePath(QStringLiteral("ZOR.DCT"))));
    EXPECT_TRUE(QFile::exists(QDir(data).filePath(QStringLiteral("ZOR.DCX"))));

    // One user with every right; the password printed is the one stored.
    const QRegularExpression printed(QStringLiteral("Bruker: ADM +Passord: ([A-Z0-9]{6})"));
    const auto m = printed.match(run.out);
    ASSERT_TRUE(m.hasMatch()) << run.out.toStdString();
    auto nmk50 = xb::Cursor::open(QDir(data).filePath(QStringLiteral("NMK50.DBF")).toStdString());
    nmk50->setOrder("NMK50");
    ASSERT_TRUE(nmk50->seek(xb::Value::chars("IADM   "), false, false));
    const xb::Schema& s = nmk50->table().schema();
    EXPECT_EQ(nmk50->record().fieldValue(s.find("DIVERSE")).str.substr(0, 18),
              m.captured(1).toStdString() + std::string(12, '9'));
    EXPECT_EQ(run.out.count(m.captured(1)), 1);

    // The folder's own master password, printed with the user's: the
    // built-in one opens nothing here.
    const auto master = QRegularExpression(QStringLiteral("Hovedpassord[^:]*: ([A-Z0-9]{10})\n")).match(run.out);
    ASSERT_TRUE(master.hasMatch()) << run.out.toStdString();
    ASSERT_TRUE(nmk50->seek(xb::Value::chars("*MASTER"), false, false));
    EXPECT_EQ(nmk50->record().fieldValue(s.find("TEKST")).str, master.captured(1).toStdString() + std::string(20, ' '));
    // Besides them the code table holds the demo practice's records (case
    // officers, analyses, ...) and no setting but the office's own: its
    // name, its addressee, the host municipality (Ringerike) and county, so
    // the first start asks for neither, its inspection (MHV) and
    // laboratory parts switched on, the customers that receive the samples
    // of inspections and of the food inspection, the limit values in use,
    // what a new laboratory series is (routine, a simple sample) and who
    // takes its samples, and the document folder and the folder of the
    // laboratory's exchange files, inside the data folder.
    // (The start of work's records, the version, backup, news and log-in
    // records, are no settings: GivesTheStartOfWorkItsSharedRecords.)
    const auto startRecord = [](const std::string& kode) {
        const QString k = QString::fromStdString(kode).trimmed();
        bool number = false;
        k.toInt(&number);
        return number || k == QLatin1String("ZORVO") || k == QLatin1String("INIT") || k == QLatin1String("NEWS");
    };
    std::vector<std::string> settings;
    for (bool ok = nmk50->first(); ok; ok = nmk50->next())
        if (nmk50->record().fieldValue(s.find("T")).str == "*"
            && !startRecord(nmk50->record().fieldValue(s.find("KODE")).str))
            settings.push_back(nmk50->record().fieldValue(s.find("KODE")).str + "="
                               + nmk50->record().fieldValue(s.find("TEKST")).str.substr(0, 4));
    EXPECT_EQ(settings, (std::vector<std::string>{"FYLKEN=33  ", "GJELDE=R   ", "GRENSE=J   ", "IDENT =3305",
                                                  "KONNAV=Ring", "KONTOR=9000",
                                                  "LABDAT=" + data.left(4).toStdString(), "LABKUN=1001",
                                                  "MASTER=" + master.captured(1).left(4).toStdString(),
                                                  "MHVKUN=9000", "PROSED=E   ", "PROVET=KBH ",
                                                  "TEKSTR=" + data.left(4).toStdString(), "USELAB=J   ",
                                                  "USEMHV=J   "}));

    const zv::sys::IniFile iniFile(ini);
    EXPECT_EQ(iniFile.readString(QStringLiteral("Data"), QStringLiteral("DataPath")), data);
    // This workstation has its station letter.
    EXPECT_EQ(iniFile.readString(QStringLiteral("STASJON"), ComputerName()), QStringLiteral("A"));
}

// The demo post journal is numbered as the program numbers it: one card per
// journal key, one document number per card of a case, and every card and
// case refers to a demo addressee and, for a card, to a case on file.
TEST(mkdemo, FillsThePostJournalWithUniqueKeys)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString data = dir.filePath(QStringLiteral("demo"));
    ASSERT_EQ(RunMkdemo({data, QStringLiteral("--ini"), dir.filePath(QStringLiteral("ekovdata.ini"))}).exitCode, 0);
    zv::testing::bindUpThroughRegistration();
    const auto rows = [&](const char* table, std::initializer_list<const char*> fields) {
        return Rows(data, table, fields);
    };
    std::set<std::string> addressees;
    for (const auto& r : rows("NMKADR", {"VIRID"}))
        addressees.insert(r[0]);
    std::set<std::string> cases;
    for (const auto& r : rows("NMKSAK", {"SAKAAR", "SAKNR", "VIRID"})) {
        EXPECT_TRUE(cases.insert(r[0] + r[1]).second) << r[0] << r[1];
        EXPECT_TRUE(addressees.count(r[2])) << r[2];
    }
    std::set<std::string> journal, documents;
    const auto cards = rows("NMK01", {"AAR", "JRNLNR", "SAKAAR", "SAKNR", "DOK", "VIRID"});
    EXPECT_GE(cards.size(), 30u);
    for (const auto& r : cards) {
        EXPECT_TRUE(journal.insert(r[0] + r[1]).second) << r[0] << "/" << r[1];
        if (r[2] != "    ") {
            EXPECT_TRUE(cases.count(r[2] + r[3])) << r[2] << r[3];
            EXPECT_TRUE(documents.insert(r[2] + r[3] + r[4]).second) << r[2] << r[3] << r[4];
        }
        if (r[5] != "       ") {
            EXPECT_TRUE(addressees.count(r[5])) << r[5];
        }
    }
    EXPECT_GE(cases.size(), 3u);
}

// The document folder holds a letter template for every template record,
// each an OpenDocument text with merge fields, and the template records are
// the ones the template chooser lists by their code's first letter.
TEST(mkdemo, GivesTheDocumentFolderItsLetterTemplates)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    zv::test::DemoFolder demo(dir.filePath(QStringLiteral("data")));
    ASSERT_TRUE(demo.ok());
    zv::testing::bindUpThroughRegistration();
    // The path is longer than TEKST: it stands whole in MERKNAD.
    std::string documents;
    auto nmk50 = xb::Cursor::open(demo.filePath(QStringLiteral("NMK50.DBF")).toStdString());
    const xb::Schema& s = nmk50->table().schema();
    for (bool ok = nmk50->first(); ok; ok = nmk50->next())
        if (nmk50->record().fieldValue(s.find("T")).str == "*" && nmk50->record().fieldValue(s.find("KODE")).str == "TEKSTR")
            documents = nmk50->table().memo(nmk50->record(), s.find("MERKNAD"));
    nmk50.reset();
    EXPECT_EQ(QString::fromStdString(documents), zv::test::DemoFolder::templateFolder() + QStringLiteral("/Dokumenter"));
    int templates = 0;
    std::set<std::string> codes;
    for (const auto& r : Rows(demo.path(), "NMK50", {"T", "KODE"})) {
        const QString kode = QString::fromStdString(r[1]).trimmed();
        if (r[0] != "N" || !QStringLiteral("UHS").contains(kode.left(1)))
            continue;
        EXPECT_TRUE(codes.insert(r[1]).second) << r[1];
        const QString file = QStringLiteral("brev") + (kode.startsWith(QLatin1Char('U')) ? kode.mid(1) : kode)
                             + QStringLiteral(".DOT");
        const zv::office::TextDocument letter = zv::office::TextDocument::open(demo.filePath(QStringLiteral("Dokumenter/") + file));
        EXPECT_TRUE(letter.fieldNames().contains(QStringLiteral("1"))) << file.toStdString();
        ++templates;
    }
    EXPECT_GE(templates, 4);
    EXPECT_TRUE(codes.count("U1    ") && codes.count("H1    ") && codes.count("S1    "));
}

// The cards' documents lie where the program looks for them; every
// attachment row has its entry in its card's archive; copy recipients,
// circulars and inspection documents point at records that exist.
TEST(mkdemo, GivesTheJournalItsDocumentsAttachmentsCopiesAndCirculars)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    zv::test::DemoFolder demo(dir.filePath(QStringLiteral("data")));
    ASSERT_TRUE(demo.ok());
    zv::testing::bindUpThroughRegistration();
    const QString documents = demo.filePath(QStringLiteral("Dokumenter"));
    std::map<std::string, QString> cardFiles;   // AAR+JRNLNR -> the path without extension
    std::set<std::string> viridsOnFile;
    for (const auto& r : Rows(demo.path(), "NMKADR", {"VIRID"}))
        viridsOnFile.insert(r[0]);
    {
        auto cards = xb::Cursor::open(demo.filePath(QStringLiteral("NMK01.DBF")).toStdString());
        const xb::Schema& s = cards->table().schema();
        for (bool ok = cards->first(); ok; ok = cards->next()) {
            const std::string aar = cards->record().fieldValue(s.find("AAR")).str;
            const std::string jrnlnr = cards->record().fieldValue(s.find("JRNLNR")).str;
            int y = 0, m = 0, d = 0;
            xb::ymdFromJulian(cards->record().fieldValue(s.find("REGDATO")).julian, y, m, d);
            cardFiles[aar + jrnlnr] = QDir(documents).filePath(QStringLiteral("20%1/%2/A%1%3")
                                                                   .arg(QString::fromStdString(aar))
                                                                   .arg(m, 2, 10, QLatin1Char('0'))
                                                                   .arg(QString::fromStdString(jrnlnr)));
        }
    }
    int letters = 0;
    for (const auto& [key, base] : cardFiles)
        if (QFile::exists(base + QStringLiteral(".DOC"))) {
            const zv::office::TextDocument doc = zv::office::TextDocument::open(base + QStringLiteral(".DOC"));
            EXPECT_FALSE(doc.text().isEmpty()) << key;
            ++letters;
        }
    EXPECT_GE(letters, 6);
    // A main document taken in as a PDF: one the reader reads.
    int pdfs = 0;
    for (const auto& [key, base] : cardFiles)
        if (QFile::exists(base + QStringLiteral(".PDF"))) {
            QProcess text;
            text.start(QStringLiteral("pdftotext"), {base + QStringLiteral(".PDF"), QStringLiteral("-")});
            text.waitForFinished(30000);
            EXPECT_TRUE(QString::fromUtf8(text.readAllStandardOutput()).contains(QStringLiteral("boblebad"))) << key;
            ++pdfs;
        }
    EXPECT_GE(pdfs, 1);
    int scanned = 0;
    int attachments = 0;
    for (const auto& r : Rows(demo.path(), "NMKVEDL", {"AAR", "JRNLNR", "FILNAVN"})) {
        ASSERT_TRUE(cardFiles.count(r[0] + r[1])) << r[0] << r[1];
        const zv::office::ZipArchive zip = zv::office::ZipArchive::open(cardFiles[r[0] + r[1]] + QStringLiteral(".ZIP"));
        EXPECT_GE(zip.find(QString::fromStdString(r[2]).trimmed()), 0) << r[2];
        ++attachments;
        // Named by the time of the scan, as scanning names it.
        scanned += QRegularExpression(QStringLiteral("^\\d{12}\\.PDF$")).match(QString::fromStdString(r[2]).trimmed()).hasMatch();
    }
    EXPECT_GE(attachments, 3);
    EXPECT_GE(scanned, 1);
    {
        // Every attachment is dated.
        auto rows = xb::Cursor::open(demo.filePath(QStringLiteral("NMKVEDL.DBF")).toStdString());
        const int dato = rows->table().schema().find("DATO");
        for (bool ok = rows->first(); ok; ok = rows->next())
            EXPECT_GT(rows->record().fieldValue(dato).julian, 0);
    }
    const auto linked = [&](const char* table, size_t atLeast) {
        const auto rows = Rows(demo.path(), table, {"AAR", "JRNLNR", "VIRID"});
        EXPECT_GE(rows.size(), atLeast) << table;
        for (const auto& r : rows) {
            EXPECT_TRUE(cardFiles.count(r[0] + r[1])) << table << r[0] << r[1];
            EXPECT_TRUE(viridsOnFile.count(r[2])) << table << r[2];
        }
    };
    linked("NMKKOPI", 4);
    linked("NMKRSKRV", 3);
    linked("NMKRSKRVMAIL", 2);
    std::set<std::string> inspections;
    for (const auto& r : Rows(demo.path(), "NMKMHT", {"TSNID"}))
        inspections.insert(r[0]);
    std::set<std::string> rapids;
    const auto mhr = Rows(demo.path(), "NMKMHR", {"RAPID", "TSNID", "AAR", "JRNLNR"});
    EXPECT_GE(mhr.size(), 3u);
    for (const auto& r : mhr) {
        EXPECT_TRUE(rapids.insert(r[0]).second) << r[0];
        EXPECT_TRUE(inspections.count(r[1])) << r[1];
        ASSERT_TRUE(cardFiles.count(r[2] + r[3])) << r[2] << r[3];
        EXPECT_TRUE(QFile::exists(cardFiles[r[2] + r[3]] + QStringLiteral(".DOC"))) << r[2] << r[3];
    }
}

// The demo inspections are numbered as the program numbers them, each of a
// demo addressee, with its findings and orders under it; their codes are on
// file, and some orders are still open.
TEST(mkdemo, FillsTheInspectionsWithUniqueKeys)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString data = dir.filePath(QStringLiteral("demo"));
    ASSERT_EQ(RunMkdemo({data, QStringLiteral("--ini"), dir.filePath(QStringLiteral("ekovdata.ini"))}).exitCode, 0);
    zv::testing::bindUpThroughRegistration();
    const auto rows = [&](const char* table, std::initializer_list<const char*> fields) {
        return Rows(data, table, fields);
    };
    std::set<std::string> addressees, codes, tabids;
    for (const auto& r : rows("NMKADR", {"VIRID"}))
        addressees.insert(r[0]);
    for (const auto& r : rows("NMK50", {"T", "KODE", "TABID"})) {
        codes.insert(r[0] + r[1]);
        EXPECT_TRUE(tabids.insert(r[2]).second) << r[0] << r[1] << r[2];
    }
    std::set<std::string> inspections;
    const auto mht = rows("NMKMHT", {"TSNID", "VIRID", "GJELDER", "SAKSBEH", "PROSJEKT"});
    EXPECT_GE(mht.size(), 12u);
    for (const auto& r : mht) {
        EXPECT_TRUE(inspections.insert(r[0]).second) << r[0];
        EXPECT_TRUE(addressees.count(r[1])) << r[1];
        EXPECT_NE(r[2], " ") << r[0];
        EXPECT_TRUE(codes.count("I" + r[3] + "   ")) << r[3];
        if (r[4] != "    ") {
            EXPECT_TRUE(codes.count("L" + r[4] + "  ")) << r[4];
        }
    }
    std::set<std::string> findings;
    for (const auto& r : rows("NMKMHD", {"MHDID", "TSNID", "KODE"})) {
        EXPECT_TRUE(findings.insert(r[0]).second) << r[0];
        EXPECT_TRUE(inspections.count(r[1])) << r[1];
        EXPECT_TRUE(codes.count("H" + r[2] + "  ")) << r[2];
    }
    EXPECT_GE(findings.size(), 10u);
    std::set<std::string> orders;
    int open = 0;
    for (const auto& r : rows("NMKMHP", {"PLGID", "TSNID", "RESDATO"})) {
        EXPECT_TRUE(orders.insert(r[0]).second) << r[0];
        EXPECT_TRUE(inspections.count(r[1])) << r[1];
        open += r[2].find_first_not_of(" 0") == std::string::npos ? 1 : 0;
    }
    EXPECT_GE(orders.size(), 6u);
    EXPECT_GE(open, 2);
}

// The small registers of the demo addressees refer to addressees on file;
// the contact log numbers each addressee's entries 0001, 0002, ...; a
// sub-unit's officer, when set, is a user code that fits its field.
TEST(mkdemo, FillsTheAddresseeDetailsConsistently)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString data = dir.filePath(QStringLiteral("demo"));
    ASSERT_EQ(RunMkdemo({data, QStringLiteral("--ini"), dir.filePath(QStringLiteral("ekovdata.ini"))}).exitCode, 0);
    zv::testing::bindUpThroughRegistration();
    std::set<std::string> codes, virids;
    for (const auto& r : Rows(data, "NMKADR", {"REKV", "VIRID"})) {
        codes.insert(r[0]);
        virids.insert(r[1]);
    }
    std::map<std::string, int> lastNr;
    const auto log = Rows(data, "NMK10", {"REKV", "NR"});
    EXPECT_GE(log.size(), 5u);
    for (const auto& r : log) {
        EXPECT_TRUE(codes.count(r[0])) << r[0];
        EXPECT_EQ(std::stoi(r[1]), ++lastNr[r[0]]) << r[0] << " " << r[1];
    }
    for (const auto& r : Rows(data, "NMK54", {"REKV"})) EXPECT_TRUE(codes.count(r[0])) << r[0];
    for (const auto& r : Rows(data, "NMK55", {"REKV", "KOPITIL"})) {
        EXPECT_TRUE(codes.count(r[0])) << r[0];
        EXPECT_TRUE(codes.count(r[1])) << r[1];
    }
    for (const auto& r : Rows(data, "NMKAVT", {"VIRID"})) EXPECT_TRUE(virids.count(r[0])) << r[0];
    for (const auto& r : Rows(data, "NMKUEH", {"VIRID", "SAKSBEH"})) {
        EXPECT_TRUE(virids.count(r[0])) << r[0];
        EXPECT_EQ(r[1], "  ");
    }
}

// The demo samples are consistent: ids unique, analyses of samples on file,
// materials and analyses by the ids of their code records, samples of an
// inspection linked to one, own samples numbered within their year, and some
// results outside the limits the folder holds.
TEST(mkdemo, FillsTheLaboratorySamplesConsistently)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString data = dir.filePath(QStringLiteral("demo"));
    ASSERT_EQ(RunMkdemo({data, QStringLiteral("--ini"), dir.filePath(QStringLiteral("ekovdata.ini"))}).exitCode, 0);
    zv::testing::bindUpThroughRegistration();
    std::map<std::string, std::string> codeOfId;   // TABID -> T + KODE
    std::set<std::string> settings;
    for (const auto& r : Rows(data, "NMK50", {"T", "KODE", "TABID"})) {
        codeOfId[r[2]] = r[0] + r[1];
        if (r[0] == "*") settings.insert(r[1]);
    }
    EXPECT_TRUE(settings.count("MHVKUN") && settings.count("LABKUN")) << "the customers of the kinds";
    std::set<std::string> inspections;
    for (const auto& r : Rows(data, "NMKMHT", {"TSNID"})) inspections.insert(r[0]);

    std::set<std::string> samples, journals;
    int ofInspections = 0;
    for (const auto& r : Rows(data, "NMK24", {"PRVID", "MATERIALE", "LINKID", "TYPE", "LABID", "AAR", "JRNLNR", "PRONR"})) {
        EXPECT_TRUE(samples.insert(r[0]).second) << r[0];
        EXPECT_EQ(codeOfId[r[1]].substr(0, 1), "D") << r[0];
        if (r[2] != "       ") {
            EXPECT_TRUE(inspections.count(r[2])) << r[0];
            EXPECT_EQ(r[3], "3") << r[0];
            ++ofInspections;
        }
        EXPECT_TRUE(journals.insert(r[4] + r[5] + r[6] + r[7]).second) << "journal number twice: " << r[0];
    }
    EXPECT_GE(samples.size(), 20u);
    EXPECT_GE(ofInspections, 5);

    std::set<std::string> rows;
    std::map<std::string, int> coliforms;   // PRVID -> count, for DV
    for (const auto& r : Rows(data, "NMK241", {"USID", "PRVID", "ANALYSE", "SVAR", "RESULTAT"})) {
        EXPECT_TRUE(rows.insert(r[0]).second) << r[0];
        EXPECT_TRUE(samples.count(r[1])) << r[0];
        EXPECT_EQ(codeOfId[r[2]].substr(0, 1), "E") << r[0];
        EXPECT_NE(r[4], std::string(15, ' ')) << "a result for every answer: " << r[0];
        if (codeOfId[r[2]] == "E1101  ") coliforms[r[1]] = std::atoi(r[4].c_str());
    }
    EXPECT_GE(rows.size(), 60u);
    // Coliforms allow none in drinking water; some samples have them.
    bool limit = false;
    for (const auto& r : Rows(data, "NMK66", {"MATERIALE", "ANALYSE"})) limit = limit || (r[0] == "DV    " && r[1] == "1101");
    EXPECT_TRUE(limit);
    int over = 0;
    for (const auto& [prvid, count] : coliforms) over += count > 0;
    EXPECT_GE(over, 2);
}

// Each work list of the demo folder belongs to a definition and holds only
// the definition's analyses (a blocked cell where a sample lacks one), and
// every English text of the reply letter has its translation.
TEST(mkdemo, FillsTheWorkListsAndTheLetterLanguageConsistently)
{
    QTemporaryDir dir;
    zv::test::DemoFolder demo(dir.filePath(QStringLiteral("demo")));
    ASSERT_TRUE(demo.ok());
    std::map<std::string, std::vector<std::string>> definitions;   // list table -> ARB11..ARB15
    for (const auto& r : Rows(demo.path(), "NMKADEF", {"KODE", "ARB11", "ARB12", "ARB13", "ARB14", "ARB15"})) {
        const std::string code = QString::fromStdString(r[0]).trimmed().toStdString();
        definitions["NMKARB" + code] = {r[1], r[2], r[3], r[4], r[5]};
    }
    int lists = 0;
    for (const QString& file : QDir(demo.path()).entryList({QStringLiteral("NMKARB*.DBF")}, QDir::Files)) {
        const std::string table = file.chopped(4).toUpper().toStdString();
        ASSERT_TRUE(definitions.count(table)) << table << " has no definition";
        ++lists;
        for (const auto& r : Rows(demo.path(), table.c_str(),
                                  {"ARB11", "SRV11", "ARB12", "SRV12", "ARB13", "SRV13", "ARB14", "SRV14", "ARB15", "SRV15"}))
            for (size_t n = 0; n < 5; ++n) {
                const bool blocked = r[2 * n + 1] == "/////";
                EXPECT_EQ(r[2 * n], blocked ? std::string(4, ' ') : definitions[table][n]) << table << " slot " << n;
            }
    }
    EXPECT_GE(lists, 1);
    int english = 0;
    for (const auto& r : Rows(demo.path(), "NMKLANG", {"LANG", "FRATEXT", "TILTEXT"})) {
        if (r[0] != "E") continue;
        ++english;
        EXPECT_NE(QString::fromStdString(r[2]).trimmed(), QString()) << r[1];
        EXPECT_NE(QString::fromStdString(r[2]).trimmed(), QString::fromStdString(r[1]).trimmed()) << r[1];
    }
    EXPECT_GE(english, 30);
}

// The demo series are consistent: every status a series passes through is
// there; numbers are unique, right-aligned within the year and in series
// order; keys are unique; the samples of a finished series are in the year's
// table only, those of a series transferred last run in both, all others in
// the samples in work, each sample numbered within its series with its
// sample character; every answered analysis of the year's table has its
// result; the set-ups name analyses on file.
TEST(mkdemo, FillsTheLaboratorySeriesInEveryStatus)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    zv::test::DemoFolder demo(dir.filePath(QStringLiteral("data")));
    ASSERT_TRUE(demo.ok());
    zv::testing::bindUpThroughRegistration();
    const std::string yy = QDate::currentDate().toString(QStringLiteral("yy")).toStdString();
    const QString yearTable = QStringLiteral("NMK20") + QString::fromStdString(yy);
    const QString resultTable = QStringLiteral("NMK27") + QString::fromStdString(yy);

    std::set<std::string> statuses, keys, numbers;
    std::map<std::string, std::string> statusOf;   // JRNLNR -> BESVART
    std::string last;
    for (const auto& r : Rows(demo.path(), "NMKJR", {"PAAR", "JRNLNR", "BESVART", "PK_SERIE", "FAKTURA", "SVARBREV"})) {
        EXPECT_EQ(r[0], yy);
        ASSERT_EQ(r[1].size(), 4u);
        EXPECT_EQ(r[1].front(), ' ') << "right-aligned: " << r[1];
        EXPECT_GT(r[1], last) << "in series order";
        last = r[1];
        EXPECT_TRUE(numbers.insert(r[1]).second) << r[1];
        EXPECT_TRUE(keys.insert(r[3]).second) << r[3];
        EXPECT_EQ(r[3].size(), 7u);
        EXPECT_NE(r[4], " ") << "an invoicing type: " << r[1];
        EXPECT_NE(r[5], " ") << "a reply letter: " << r[1];
        statuses.insert(r[2]);
        statusOf[r[1]] = r[2];
    }
    for (const char* status : {"U", "B", "M", "m", "O", "F", "S"})
        EXPECT_TRUE(statuses.count(status)) << "a series with status " << status;

    std::set<std::string> sampleKeys;
    std::map<std::string, std::set<std::string>> inTable;   // table -> PAAR+JRNLNR+PRVNR+PARNR
    for (const QString& table : {QStringLiteral("NMK21"), yearTable}) {
        for (const auto& r : Rows(demo.path(), table.toLatin1().constData(),
                                  {"PAAR", "JRNLNR", "PRVNR", "PARNR", "PRONR", "PK_PROVE"})) {
            const std::string& status = statusOf[r[1]];
            ASSERT_FALSE(status.empty()) << "a sample of a series on file: " << r[1];
            if (table == yearTable)
                EXPECT_TRUE(status == "F" || status == "O") << r[1];
            else
                EXPECT_NE(status, "F") << r[1];
            EXPECT_EQ(r[2].size(), 3u);
            EXPECT_EQ(r[2].front(), ' ') << "right-aligned: " << r[2];
            EXPECT_EQ(r[4][0], char(std::stoi(r[2]) + 47)) << r[1] << r[2];
            EXPECT_TRUE(inTable[table.toStdString()].insert(r[0] + r[1] + r[2] + r[3]).second) << r[1] << r[2];
            sampleKeys.insert(r[5]);
        }
    }
    EXPECT_GE(inTable["NMK21"].size() + inTable[yearTable.toStdString()].size(), 20u);

    std::set<std::string> results;
    for (const auto& r : Rows(demo.path(), resultTable.toLatin1().constData(), {"PK_US", "PAAR", "JRNLNR", "PRVNR", "ANALYSE"})) {
        EXPECT_TRUE(results.insert(r[0]).second) << r[0];
        EXPECT_EQ(statusOf[r[2]] == "F" || statusOf[r[2]] == "O", true) << r[2];
    }
    EXPECT_GE(results.size(), 10u);

    std::set<std::string> analyses;
    std::vector<std::string> setups;
    for (const auto& r : Rows(demo.path(), "NMK50", {"T", "KODE", "TEKST"})) {
        if (r[0] == "E") analyses.insert(QString::fromStdString(r[1]).trimmed().toStdString());
        if (r[0] == "G") setups.push_back(r[2]);
    }
    ASSERT_FALSE(setups.empty());
    for (const std::string& codes : setups) {
        const size_t used = size_t(QString::fromStdString(codes).trimmed().size());
        for (size_t i = 0; i + 4 <= used; i += 4)
            EXPECT_TRUE(analyses.count(codes.substr(i, 4))) << codes;
    }
}

// The demo register holds a few dozen addressees of each kind, each of them
// consistent: codes and internal ids unique (ids right-aligned numbers, so the
// program numbers new ones after them), postcodes, municipalities and trades
// on file, attached addressees and water works pointing at addressees that
// exist, and the "÷" mark where AKTIV says "N".
TEST(mkdemo, FillsTheAddresseeRegisterWithEveryKind)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString data = dir.filePath(QStringLiteral("demo"));
    ASSERT_EQ(RunMkdemo({data, QStringLiteral("--ini"), dir.filePath(QStringLiteral("ekovdata.ini"))}).exitCode, 0);
    zv::testing::bindUpThroughRegistration();
    std::map<std::string, std::string> municipalityOf;
    for (const auto& r : Rows(data, "NMK52", {"POSTNR", "KOMMUNENR"})) municipalityOf[r[0]] = r[1];
    std::set<std::string> trades, waterData;
    for (const auto& r : Rows(data, "NMK50", {"T", "KODE"}))
        if (r[0] == "B") trades.insert(r[1]);
    for (const auto& r : Rows(data, "NMK56", {"REKV"})) waterData.insert(r[0]);
    const auto adr = Rows(data, "NMKADR", {"REKV", "VIRID", "NAVN", "POSTNR", "KOMMUNENR", "BRANSJE", "INSPSTED",
                                           "KATEGORIER", "AKTIV", "TILKNYTTET", "VANNVERK"});
    std::set<std::string> codes, ids;
    for (const auto& r : adr) {
        EXPECT_TRUE(codes.insert(r[0]).second) << r[0];
        EXPECT_TRUE(ids.insert(r[1]).second) << r[1];
    }
    std::map<std::string, int> kinds;
    const std::string mark = "\xF6";   // "÷" in code page 850
    for (const auto& r : adr) {
        SCOPED_TRACE(r[0]);
        EXPECT_NE(r[0].find_first_not_of(' '), std::string::npos);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^ *[1-9][0-9]*$")).match(QString::fromStdString(r[1])).hasMatch());
        ASSERT_TRUE(municipalityOf.count(r[3])) << r[3];
        EXPECT_EQ(municipalityOf[r[3]], r[4]);
        EXPECT_TRUE(trades.count(r[5] + "  ")) << r[5];
        EXPECT_EQ(r[2].rfind(mark, 0) == 0, r[8] == "N");
        if (r[9] != "      ") {
            EXPECT_TRUE(codes.count(r[9])) << r[9];
            ++kinds["attached"];
        } else if (r[10] == r[0]) {
            EXPECT_TRUE(waterData.count(r[0]));
            ++kinds["water works"];
        } else if (r[8] == "N") {
            ++kinds["inactive"];
        } else if (r[6] == "H") {
            EXPECT_NE(r[7].substr(0, 3).find('1'), std::string::npos) << r[7];
            ++kinds["inspection site"];
        } else if (r[6] == "P") {
            ++kinds["private person"];
        } else {
            ++kinds["other"];
        }
    }
    for (const auto& [kind, least] : std::map<std::string, int>{{"inspection site", 24}, {"other", 12},
                                                                {"private person", 12}, {"water works", 8},
                                                                {"attached", 8}, {"inactive", 6}})
        EXPECT_GE(kinds[kind], least) << kind;
}

TEST(mkdemo, LeavesAnExistingFolderAlone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString data = dir.filePath(QStringLiteral("demo"));
    const QString ini = dir.filePath(QStringLiteral("ekovdata.ini"));
    ASSERT_EQ(RunMkdemo({data, QStringLiteral("--ini"), ini}).exitCode, 0);
    const QString nmk50 = QDir(data).filePath(QStringLiteral("NMK50.DBF"));
    const QByteArray before = [&] { QFile f(nmk50); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    QFile::remove(ini);

    const DemoRun again = RunMkdemo({data, QStringLiteral("--ini"), ini});
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_FALSE(again.out.contains(QStringLiteral("Passord")));
    QFile f(nmk50);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_EQ(zv::sys::IniFile(ini).readString(QStringLiteral("Data"), QStringLiteral("DataPath")), data);
}

// What scripts/run asks for: the user who runs the demo gets a local work
// folder and the demo user's e-mail address, so the first start asks for
// neither; settings the user made are kept, the example address is not.
class MkdemoWorkstation : public zv::sys::test::PrivateEnvironment {};

TEST_F(MkdemoWorkstation, SetsUpThisUsersWorkstationWhereItIsMissing)
{
    const QString data = path(QStringLiteral("demo"));
    const QString ini = path(QStringLiteral("ekovdata.ini"));
    const QString demoAddress = QStringLiteral("demobruker@miljotilsyn.example");
    const QString own = makeFolder(QStringLiteral("mine"));
    const struct {
        const char* what;
        QString local;     // before; "" none
        QString address;   // before; "" none
        QString localAfter;
        QString addressAfter;
    } cases[] = {
        {"nothing set", {}, {}, data + QStringLiteral("-lokal"), demoAddress},
        {"the example address, a folder that is gone", path(QStringLiteral("borte")), kExampleMyAddr,
         data + QStringLiteral("-lokal"), demoAddress},
        {"the user's own", own, QStringLiteral("ola@kommune.no"), own, QStringLiteral("ola@kommune.no")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        zv::sys::Registry reg(QStringLiteral("Software\\Vorlix\\Zorvo"));
        reg.deleteKey();
        if (!c.local.isEmpty())
            reg.writeString(QStringLiteral("Settings\\Data"), QStringLiteral("Local"), c.local);
        if (!c.address.isEmpty())
            reg.writeString(QStringLiteral("Intranet"), QStringLiteral("MyAddr"), c.address);
        const DemoRun run = RunMkdemo({data, QStringLiteral("--ini"), ini, QStringLiteral("--workstation")});
        ASSERT_EQ(run.exitCode, 0) << run.out.toStdString();
        EXPECT_EQ(reg.readString(QStringLiteral("Settings\\Data"), QStringLiteral("Local")), c.localAfter);
        EXPECT_TRUE(QFileInfo(c.localAfter).isDir());
        EXPECT_EQ(reg.readString(QStringLiteral("Intranet"), QStringLiteral("MyAddr")), c.addressAfter);
    }
    // Without the switch the tool touches no user's settings.
    zv::sys::Registry(QStringLiteral("Software\\Vorlix\\Zorvo")).deleteKey();
    ASSERT_EQ(RunMkdemo({data, QStringLiteral("--ini"), ini}).exitCode, 0);
    EXPECT_FALSE(zv::sys::Registry(QStringLiteral("Software\\Vorlix\\Zorvo")).keyExists());
}

TEST(mkdemo, AnswersHelpAndRefusesWrongArgumentsWithoutMakingAFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const struct {
        QStringList args;
        int exitCode;
    } cases[] = {
        {{QStringLiteral("--help")}, 0},
        {{QStringLiteral("-h")}, 0},
        {{QStringLiteral("demo"), QStringLiteral("--help")}, 0},
        {{}, 2},
        {{QStringLiteral("a"), QStringLiteral("b")}, 2},
        {{QStringLiteral("--hjelp")}, 2},
        {{QStringLiteral("--ini")}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const DemoRun run = RunMkdemo(c.args, dir.path());
        EXPECT_EQ(run.exitCode, c.exitCode);
        if (c.exitCode == 0) {
            EXPECT_TRUE(run.out.startsWith(QStringLiteral("bruk: mkdemo <mappe>"))) << run.out.toStdString();
        }
        EXPECT_TRUE(QDir(dir.path()).isEmpty()) << "nothing is made in the current folder";
    }
}

} // namespace

// The copy register tests work on: the folder the build made, with the
// passwords it printed, and ids stored as the office's tables store them.
TEST(mkdemo, TestsGetAPrivateCopyOfTheFolderTheBuildMade)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    zv::test::DemoFolder demo(dir.filePath(QStringLiteral("data")));
    ASSERT_TRUE(demo.ok());
    zv::testing::bindUpThroughRegistration();
    EXPECT_EQ(zv::test::DemoFolder::password().size(), 6);
    EXPECT_EQ(zv::test::DemoFolder::masterPassword().size(), 10);
    const auto rows = Rows(demo.path(), "NMKADR", {"VIRID"});
    ASSERT_FALSE(rows.empty());
    for (const auto& row : rows) {
        ASSERT_EQ(row[0].size(), 7u);
        EXPECT_EQ(row[0].front(), ' ') << row[0];
    }
    EXPECT_NE(demo.path(), zv::test::DemoFolder::templateFolder());
}

// The laboratory's orders, set-ups and EU codes: orders with unique ids
// (right-aligned, numbered after by the program), each linked to an
// addressee or an inspection on file by its kind, a case officer's user
// record, and a status date exactly for the finished ones; set-ups whose
// names and analysis codes are on file; an EU code tree that holds every
// code the materials carry and proposes only materials on file; and the
// office's order sheet page with its placeholders.
TEST(mkdemo, FillsTheLaboratoryOrdersSetUpsAndEuCodesConsistently)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    zv::test::DemoFolder demo(dir.filePath(QStringLiteral("data")));
    ASSERT_TRUE(demo.ok());
    zv::testing::bindUpThroughRegistration();
    const QString data = demo.path();
    std::map<std::string, std::string> codeOfId;   // TABID -> T + KODE
    std::map<std::string, std::string> plsuOf;     // T + KODE -> PLSU
    std::map<std::string, std::string> tekstOf;    // T + KODE -> TEKST
    for (const auto& r : Rows(data, "NMK50", {"T", "KODE", "TABID", "PLSU", "TEKST"})) {
        codeOfId[r[2]] = r[0] + r[1];
        plsuOf[r[0] + r[1]] = r[3];
        tekstOf[r[0] + r[1]] = r[4];
    }
    std::set<std::string> addressees, inspections;
    for (const auto& r : Rows(data, "NMKADR", {"VIRID"})) addressees.insert(r[0]);
    for (const auto& r : Rows(data, "NMKMHT", {"TSNID"})) inspections.insert(r[0]);

    std::map<std::string, bool> dated;   // ORDREID -> a status date
    {
        auto cursor = xb::Cursor::open(QDir(data).filePath(QStringLiteral("NMKORDRE.DBF")).toStdString());
        const xb::Schema& s = cursor->table().schema();
        for (bool ok = cursor->first(); ok; ok = cursor->next())
            dated[cursor->record().fieldValue(s.find("ORDREID")).str] =
                cursor->record().fieldValue(s.find("UTFORT")).julian != xb::kEmptyDate;
    }
    std::set<std::string> ids, statuses;
    for (const auto& r : Rows(data, "NMKORDRE", {"ORDREID", "TYPE", "LINKID", "SAKSBEH", "STATUS"})) {
        EXPECT_TRUE(ids.insert(r[0]).second) << r[0];
        EXPECT_EQ(r[0].front(), ' ') << "ids are right-aligned: " << r[0];
        EXPECT_TRUE(r[1] == "1" ? addressees.count(r[2]) : r[1] == "3" && inspections.count(r[2])) << r[0];
        EXPECT_EQ(codeOfId[r[3]].substr(0, 1), "I") << r[0];
        EXPECT_TRUE(r[4] == "U" || r[4] == "F") << r[0];
        EXPECT_EQ(r[4] == "F", dated[r[0]]) << r[0];
        statuses.insert(r[4]);
    }
    EXPECT_GE(ids.size(), 10u);
    EXPECT_EQ(statuses.size(), 2u) << "orders under work and finished";

    int setups = 0;
    for (const auto& [key, plsu] : plsuOf) {
        if (key[0] != 'G')
            continue;
        ++setups;
        const std::string trade = key.substr(1, 4), setup = key.substr(5, 2);
        EXPECT_TRUE(trade == "    " || trade.substr(2) == "  " || plsuOf.count("B" + trade + "  ")) << key;
        EXPECT_TRUE(plsuOf.count("J" + setup + "    ")) << "the set-up's name: " << key;
        const std::string codes = (tekstOf[key] + std::string(30, ' ')).substr(0, 30) + plsu;
        int analyses = 0;
        for (size_t at = 0; at + 4 <= codes.size() && codes.substr(at, 4) != "    "; at += 4, ++analyses)
            EXPECT_TRUE(plsuOf.count("E" + codes.substr(at, 4) + "  ")) << key << " " << codes.substr(at, 4);
        EXPECT_GE(analyses, 2) << key;
    }
    EXPECT_GE(setups, 6);

    QFile tree(demo.filePath(QStringLiteral("eukode.txt")));
    ASSERT_TRUE(tree.open(QIODevice::ReadOnly));
    std::set<std::string> euCodes, proposed;
    for (const QByteArray& line : tree.readAll().split('\n')) {
        if (line.startsWith("\t\t"))
            proposed.insert(line.trimmed().toStdString());
        else if (line.startsWith('\t'))
            euCodes.insert(line.trimmed().split(' ').first().toStdString());
    }
    EXPECT_GE(euCodes.size(), 10u);
    int converted = 0, open = 0;
    for (const auto& [key, plsu] : plsuOf) {
        if (key[0] != 'D')
            continue;
        const std::string eu = QString::fromStdString((plsu + std::string(7, ' ')).substr(1, 6)).trimmed().toStdString();
        if (eu.empty()) {
            ++open;
            continue;
        }
        ++converted;
        EXPECT_TRUE(euCodes.count(eu)) << key << " " << eu;
    }
    EXPECT_GE(converted, 2);
    EXPECT_GE(open, 4) << "materials left for the conversion";
    for (const std::string& material : proposed)
        EXPECT_TRUE(plsuOf.count("D" + (material + std::string(6, ' ')).substr(0, 6))) << material;

    QFile page(demo.filePath(QStringLiteral("ordre.htm")));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QByteArray html = page.readAll();
    for (const char* name : {"oppdrag", "leverand", "ordrenr", "saksbeh", "merket", "merknader", "type"})
        EXPECT_TRUE(html.contains(QByteArray("&lt;%=") + name + "%&gt;")) << name;
}

// The outside laboratory's ties point at addressees and codes of ours, one
// tie for each of the laboratory's ids, and an exchange file of the office's
// own laboratory waits in the folder of the setting LABDAT with the tables
// an import reads and no index of its own.
TEST(mkdemo, TiesTheOutsideLaboratoryAndLeavesAnExchangeFileWaiting)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    zv::test::DemoFolder demo(dir.filePath(QStringLiteral("data")));
    ASSERT_TRUE(demo.ok());
    zv::testing::bindUpThroughRegistration();
    std::set<std::string> virids, codeIds;
    for (const auto& r : Rows(demo.path(), "NMKADR", {"VIRID"}))
        virids.insert(r[0]);
    std::string labdat;
    for (const auto& r : Rows(demo.path(), "NMK50", {"T", "TABID", "KODE", "MERKNAD"})) {
        codeIds.insert(r[0] + r[1]);
        if (r[0] == "*" && r[2] == "LABDAT")
            labdat = r[3];
    }
    std::set<std::string> fromIds;
    int addresseeTies = 0, codeTies = 0;
    for (const auto& r : Rows(demo.path(), "NMKK51", {"LABID", "FRAID", "TILID"})) {
        EXPECT_TRUE(virids.count(r[2])) << r[1];
        EXPECT_TRUE(fromIds.insert("A" + r[0] + r[1]).second) << "one tie for " << r[1];
        ++addresseeTies;
    }
    for (const auto& r : Rows(demo.path(), "NMKK50", {"LABID", "FRAID", "TILID", "T"})) {
        EXPECT_TRUE(codeIds.count(r[3] + r[2])) << r[1] << " ties to a code of its kind";
        EXPECT_TRUE(fromIds.insert("K" + r[0] + r[1]).second) << "one tie for " << r[1];
        ++codeTies;
    }
    EXPECT_GE(addresseeTies, 5);
    EXPECT_GE(codeTies, 5);

    EXPECT_TRUE(QString::fromStdString(labdat).trimmed().endsWith(QStringLiteral("/Labdata/")));
    const auto zip = zv::office::ZipPackage::read(demo.filePath(QStringLiteral("Labdata/ZOR_DATA.001")));
    QStringList names = zip.names();
    names.sort();
    const QString yy = QDate::currentDate().toString(QStringLiteral("yy"));
    for (const QString& table : {QStringLiteral("zorlab.dbf"), QStringLiteral("zorjr.dbf"), QStringLiteral("zorjr.fpt"),
                                 QStringLiteral("ZOR20") + yy + QStringLiteral(".DBF"), QStringLiteral("zor50.dbf"),
                                 QStringLiteral("zor51.dbf"), QStringLiteral("zor60.dbf")})
        EXPECT_TRUE(names.contains(table)) << table.toStdString() << " in " << names.join(' ').toStdString();
    for (const QString& name : names)
        EXPECT_FALSE(name.endsWith(QStringLiteral(".cdx"), Qt::CaseInsensitive)) << name.toStdString();
}

// The small code tables: every code record is unique by kind and code and
// has its own record id; the geographic places carry a zone of the list;
// the text macros are numbered M0, M1, ... without a gap; every postcode's
// municipality has one name; the countries are marked J or N.
TEST(mkdemo, FillsTheSmallCodeTablesConsistently)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    zv::test::DemoFolder demo(dir.filePath(QStringLiteral("data")));
    ASSERT_TRUE(demo.ok());
    zv::testing::bindUpThroughRegistration();
    std::set<std::string> keys, ids;
    std::map<std::string, int> perKind;
    std::vector<std::string> macros;
    for (const auto& r : Rows(demo.path(), "NMK50", {"T", "KODE", "TABID", "PLSU"})) {
        if (r[0] == "*" || r[0] == "h") continue;
        EXPECT_TRUE(keys.insert(r[0] + r[1]).second) << r[0] << r[1];
        ASSERT_EQ(r[2].size(), 7u) << r[0] << r[1];
        EXPECT_TRUE(ids.insert(r[2]).second) << r[2];
        ++perKind[r[0]];
        if (r[0] == "F") {
            const std::string zone = QString::fromStdString(r[3]).trimmed().toStdString();
            EXPECT_TRUE(zone.empty() || (zone.size() == 1 && zone[0] >= '1' && zone[0] <= '8')) << r[1];
        }
        if (r[0] == "N" && r[1][0] == 'M') macros.push_back(QString::fromStdString(r[1]).trimmed().toStdString());
    }
    for (const char* kind : {"F", "w", "N", "A", "L", "W", "H"}) EXPECT_GE(perKind[kind], 2) << kind;
    ASSERT_GE(macros.size(), 3u);
    for (size_t i = 0; i < macros.size(); ++i) EXPECT_EQ(macros[i], "M" + std::to_string(i));
    std::map<std::string, std::string> municipality;
    for (const auto& r : Rows(demo.path(), "NMK52", {"KOMMUNENR", "KOMMUNE"})) {
        const auto [at, added] = municipality.emplace(r[0], r[1]);
        EXPECT_EQ(at->second, r[1]) << r[0];
    }
    const auto countries = Rows(demo.path(), "NMKLAND", {"KODE", "EOS"});
    EXPECT_GE(countries.size(), 10u);
    for (const auto& c : countries) EXPECT_TRUE(c[1] == "J" || c[1] == "N") << c[0];
}

// The demo users can log in and are contact persons of the office: unique
// initials, twelve explicit rights digits after the password, and one
// contact-person record each under the office's own addressee.
TEST(mkdemo, FillsTheUserRegisterConsistently)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    zv::test::DemoFolder demo(dir.filePath(QStringLiteral("data")));
    ASSERT_TRUE(demo.ok());
    zv::testing::bindUpThroughRegistration();
    std::string office;
    std::set<std::string> users;
    int inactive = 0;
    for (const auto& r : Rows(demo.path(), "NMK50", {"T", "KODE", "TEKST", "DIVERSE"})) {
        if (r[0] == "*" && QString::fromStdString(r[1]).trimmed() == QLatin1String("KONTOR"))
            office = QString::fromStdString(r[2]).trimmed().toStdString();
        if (r[0] != "I") continue;
        const std::string code = QString::fromStdString(r[1]).trimmed().toStdString();
        EXPECT_TRUE(users.insert(code).second) << code;
        EXPECT_LE(code.size(), 3u) << code;
        const QString diverse = QString::fromStdString(r[3]);
        EXPECT_FALSE(diverse.left(6).trimmed().isEmpty()) << code;
        for (int i = 6; i < 18; ++i) EXPECT_TRUE(diverse.at(i).isDigit()) << code << " " << i;
        inactive += r[2].find('#') != std::string::npos;
    }
    EXPECT_GE(users.size(), 6u);
    EXPECT_EQ(inactive, 1);
    ASSERT_FALSE(office.empty());
    std::set<std::string> contacts;
    for (const auto& r : Rows(demo.path(), "NMK54", {"REKV", "INITIAL"}))
        if (QString::fromStdString(r[0]).trimmed().toStdString() == office)
            contacts.insert(QString::fromStdString(r[1]).trimmed().toStdString());
    EXPECT_EQ(contacts, users);
}

TEST(mkdemo, FillsTheInvoicesWithLinesThatAddUp)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    zv::test::DemoFolder demo(dir.filePath(QStringLiteral("data")));
    ASSERT_TRUE(demo.ok());
    const auto amount = [](const std::string& text) {
        const auto m = zv::Money::Parse(text);
        EXPECT_TRUE(m.has_value()) << text;
        return m.value_or(zv::Money());
    };
    std::set<std::string> accounts;
    for (const auto& r : Rows(demo.path(), "NMKKONTO", {"KONTO"})) EXPECT_TRUE(accounts.insert(r[0]).second) << r[0];
    for (const auto& r : Rows(demo.path(), "NMKVARL", {"KONTO", "PRIS"})) {
        EXPECT_EQ(accounts.count(r[0]), 1u) << r[0];
        amount(r[1]);
    }
    struct Totals {
        zv::Money net, tax, gross;
    };
    std::map<std::string, Totals> lines;
    std::set<std::string> vnr;
    for (const auto& r : Rows(demo.path(), "NMKVARER", {"VNR", "FID", "KONTO", "SUM", "MVA", "ENDSUM"})) {
        EXPECT_TRUE(vnr.insert(r[0]).second) << r[0];
        ASSERT_EQ(r[1].size(), 7u);
        EXPECT_EQ(accounts.count(r[2]), 1u) << r[2];
        EXPECT_EQ(amount(r[3]) + amount(r[4]), amount(r[5])) << r[0];
        Totals& t = lines[r[1]];
        t.net += amount(r[3]);
        t.tax += amount(r[4]);
        t.gross += amount(r[5]);
    }
    std::set<std::string> numbers;
    int unpaid = 0;
    for (const auto& r : Rows(demo.path(), "NMKFAKT", {"FID", "AAR", "FNR", "SUM", "MVA", "ENDSUM", "VIRID"})) {
        ASSERT_EQ(lines.count(r[0]), 1u) << "an invoice without lines: " << r[0];
        EXPECT_TRUE(numbers.insert(r[1] + r[2]).second) << r[1] << "/" << r[2];
        EXPECT_EQ(r[2].size(), 5u);
        EXPECT_EQ(amount(r[3]), lines[r[0]].net) << r[0];
        EXPECT_EQ(amount(r[4]), lines[r[0]].tax) << r[0];
        EXPECT_EQ(amount(r[5]), lines[r[0]].gross) << r[0];
        EXPECT_EQ(r[6].size(), 7u);
        lines.erase(r[0]);
    }
    auto invoices = xb::Cursor::open(QDir(demo.path()).filePath(QStringLiteral("NMKFAKT.DBF")).toStdString());
    for (bool ok = invoices->first(); ok; ok = invoices->next())
        unpaid += invoices->record().fieldValue(invoices->table().schema().find("BETALT")).julian == xb::kEmptyDate;
    EXPECT_TRUE(lines.empty()) << "lines of no invoice";
    EXPECT_GE(numbers.size(), 6u);
    EXPECT_GE(unpaid, 2);
}

TEST(mkdemo, FillsTheLaboratoryRegistersConsistently)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    zv::test::DemoFolder demo(dir.filePath(QStringLiteral("data")));
    ASSERT_TRUE(demo.ok());
    zv::testing::bindUpThroughRegistration();
    std::set<std::string> addressees;
    for (const auto& r : Rows(demo.path(), "NMKADR", {"REKV"})) addressees.insert(r[0]);
    std::set<std::string> clients;
    for (const auto& r : Rows(demo.path(), "NMK57", {"REKV", "TYPE", "KOPIER", "EKSTERN"})) {
        EXPECT_TRUE(addressees.count(r[0])) << "online client of no addressee: " << r[0];
        EXPECT_TRUE(clients.insert(r[0]).second) << "two online records for " << r[0];
        EXPECT_NE(std::string("DENF").find(r[1]), std::string::npos) << r[0] << " " << r[1];
        for (const std::string& yesNo : {r[2], r[3]}) EXPECT_TRUE(yesNo == "J" || yesNo == "N") << r[0];
    }
    EXPECT_GE(clients.size(), 4u);
    std::map<std::string, int> perKind;
    for (const auto& r : Rows(demo.path(), "NMK50", {"T", "KODE"})) {
        if (r[0] == "k") {
            const std::string kode = QString::fromStdString(r[1]).trimmed().toStdString();
            EXPECT_EQ(kode.size(), 4u) << kode;
            EXPECT_EQ(kode.find_first_not_of("0123456789"), std::string::npos) << "position of " << kode;
        }
        ++perKind[r[0]];
    }
    EXPECT_GE(perKind["k"], 4);
    EXPECT_GE(perKind["r"], 4);
}

// The start of work: the program's version record, a backup record that
// leaves the backup off until the office chooses a workstation, the news
// record, and log-in records whose keys no real adapter address can give,
// each marked in or out as the program marks them.
TEST(mkdemo, GivesTheStartOfWorkItsSharedRecords)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    zv::test::DemoFolder demo(dir.filePath(QStringLiteral("data")));
    ASSERT_TRUE(demo.ok());
    zv::testing::bindUpThroughRegistration();
    std::map<std::string, std::vector<std::string>> star;
    int logins = 0;
    const QRegularExpression in(QStringLiteral("^INN\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d:\\d\\d$"));
    const QRegularExpression out(QStringLiteral("^UT\\d\\d\\.\\d\\d\\.\\d{4}\\d\\d:\\d\\d:\\d\\d$"));
    for (const auto& r : Rows(demo.path(), "NMK50", {"T", "KODE", "TEKST", "PLSU", "DIVERSE", "TABID"})) {
        if (r[0] != "*")
            continue;
        EXPECT_TRUE(star.emplace(r[1], r).second) << "one record *" << r[1];
        EXPECT_FALSE(QString::fromStdString(r[5]).trimmed().isEmpty()) << r[1];
        bool number = false;
        const int key = QString::fromStdString(r[1]).trimmed().toInt(&number);
        if (!number)
            continue;
        ++logins;
        EXPECT_GT(key, 6 * 255) << "no adapter address sums to " << key;
        const QString mark = QString::fromStdString(r[3]).trimmed();
        EXPECT_TRUE(in.match(mark).hasMatch() || out.match(mark).hasMatch()) << mark.toStdString();
    }
    EXPECT_EQ(logins, 3);
    ASSERT_TRUE(star.count("ZORVO "));
    EXPECT_EQ(QString::fromStdString(star["ZORVO "][2]).trimmed(), QStringLiteral("1.000"));
    ASSERT_TRUE(star.count("INIT  "));
    EXPECT_EQ(QString::fromStdString(star["INIT  "][4]).trimmed(), QString()) << "no backup workstation yet";
    EXPECT_TRUE(QDate::fromString(QString::fromStdString(star["INIT  "][3]).left(10), QStringLiteral("dd.MM.yyyy")).isValid());
    ASSERT_TRUE(star.count("NEWS  "));
}

// The mail folders: received messages in "mail/in", a sent answer in
// "mail/out", each a message file with its sender, subject and date, and
// the header ended by an empty line.
TEST(mkdemo, FillsTheMailFoldersWithMessageFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    zv::test::DemoFolder demo(dir.filePath(QStringLiteral("data")));
    ASSERT_TRUE(demo.ok());
    const struct {
        const char* folder;
        int count;
    } folders[] = {{"mail/in", 3}, {"mail/out", 1}};
    for (const auto& f : folders) {
        const QDir mail(demo.filePath(QString::fromLatin1(f.folder)));
        const QStringList files = mail.entryList({QStringLiteral("*.eml")}, QDir::Files);
        EXPECT_EQ(files.size(), f.count) << f.folder;
        for (const QString& name : files) {
            QFile file(mail.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray text = file.readAll();
            const QByteArray head = text.left(text.indexOf("\r\n\r\n"));
            EXPECT_GT(head.size(), 0) << name.toStdString();
            for (const char* header : {"\r\nFrom: ", "\r\nSubject: ", "\r\nDate: "})
                EXPECT_TRUE(("\r\n" + head).contains(header)) << name.toStdString() << header;
        }
    }
}

// The stored reports of the demo each run as they are stored (without a
// search condition) and find rows; their SQLIDs are distinct right-aligned
// numbers and FIELDS names panels as "+n+".
TEST(mkdemo, GivesTheStoredReportsSelectsThatRunOnTheDemo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString data = dir.filePath(QStringLiteral("demo"));
    ASSERT_EQ(RunMkdemo({data, QStringLiteral("--ini"), dir.filePath(QStringLiteral("ekovdata.ini"))}).exitCode, 0);
    zv::testing::bindUpThroughRegistration();
    auto connection = zv::sql::Connection::openFolder(data.toStdString());
    std::set<std::string> ids;
    int runs = 0;
    for (const auto& r : Rows(data, "NMKSQL", {"SQLID", "NAVN", "FIELDS"})) {
        SCOPED_TRACE(r[1]);
        EXPECT_TRUE(ids.insert(r[0]).second);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^ *[1-9][0-9]*$")).match(QString::fromStdString(r[0])).hasMatch());
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^(\\+[0-9]+)+\\+ *$")).match(QString::fromStdString(r[2])).hasMatch());
    }
    auto cursor = xb::Cursor::open(QDir(data).filePath(QStringLiteral("NMKSQL.DBF")).toStdString());
    const xb::Schema& s = cursor->table().schema();
    for (bool ok = cursor->first(); ok; ok = cursor->next()) {
        const std::string sql = cursor->table().memo(cursor->record(), s.find("SSQL"));
        if (sql.empty()) continue;   // the history of an addressee
        SCOPED_TRACE(sql);
        zv::sql::Query q = connection.prepare(xb::toUtf8(sql, s.codePage));
        EXPECT_TRUE(q.next());
        ++runs;
    }
    EXPECT_GE(runs, 4);
}

// The account overview's entries name accounts of the chart, have distinct
// right-aligned keys, a year that is their date's, and amounts as the table
// keeps them (two decimals, a decimal comma); none is under "<ALLE>".
TEST(mkdemo, FillsTheAccountOverviewConsistently)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString data = dir.filePath(QStringLiteral("demo"));
    ASSERT_EQ(RunMkdemo({data, QStringLiteral("--ini"), dir.filePath(QStringLiteral("ekovdata.ini"))}).exitCode, 0);
    std::set<std::string> accounts, keys;
    for (const auto& r : Rows(data, "NMKKONTO", {"KONTO"})) accounts.insert(r[0]);
    EXPECT_GE(accounts.size(), 4u);
    const QRegularExpression amount(QStringLiteral("^(-?[0-9]+,[0-9]{2})? *$"));
    auto cursor = xb::Cursor::open(QDir(data).filePath(QStringLiteral("NMKKONOVER.DBF")).toStdString());
    const xb::Schema& s = cursor->table().schema();
    int entries = 0;
    for (bool ok = cursor->first(); ok; ok = cursor->next(), ++entries) {
        const xb::Record& rec = cursor->record();
        const std::string konto = rec.fieldValue(s.find("KONTO")).str;
        const std::string konr = rec.fieldValue(s.find("KONR")).str;
        SCOPED_TRACE(konr);
        EXPECT_TRUE(accounts.count(konto)) << konto;
        EXPECT_TRUE(keys.insert(konr).second);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^ *[1-9][0-9]*$")).match(QString::fromStdString(konr)).hasMatch());
        const QDate dato = QDate::fromJulianDay(rec.fieldValue(s.find("DATO")).julian);
        EXPECT_EQ(QString::fromStdString(rec.fieldValue(s.find("AAR")).str), dato.toString(QStringLiteral("yy")));
        for (const char* f : {"INN", "UT"})
            EXPECT_TRUE(amount.match(QString::fromStdString(rec.fieldValue(s.find(f)).str)).hasMatch()) << f;
    }
    EXPECT_GE(entries, 20);
}

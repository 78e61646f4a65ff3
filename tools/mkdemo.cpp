// mkdemo: makes a new data folder for a first start of Zorvo. Every table of
// the table dictionary is created through the table-check library, the
// database container zor.dbc is written with its standard records, one user
// with every right gets a generated password, the folder gets a master
// password of its own (the shared setting MASTER), the reports get their layouts and a small made-up practice
// to print (DemoReports.h), the post journal gets cases and cards
// (DemoArchive.h) and the document folder its letter templates
// (DemoLetterTemplates.h), the inspections theirs (DemoMhv.h), the laboratory
// import its ties and a waiting exchange file (DemoLabImport.h), the addressee
// register a few dozen addressees of each kind with the office's inspection
// and laboratory parts switched on (DemoAddressees.h), and ekovdata.ini next
// to the program points at the folder.
// Both passwords are printed once, here, and nowhere else.
//
//   mkdemo <folder> [--ini <ekovdata.ini>] [--workstation]
//   mkdemo --help
//
// A folder that already holds NMK50.DBF is never touched: only ekovdata.ini is
// pointed at it. With --workstation the user who runs the tool gets what a
// first start would otherwise ask for, where it is still missing: a local
// work folder beside the demo folder and the demo user's e-mail address.
#include "DemoAddressees.h"
#include "DemoArchive.h"
#include "DemoArchiveDocuments.h"
#include "DemoCardPdf.h"
#include "DemoContacts.h"
#include "DemoInvoices.h"
#include "DemoCodeTables.h"
#include "DemoLabRegisters.h"
#include "DemoMhv.h"
#include "DemoLaboratory.h"
#include "DemoLabImport.h"
#include "DemoLabOrders.h"
#include "DemoLetterTemplates.h"
#include "DemoSeries.h"
#include "DemoReports.h"

#include "core/dmSysDatasettings.h"
#include "core/uGlobals.h"
#include "core/zvTableConst.h"

#include "sys/Folders.h"
#include "sys/IniFile.h"
#include "sys/Registry.h"

#include "xbase/CodePage.h"
#include "xbase/Cursor.h"
#include "xbase/Expression.h"
#include "xbase/Table.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <exception>

namespace {

void Say(const QString& text)
{
    std::fprintf(stdout, "%s\n", qUtf8Printable(text));
}

void Fail(const QString& text)
{
    std::fprintf(stderr, "mkdemo: %s\n", qUtf8Printable(text));
}

// The file name a dictionary entry gets in a new folder: a family of yearly
// tables is made for this year; the work-list family, which is named by its
// lists, gets none.
QString TableFileName(const TableDef& t)
{
    const QString name = QString::fromLatin1(t.name);
    if (t.prefixLength == 0)
        return name + QStringLiteral(".DBF");
    if (t.prefixLength == 5)
        return name.left(5) + QDate::currentDate().toString(QStringLiteral("yy")) + QStringLiteral(".DBF");
    return {};
}

bool CreateTables(const QString& folder)
{
    int made = 0;
    for (const TableDef& t : TableDictionary()) {
        const QString file = TableFileName(t);
        if (file.isEmpty() || *t.fields == '\0')
            continue;   // exchange tables with tags only, and the work lists
        const QByteArray path = QDir(folder).filePath(file).toLocal8Bit();
        if (CheckDll().TabForny(path.constData(), t.fields, t.indexes().c_str()) < 0) {
            Fail(QStringLiteral("kunne ikke lage ") + file);
            return false;
        }
        ++made;
    }
    Say(QStringLiteral("%1 tabeller laget.").arg(made));
    return true;
}

// The database container is a Visual FoxPro table with the extensions .DBC
// (table), .DCT (memo) and .DCX (index) and the container flag in its header.
void CreateDatabaseContainer(const QString& folder)
{
    const std::string base = QDir(folder).filePath(QStringLiteral("ZOR")).toStdString();
    xb::CreateOptions options;
    options.visualFoxPro = true;
    xb::Table::create(base + ".DBF",
                      xb::Table::parseFieldDefinitions("OBJECTID,I,4,0,PARENTID,I,4,0,OBJECTTYPE,C,10,0,"
                                                       "OBJECTNAME,C,128,0,PROPERTY,M,4,0,CODE,M,4,0,"
                                                       "RIINFO,C,6,0,USER,M,4,0"),
                      options);
    {
        auto cursor = xb::Cursor::open(base + ".DBF", xb::OpenMode::Exclusive);
        xb::Table& table = cursor->table();
        const char* names[] = {"Database", "TransactionLog", "StoredProceduresSource", "StoredProceduresObject",
                               "StoredProceduresDependencies"};
        int id = 1;
        for (const char* name : names) {
            xb::Record rec = table.blank();
            table.setValue(rec, 0, xb::Value::number(id++));
            table.setValue(rec, 1, xb::Value::number(1));
            table.setValue(rec, 2, xb::Value::chars("Database"));
            table.setValue(rec, 3, xb::Value::chars(name));
            cursor->append(rec);
        }
        cursor->createTag({"OBJECTNAME", "STR(PARENTID)+OBJECTTYPE+LOWER(OBJECTNAME)", "!DELETED()", false, false});
        cursor->createTag({"OBJECTTYPE", "STR(PARENTID)+OBJECTTYPE", "!DELETED()", false, false});
    }
    const struct {
        const char* from;
        const char* to;
    } renames[] = {{".DBF", ".DBC"}, {".FPT", ".DCT"}, {".CDX", ".DCX"}};
    for (const auto& r : renames)
        if (!QFile::rename(QString::fromStdString(base + r.from), QString::fromStdString(base + r.to)))
            throw std::runtime_error(std::string("kunne ikke gi ") + base + r.from + " nytt navn");
    QFile dbc(QString::fromStdString(base + ".DBC"));
    if (!dbc.open(QIODevice::ReadWrite) || !dbc.seek(28))
        throw std::runtime_error("kunne ikke merke ZOR.DBC som databasecontainer");
    char flags = 0;
    dbc.getChar(&flags);
    dbc.seek(28);
    dbc.putChar(char(flags | 0x04));
}

// The code table's tags use UP: the engine binds it from a registration file
// with the program's own lines, as the program does at start-up.
void BindUp()
{
    if (xb::UserFunctions::instance().find("UP"))
        return;
    QTemporaryDir dir;
    if (!dir.isValid())
        throw std::runtime_error("kunne ikke lage en midlertidig mappe");
    const QString udf = dir.filePath(QStringLiteral("sdecdx.udf"));
    QFile out(udf);
    if (!out.open(QIODevice::WriteOnly))
        throw std::runtime_error("kunne ikke skrive " + udf.toStdString());
    out.write(TdmSysDatasettings::UdfLines().join(QLatin1Char('\n')).toUtf8() + '\n');
    out.close();
    xb::UserFunctions::instance().loadRegistrationFile(QFile::encodeName(udf).toStdString());
}

QString GeneratePassword(int length)
{
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString password;
    for (int i = 0; i < length; ++i)
        password += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof alphabet - 1))]);
    return password;
}

// One record of the code table: its kind, the code padded to 6, the text,
// DIVERSE and the record id. A text longer than TEKST keeps its first
// characters there and the whole text in MERKNAD, as the settings do.
void AddCodeRecord(const QString& folder, const QString& kind, const QString& code, const QString& text,
                   const QString& diverse, int tabId)
{
    auto cursor = xb::Cursor::open(QDir(folder).filePath(QStringLiteral("NMK50.DBF")).toStdString());
    xb::Table& table = cursor->table();
    const xb::Schema& schema = table.schema();
    xb::Record rec = table.blank();
    auto set = [&](const char* field, const QString& value) {
        const int index = schema.find(field);
        if (index < 0)
            throw std::runtime_error(std::string("NMK50 mangler feltet ") + field);
        table.setValue(rec, index, xb::Value::chars(xb::fromUtf8(value.toStdString(), xb::CodePage::Cp850)));
    };
    set("T", kind);
    set("KODE", PadRight(code, 6));
    const int tekst = schema.find("TEKST");
    const int width = int(schema.fields[size_t(tekst)].width);
    set("TEKST", text.left(width));
    if (text.size() > width)
        table.setMemo(rec, schema.find("MERKNAD"), xb::fromUtf8(text.toStdString(), xb::CodePage::Cp850));
    set("DIVERSE", diverse);
    set("TABID", RightPos(QString::number(tabId), 7));
    cursor->append(rec);
}

// A user record: kind "I", the name, and the password followed by the digit
// 9 for every rights area.
void AddUser(const QString& folder, const QString& code, const QString& name, const QString& password)
{
    AddCodeRecord(folder, QStringLiteral("I"), code, name, PadRight(password, 6) + QString(12, QLatin1Char('9')), 1);
}

// The office's master password: the shared setting MASTER (kind "*") that
// the login reads; it gives every right, and only with a valid user code.
void SetMasterPassword(const QString& folder, const QString& password)
{
    AddCodeRecord(folder, QStringLiteral("*"), QStringLiteral("MASTER"), password, QString(), 2);
}

// The record id after the highest one the code table holds.
int NextTabId(const QString& folder)
{
    auto cursor = xb::Cursor::open(QDir(folder).filePath(QStringLiteral("NMK50.DBF")).toStdString());
    const int field = cursor->table().schema().find("TABID");
    int highest = 0;
    for (bool ok = cursor->first(); ok; ok = cursor->next())
        highest = std::max(highest, QString::fromStdString(cursor->record().fieldValue(field).str).trimmed().toInt());
    return highest + 1;
}

// The office's shared settings a first start needs: the host municipality
// and its county. (The document area comes with the letter templates.)
void AddOfficeSettings(const QString& folder)
{
    const int id = NextTabId(folder);
    AddCodeRecord(folder, QStringLiteral("*"), QStringLiteral("IDENT"), QStringLiteral("3305"), QString(), id);
    AddCodeRecord(folder, QStringLiteral("*"), QStringLiteral("FYLKEN"), QStringLiteral("33"), QString(), id + 1);
}

// The demo user's e-mail address on the demo workstation.
const char* const kDemoAddress = "demobruker@miljotilsyn.example";

// This user's workstation settings for the demo folder, where they are
// missing: the local work folder (made beside the demo folder) and the
// e-mail address. Settings the user has made are kept.
bool SetUpWorkstation(const QString& folder)
{
    zv::sys::Registry reg = zv::sys::Registry::application();
    const QString data = QStringLiteral("Settings\\Data");
    const QString local = reg.readString(data, QStringLiteral("Local")).trimmed();
    if (local.isEmpty() || !QFileInfo(zv::sys::Folders::fromWindowsPath(local)).isDir()) {
        const QString own = folder + QStringLiteral("-lokal");
        if (!QDir().mkpath(own) || !reg.writeString(data, QStringLiteral("Local"), own)) {
            Fail(QStringLiteral("kunne ikke sette opp lokal mappe ") + own);
            return false;
        }
        Say(QStringLiteral("Lokal mappe for denne arbeidsstasjonen: ") + own);
    }
    const QString address = reg.readString(QStringLiteral("Intranet"), QStringLiteral("MyAddr")).trimmed();
    if (address.isEmpty() || address == kExampleMyAddr) {
        if (!reg.writeString(QStringLiteral("Intranet"), QStringLiteral("MyAddr"), QString::fromLatin1(kDemoAddress))) {
            Fail(QStringLiteral("kunne ikke lagre e-postadressen"));
            return false;
        }
        Say(QStringLiteral("E-postadresse for demobrukeren: ") + QString::fromLatin1(kDemoAddress));
    }
    return true;
}

const char* const kUsage =
    "bruk: mkdemo <mappe> [--ini <ekovdata.ini>] [--workstation]\n"
    "\n"
    "Lager et nytt dataområde med demodata i <mappe> for en første oppstart av Zorvo:\n"
    "alle tabellene, databasen ZOR.DBC, brukeren ADM med alle rettigheter og et\n"
    "hovedpassord for dataområdet. Passordene skrives ut én gang, her.\n"
    "Et dataområde som finnes fra før, røres ikke.\n"
    "\n"
    "  --ini <fil>      ekovdata.ini som skal peke på mappen (standard: den ved siden av programmet)\n"
    "  --workstation    setter også opp denne brukerens arbeidsstasjon for demoen, der det mangler:\n"
    "                   en lokal mappe (<mappe>-lokal) og demobrukerens e-postadresse\n"
    "  --help           viser denne teksten\n";

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Zorvo"));
    QStringList args = QCoreApplication::arguments().mid(1);
    QString ini = QDir(zv::sys::Folders::programFolder()).filePath(QStringLiteral("ekovdata.ini"));
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    const qsizetype iniAt = args.indexOf(QStringLiteral("--ini"));
    if (iniAt >= 0 && iniAt + 1 < args.size()) {
        ini = args.at(iniAt + 1);
        args.remove(iniAt, 2);
    }
    const bool workstation = args.removeAll(QStringLiteral("--workstation")) > 0;
    // A word that looks like an option is never taken for a folder name.
    if (args.size() != 1 || args.first().startsWith(QLatin1Char('-'))) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const QString folder = QFileInfo(args.first()).absoluteFilePath();

    if (zv::sys::Folders::findFile(folder, QStringLiteral("NMK50.DBF")).isEmpty()) {
        if (!QDir().mkpath(folder)) {
            Fail(QStringLiteral("kunne ikke lage mappen ") + folder);
            return 1;
        }
        if (!LoadCheckDll())
            return 1;
        try {
            if (!CreateTables(folder))
                return 1;
            CreateDatabaseContainer(folder);
            BindUp();
            const QString password = GeneratePassword(6);
            const QString master = GeneratePassword(10);
            AddUser(folder, QStringLiteral("ADM"), QStringLiteral("Demobruker"), password);
            SetMasterPassword(folder, master);
            demo::AddReportDemo(folder);
            demo::AddArchiveDemo(folder, NextTabId(folder));
            demo::AddLetterTemplateDemo(folder, NextTabId(folder));
            demo::AddInspectionDemo(folder, NextTabId(folder));
            demo::AddAddresseeDemo(folder, NextTabId(folder));
            demo::AddContactDemo(folder);
            demo::AddLaboratoryDemo(folder, NextTabId(folder));
            demo::AddLabOrderDemo(folder, NextTabId(folder));
            demo::AddSeriesDemo(folder, NextTabId(folder));
            demo::AddArchiveDocumentDemo(folder, NextTabId(folder));
            demo::AddCardPdfDemo(folder, NextTabId(folder));
            demo::AddCodeTableDemo(folder, NextTabId(folder));
            demo::AddInvoiceDemo(folder);
            AddOfficeSettings(folder);
            demo::AddLabImportDemo(folder, NextTabId(folder));
            demo::AddLabRegisterDemo(folder, NextTabId(folder));
            Say(QStringLiteral("Demodata laget i ") + folder);
            Say(QStringLiteral("Bruker: ADM   Passord: ") + password);
            Say(QStringLiteral("Hovedpassord for dataområdet (sammen med en gyldig brukerkode): ") + master);
        } catch (const std::exception& e) {
            Fail(QString::fromUtf8(e.what()));
            return 1;
        }
        FreeCheckDll();
    } else {
        Say(QStringLiteral("Bruker dataområdet som finnes i ") + folder);
    }
    zv::sys::IniFile settings(ini);
    if (!settings.writeString(QStringLiteral("Data"), QStringLiteral("DataPath"), folder)) {
        Fail(QStringLiteral("kunne ikke skrive ") + ini);
        return 1;
    }
    // This workstation gets a station letter, so the first start asks for none.
    if (settings.readString(QStringLiteral("STASJON"), ComputerName()).trimmed().isEmpty())
        settings.writeString(QStringLiteral("STASJON"), ComputerName(), QStringLiteral("A"));
    if (workstation && !SetUpWorkstation(folder))
        return 1;
    return 0;
}

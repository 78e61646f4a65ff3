// The import of a laboratory's exchange file, run as the import module runs
// it and fed with files the laboratory's own system writes: a second copy of
// the demo folder stands for the laboratory, three of its series are written
// into an exchange file by the command mklabzip, and the file is imported
// into the office's copy of the demo folder. The mapping dialogs are
// answered by a script; the rows are read back from the table files and the
// report from tsnlab.xml.
#include "LabDemoFixture.h"

#include "laboratory/LabImportQuestions.h"
#include "laboratory/OrderRules.h"
#include "laboratory/zvdmEdtTsnProver.h"

#include "office/ZipPackage.h"
#include "sys/testing/TestDialogs.h"
#include "testsupport/DemoFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QXmlStreamReader>

#include <functional>

using zv::test::StoredRecord;
using TAnswer = TLabImportQuestions::TAnswer;
using TChoice = TLabImportQuestions::TChoice;

namespace {

// The user, as a script: the mapping dialogs answered by the case, the
// progress window's "Avbryt" pressed after a number of steps.
struct TScriptedImport : TLabImportQuestions {
    std::function<TChoice(const TLabAddressee&)> addressee = [](const TLabAddressee& lab) {
        ADD_FAILURE() << "the addressee dialog was not expected for " << lab.Rekv.toStdString();
        return TChoice{};
    };
    std::function<TChoice(const TLabCode&)> code = [](const TLabCode& c) {
        ADD_FAILURE() << "the code dialog was not expected for " << (c.T + c.Kode).toStdString();
        return TChoice{};
    };
    QStringList asked;
    QList<QPair<QString, QString>> messages;
    int cancelAfterSteps = -1;
    int steps = 0;

    TChoice ChooseAddressee(const TLabAddressee& lab, const QList<TSampleLine>&) override
    {
        asked << QStringLiteral("adressat ") + lab.Rekv.trimmed();
        return addressee(lab);
    }
    TChoice ChooseCode(const TLabCode& c) override
    {
        asked << QStringLiteral("kode ") + c.T + c.Kode.trimmed();
        return code(c);
    }
    void BeginProgress(const QString&, int) override {}
    void Step(const QString&) override { ++steps; }
    bool Cancelled() override { return cancelAfterSteps >= 0 && steps >= cancelAfterSteps; }
    void EndProgress() override {}
    void ShowMessages(const QList<QPair<QString, QString>>& rows) override { messages = rows; }
};

// Ties every laboratory addressee to ours of the same code.
TChoice TieToSameCode(const TLabAddressee& lab)
{
    return {TAnswer::Tie, RightPos(lab.Rekv.trimmed(), 7)};
}

// What a report holds: its samples and what failed; empty `error` when it is well-formed.
struct TReadReport {
    int samples = 0;
    QStringList failures;
    QString error;
};

TReadReport ReadReport(const QString& path)
{
    TReadReport r;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        r.error = QStringLiteral("no report");
        return r;
    }
    QXmlStreamReader xml(file.readAll());
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("Labdata"))
            ++r.samples;
        if (xml.isStartElement() && xml.name() == QLatin1String("Feil"))
            r.failures << xml.readElementText();
    }
    if (xml.hasError())
        r.error = xml.errorString();
    return r;
}

} // namespace

class LabImport : public labtest::LabDemoTest {
public:
    void SetUp() override
    {
        LabDemoTest::SetUp();
        dialogs = std::make_unique<zv::sys::TestDialogs>();
        yy = QDate::currentDate().toString(QStringLiteral("yy"));
        lab.emplace(makeFolder(QStringLiteral("lab")));
        ASSERT_TRUE(lab->ok());
        AddLabSeries();
    }

    void TearDown() override
    {
        dialogs.reset();
        LabDemoTest::TearDown();
    }

    using LabDemoTest::append;
    using LabDemoTest::tabIdOf;

    // A record appended to a table of the laboratory's folder, as its system writes it.
    void labAppend(const char* table, const std::map<std::string, QString>& fields)
    {
        auto cursor = xb::Cursor::open(QDir(lab->path()).filePath(QString::fromLatin1(table) + QStringLiteral(".DBF")).toStdString());
        xb::Table& t = cursor->table();
        xb::Record rec = t.blank();
        for (const auto& [name, value] : fields) {
            const int field = t.schema().find(name);
            ASSERT_GE(field, 0) << table << "." << name;
            if (t.schema().fields[size_t(field)].type == 'D')
                t.setValue(rec, field, xb::Value::date(int32_t(QDate::fromString(value, QStringLiteral("yyyyMMdd")).toJulianDay())));
            else
                t.setValue(rec, field, xb::Value::chars(xb::fromUtf8(value.toStdString(), t.schema().codePage)));
        }
        cursor->append(rec);
    }

    // The files of the tables `tables` of `folder` copied into `backup`, and back.
    static void copyTables(const QString& from, const QString& to, const QStringList& tables)
    {
        QDir().mkpath(to);
        for (const QString& table : tables)
            for (const char* ext : {".DBF", ".CDX", ".FPT"}) {
                const QString name = table + QString::fromLatin1(ext);
                if (!QFile::exists(QDir(from).filePath(name)))
                    continue;
                QFile::remove(QDir(to).filePath(name));
                ASSERT_TRUE(QFile::copy(QDir(from).filePath(name), QDir(to).filePath(name))) << name.toStdString();
            }
    }

    static QString Days(int days) { return QDate::currentDate().addDays(days).toString(QStringLiteral("yyyyMMdd")); }

    // The order the laboratory quotes in series 903: the water works' order under work.
    QString quotedOrder() const
    {
        const auto order = waterWorksOrder();
        return order ? OrderNumberText(order->at("TYPE"), order->at("ORDREID")) : QString();
    }
    std::optional<StoredRecord> waterWorksOrder() const
    {
        for (const StoredRecord& o : stored("NMKORDRE"))
            if (o.at("MERKET").trimmed() == QLatin1String("VV-M03"))
                return o;
        return std::nullopt;
    }

    // Three answered series of the laboratory: the water works' two samples,
    // the bakery's cake for the food inspection's customer, and a sample
    // registered under the hotel that quotes the water works' order.
    void AddLabSeries()
    {
        const struct {
            const char* jrnlnr;
            const char* rekv;
            const char* kunde;
            bool order;
        } series[] = {{" 901", "100101", "100101", false}, {" 902", "100105", "100108", false}, {" 903", "100103", "", true}};
        for (const auto& s : series)
            labAppend("NMKJR", {{"PAAR", yy}, {"JRNLNR", QString::fromLatin1(s.jrnlnr)}, {"REKV", QString::fromLatin1(s.rekv)},
                                {"KUNDE", QString::fromLatin1(s.kunde)}, {"ORDRE", s.order ? quotedOrder() : QString()},
                                {"PDATO", Days(-9)}, {"SVARDATO", Days(-2)}, {"BESVART", QStringLiteral("B")}});
        labAppend("NMK60", {{"REKV", QStringLiteral("100101")}, {"STED", QStringLiteral("09")},
                            {"TEKST", QStringLiteral("Utløp renseanlegg")}});
        sample(" 901", "  1", "DV", "09", "Utløp", {{"1101", "0"}, {"1104", "12+1"}, {"1203", "7.4"}});
        sample(" 901", "  2", "RV", "", "Inntak", {{"1101", "3"}, {"1102", "<1"}});
        sample(" 902", "  1", "MAT", "", "Kremkake", {{"1401", "<10"}, {"1402", "-"}});
        sample(" 903", "  1", "DV", "", "Nettprøve", {{"1101", "0"}, {"1102", "0"}});
    }

    void sample(const char* jrnlnr, const char* prvnr, const char* materiale, const char* sted, const char* referanse,
                const std::vector<std::pair<const char*, const char*>>& answers)
    {
        std::map<std::string, QString> row{{"PAAR", yy},
                                           {"JRNLNR", QString::fromLatin1(jrnlnr)},
                                           {"PRVNR", QString::fromLatin1(prvnr)},
                                           {"PARNR", QStringLiteral("0")},
                                           {"MATERIALE", QString::fromLatin1(materiale)},
                                           {"STED", QString::fromLatin1(sted)},
                                           {"REFERANSE", QString::fromUtf8(referanse)},
                                           {"IDENT", QStringLiteral("ID-") + QString::fromLatin1(jrnlnr).trimmed()},
                                           {"TATTDATO", Days(-10)},
                                           {"VURD1", QStringLiteral("1")}};
        int n = 11;
        for (const auto& [code, answer] : answers) {
            row["AN" + std::to_string(n)] = QString::fromLatin1(code);
            row["SV" + std::to_string(n)] = QString::fromLatin1(answer);
            ++n;
        }
        labAppend("NMK21", row);
    }

    // Sets one field of the laboratory's sample of series `jrnlnr` and
    // sample number `prvnr`.
    void changeLabSample(const char* jrnlnr, const char* prvnr, const char* field, const QString& value)
    {
        auto cursor = xb::Cursor::open(QDir(lab->path()).filePath(QStringLiteral("NMK21.DBF")).toStdString());
        xb::Table& t = cursor->table();
        for (bool ok = cursor->first(); ok; ok = cursor->next()) {
            if (t.fieldValue(cursor->record(), t.schema().find("JRNLNR")).str != jrnlnr
                || t.fieldValue(cursor->record(), t.schema().find("PRVNR")).str != prvnr)
                continue;
            xb::Record rec = cursor->record();
            t.setValue(rec, t.schema().find(field), xb::Value::chars(xb::fromUtf8(value.toStdString(), t.schema().codePage)));
            cursor->write(rec);
            return;
        }
        ADD_FAILURE() << "no sample " << jrnlnr << "-" << prvnr;
    }

    // The laboratory's exchange file of its three series, written by mklabzip.
    QString writeZip(const QString& labId, const QString& name = QStringLiteral("ZOR_DATA.001"))
    {
        const QString zip = QDir(makeFolder(QStringLiteral("labdat"))).filePath(name);
        QFile::remove(zip);
        QProcess tool;
        QStringList args{lab->path(), zip, QStringLiteral("--lab"), labId};
        for (const char* s : {" 901", " 902", " 903"})
            args << QStringLiteral("--serie") << yy + QLatin1Char('/') + QString::fromLatin1(s).trimmed();
        tool.start(QStringLiteral(ZV_BIN_DIR "/mklabzip"), args);
        EXPECT_TRUE(tool.waitForFinished(30000));
        EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
        return zip;
    }

    TLabImportResult import(const QString& zip, TScriptedImport& script)
    {
        TdmEdtTsnProver module(nullptr, script);
        module.DoCreate();
        const TLabImportResult result = module.ImportLabData(zip);
        module.DoDestroy();
        return result;
    }

    // The stored samples and analysis rows of a laboratory's import.
    std::vector<StoredRecord> samples(const QString& labId) const { return stored("NMK24", "LABID", labId); }
    std::vector<StoredRecord> analyses(const QString& labId) const
    {
        std::vector<StoredRecord> rows;
        for (const StoredRecord& s : samples(labId))
            for (const StoredRecord& a : stored("NMK241", "PRVID", s.at("PRVID")))
                rows.push_back(a);
        return rows;
    }
    std::optional<StoredRecord> sampleOf(const QString& labId, const char* jrnlnr, const char* pronr) const
    {
        for (const StoredRecord& s : samples(labId))
            if (s.at("AAR") == yy && s.at("JRNLNR") == QLatin1String(jrnlnr) && s.at("PRONR") == QLatin1String(pronr))
                return s;
        return std::nullopt;
    }
    QString reportPath() const { return QDir(localDir).filePath(QStringLiteral("tsnlab.xml")); }

    std::unique_ptr<zv::sys::TestDialogs> dialogs;
    std::optional<zv::test::DemoFolder> lab;
    QString yy;
};

// ---------------------------------------------------------------- the table of exchange files

namespace {

// One exchange file and what its import leaves.
struct TImportCase {
    const char* name;
    const char* labId;
    std::function<void(LabImport&)> prepare;             // the laboratory's and the office's data before the file is written
    std::function<void(const QString& zip)> spoil;       // what happened to the file on its way
    std::function<void(TScriptedImport&)> answers;       // the user's answers
    bool done;
    const char* failure;                                 // a part of the failure text; "" none
    int samples;                                         // stored samples of the laboratory
    int analyses;                                        // their analysis rows
    const char* message;                                 // a part of a message line; "" none
};

// A zip of the entries of `zip` and `extra` (written by libzip as any zip tool would).
void Rewrite(const QString& zip, const std::vector<std::pair<QString, QByteArray>>& extra,
             const std::function<bool(const QString&)>& keep = {})
{
    const zv::office::ZipPackage source = zv::office::ZipPackage::read(zip);
    zv::office::ZipPackage out;
    for (const QString& name : source.names())
        if (!keep || keep(name))
            out.setEntry(name, source.entry(name));
    for (const auto& [name, data] : extra)
        out.setEntry(name, data);
    QFile::remove(zip);
    out.write(zip);
}

void ReplaceEntry(const QString& zip, const QString& entry, const QByteArray& data)
{
    Rewrite(zip, {{entry, data}}, [&](const QString& name) { return name.compare(entry, Qt::CaseInsensitive) != 0; });
}

} // namespace

TEST_F(LabImport, EachExchangeFileLeavesItsRowsAndItsReport)
{
    const QByteArray garbage = QByteArray("\x03\x7e\x01\x05 not a table at all ", 28).repeated(20);
    const QString hostile = QDir::tempPath() + QStringLiteral("/zorvo-hostile-entry.dbf");
    QFile::remove(hostile);
    const TImportCase cases[] = {
        {"own laboratory: our ids, no question", "3305", {}, {}, {}, true, "", 4, 9, ""},
        {"other laboratory: addressees tied in the dialog, codes alike tied at once, the hotel's by its order",
         "LABX", {}, {}, [](TScriptedImport& s) { s.addressee = TieToSameCode; }, true, "", 4, 9, ""},
        {"unknown addressee skipped: its series stays out", "LABX", {}, {},
         [](TScriptedImport& s) {
             s.addressee = [](const TLabAddressee& a) {
                 return a.Rekv.trimmed() == QLatin1String("100105") ? TChoice{TAnswer::Skip, {}} : TieToSameCode(a);
             };
         },
         false, "ble ikke importert: adressaten", 3, 7, "Adressaten mangler"},
        {"import stopped in the addressee dialog", "LABX", {}, {},
         [](TScriptedImport& s) { s.addressee = [](const TLabAddressee&) { return TChoice{TAnswer::Stop, {}}; }; },
         false, "Adressater er ikke korrekt importert!", 0, 0, ""},
        {"unknown code skipped: its answer is not stored, the others are, and the file is not done", "LABX",
         [](LabImport& t) {
             t.labAppend("NMK50", {{"T", "E"}, {"KODE", "9001"}, {"TEKST", "Listeria monocytogenes"}, {"TABID", "   9001"}});
             t.changeLabSample(" 901", "  1", "AN14", QStringLiteral("9001"));
             t.changeLabSample(" 901", "  1", "SV14", QStringLiteral("-"));
         },
         {},
         [](TScriptedImport& s) {
             s.addressee = TieToSameCode;
             s.code = [](const TLabCode&) { return TChoice{TAnswer::Skip, {}}; };
         },
         false, ": 1 av 4 svar ble ikke lagret.", 4, 9, "Fant ikke analysekoden i konverteringstabellen!"},
        {"untied first analysis: the sample is stored with its other answers, the file is not done", "LABX",
         [](LabImport& t) {
             t.labAppend("NMK50", {{"T", "E"}, {"KODE", "9001"}, {"TEKST", "Listeria monocytogenes"}, {"TABID", "   9001"}});
             t.changeLabSample(" 901", "  1", "AN11", QStringLiteral("9001"));
         },
         {},
         [](TScriptedImport& s) {
             s.addressee = TieToSameCode;
             s.code = [](const TLabCode&) { return TChoice{TAnswer::Skip, {}}; };
         },
         false, ": 1 av 3 svar ble ikke lagret.", 4, 8, "Fant ikke analysekoden i konverteringstabellen!"},
        {"missing year table: no series of that year is stored, the file is not done", "3305", {},
         [](const QString& zip) {
             const QString year = QStringLiteral("ZOR20") + QDate::currentDate().toString(QStringLiteral("yy"));
             Rewrite(zip, {}, [&](const QString& name) { return !name.startsWith(year, Qt::CaseInsensitive); });
         },
         {}, false, "Fant ikke årsfilen ZOR20", 0, 0, "ble ikke importert"},
        {"unknown code imported as a code of ours", "LABX",
         [](LabImport& t) {
             t.labAppend("NMK50", {{"T", "E"}, {"KODE", "9001"}, {"TEKST", "Listeria monocytogenes"}, {"TABID", "   9001"},
                                   {"PLSU", "/25 g"}});
             t.changeLabSample(" 901", "  1", "AN14", QStringLiteral("9001"));
             t.changeLabSample(" 901", "  1", "SV14", QStringLiteral("-"));
         },
         {},
         [](TScriptedImport& s) {
             s.addressee = TieToSameCode;
             s.code = [](const TLabCode&) { return TChoice{TAnswer::ImportRecord, {}}; };
         },
         true, "", 4, 10, ""},
        {"mapped code: the laboratory's own code goes to ours through its tie", "LABX",
         [](LabImport& t) {
             t.labAppend("NMK50", {{"T", "E"}, {"KODE", "X203"}, {"TEKST", "Surhetsgrad"}, {"TABID", "   9203"}});
             t.changeLabSample(" 901", "  1", "AN13", QStringLiteral("X203"));
             t.append("NMKK50", {{"LABID", "LABX"}, {"FRAID", "   9203"}, {"TILID", t.tabIdOf("E", "1203")},
                                 {"T", "E"}, {"KODE", "X203"}, {"TEKST", "Surhetsgrad"}});
         },
         {}, [](TScriptedImport& s) { s.addressee = TieToSameCode; }, true, "", 4, 9, ""},
        {"damaged series table inside", "3305", {},
         [&](const QString& zip) { ReplaceEntry(zip, QStringLiteral("zorjr.dbf"), garbage); }, {}, false,
         "Du har importert et datasett som er for gammelt", 0, 0, ""},
        {"damaged sample table inside", "3305", {},
         [&](const QString& zip) { ReplaceEntry(zip, QStringLiteral("ZOR20") + QDate::currentDate().toString(QStringLiteral("yy")) + QStringLiteral(".DBF"), garbage); },
         {}, false, "Kunne ikke åpne årsfil", 0, 0, ""},
        {"hostile entry names are left in the zip", "3305", {},
         [&](const QString& zip) {
             Rewrite(zip, {{QStringLiteral("../../zorjr.dbf"), garbage},
                           {hostile, garbage},
                           {QStringLiteral("sub/ZOR51.DBF"), garbage},
                           {QStringLiteral("zorjr.cdx"), garbage}});
         },
         {}, true, "", 4, 9, ""},
        {"empty zip", "3305", {},
         [](const QString& zip) {
             QFile f(zip);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             f.write(QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
         },
         {}, false, "Finner ikke zorjr.dbf", 0, 0, ""},
        {"not a zip", "3305", {},
         [&](const QString& zip) {
             QFile f(zip);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             f.write(garbage);
         },
         {}, false, "Ikke en zip-fil", 0, 0, ""},
        {"no laboratory id", "    ", {}, {}, {}, false, "Importsettet har ikke definert LabId!", 0, 0, ""},
    };
    // Each file meets the office and the laboratory as they were before the
    // first: the tables an import or a case changes are put back.
    const QStringList officeTables{QStringLiteral("NMK24"), QStringLiteral("NMK241"), QStringLiteral("NMKK50"),
                                   QStringLiteral("NMKK51"), QStringLiteral("NMK50"), QStringLiteral("NMKORDRE")};
    const QStringList labTables{QStringLiteral("NMK50"), QStringLiteral("NMK21")};
    const QString officeBefore = makeFolder(QStringLiteral("office-before"));
    const QString labBefore = makeFolder(QStringLiteral("lab-before"));
    copyTables(dataDir, officeBefore, officeTables);
    copyTables(lab->path(), labBefore, labTables);
    for (const TImportCase& c : cases) {
        SCOPED_TRACE(c.name);
        copyTables(officeBefore, dataDir, officeTables);
        copyTables(labBefore, lab->path(), labTables);
        QFile::remove(reportPath());
        if (c.prepare)
            c.prepare(*this);
        const QString zip = writeZip(QString::fromLatin1(c.labId));
        if (c.spoil)
            c.spoil(zip);
        TScriptedImport script;
        if (c.answers)
            c.answers(script);
        dialogs->clear();
        const TLabImportResult result = import(zip, script);
        // The file stays where it was: moving it away is its caller's, once it is done.
        EXPECT_TRUE(QFile::exists(zip));
        QDir(QFileInfo(zip).absolutePath()).removeRecursively();

        const QString labId = QString::fromLatin1(c.labId).trimmed().isEmpty() ? QStringLiteral("    ")
                                                                               : QString::fromLatin1(c.labId);
        EXPECT_EQ(result.Done, c.done);
        EXPECT_TRUE(result.Failure.contains(QString::fromUtf8(c.failure))) << result.Failure.toStdString();
        // Every reason is told, none of it a library's English.
        EXPECT_EQ(result.Failures.isEmpty(), c.done) << result.Failures.join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(result.Failures.join(QLatin1Char('|')).contains(QStringLiteral("archive"), Qt::CaseInsensitive));
        EXPECT_EQ(int(samples(labId).size()), c.samples);
        EXPECT_EQ(int(analyses(labId).size()), c.analyses);
        EXPECT_EQ(result.SamplesStored, c.samples);
        EXPECT_EQ(result.AnalysesStored, c.analyses);
        // Every run writes a well-formed report; a failed one says why.
        const TReadReport report = ReadReport(reportPath());
        EXPECT_TRUE(report.error.isEmpty()) << report.error.toStdString();
        EXPECT_EQ(report.samples, c.samples);
        EXPECT_EQ(report.failures.isEmpty(), c.done);
        if (!c.done) {
            EXPECT_TRUE(report.failures.join(QLatin1Char('|')).contains(QString::fromUtf8(c.failure)));
        }
        QStringList messages;
        for (const auto& [label, text] : script.messages)
            messages << label + QLatin1Char(';') + text;
        EXPECT_TRUE(messages.join(QLatin1Char('|')).contains(QString::fromUtf8(c.message)))
            << messages.join(QLatin1Char('|')).toStdString();
        // Nothing of the zip is written anywhere but the run's own folder.
        EXPECT_FALSE(QFile::exists(hostile));
        EXPECT_FALSE(QFile::exists(QDir(dataDir).filePath(QStringLiteral("../zorjr.dbf"))));
        EXPECT_FALSE(QFile::exists(QDir(localDir).filePath(QStringLiteral("ZORJR.DBF"))));
    }
}

TEST_F(LabImport, OurOwnLaboratorysSamplesKeepItsIdsAndTakeTheirKindFromCustomerOrOrder)
{
    TScriptedImport script;
    const TLabImportResult result = import(writeZip(QStringLiteral("3305")), script);
    ASSERT_TRUE(result.Done) << result.Failure.toStdString();
    EXPECT_TRUE(script.asked.isEmpty()) << script.asked.join(QLatin1Char('|')).toStdString();

    const auto water = sampleOf(QStringLiteral("3305"), " 901", "  1");
    ASSERT_TRUE(water);
    EXPECT_EQ(water->at("VIRID"), QStringLiteral(" 100101"));
    EXPECT_EQ(water->at("MATERIALE"), tabIdOf("D", "DV"));
    EXPECT_EQ(water->at("STATUS"), QStringLiteral("2"));
    EXPECT_EQ(water->at("TYPE"), QStringLiteral("1"));          // the water works' own customer: an order
    EXPECT_EQ(water->at("KUNDEID"), QStringLiteral(" 100101"));
    EXPECT_EQ(water->at("STED").trimmed(), QStringLiteral("Utløp renseanlegg"));
    EXPECT_EQ(water->at("MERKET").trimmed(), QStringLiteral("ID-901"));
    EXPECT_EQ(water->at("REFERANSE").trimmed(), QStringLiteral("Utløp"));
    EXPECT_EQ(water->at("V1"), QStringLiteral("1"));
    EXPECT_EQ(water->at("V2"), QStringLiteral("0"));
    EXPECT_EQ(water->at("GJELDER"), QStringLiteral("A"));
    EXPECT_EQ(water->at("TATTUT"), QDate::currentDate().addDays(-10).toString(QStringLiteral("yyyyMMdd")));
    EXPECT_EQ(water->at("BESVART"), QDate::currentDate().addDays(-2).toString(QStringLiteral("yyyyMMdd")));
    EXPECT_EQ(water->at("PRVID").size(), 7);
    const auto rows = stored("NMK241", "PRVID", water->at("PRVID"));
    ASSERT_EQ(rows.size(), 3u);
    std::map<QString, StoredRecord> byAnalysis;
    for (const StoredRecord& r : rows)
        byAnalysis[r.at("ANALYSE")] = r;
    const StoredRecord& count = byAnalysis[tabIdOf("E", "1104")];
    EXPECT_EQ(count.at("SVAR"), QStringLiteral("12+1 "));
    EXPECT_EQ(count.at("RESULTAT").trimmed(), QStringLiteral("120"));
    EXPECT_EQ(count.at("USID").size(), 7);
    EXPECT_FALSE(count.at("USID").trimmed().isEmpty());
    EXPECT_FALSE(count.at("PLASS").trimmed().isEmpty());

    // The bakery's cake belongs to the food inspection's customer (LABKUN).
    const auto cake = sampleOf(QStringLiteral("3305"), " 902", "  1");
    ASSERT_TRUE(cake);
    EXPECT_EQ(cake->at("TYPE"), QStringLiteral("2"));
    EXPECT_EQ(cake->at("VIRID"), QStringLiteral(" 100105"));
    EXPECT_EQ(cake->at("KUNDEID"), QStringLiteral(" 100108"));

    // The sample that quotes the water works' order is the water works', and the order is done.
    const auto ordered = sampleOf(QStringLiteral("3305"), " 903", "  1");
    ASSERT_TRUE(ordered);
    EXPECT_EQ(ordered->at("VIRID"), QStringLiteral(" 100101"));
    EXPECT_EQ(ordered->at("MERKET").trimmed(), QStringLiteral("VV-M03"));
    EXPECT_EQ(ordered->at("TYPE"), QStringLiteral("1"));
    const auto order = waterWorksOrder();
    ASSERT_TRUE(order);
    EXPECT_EQ(order->at("STATUS"), QStringLiteral("F"));
    EXPECT_EQ(order->at("UTFORT"), QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
}

TEST_F(LabImport, AnotherLaboratorysSamplesGoToTheTiesAndKeepItsIds)
{
    TScriptedImport script;
    script.addressee = TieToSameCode;
    const TLabImportResult result = import(writeZip(QStringLiteral("LABX")), script);
    ASSERT_TRUE(result.Done) << result.Failure.toStdString();
    // The codes are ours too, and the hotel's series quotes an order: no question for them.
    EXPECT_EQ(script.asked, (QStringList{QStringLiteral("adressat 100101"), QStringLiteral("adressat 100105"),
                                         QStringLiteral("adressat 100108")}));
    const auto ties = stored("NMKK51", "LABID", QStringLiteral("LABX"));
    ASSERT_EQ(ties.size(), 4u);
    for (const StoredRecord& t : ties)
        if (t.at("REKV") == QLatin1String("100103")) {
            EXPECT_EQ(t.at("TILID"), QStringLiteral(" 100101")) << "tied by the order it quotes";
        }
    const auto codeTies = stored("NMKK50", "LABID", QStringLiteral("LABX"));
    EXPECT_FALSE(codeTies.empty());
    for (const StoredRecord& t : codeTies)
        EXPECT_EQ(t.at("TILID"), t.at("FRAID")) << "a code of the same kind, code and text is ours";

    const auto water = sampleOf(QStringLiteral("LABX"), " 901", "  2");
    ASSERT_TRUE(water);
    EXPECT_EQ(water->at("VIRID"), QStringLiteral(" 100101"));
    EXPECT_EQ(water->at("ORG_VIRID"), QStringLiteral(" 100101"));
    EXPECT_EQ(water->at("MATERIALE"), tabIdOf("D", "RV"));
    EXPECT_EQ(water->at("ORG_MATID"), tabIdOf("D", "RV"));
    for (const StoredRecord& a : stored("NMK241", "PRVID", water->at("PRVID")))
        EXPECT_EQ(a.at("ORG_ANID"), a.at("ANALYSE"));

    // Kari Bakken Holm, the water works' case officer, gets its samples.
    EXPECT_EQ(water->at("SAKSBEH"), tabIdOf("I", "KBH"));
}

TEST_F(LabImport, ImportingTheSameFileTwiceLeavesNoDuplicatesAndALockedSampleAlone)
{
    TScriptedImport script;
    ASSERT_TRUE(import(writeZip(QStringLiteral("3305")), script).Done);
    const size_t samplesOnce = samples(QStringLiteral("3305")).size();
    const size_t analysesOnce = analyses(QStringLiteral("3305")).size();

    // The user locks one sample and writes on it; the laboratory corrects an answer of another.
    {
        zv::db::TableDataSet t;
        t.setDatabaseName(dataDir);
        t.setTableName(QStringLiteral("NMK24.DBF"));
        t.setIndexName(QStringLiteral("NMK244"));
        t.open();
        ASSERT_TRUE(t.findKey(QStringLiteral("3305") + yy + QStringLiteral(" 901  2"), true));
        t.edit();
        t.field(QStringLiteral("STATUS")).setValue(QStringLiteral("3"));
        t.field(QStringLiteral("REFERANSE")).setValue(QStringLiteral("Kontrollert av KBH"));
        t.post();
    }
    changeLabSample(" 901", "  1", "SV11", QStringLiteral("2"));
    changeLabSample(" 901", "  2", "SV11", QStringLiteral("40"));
    ASSERT_TRUE(import(writeZip(QStringLiteral("3305"), QStringLiteral("ZOR_DATA.002")), script).Done);

    EXPECT_EQ(samples(QStringLiteral("3305")).size(), samplesOnce);
    EXPECT_EQ(analyses(QStringLiteral("3305")).size(), analysesOnce);
    const auto corrected = sampleOf(QStringLiteral("3305"), " 901", "  1");
    ASSERT_TRUE(corrected);
    for (const StoredRecord& a : stored("NMK241", "PRVID", corrected->at("PRVID")))
        if (a.at("ANALYSE") == tabIdOf("E", "1101")) {
            EXPECT_EQ(a.at("SVAR").trimmed(), QStringLiteral("2"));
        }
    const auto locked = sampleOf(QStringLiteral("3305"), " 901", "  2");
    ASSERT_TRUE(locked);
    EXPECT_EQ(locked->at("REFERANSE").trimmed(), QStringLiteral("Kontrollert av KBH"));
    for (const StoredRecord& a : stored("NMK241", "PRVID", locked->at("PRVID")))
        if (a.at("ANALYSE") == tabIdOf("E", "1101")) {
            EXPECT_EQ(a.at("SVAR").trimmed(), QStringLiteral("3"));
        }
    // The locked sample is left out of the report.
    EXPECT_EQ(ReadReport(reportPath()).samples, int(samplesOnce) - 1);
}

TEST_F(LabImport, TheCancelButtonStopsTheRunAsFailed)
{
    TScriptedImport script;
    script.cancelAfterSteps = 1;
    const TLabImportResult result = import(writeZip(QStringLiteral("3305")), script);
    EXPECT_FALSE(result.Done);
    EXPECT_EQ(result.Failure, QStringLiteral("Importen ble avbrutt."));
    EXPECT_LE(samples(QStringLiteral("3305")).size(), 2u) << "the first series at most";
    EXPECT_EQ(ReadReport(reportPath()).failures, QStringList{QStringLiteral("Importen ble avbrutt.")});
}

TEST_F(LabImport, ACodeTableWithoutRecordIdsIsKeptAsTheLastErrorFile)
{
    labAppend("NMK50", {{"T", "E"}, {"KODE", "9002"}, {"TEKST", "Uten id"}});
    const QString zip = writeZip(QStringLiteral("LABX"));
    TScriptedImport script;
    const TLabImportResult result = import(zip, script);
    EXPECT_FALSE(result.Done);
    EXPECT_FALSE(QFile::exists(zip));
    const QString kept = QDir(QFileInfo(zip).absolutePath()).filePath(QStringLiteral("Imported/LastErr.zip"));
    EXPECT_TRUE(QFile::exists(kept));
    EXPECT_EQ(QFileInfo(result.MovedTo).canonicalFilePath(), QFileInfo(kept).canonicalFilePath());
    EXPECT_TRUE(samples(QStringLiteral("LABX")).empty());
    EXPECT_TRUE(dialogs->texts().join(QLatin1Char('|')).contains(QStringLiteral("Feltet TabId er ikke korrekt")));
}

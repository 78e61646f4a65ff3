// The data-module base: where tables open, the first-open check, keys and
// the delete check.
#include "DataModuleFixture.h"

#include "core/NmkAudit.h"
#include "core/SemaphoreRecord.h"
#include "core/uTraceList.h"

#include "sys/Clock.h"
#include "sys/FixedClock.h"
#include "sys/Halt.h"
#include "sys/testing/TestDialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>
#include <optional>

using zv::db::DataSetEvent;
using zv::db::TableDataSet;
using zv::sys::DialogButton;
using zv::testing::Row;
using zv::testing::TestModule;

namespace {

// Structure string for the KEYS test table: GRP is two characters wide and KODE seven. This width
// is why right-aligned keys are padded to seven characters, as in "      1".
const char* const kKeyFields = "GRP,C,2,0,KODE,C,7,0";

// One NextKey scenario: the rows put in KEYS beforehand, whether the key is right-aligned, an
// optional GRP value that limits counting to that group, and the one outcome expected (a key, an
// error text or a halt).
struct KeyCase {
    const char* name;
    std::vector<Row> rows;
    bool rightAlign;
    std::optional<QString> scope;   // NextKeyInScope on tag GRPKODE
    const char* key;                // expected key when the call succeeds
    const char* failure;            // expected start of the error text ("" = none)
    const char* halt;               // expected part of the message before the halt ("" = none)
};

// Builds a KEYS row; the group defaults to "A" so that unscoped cases need only the code.
Row K(const char* kode, const char* grp = "A")
{
    return {{"GRP", grp}, {"KODE", kode}};
}

// Worked cases. In "Duplicate" the left-aligned "10" sorts before "9", so the last key is 9 and
// its successor 10 already exists, which halts. In "LettersReturnedAsTheyStand" "AB12" sorts after
// "     12" and is handed back padded, not counted. A scope that holds only a lettered key starts
// again at 1, whereas small letters without a scope fail.
const KeyCase kKeyCases[] = {
    {"Empty", {}, false, {}, "1", "", ""},
    {"EmptyRightAligned", {}, true, {}, "      1", "", ""},
    {"CountsUp", {K("41")}, false, {}, "42", "", ""},
    {"CountsUpRightAligned", {K("     40"), K("     41")}, true, {}, "     42", "", ""},
    {"LettersReturnedAsTheyStand", {K("     12"), K("AB12")}, true, {}, "AB12   ", "", ""},
    {"SmallLettersAreNoNumber", {K("ab")}, false, {}, "", "Kunne ikke tildele unik nøkkel: 'ab' er ikke", ""},
    {"Negative", {K("-5")}, false, {}, "", "", "Negativ Siste nøkkelverdi: -5"},
    {"Duplicate", {K("10"), K("9")}, false, {}, "", "", "Dublett: Siste nøkkelverdi: 9"},
    {"BlankLastOfMany", {K(""), K("")}, false, {}, "", "Kunne ikke tildele unik nøkkel: Alvorlig feil!", ""},
    {"BlankLastOfOne", {K("")}, false, {}, "1", "", ""},
    {"Scoped", {K("1", "A"), K("2", "A"), K("7", "B")}, false, QStringLiteral("A"), "3", "", ""},
    {"ScopedRightAligned", {K("      1", "A"), K("      7", "B")}, true, QStringLiteral("B"), "      8", "", ""},
    {"ScopedEmpty", {K("1", "A")}, false, QStringLiteral("C"), "1", "", ""},
    {"ScopedLettersStartAgain", {K("X1", "A")}, false, QStringLiteral("A"), "1", "", ""},
    {"ScopedNegative", {K("-2", "A")}, false, QStringLiteral("A"), "", "", "Negativ Siste nøkkelverdi: -2"},
};

// Prints only the case name, so failures and test listings name the scenario rather than dumping
// the struct.
void PrintTo(const KeyCase& c, std::ostream* os)
{
    *os << c.name;
}

class DataModuleKeys : public zv::testing::DataModuleTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(DataModuleKeys, NextKey)
{
    const KeyCase& c = GetParam();
    createDictionaryTable("NMK50.DBF");
    const std::string keys = dataFile("KEYS.DBF");
    createTable(keys, kKeyFields, {{"KODE", "KODE"}, {"GRPKODE", "GRP+KODE"}});
    appendRows(keys, c.rows);

    zv::sys::TestDialogs dialogs;
    TestModule module;
    // NextKey is called after DoCreate, so the semaphore record and the checked tables already
    // exist.
    module.DoCreate();
    // A separate data set on KEYS.DBF, never registered with the module, is the table the key is
    // counted in.
    TableDataSet table;
    table.setDatabaseName(dataDir);
    table.setTableName(QStringLiteral("KEYS.DBF"));

    // The trap catches a halt as a thrown Halted instead of ending the test process; halted()
    // records that one happened.
    zv::sys::HaltTrap trap;
    // Preset to "old" so that a call that returns without assigning a key cannot look like a
    // success.
    QString key = QStringLiteral("old");
    QString failure;
    try {
        if (c.scope)
            module.NextKeyInScope(table, QStringLiteral("KODE"), key, c.rightAlign, QStringLiteral("GRPKODE"), *c.scope);
        else
            module.NextKey(table, QStringLiteral("KODE"), key, c.rightAlign, QStringLiteral("KODE"));
    } catch (const TZvError& e) {
        failure = e.text();
    } catch (const zv::sys::Halted&) {
    }
    // A halt must come with exactly one dialog, captioned "Alvorlig feil!", whose text holds the
    // expected part.
    if (*c.halt) {
        EXPECT_TRUE(trap.halted());
        ASSERT_EQ(dialogs.shown().size(), 1u);
        EXPECT_TRUE(dialogs.texts().at(0).contains(QString::fromUtf8(c.halt))) << dialogs.texts().at(0).toStdString();
        EXPECT_EQ(dialogs.shown().at(0).message.caption, QStringLiteral("Alvorlig feil!"));
        return;
    }
    // Outside the halt cases no halt may happen, whether the call fails or succeeds.
    EXPECT_FALSE(trap.halted());
    if (*c.failure) {
        EXPECT_TRUE(failure.startsWith(QString::fromUtf8(c.failure))) << failure.toStdString();
        return;
    }
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(key, QString::fromUtf8(c.key));
    // The delete-check table is closed again after a successful key.
    EXPECT_FALSE(module.tDeleteCheck->active());
}

INSTANTIATE_TEST_SUITE_P(Cases, DataModuleKeys, ::testing::ValuesIn(kKeyCases),
                         [](const ::testing::TestParamInfo<KeyCase>& i) { return std::string(i.param.name); });

// A NextKey case on the journal table NMK01, where numbers are counted within the current year
// AAR.
struct JournalCase {
    const char* name;
    std::vector<Row> rows;   // AAR, JRNLNR
    const char* key;         // "" = a duplicate ends the process
};

void PrintTo(const JournalCase& c, std::ostream* os)
{
    *os << c.name;
}

Row J(const char* aar, const char* nr)
{
    return {{"AAR", aar}, {"JRNLNR", nr}};
}

// With the clock in 2026, only rows with AAR "26" count. In the first case the last number of that
// year is 4, so the key is 5, and the 50 of year 25 plays no part. In the second, "00006" sorts
// before "5", so the last number is 5; its successor 6 is already held by "00006", and the
// duplicate halts.
const JournalCase kJournalCases[] = {
    {"CountsInTheYearOrder", {J("25", "00050"), J("26", "00004")}, "5"},
    {"NumberOfTheYearTaken", {J("26", "00006"), J("26", "5")}, ""},
};

class DataModuleJournal : public zv::testing::DataModuleTest, public ::testing::WithParamInterface<JournalCase> {};

TEST_P(DataModuleJournal, AreCheckedUnderTheYear)
{
    const JournalCase& c = GetParam();
    createDictionaryTable("NMK50.DBF");
    createDictionaryTable("NMK01.DBF");
    appendRows(dataFile("NMK01.DBF"), c.rows);
    // Fixing the date decides which AAR value is the current year, here "26".
    zv::sys::FixedClock clock(QDate(2026, 2, 1));
    zv::sys::ScopedClock useClock(clock);
    zv::sys::TestDialogs dialogs;
    TestModule module;
    module.DoCreate();
    TableDataSet cards;
    cards.setDatabaseName(dataDir);
    cards.setTableName(QStringLiteral("NMK01.DBF"));
    zv::sys::HaltTrap trap;
    QString key;
    try {
        // NMK011 is the tag that orders NMK01 by year and number.
        module.NextKey(cards, QStringLiteral("JRNLNR"), key, false, QStringLiteral("NMK011"));
    } catch (const zv::sys::Halted&) {
    }
    // A halt is expected exactly when the case gives no key.
    EXPECT_EQ(trap.halted(), !*c.key);
    if (*c.key) {
        EXPECT_EQ(key, QString::fromUtf8(c.key));
        EXPECT_TRUE(dialogs.texts().isEmpty());
    } else {
        ASSERT_EQ(dialogs.texts().size(), 1);
        EXPECT_TRUE(dialogs.texts().at(0).contains(QStringLiteral("Dublett: Siste nøkkelverdi: 5")));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DataModuleJournal, ::testing::ValuesIn(kJournalCases),
                         [](const ::testing::TestParamInfo<JournalCase>& i) { return std::string(i.param.name); });

class DataModule : public zv::testing::DataModuleTest {};

TEST_F(DataModule, LocalTableOpensInTheWorkFolderAndTag9999StaysClosed)
{
    createDictionaryTable("NMK50.DBF");
    createTable(localDir.toStdString() + "/LOKAL.DBF", "NAVN,C,10,0", {});
    createTable(dataFile("SENERE.DBF"), "NAVN,C,10,0", {});
    zv::sys::TestDialogs dialogs;
    TestModule module;
    // The "local" location places the table in the work folder, and the lowercase name is stored
    // as the uppercase file name LOKAL.DBF.
    TableDataSet* local = module.AddTable(QStringLiteral("tLokal"), QStringLiteral("lokal"), {}, 0,
                                          QStringLiteral("local"));
    // A table with kTagNotOpened stays closed after DoCreate, yet it already points at the data
    // folder and opens on demand.
    TableDataSet* later = module.AddTable(QStringLiteral("tSenere"), QStringLiteral("SENERE"), {},
                                          TdmStandard::kTagNotOpened);
    module.DoCreate();

    EXPECT_TRUE(local->active());
    EXPECT_EQ(QFileInfo(local->filePath()).absolutePath(), localDir);
    EXPECT_EQ(local->tableName(), QStringLiteral("LOKAL.DBF"));
    EXPECT_FALSE(later->active());
    EXPECT_EQ(later->databaseName(), dataDir);
    later->open();
    EXPECT_TRUE(later->active());
    EXPECT_TRUE(module.tNmkAudit->active());
    EXPECT_FALSE(module.tDeleteCheck->active());
    // The audit table was missing and was made from the dictionary.
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(dataFile("NMKAUDIT.DBF"))));
    // Checked tables are recorded by their uppercase full path, so the local table's check is not
    // repeated.
    EXPECT_TRUE(TdmStandard::CheckedTables().contains(local->filePath().toUpper()));
}

TEST_F(DataModule, ReadOnlyTableFileIsMadeWritableAtItsFirstOpening)
{
    createDictionaryTable("NMK50.DBF");
    const QString file = QString::fromStdString(dataFile("SKRIVE.DBF"));
    createTable(file.toStdString(), "NAVN,C,10,0", {});
    // Only read permission is left for owner and group, so the module has to restore write access
    // before the append below can post.
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    zv::sys::TestDialogs dialogs;
    TestModule module;
    TableDataSet* table = module.AddTable(QStringLiteral("tSkrive"), QStringLiteral("SKRIVE"));
    module.DoCreate();
    EXPECT_TRUE(QFileInfo(file).permissions() & QFileDevice::WriteOwner);
    table->append();
    table->field(QStringLiteral("NAVN")).setValue(QStringLiteral("ny"));
    table->post();
    // The value is stored padded to the field's width of ten.
    EXPECT_EQ(column(file.toStdString(), "NAVN"), std::vector<std::string>{"ny        "});
}

// Collects trace lines while in scope: the constructor installs this sink as the main one, and the
// destructor puts back the sink that was there before, so it must outlive the module whose opening
// it records.
class TraceLines : public TTraceSink {
public:
    TraceLines() : previous_(SetMainTraceSink(this)) {}
    ~TraceLines() { SetMainTraceSink(previous_); }
    void Trace(const QString& msg) override { lines << msg; }
    QStringList lines;

private:
    TTraceSink* previous_;
};

TEST_F(DataModule, TracesEachOpeningExceptForTagMinusOne)
{
    createDictionaryTable("NMK50.DBF");
    createDictionaryTable("NMKAUDIT.DBF");
    createTable(dataFile("STILLE.DBF"), "NAVN,C,10,0", {});
    createTable(dataFile("UKJENT.DBF"), "NAVN,C,10,0", {});
    zv::sys::TestDialogs dialogs;
    TraceLines trace;
    TestModule module;
    // The object name appears, padded with a blank on each side, between the trace text and the
    // file path.
    module.setObjectName(QStringLiteral("dmTestfrmBrwTest"));
    module.AddTable(QStringLiteral("tStille"), QStringLiteral("STILLE"), {}, TdmStandard::kTagNoTrace);
    module.AddTable(QStringLiteral("tUkjent"), QStringLiteral("UKJENT"));
    module.DoCreate();
    const QString name = QStringLiteral(" dmTestfrmBrwTest ");
    auto file = [&](const char* f) { return QString::fromStdString(dataFile(f)); };
    // STILLE carries kTagNoTrace: it gets the attempt and missing-definition lines but no success
    // line. UKJENT, an ordinary table, gets all three. Neither is in the dictionary, which gives
    // the missing-definition line.
    EXPECT_EQ(trace.lines,
              (QStringList{QStringLiteral("Prøver å åpne") + name + file("NMKAUDIT.DBF"),
                           QStringLiteral("Lykkes å åpne") + name + file("NMKAUDIT.DBF"),
                           // the semaphore table is never examined: its Tag is 999
                           QStringLiteral("Lykkes å åpne") + name + file("NMK50.DBF"),
                           QStringLiteral("Prøver å åpne") + name + file("STILLE.DBF"),
                           QStringLiteral("Mangler tabelldefinisjoner:") + name + file("STILLE.DBF"),
                           QStringLiteral("Prøver å åpne") + name + file("UKJENT.DBF"),
                           QStringLiteral("Mangler tabelldefinisjoner:") + name + file("UKJENT.DBF"),
                           QStringLiteral("Lykkes å åpne") + name + file("UKJENT.DBF")}));
}

TEST_F(DataModule, HooksAreSetOnlyWhereNoneIsAssigned)
{
    createDictionaryTable("NMK50.DBF");
    createTable(dataFile("EGEN.DBF"), "NAVN,C,10,0", {});
    zv::sys::TestDialogs dialogs;
    TestModule module;
    TableDataSet* own = module.AddTable(QStringLiteral("tEgen"), QStringLiteral("EGEN"));
    int deletes = 0;
    // A BeforeDelete handler of the table's own, set before DoCreate.
    own->setHandler(DataSetEvent::BeforeDelete, [&](zv::db::DataSet&) { ++deletes; });
    // With kTagNoCheck the open hooks are left off, but the delete check is still set.
    TableDataSet* quiet = module.AddTable(QStringLiteral("tStille"), QStringLiteral("EGEN"), {},
                                          TdmStandard::kTagNoCheck);
    module.DoCreate();
    EXPECT_TRUE(own->hasHandler(DataSetEvent::BeforeOpen));
    EXPECT_TRUE(own->hasHandler(DataSetEvent::AfterOpen));
    EXPECT_FALSE(quiet->hasHandler(DataSetEvent::BeforeOpen));
    EXPECT_TRUE(quiet->hasHandler(DataSetEvent::BeforeDelete));
    // The semaphore table gets an AfterOpen hook but no BeforeOpen hook, matching that its file is
    // never examined.
    EXPECT_TRUE(module.tSemaphor->hasHandler(DataSetEvent::AfterOpen));
    EXPECT_FALSE(module.tSemaphor->hasHandler(DataSetEvent::BeforeOpen));
    // The change-log table stays closed until something is logged.
    EXPECT_FALSE(module.M4Logg->active());
    // Setting up the hooks ran no delete, so the table's own handler was never called.
    EXPECT_EQ(deletes, 0);
}

TEST_F(DataModule, ServerModeSetsNoFileHooksAndReportsTheMissingConnection)
{
    const QString server = makeFolder(QStringLiteral("server"));
    // DataPath briefly points at the server folder so that the dictionary tables are created
    // there.
    DataPath = server;   // the dictionary tables are made where the server folder is
    dataDir = server;
    createDictionaryTable("NMK50.DBF");
    createDictionaryTable("NMKAUDIT.DBF");
    ServerMode = true;
    ServerDataPath = server;
    // The local path now leads elsewhere, so the audit table can only have been found through
    // ServerDataPath.
    DataPath = makeFolder(QStringLiteral("elsewhere"));
    zv::sys::TestDialogs dialogs;
    TestModule module;
    module.DoCreate();
    EXPECT_TRUE(module.tNmkAudit->active());
    EXPECT_EQ(module.tNmkAudit->databaseName(), server);
    // No checks of the files; the references a deleted record leaves behind
    // are checked all the same.
    for (TableDataSet* t : {module.tNmkAudit, module.tSemaphor, module.M4Logg}) {
        EXPECT_FALSE(t->hasHandler(DataSetEvent::BeforeOpen)) << t->name().toStdString();
        EXPECT_FALSE(t->hasHandler(DataSetEvent::AfterOpen)) << t->name().toStdString();
        EXPECT_TRUE(t->hasHandler(DataSetEvent::BeforeDelete)) << t->name().toStdString();
    }
    // The missing-connection notice is shown three times, and no file was checked.
    EXPECT_EQ(dialogs.texts(), QStringList(3, QStringLiteral("Feil. Servertilkoblingen er ikke tilgjenglig")));
    EXPECT_TRUE(TdmStandard::CheckedTables().isEmpty());
}

TEST_F(DataModule, ServerModeWithoutServerFolderGoesOnLocally)
{
    createDictionaryTable("NMK50.DBF");
    // ServerMode is on but ServerDataPath is not set: DoCreate warns once, turns ServerMode off
    // and continues with the local folder and its file hooks.
    ServerMode = true;
    zv::sys::TestDialogs dialogs;
    TestModule module;
    module.DoCreate();
    EXPECT_FALSE(ServerMode);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Det er ikke satt database til server i innstillinger. Kobler opp uten server!")});
    EXPECT_EQ(module.tNmkAudit->databaseName(), dataDir);
    EXPECT_TRUE(module.tNmkAudit->hasHandler(DataSetEvent::BeforeOpen));
}

// Scripted answers to the "try again" question and how many times it must be asked.
struct OpenCase {
    const char* name;
    std::vector<DialogButton> answers;
    int questions;
};

void PrintTo(const OpenCase& c, std::ostream* os)
{
    *os << c.name;
}

class DataModuleOpenRetry : public zv::testing::DataModuleTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(DataModuleOpenRetry, AsksWhileTheUserWantsToTryAgain)
{
    const OpenCase& c = GetParam();
    createDictionaryTable("NMK50.DBF");
    zv::sys::TestDialogs dialogs;
    for (DialogButton b : c.answers)
        dialogs.answer(b);
    TestModule module;
    // BORTE.DBF is never created, so opening it fails on every attempt.
    module.AddTable(QStringLiteral("tBorte"), QStringLiteral("BORTE"));
    QString failure;
    try {
        module.DoCreate();
    } catch (const TZvError& e) {
        failure = e.text();
    }
    const QString file = dataDir + QStringLiteral("/BORTE.DBF");
    // The final error names the file and uses carriage returns as line breaks in its text.
    EXPECT_TRUE(failure.startsWith(QStringLiteral("Kunne ikke åpne ") + file + QStringLiteral("\r")))
        << failure.toStdString();
    // The question is asked once per scripted answer: each Yes leads to another attempt, and the
    // first No ends with the error.
    ASSERT_EQ(dialogs.texts().size(), c.questions);
    for (const QString& text : dialogs.texts()) {
        EXPECT_TRUE(text.startsWith(file + QStringLiteral(" er midlertidig opptatt!\rProgrammet returnerte meldingen:\r\"")));
        EXPECT_TRUE(text.endsWith(QStringLiteral("\"\rForsøke igjen?")));
    }
}

// "No" gives up at once; "YesThenNo" retries once and then gives up, asking twice.
INSTANTIATE_TEST_SUITE_P(Answers, DataModuleOpenRetry,
                         ::testing::Values(OpenCase{"No", {DialogButton::No}, 1},
                                           OpenCase{"YesThenNo", {DialogButton::Yes, DialogButton::No}, 2}),
                         [](const ::testing::TestParamInfo<OpenCase>& i) { return std::string(i.param.name); });

// The answer given to the structure question and whether the audit table must end up renewed.
struct StructureCase {
    const char* name;
    DialogButton answer;
    bool renewed;
};

void PrintTo(const StructureCase& c, std::ostream* os)
{
    *os << c.name;
}

class DataModuleStructure : public zv::testing::DataModuleTest, public ::testing::WithParamInterface<StructureCase> {};

TEST_P(DataModuleStructure, OffersToRenewATableThatDiffersFromTheDictionary)
{
    const StructureCase& c = GetParam();
    createDictionaryTable("NMK50.DBF");
    // An older audit table: its key value field is narrower.
    const std::string audit = dataFile("NMKAUDIT.DBF");
    // Takes the audit table's current structure as a field string and narrows KEYVAL from 20 to 10
    // characters; 11 is the length of "KEYVAL,C,20".
    std::string fields = TableStruct(audit);
    const size_t at = fields.find("KEYVAL,C,20");
    ASSERT_NE(at, std::string::npos);
    fields.replace(at, 11, "KEYVAL,C,10");
    // Rebuilds the audit file with the narrower field and its existing indexes, so that it differs
    // from the dictionary; a negative result means the rebuild failed.
    ASSERT_GE(CheckDll().TabForny(audit.c_str(), fields.c_str(), TableIndexes(audit)), 0);
    createTable(dataFile("KEYS.DBF"), kKeyFields, {});

    zv::sys::TestDialogs dialogs;
    dialogs.answer(c.answer);
    TestModule module;
    TableDataSet* keys = module.AddTable(QStringLiteral("tKeys"), QStringLiteral("KEYS"));
    keys->addField(QStringLiteral("KODE"), zv::db::FieldType::String);
    module.DoCreate();
    const QString file = QString::fromStdString(audit);
    // Yes renews the table; No adds a warning that the program may be unstable and leaves the
    // field at 10.
    QStringList expected{QStringLiteral("Vil du oppdatere strukturen på ") + file + QStringLiteral("?")};
    if (!c.renewed)
        expected << QStringLiteral("Du kan fortsette programmet, men det kan være ustabilt!");
    EXPECT_EQ(dialogs.texts(), expected);
    EXPECT_EQ(module.tNmkAudit->field(QStringLiteral("KEYVAL")).size(), c.renewed ? 20 : 10);
    // A table outside the dictionary is opened as it is, once checked.
    EXPECT_TRUE(keys->active());
    EXPECT_EQ(TdmStandard::CheckedTables().count(keys->filePath().toUpper()), 1);
}

INSTANTIATE_TEST_SUITE_P(Answers, DataModuleStructure,
                         ::testing::Values(StructureCase{"Yes", DialogButton::Yes, true},
                                           StructureCase{"No", DialogButton::No, false}),
                         [](const ::testing::TestParamInfo<StructureCase>& i) { return std::string(i.param.name); });

// Parameterised by the answer to the renewal question; the data must survive either answer.
class DataModuleRenewal : public zv::testing::DataModuleTest, public ::testing::WithParamInterface<DialogButton> {};

TEST_P(DataModuleRenewal, OfferedForEveryExaminedTableWhenAskedAtStart)
{
    createDictionaryTable("NMK50.DBF");
    createDictionaryTable("NMKAUDIT.DBF");
    // Two audit records, so that it can be seen that renewal keeps records.
    appendRows(dataFile("NMKAUDIT.DBF"), {{{"ID", "      1"}}, {{"ID", "      2"}}});
    // With RenewTables set, DoCreate offers to renew each table it examines; the semaphore table
    // is not examined, so only the audit table is offered.
    RenewTables = true;
    zv::sys::TestDialogs dialogs;
    dialogs.answer(GetParam());
    TestModule module;
    module.DoCreate();
    ASSERT_EQ(dialogs.shown().size(), 1u);
    const zv::sys::DialogMessage& asked = dialogs.shown().at(0).message;
    EXPECT_EQ(asked.text, QStringLiteral("Vil du fornye ") + QString::fromStdString(dataFile("NMKAUDIT.DBF"))
                              + QStringLiteral("?"));
    EXPECT_EQ(asked.caption, QStringLiteral("Filfornyer"));
    // No is preselected in the renewal question.
    EXPECT_EQ(asked.preselected, DialogButton::No);
    // Renewed or not, nothing is lost.
    EXPECT_EQ(column(dataFile("NMKAUDIT.DBF"), "ID"), (std::vector<std::string>{"      1", "      2"}));
    EXPECT_EQ(module.tNmkAudit->recordCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(Answers, DataModuleRenewal, ::testing::Values(DialogButton::Yes, DialogButton::No));

TEST_F(DataModule, DeclaredFieldTheFileLacksBecomesCalculated)
{
    createDictionaryTable("NMK50.DBF");
    createTable(dataFile("KEYS.DBF"), kKeyFields, {});
    zv::sys::TestDialogs dialogs;
    TestModule module;
    TableDataSet* keys = module.AddTable(QStringLiteral("tKeys"), QStringLiteral("KEYS"));
    keys->addField(QStringLiteral("KODE"), zv::db::FieldType::String);
    // BORTE is declared with a display label but is not in KEYS.DBF; the warning names it by the
    // label "Borte".
    keys->addField(QStringLiteral("BORTE"), zv::db::FieldType::String, 4).setDisplayLabel(QStringLiteral("Borte"));
    module.DoCreate();
    EXPECT_TRUE(keys->active());
    // The missing field is kept as a non-data (calculated) field, so the table still opens.
    EXPECT_FALSE(keys->field(QStringLiteral("BORTE")).isData());
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts().at(0).startsWith(
        QStringLiteral("Feltet Borte finnes ikke i KEYS.DBF, men det benyttes i en feltdefinisjon i programmet!\r")));
    // A second check of the same table finds nothing more to say.
    EXPECT_TRUE(module.CheckFields(*keys));
}

TEST_F(DataModule, OlderCodeTableWithoutTabIdGetsAnInvisibleField)
{
    // An older code table without a TABID column and without a dictionary table beside it.
    createTable(dataFile("NMK50.DBF"), "T,C,1,0,KODE,C,6,0", {{"NMK50", "T+KODE"}});
    // Marking the file as already checked skips the dictionary examination, so only the field
    // handling of the open is exercised.
    TdmStandard::CheckedTables() << QString::fromStdString(dataFile("NMK50.DBF")).toUpper();
    zv::sys::TestDialogs dialogs;
    TestModule module;
    TableDataSet* codes = module.AddTable(QStringLiteral("tNmk50"), QStringLiteral("NMK50"), QStringLiteral("NMK50"));
    module.DoCreate();
    ASSERT_TRUE(codes->active());
    zv::db::Field* tabId = codes->findField(QStringLiteral("TABID"));
    ASSERT_NE(tabId, nullptr);
    // TABID is added as a hidden non-data field, so code that reads it still finds the field.
    EXPECT_FALSE(tabId->visible());
    EXPECT_FALSE(tabId->isData());
}

// ---------------------------------------------------------------- keys under the semaphore

class SemaphoreKeys : public zv::testing::DataModuleTest {
protected:
    // Every semaphore test has the dictionary table and a KEYS table indexed by KODE; NMK50 starts
    // without a semaphore record.
    void SetUp() override
    {
        DataModuleTest::SetUp();
        createDictionaryTable("NMK50.DBF");
        createTable(dataFile("KEYS.DBF"), kKeyFields, {{"KODE", "KODE"}});
    }

    // The semaphore as another workstation sees it.
    struct Other {
        // The table is declared before the record so it is constructed first; the record is bound
        // to this table.
        TableDataSet table;
        TSemaphoreRecord record{table};
        // Opens NMK50 on tag NMK50 in the given folder, the same record a module would lock, but
        // through its own data set.
        explicit Other(const QString& folder)
        {
            table.setDatabaseName(folder);
            table.setTableName(QStringLiteral("NMK50.DBF"));
            table.setIndexName(QStringLiteral("NMK50"));
        }
    };
};

TEST_F(SemaphoreKeys, FirstModuleAddsTheRecordAndLaterOnesFindIt)
{
    zv::sys::TestDialogs dialogs;
    // Two modules in turn: the first adds the semaphore record, and the second must find it rather
    // than add another.
    for (int i = 0; i < 2; ++i) {
        TestModule module;
        module.DoCreate();
    }
    const std::vector<std::string> kinds = column(dataFile("NMK50.DBF"), "T");
    const std::vector<std::string> codes = column(dataFile("NMK50.DBF"), "KODE");
    ASSERT_EQ(codes.size(), 1u);
    // The one semaphore record has type "h" and code "SEMAFO".
    EXPECT_EQ(kinds[0] + codes[0], "hSEMAFO");
}

TEST_F(SemaphoreKeys, StationsThatAddedItAtOnceSettleOnTheFirstRecord)
{
    // Two semaphore records, as two stations adding one at the same moment would leave, after an
    // unrelated record.
    appendRows(dataFile("NMK50.DBF"), {{{"T", "B"}, {"KODE", "X"}},
                                       {{"T", "h"}, {"KODE", "SEMAFO"}},
                                       {{"T", "h"}, {"KODE", "SEMAFO"}}});
    zv::sys::TestDialogs dialogs;
    TestModule module;
    module.DoCreate();
    ASSERT_TRUE(module.LockSemaphore(true));
    // Of the two semaphore records the module locks the first one, record 2.
    EXPECT_EQ(module.tSemaphor->recNo(), 2u);
    Other other(dataDir);
    EXPECT_FALSE(other.record.TryLock());
    EXPECT_TRUE(module.LockSemaphore(false));
    // Once the module unlocks, the other station locks that same record 2, and all three records
    // remain.
    EXPECT_TRUE(other.record.TryLock());
    EXPECT_EQ(other.table.recNo(), 2u);
    EXPECT_EQ(column(dataFile("NMK50.DBF"), "KODE").size(), 3u);
}

TEST_F(SemaphoreKeys, HeldFromTheKeyUntilTheRecordIsWritten)
{
    zv::sys::TestDialogs dialogs;
    TestModule module;
    Other other(dataDir);
    bool heldAfterUnlock = false;
    // The callback runs as the key handler releases the semaphore and asks the other station for
    // the lock; a refusal at that moment shows the lock is still held.
    TableDataSet* keys = numberedKeys(module, [&] { heldAfterUnlock = !other.record.TryLock(); });
    module.DoCreate();
    keys->append();
    keys->post();
    // The handler released before the record was written; the lock stayed until then.
    EXPECT_TRUE(heldAfterUnlock);
    EXPECT_FALSE(other.record.Locked());
    // After the post the lock is free, and the other station can take it and must release it
    // again.
    EXPECT_TRUE(other.record.TryLock());
    other.record.Release();
    EXPECT_EQ(column(dataFile("KEYS.DBF"), "KODE"), std::vector<std::string>{"      1"});
}

TEST_F(SemaphoreKeys, AKeyTakenForAnInsertIsHeldUntilItsCancel)
{
    zv::sys::TestDialogs dialogs;
    TestModule module;
    TableDataSet* keys = module.AddTable(QStringLiteral("tKeys"), QStringLiteral("KEYS"), QStringLiteral("KODE"));
    module.DoCreate();
    Other other(dataDir);
    keys->append();
    QString key;
    // Taking a key for a record being inserted leaves the semaphore held, so the other station
    // cannot lock it.
    module.NextKey(*keys, QStringLiteral("KODE"), key, true, QStringLiteral("KODE"));
    EXPECT_EQ(key, QStringLiteral("      1"));
    EXPECT_FALSE(other.record.TryLock());
    // Cancelling the insert releases the semaphore.
    keys->cancel();
    EXPECT_TRUE(other.record.TryLock());
}

TEST_F(SemaphoreKeys, RefusedSemaphoreSavesNothing)
{
    zv::sys::TestDialogs dialogs;
    // No declines the "try again?" question that follows the refused lock.
    dialogs.answer(DialogButton::No);
    TestModule module;
    TableDataSet* keys = numberedKeys(module);
    module.DoCreate();
    Other other(dataDir);
    // The other station holds the semaphore, so the post cannot take a key.
    ASSERT_TRUE(other.record.Lock());
    keys->append();
    // The refusal aborts the post with Abort; the record is then cancelled, and nothing reaches
    // the file.
    EXPECT_THROW(keys->post(), zv::db::Abort);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Posten er opptatt av en annen bruker\rPrøve igjen?")});
    keys->cancel();
    EXPECT_TRUE(column(dataFile("KEYS.DBF"), "KODE").empty());
    EXPECT_FALSE(module.Semaphore().Locked());
}

TEST_F(SemaphoreKeys, TabIdOfNewRecordsOnlyAndNeverWithoutIt)
{
    zv::sys::TestDialogs dialogs;
    TestModule module;
    TableDataSet* codes = module.AddTable(QStringLiteral("tNmk50"), QStringLiteral("NMK50"), QStringLiteral("NMK50"));
    // TABID is counted in BeforePost, so each code record gets its id as it is saved.
    codes->setHandler(DataSetEvent::BeforePost, [&module](zv::db::DataSet& ds) { module.AssignTabId(ds); });
    module.DoCreate();
    for (const char* kode : {"A", "B"}) {
        codes->append();
        codes->field(QStringLiteral("T")).setValue(QStringLiteral("B"));
        codes->field(QStringLiteral("KODE")).setValue(QString::fromLatin1(kode));
        codes->post();
    }
    // The semaphore record has no id: the first code record gets 1.
    EXPECT_EQ(codes->field(QStringLiteral("TABID")).asString(), QStringLiteral("      2"));
    codes->edit();
    codes->field(QStringLiteral("TEKST")).setValue(QStringLiteral("endret"));
    codes->post();
    // Editing an existing record keeps its TABID; only new records are counted.
    EXPECT_EQ(codes->field(QStringLiteral("TABID")).asString(), QStringLiteral("      2"));
    EXPECT_FALSE(module.Semaphore().Locked());

    // Without its tag no id can be counted: the record is not saved.
    TableDataSet* other = module.AddTable(QStringLiteral("tKeys"), QStringLiteral("KEYS"), QStringLiteral("KODE"));
    other->setDatabaseName(dataDir);
    other->addField(QStringLiteral("KODE"), zv::db::FieldType::String);
    other->addCalculatedField(QStringLiteral("TABID"), zv::db::FieldType::String, 7);
    other->open();
    other->append();
    // Without that tag, AssignTabId aborts with a message asking the user to contact support, and
    // the semaphore is left unlocked.
    EXPECT_THROW(module.AssignTabId(*other), zv::db::Abort);
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(dialogs.texts().at(0).startsWith(QStringLiteral("Kan ikke tildele TabID. Kontakt VORLIX!\r")));
    other->cancel();
    EXPECT_FALSE(module.Semaphore().Locked());
}

TEST_F(SemaphoreKeys, AuditIdsAreCounted)
{
    zv::sys::FixedClock clock(QDateTime(QDate(2026, 3, 4), QTime(9, 5, 7)));
    zv::sys::ScopedClock useClock(clock);
    zv::sys::TestDialogs dialogs;
    TestModule module;
    module.DoCreate();
    // Two audit entries, one edit and one delete; the delete carries a delta text.
    AppendAuditRecord(module, {QStringLiteral("E"), QStringLiteral("TfrmEdtTest"), QStringLiteral("K1"),
                               QStringLiteral("ABC"), {}});
    AppendAuditRecord(module, {QStringLiteral("D"), QStringLiteral("TfrmEdtTest"), QStringLiteral("K2"),
                               QStringLiteral("ABC"), QStringLiteral("KODE: K2")});
    const std::string audit = dataFile("NMKAUDIT.DBF");
    // Ids count 1 and 2. KL keeps hours and minutes only, so 09:05:07 is stored as "09:05".
    EXPECT_EQ(column(audit, "ID"), (std::vector<std::string>{"      1", "      2"}));
    EXPECT_EQ(column(audit, "KL"), (std::vector<std::string>{"09:05", "09:05"}));
    EXPECT_EQ(column(audit, "STASJON"), (std::vector<std::string>{"K", "K"}));
    EXPECT_EQ(column(audit, "DELTA"), (std::vector<std::string>{"", "KODE: K2"}));
    EXPECT_FALSE(module.Semaphore().Locked());
}

// ---------------------------------------------------------------- keys that live on

// A new record never gets the key of a deleted record still in the file, nor
// one that related rows, key references or the change log still name.
struct ReuseCase {
    const char* name;
    const char* relation;        // "" none
    const char* keyReference;    // "" none
    std::vector<Row> refs;       // rows of REFS (REF, TYP)
    bool lastDeleted;            // the last of KODE 1, 2, 3 is deleted
    const char* auditedKey;      // the change log names this KODE for the module ("" none)
    const char* key;
};

// Builds a REFS row: the referring value and a one-character type that relation conditions can
// test.
Row RT(const char* ref, const char* typ)
{
    return {{"REF", ref}, {"TYP", typ}};
}

// With KODE 1, 2 and 3 on file the next key would be 4; each case then names keys that must be
// passed over. Naming 4 and 5 gives 6. A row of type "4" fails the condition TYP="3" and names
// nothing, so the key stays 4. A deleted last record still keeps its key 3, so the key stays 4.
const ReuseCase kReuseCases[] = {
    {"Free", "REFS;REFKEY;KODE", "", {RT("      9", "3")}, false, "", "      4"},
    {"DeletedLastKeyStaysItsOwn", "", "", {}, true, "", "      4"},
    {"NamedByARelation", "REFS;REFKEY;KODE", "", {RT("      4", "3"), RT("      5", "3")}, false, "", "      6"},
    {"NamedByAKeyReference", "", "REFS;REFKEY;KODE", {RT("      4", "1")}, false, "", "      5"},
    {"OnlyRowsThatMeetTheCondition", "REFS;REFKEY;KODE;TYP=\"3\"", "", {RT("      4", "4")}, false, "", "      4"},
    {"RowsThatMeetTheCondition", "REFS;REFKEY;KODE;TYP=\"3\"", "", {RT("      4", "4"), RT("      4", "3")}, false, "",
     "      5"},
    {"NamedByTheChangeLog", "", "", {}, false, "      4", "      5"},
};

void PrintTo(const ReuseCase& c, std::ostream* os)
{
    *os << c.name;
}

class DataModuleKeyReuse : public zv::testing::DataModuleTest, public ::testing::WithParamInterface<ReuseCase> {};

TEST_P(DataModuleKeyReuse, NewRecordsTakeNoKeyThatLivesOn)
{
    const ReuseCase& c = GetParam();
    createDictionaryTable("NMK50.DBF");
    createDictionaryTable("NMKAUDIT.DBF");
    const std::string keys = dataFile("KEYS.DBF");
    createTable(keys, "KODE,C,7,0", {{"KODE", "KODE"}});
    appendRows(keys, {{{"KODE", "      1"}}, {{"KODE", "      2"}}, {{"KODE", "      3"}}});
    if (c.lastDeleted)
        xb::Cursor::open(keys)->setDeleted(3, true);
    createTable(dataFile("REFS.DBF"), "REF,C,7,0,TYP,C,1,0", {{"REFKEY", "REF"}});
    appendRows(dataFile("REFS.DBF"), c.refs);

    zv::sys::TestDialogs dialogs;
    TestModule module;
    TableDataSet* table = module.AddTable(QStringLiteral("tKeys"), QStringLiteral("KEYS"), QStringLiteral("KODE"));
    if (*c.relation) module.Relations << QString::fromUtf8(c.relation);
    if (*c.keyReference) module.KeyReferences << QString::fromUtf8(c.keyReference);
    // Tells the change-log check which form name and key field belong to the KEYS table; any other
    // table gets an empty pair.
    module.AuditKeyOf = [table](const TableDataSet& t) -> std::pair<QString, QString> {
        return &t == table ? std::pair{QStringLiteral("TfrmEdtKeys"), QStringLiteral("KODE")} : std::pair<QString, QString>{};
    };
    module.DoCreate();
    // A logged delete under form "TfrmEdtKeys" that names key 4, so the key counts as still in
    // use.
    if (*c.auditedKey)
        AppendAuditRecord(module, {QStringLiteral("D"), QStringLiteral("TfrmEdtKeys"), QString::fromUtf8(c.auditedKey),
                                   QStringLiteral("ABC"), QStringLiteral("KODE: 4")});
    table->append();
    // A value set before the call: NextKey must return the key through its argument without
    // writing the field.
    table->field(QStringLiteral("KODE")).setValue(QStringLiteral("before"));
    QString key;
    module.NextKey(*table, QStringLiteral("KODE"), key, true, QStringLiteral("KODE"));
    EXPECT_EQ(key, QString::fromUtf8(c.key));
    EXPECT_EQ(table->field(QStringLiteral("KODE")).asString(), QStringLiteral("before"));
    // Finding a key passed over leaves RelatedTable empty and shows no dialog.
    EXPECT_TRUE(module.RelatedTable.isEmpty());
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    table->cancel();

    // A record already stored keeps what names it: taking a key for it
    // passes nothing over.
    table->first();
    table->edit();
    module.NextKey(*table, QStringLiteral("KODE"), key, true, QStringLiteral("KODE"));
    EXPECT_EQ(key, QStringLiteral("      4"));
    table->cancel();
}

INSTANTIATE_TEST_SUITE_P(Cases, DataModuleKeyReuse, ::testing::ValuesIn(kReuseCases),
                         [](const ::testing::TestParamInfo<ReuseCase>& i) { return std::string(i.param.name); });

// ---------------------------------------------------------------- the delete check

struct DeleteCase {
    const char* name;
    const char* relation;
    const char* kode;          // of the record to delete
    std::vector<Row> related;  // rows of REFS
    bool refused;
    const char* firstMessage;  // start of the first message ("" = none)
};

Row R(const char* ref)
{
    return {{"REF", ref}};
}

// Final message of every refused delete; it names the related table found.
const char* const kRefused = "Du kan ikke slette denne posten fordi den refererer til data i REFS.DBF!";

// Relation lines read "table;tag;expression[;condition]". "*REF" compares the REF field of each
// row instead of seeking a tag, so "A11" does not match "A1", and a lone "*" is no tag at all. A
// blank KODE, a missing table or a blank part lets the delete through, while a missing tag or a
// failing expression refuses it. &KODE in a condition takes the value from the record being
// deleted.
const DeleteCase kDeleteCases[] = {
    {"Referred", "REFS;REFKEY;KODE", "A1", {R("B2"), R("A1")}, true, kRefused},
    {"NotReferred", "REFS;REFKEY;KODE", "A1", {R("B2")}, false, ""},
    {"BlankReference", "REFS;REFKEY;KODE", "", {R(""), R("A1")}, false, ""},
    {"PartsTrimmed", " REFS ; REFKEY ; KODE ", "A1", {R("A1")}, true, kRefused},
    {"TableMissing", "BORTE;REFKEY;KODE", "A1", {R("A1")}, false, ""},
    {"BlankPart", "REFS;;KODE", "A1", {R("A1")}, false, ""},
    {"TagMissing", "REFS;FINNES;KODE", "A1", {R("A1")}, true, "Kan ikke slette posten!\rKunne ikke åpne "},
    {"ExpressionFails", "REFS;REFKEY;UKJENT", "A1", {R("A1")}, true, "Feil i RI-sjekk\r"},
    {"ScannedReferred", "REFS;*REF;KODE", "A1", {R("B2"), R("A1")}, true, kRefused},
    {"ScannedNotReferred", "REFS;*REF;KODE", "A1", {R("B2"), R("A11")}, false, ""},
    {"StarAloneIsNoTag", "REFS;*;KODE", "A1", {R("A1")}, false, ""},
    {"ConditionNamesTheRecord", "REFS;REFKEY;KODE;REF==&KODE", "A1", {R("A1")}, true, kRefused},
    {"ConditionOnTheRecordNotMet", "REFS;REFKEY;KODE;REF<>&KODE", "A1", {R("A1")}, false, ""},
};

void PrintTo(const DeleteCase& c, std::ostream* os)
{
    *os << c.name;
}

class DataModuleDeleteCheck : public zv::testing::DataModuleTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DataModuleDeleteCheck, RefusesWhileARelatedTableRefersToTheRecord)
{
    const DeleteCase& c = GetParam();
    createDictionaryTable("NMK50.DBF");
    createTable(dataFile("MAIN.DBF"), "KODE,C,5,0", {});
    appendRows(dataFile("MAIN.DBF"), {{{"KODE", c.kode}}});
    createTable(dataFile("REFS.DBF"), "REF,C,5,0", {{"REFKEY", "REF"}});
    appendRows(dataFile("REFS.DBF"), c.related);

    zv::sys::TestDialogs dialogs;
    TestModule module;
    TableDataSet* main = module.AddTable(QStringLiteral("tMain"), QStringLiteral("MAIN"));
    // The relation is added before DoCreate.
    module.Relations << QString::fromUtf8(c.relation);
    module.DoCreate();
    ASSERT_FALSE(main->isEmpty());
    if (c.refused) {
        // A refusal aborts the delete, the record stays in the file and RelatedTable names
        // REFS.DBF.
        EXPECT_THROW(main->deleteRecord(), zv::db::Abort);
        EXPECT_EQ(column(dataFile("MAIN.DBF"), "KODE").size(), 1u);
        EXPECT_EQ(module.RelatedTable, QStringLiteral("REFS.DBF"));
        ASSERT_FALSE(dialogs.texts().isEmpty());
        // The first message explains the cause, such as an open error or an RI-check error, and
        // the last is always the refusal.
        EXPECT_TRUE(dialogs.texts().front().startsWith(QString::fromUtf8(c.firstMessage)))
            << dialogs.texts().front().toStdString();
        EXPECT_EQ(dialogs.texts().back(), QString::fromUtf8(kRefused));
    } else {
        EXPECT_NO_THROW(main->deleteRecord());
        EXPECT_TRUE(column(dataFile("MAIN.DBF"), "KODE").empty());
        EXPECT_TRUE(dialogs.texts().isEmpty());
    }
    // The delete-check table is closed again whichever way the check went.
    EXPECT_FALSE(module.tDeleteCheck->active());
}

INSTANTIATE_TEST_SUITE_P(Cases, DataModuleDeleteCheck, ::testing::ValuesIn(kDeleteCases),
                         [](const ::testing::TestParamInfo<DeleteCase>& i) { return std::string(i.param.name); });

// A key is taken while another record holds it (one marked deleted too,
// when asked); a record keeps its own.
TEST_F(DataModule, KeyTakenCountsOtherRecords)
{
    createDictionaryTable("NMK50.DBF");
    const std::string keys = dataFile("KEYS.DBF");
    createTable(keys, "KODE,C,5,0", {{"KODE", "KODE"}});
    appendRows(keys, {{{"KODE", "A1"}}, {{"KODE", "B2"}}, {{"KODE", "C3"}}});
    // Record 3 (C3) is marked deleted, so whether its key counts depends on countDeleted.
    xb::Cursor::open(keys)->setDeleted(3, true);
    zv::sys::TestDialogs dialogs;
    TestModule module;
    TableDataSet* table = module.AddTable(QStringLiteral("tKeys"), QStringLiteral("KEYS"), QStringLiteral("KODE"));
    module.DoCreate();
    const struct {
        const char* kode;
        bool inserting;
        bool countDeleted;
        bool taken;
    } cases[] = {{"A1", true, false, true},   {"C3", true, true, true},   {"C3", true, false, false},
                 {"D4", true, true, false},   {"A1", false, false, false}, {"B2", false, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kode) + (c.countDeleted ? " counting deleted" : ""));
        if (c.inserting) {
            table->append();
        } else {
            // The key is searched padded to the KODE width of five characters.
            ASSERT_TRUE(table->findKey(QStringLiteral("A1   "), true));
            table->edit();
        }
        table->field(QStringLiteral("KODE")).setValue(QString::fromLatin1(c.kode));
        EXPECT_EQ(module.KeyTaken(*table, QStringLiteral("KODE"), c.countDeleted), c.taken);
        // Cancel before the next case, so that each case starts from browse state.
        table->cancel();
    }
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_FALSE(module.tDeleteCheck->active());
}

TEST_F(DataModule, LongRelationPartsAreReadToThirtyCharacters)
{
    createDictionaryTable("NMK50.DBF");
    createTable(dataFile("MAIN.DBF"), "KODE,C,5,0", {});
    appendRows(dataFile("MAIN.DBF"), {{{"KODE", "A1"}}});
    createTable(dataFile("REFS.DBF"), "REF,C,5,0", {{"REFKEY", "REF"}});
    appendRows(dataFile("REFS.DBF"), {R("A1")});
    zv::sys::TestDialogs dialogs;
    TestModule module;
    TableDataSet* main = module.AddTable(QStringLiteral("tMain"), QStringLiteral("MAIN"));
    // 30 characters of the expression are "KODE" and blanks: the rest is never read.
    module.Relations << QStringLiteral("REFS;REFKEY;KODE") + QString(26, QLatin1Char(' ')) + QStringLiteral("+UKJENT");
    module.DoCreate();
    EXPECT_TRUE(module.HasRelatedData(*main));
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

// The year tables of a relation ("REFyy") are those the served database
// holds: in server mode a key named only in last year's table is related.
TEST_F(DataModule, AYearTableOfTheServedDatabaseHoldsARelation)
{
    // A served station on the data folder, so the module opens its tables through the server.
    if (!station) station = std::make_unique<zv::test::ServedStation>(dataDir);
    ASSERT_TRUE(station->ok());
    createDictionaryTable("NMK50.DBF");
    createDictionaryTable("NMKAUDIT.DBF");
    createTable(dataFile("MAIN.DBF"), "KODE,C,5,0", {});
    appendRows(dataFile("MAIN.DBF"), {{{"KODE", "A1"}}, {{"KODE", "B2"}}});
    // Two-digit last year from the current clock; in 2026 this is "25", giving REF25.DBF.
    const QString lastYear = QString::number((zv::sys::Clock::current().today().year() - 1) % 100).rightJustified(2, QLatin1Char('0'));
    createTable(dataFile(("REF" + lastYear + ".DBF").toStdString()), "REF,C,5,0", {{"REFKEY", "REF"}});
    appendRows(dataFile(("REF" + lastYear + ".DBF").toStdString()), {R("A1")});
    zv::sys::TestDialogs dialogs;
    TestModule module;
    TableDataSet* main = module.AddTable(QStringLiteral("tMain"), QStringLiteral("MAIN"));
    module.Relations << QStringLiteral("REFyy;REFKEY;KODE");
    module.DoCreate();
    // MAIN has no file cursor, so reads go through the served database.
    ASSERT_EQ(main->cursor(), nullptr) << "the table is not on the server";
    ASSERT_TRUE(main->locate({QStringLiteral("KODE")}, {QStringLiteral("A1")}));
    // A1 appears only in last year's table, and REFyy finds it there; B2 appears in none.
    EXPECT_TRUE(module.HasRelatedData(*main));
    ASSERT_TRUE(main->locate({QStringLiteral("KODE")}, {QStringLiteral("B2")}));
    EXPECT_FALSE(module.HasRelatedData(*main));
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

} // namespace

/*
 * Exercises TdmLookup and the free lookup functions on a data folder. The LookupTest fixture fills
 * the folder with appendRows before openLookup opens the module, and its user rights and window
 * registry are shared by the calls. Code texts are read and written in NMK50, and a write asks
 * through TestDialogs when a record or the semaphore record is locked. Addressee names, keys,
 * status and mail come from NMKADR, NMK12 and NMK54. Record windows are built from factories
 * registered under a class name and open only when the user may read their area. The history
 * statement is a union of per-source selects, kept to the sources the user's rights allow, with
 * values bound as parameters.
 */
#include "LookupFixture.h"

#include "db/ServerConnection.h"
#include "sql/Connection.h"
#include "sys/testing/RecordingShell.h"
#include "sys/testing/TestDialogs.h"

#include <QSet>

#include <algorithm>

using zv::lookuptest::LookupTest;
using zv::lookuptest::Row;
using zv::sys::DialogButton;
using zv::sys::TestDialogs;

namespace {

// ---------------------------------------------------------------------------
// Code texts
// ---------------------------------------------------------------------------

TEST_F(LookupTest, NorwegianLettersOfTheDataFolderComeBackAsWritten)
{
    // TABID holds a right-aligned id seven characters wide, as in every NMK50 row here. The
    // Norwegian letters are checked along three paths: CodeText, the raw TEKST field and AdrName.
    appendRows("NMK50", {{{"T", "W"}, {"KODE", "P1"}, {"TEKST", "Per Prøvetaker Åsen"}, {"TABID", "      1"}}});
    appendRows("NMKADR", {{{"REKV", "100"}, {"VIRID", "      7"}, {"NAVN", "Miljøkontoret i Ås"}}});
    TdmLookup& l = openLookup();
    EXPECT_EQ(l.CodeText(QStringLiteral("W"), QStringLiteral("P1")), QStringLiteral("Per Prøvetaker Åsen"));
    // Scoping to W..W keeps only kind W, so first() lands on the one row; TEKST comes back blank
    // padded, hence the trim.
    l.tKoder->setScope(QStringLiteral("W"), QStringLiteral("W"));
    l.tKoder->first();
    ASSERT_FALSE(l.tKoder->eof());
    EXPECT_EQ(l.tKoder->field(QStringLiteral("TEKST")).asString().trimmed(), QStringLiteral("Per Prøvetaker Åsen"));
    QString name;
    AdrName(QStringLiteral("100"), false, name);
    EXPECT_EQ(name.trimmed(), QStringLiteral("Miljøkontoret i Ås"));
}

TEST_F(LookupTest, CodeTextFallsBackToTheDefaultForMissingOrBlankRecords)
{
    appendRows("NMK50", {{{"T", "*"}, {"KODE", "SMTPAD"}, {"TEKST", "smtp.kommune.no"}, {"TABID", "      1"}},
                         {{"T", "*"}, {"KODE", "FYLKEN"}, {"TEKST", ""}, {"TABID", "      2"}},
                         {{"T", "I"}, {"KODE", "ABC"}, {"TEKST", "Anne B. Carlsen"}, {"TABID", "      3"}}});
    TdmLookup& l = openLookup();
    const struct {
        const char* t;
        const char* kode;
        const char* defaultText;
        const char* expected;
    } cases[] = {
        {"*", "SMTPAD", "", "smtp.kommune.no"},
        {"*", "SMTPAD", "annet", "smtp.kommune.no"},
        {"*", "FYLKEN", "18", "18"},      // blank text
        {"*", "FYLKEN", "", ""},
        {"*", "IDENT", "1804", "1804"},   // missing record
        {"I", "ABC", "", "Anne B. Carlsen"},
        {"*", "ABC", "", ""},             // another kind's code
    };
    // GetCodeText must give back the index the table had, and this is checked after each call.
    l.tNmk50->setIndexName(QStringLiteral("TABID"));
    for (const auto& c : cases) {
        // Preset so that an empty result shows the output was written rather than left alone.
        QString text = QStringLiteral("stale");
        l.GetCodeText(QString::fromLatin1(c.t), QString::fromLatin1(c.kode), text, QString::fromLatin1(c.defaultText));
        EXPECT_EQ(text, QString::fromUtf8(c.expected)) << c.t << c.kode;
        EXPECT_EQ(l.tNmk50->indexName(), QStringLiteral("TABID")) << "the previous order comes back";
    }
}

// A setting longer than TEKST is read whole from MERKNAD, and only when it
// is asked for: through the server the shared settings' rows come without
// their memos, and each long one asked for costs one round trip more, once.
TEST_F(LookupTest, ALongSettingIsReadWholeAndOnlyTheMemosOfTheSettingsAskedForAreRead)
{
    // Repeated so it is longer than TEKST and must be stored in and read from MERKNAD. LANG2
    // differs only by its last character, so a swap of the two long settings would show.
    const QString longText = QStringLiteral("https://arkiv.kommune.no/dokumenter/felles/").repeated(3);
    TdmLookup& l = openLookup();
    ASSERT_TRUE(l.WriteCodeText(QStringLiteral("*"), QStringLiteral("LANG1"), longText));
    ASSERT_TRUE(l.WriteCodeText(QStringLiteral("*"), QStringLiteral("LANG2"), longText + QStringLiteral("2")));
    ASSERT_TRUE(l.WriteCodeText(QStringLiteral("*"), QStringLiteral("KORT"), QStringLiteral("kort")));
    // Clears cached server answers so the round trips are counted from a cold start.
    zv::db::forgetServerAnswers();
    const quint64 before = zv::db::serverRoundTrips();
    quint64 shortOnly = 0;
    quint64 oneLong = 0;
    {
        // Within one UserAction the second read of LANG1 costs no trip, so oneLong exceeds
        // shortOnly by exactly one although LANG1 is read twice.
        const zv::db::UserAction action;
        EXPECT_EQ(l.CodeText(QStringLiteral("*"), QStringLiteral("KORT")), QStringLiteral("kort"));
        shortOnly = zv::db::serverRoundTrips() - before;
        EXPECT_EQ(l.CodeText(QStringLiteral("*"), QStringLiteral("LANG1")), longText);
        EXPECT_EQ(l.CodeText(QStringLiteral("*"), QStringLiteral("LANG1")), longText);
        oneLong = zv::db::serverRoundTrips() - before;
    }
    // Read outside the action only for its value; its trip is not counted.
    EXPECT_EQ(l.CodeText(QStringLiteral("*"), QStringLiteral("LANG2")), longText + QStringLiteral("2"));
    // Round trips are only compared on a server connection; on a plain folder the counters are not
    // checked.
    if (ServerMode) {
        // The settings' rows (the scope's first move and the list), no memo.
        EXPECT_LE(shortOnly, 2u);
        EXPECT_EQ(oneLong - shortOnly, 1u);
    }
}

TEST_F(LookupTest, WriteCodeTextCreatesMissingRecordsWithTheirOwnIdAndUpdatesExistingOnes)
{
    // An existing record has id 41. The two settings written new get 42 and 43 in the order they
    // are written, while SMTPAD is updated in place.
    appendRows("NMK50", {{{"T", "*"}, {"KODE", "SMTPAD"}, {"TEKST", "gammel"}, {"TABID", "     41"}}});
    TdmLookup& l = openLookup();
    ASSERT_TRUE(l.WriteCodeText(QStringLiteral("*"), QStringLiteral("SMTPAD"), QStringLiteral("ny.server")));
    ASSERT_TRUE(l.WriteCodeText(QStringLiteral("*"), QStringLiteral("KONTOR"), QStringLiteral("100")));
    ASSERT_TRUE(l.WriteCodeText(QStringLiteral("*"), QStringLiteral("FYLKEN"), QStringLiteral("18")));
    EXPECT_EQ(l.CodeText(QStringLiteral("*"), QStringLiteral("SMTPAD")), QStringLiteral("ny.server"));
    EXPECT_EQ(l.CodeText(QStringLiteral("*"), QStringLiteral("KONTOR")), QStringLiteral("100"));
    EXPECT_EQ(l.CodeText(QStringLiteral("*"), QStringLiteral("FYLKEN")), QStringLiteral("18"));

    // One record per setting, each with a record id of its own.
    auto cursor = xb::Cursor::open(dataFile("NMK50.DBF"));
    const xb::Table& table = cursor->table();
    QStringList ids;
    // Reads the DBF file directly with a cursor, so the check sees the records on disk rather than
    // the module's view.
    for (bool ok = cursor->first(); ok; ok = cursor->next()) {
        if (table.fieldValue(cursor->record(), table.schema().find("T")).str == "*")
            ids << QString::fromStdString(table.fieldValue(cursor->record(), table.schema().find("TABID")).str);
    }
    EXPECT_EQ(ids, (QStringList{QStringLiteral("     41"), QStringLiteral("     42"), QStringLiteral("     43")}));
}

TEST_F(LookupTest, WriteCodeTextOnALockedRecordAsksAndWritesNothingWhenTheUserGivesUp)
{
    appendRows("NMK50", {{{"T", "*"}, {"KODE", "SMTPAD"}, {"TEKST", "gammel"}, {"TABID", "      1"}}});
    TdmLookup& l = openLookup();
    // A second dataset on the same folder holds the lock on record 1, the only record, as another
    // user would.
    zv::db::TableDataSet other;   // another workstation
    other.setDatabaseName(dataDir);
    other.setTableName(QStringLiteral("NMK50"));
    other.open();
    ASSERT_TRUE(other.lockRecord(1));
    TestDialogs dialogs;
    // Answering No gives up, so WriteCodeText returns false after one question.
    dialogs.answer(DialogButton::No);
    EXPECT_FALSE(l.WriteCodeText(QStringLiteral("*"), QStringLiteral("SMTPAD"), QStringLiteral("ny")));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Systemet er låst av en annen bruker. Prøve igjen?")});
    other.unlockRecord(1);
    // The old text is still there, and the failed write does not leave the table in edit state.
    EXPECT_EQ(l.CodeText(QStringLiteral("*"), QStringLiteral("SMTPAD")), QStringLiteral("gammel"));
    EXPECT_FALSE(l.tNmk50->editing());
}

TEST_F(LookupTest, ANewCodeRecordGetsItsIdOnlyUnderTheSemaphore)
{
    TdmLookup& l = openLookup();
    zv::db::TableDataSet other;   // another workstation holding the semaphore record
    other.setDatabaseName(dataDir);
    other.setTableName(QStringLiteral("NMK50"));
    other.setIndexName(QStringLiteral("NMK50"));
    other.open();
    // The semaphore record is found by TSemaphoreRecord::Key on the NMK50 index and held locked,
    // so a new code record cannot get its id.
    ASSERT_TRUE(other.findKey(TSemaphoreRecord::Key(), false));
    ASSERT_TRUE(other.lockRecord(other.recNo()));
    {
        TestDialogs dialogs;
        dialogs.answer(DialogButton::No);
        EXPECT_FALSE(l.WriteCodeText(QStringLiteral("*"), QStringLiteral("KONTOR"), QStringLiteral("100")));
        // This question differs from the one for a locked code record; a carriage return separates
        // its two parts.
        EXPECT_EQ(dialogs.texts().value(0), QStringLiteral("Posten er opptatt av en annen bruker\rPrøve igjen?"));
    }
    // An empty text shows that no KONTOR record was created while the id was out of reach.
    EXPECT_EQ(l.CodeText(QStringLiteral("*"), QStringLiteral("KONTOR")), QString());
    EXPECT_FALSE(l.tNmk50->editing());
    other.unlockRecord(other.recNo());
    // With the semaphore free, the same write goes through.
    EXPECT_TRUE(l.WriteCodeText(QStringLiteral("*"), QStringLiteral("KONTOR"), QStringLiteral("100")));
    EXPECT_EQ(l.CodeText(QStringLiteral("*"), QStringLiteral("KONTOR")), QStringLiteral("100"));
}

// ---------------------------------------------------------------------------
// Addressees
// ---------------------------------------------------------------------------

class AdrTest : public LookupTest {
protected:
    void SetUp() override
    {
        LookupTest::SetUp();
        // Addressee 100 has a trade code, a municipality, an e-mail address and inspection flag H.
        // Addressee 200 has NAVN2 and flag X. Addressee 300 has a NAVN ending in a hyphen and no
        // status records.
        appendRows("NMKADR", {
            {{"REKV", "100"}, {"VIRID", "      7"}, {"NAVN", "Hansen, Kari"}, {"NAVN2", ""}, {"BRANSJE", "B1"},
             {"KOMMUNENR", "1804"}, {"EPOST", "kari@firma.no"}, {"INSPSTED", "H"}},
            {{"REKV", "200"}, {"VIRID", "     12"}, {"NAVN", "Bodø kommune"}, {"NAVN2", "Miljørettet helsevern"},
             {"INSPSTED", "X"}},
            {{"REKV", "300"}, {"VIRID", "     13"}, {"NAVN", "Fisk-"}, {"NAVN2", " og vilt AS"}},
        });
        // Addressee 100 has two status records, and the one dated later carries G and an approval
        // end date; 200 has one record with letter Q.
        appendRows("NMK12", {
            {{"REKV", "100"}, {"DATO", "20200101"}, {"STATUS", "F"}, {"GODKJTIL", "20201231"}},
            {{"REKV", "100"}, {"DATO", "20220101"}, {"STATUS", "G"}, {"GODKJTIL", "20251231"}},
            {{"REKV", "200"}, {"DATO", "20210101"}, {"STATUS", "Q"}},
        });
        openLookup();
    }
};

TEST_F(AdrTest, NamesAndKeysByEitherKey)
{
    // Each key is tried as a REKV or as a VIRID. A VIRID matches given bare or padded to seven,
    // and ConvertAdrKey gives the other key: the padded VIRID or the REKV. The name is NAVN, a
    // blank and NAVN2, so an empty NAVN2 leaves a trailing blank. An unknown or empty key gives
    // empty strings.
    const struct {
        const char* key;
        bool byVirid;
        const char* name;
        const char* converted;
    } cases[] = {
        {"100", false, "Hansen, Kari ", "      7"},
        {"7", true, "Hansen, Kari ", "100"},
        {"      7", true, "Hansen, Kari ", "100"},
        {"200", false, "Bodø kommune Miljørettet helsevern", "     12"},
        {"999", false, "", ""},
        {"", false, "", ""},
        {"", true, "", ""},
    };
    for (const auto& c : cases) {
        QString name, converted;
        AdrName(QString::fromUtf8(c.key), c.byVirid, name);
        lookup->ConvertAdrKey(QString::fromUtf8(c.key), c.byVirid, converted, true);
        EXPECT_EQ(name, QString::fromUtf8(c.name)) << c.key;
        EXPECT_EQ(converted, QString::fromUtf8(c.converted)) << c.key;
    }
    // The trade name is BRANSJE padded to four, a slash, KOMMUNENR, a blank and the name as
    // AdrName gives it.
    QString trade;
    AdrTradeName(QStringLiteral("100"), false, trade);
    EXPECT_EQ(trade, QStringLiteral("B1  /1804 Hansen, Kari "));
}

TEST_F(AdrTest, LabelNameSwapsCommaNamesAndContinuesOrBreaksOnNavn2)
{
    // A NAVN with a comma has its two parts swapped around it. A NAVN ending in a hyphen loses the
    // hyphen and runs straight on into the trimmed NAVN2, while any other NAVN2 goes on a new line
    // after CR LF. A blank or unknown key clears the name.
    const struct {
        const char* rekv;
        const char* expected;
    } cases[] = {
        {"100", "Kari Hansen"},
        {"200", "Bodø kommune\r\nMiljørettet helsevern"},
        {"300", "Fiskog vilt AS"},
        {"  ", ""},
        {"404", ""},
    };
    for (const auto& c : cases) {
        QString name = QStringLiteral("stale");
        lookup->AdrLabelName(QString::fromUtf8(c.rekv), name);
        EXPECT_EQ(name, QString::fromUtf8(c.expected)) << c.rekv;
    }
}

TEST_F(AdrTest, StatusComesFromTheNewestStatusRecord)
{
    // The status comes from the NMK12 record with the latest DATO, so 100 reads G, not F. Full
    // with a date gives the text, "til" and GODKJTIL as day.month.year; full without a date gives
    // that date alone. A letter without a text, no records or an empty key give an empty string.
    const struct {
        const char* rekv;
        bool full;
        bool withDate;
        const char* expected;
    } cases[] = {
        {"100", false, false, "Godkjent"},
        {"100", true, true, "Godkjent til 31.12.2025"},
        {"100", true, false, "31.12.2025"},
        {"200", false, false, ""},   // a letter without a text
        {"300", false, false, ""},   // no status records
        {"", false, false, ""},
    };
    for (const auto& c : cases) {
        QString status = QStringLiteral("stale");
        lookup->GetAdrStatus(QString::fromLatin1(c.rekv), c.full, status, c.withDate);
        EXPECT_EQ(status, QString::fromUtf8(c.expected)) << c.rekv << c.full << c.withDate;
    }
    QString until;
    lookup->GetGodkjTil(QStringLiteral("100"), until);
    EXPECT_EQ(until, QStringLiteral("31.12.2025"));
    // No scope remains on tNMk12 after these calls.
    EXPECT_FALSE(lookup->tNMk12->hasScope());
}

TEST_F(AdrTest, InspectionSitesAndEmail)
{
    // INSPSTED H marks an inspection site and X does not; an empty key never does.
    EXPECT_TRUE(lookup->IsInspectionSite(QStringLiteral("100")));
    EXPECT_FALSE(lookup->IsInspectionSite(QStringLiteral("200")));
    EXPECT_FALSE(lookup->IsInspectionSite(QString()));
    QString epost;
    // Looked up by a bare VIRID; a missing addressee clears the output.
    lookup->GetAdrEmail(QStringLiteral("7"), true, epost);
    EXPECT_EQ(epost, QStringLiteral("kari@firma.no"));
    lookup->GetAdrEmail(QStringLiteral("404"), false, epost);
    EXPECT_EQ(epost, QString());
}

TEST(LookupEmail, AddressChecks)
{
    // In these cases an address is rejected when it lacks exactly one "@" with text before it,
    // holds a blank or two dots in a row, or has a part after "@" with no dot, fewer than four
    // characters or its dot in the last two. Underscore, hyphen and dot are accepted before the
    // "@".
    const struct {
        const char* address;
        bool valid;
    } cases[] = {
        {"ola@ab.no", true},       // five characters after "@", its "." third
        {"ola@a.no", true},
        {"ola@a.n", false},        // "." in the last two characters
        {"ola@a.b", false},        // three characters after "@"
        {"ola@abcde", false},      // no "."
        {"@kommune.no", false},
        {"ola", false},
        {"ola..nordmann@kommune.no", false},
        {"ola@kom@mune.no", false},
        {"ola nordmann@kommune.no", false},
        {"ola_n-o.x@kommune.no", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TdmLookup::IsValidEmail(QString::fromUtf8(c.address)), c.valid) << c.address;
}

TEST_F(LookupTest, RefCardClears)
{
    TdmLookup& l = openLookup();
    l.RefRekv = QStringLiteral("100");
    l.RefSaksbeh = QStringLiteral("ABC");
    l.RefRecNo = 12;
    l.ClearRefCard();
    EXPECT_TRUE(l.RefRekv.isEmpty());
    EXPECT_TRUE(l.RefSaksbeh.isEmpty());
    EXPECT_EQ(l.RefRecNo, -9);
}

// ---------------------------------------------------------------------------
// Record windows
// ---------------------------------------------------------------------------

struct FakeWindowLog {
    // made counts factory calls and shown counts ShowModal calls. shownAt holds the table's record
    // number at the last ShowModal, which shows where the lookup code put the table before showing
    // it.
    int made = 0;
    int shown = 0;
    uint32_t shownAt = 0;
};

// Records what the lookup code does with a window instead of showing anything; Kind gives the area
// whose rights the tests set.
class FakeWindow : public TLookupRecordWindow {
public:
    FakeWindow(TKind kind, zv::db::TableDataSet* table, FakeWindowLog& log) : kind_(kind), table_(table), log_(log)
    {
        ++log_.made;
    }
    TKind Kind() const override { return kind_; }
    QString Caption() const override { return QStringLiteral("Saksbehandler"); }
    zv::db::TableDataSet* Table() override { return table_; }
    void GotoRecord(uint32_t recNo) override
    {
        // Zero asks for no move, so the table stays where the caller left it.
        if (recNo)
            table_->gotoRecNo(recNo);
    }
    void BeginNew() override {}
    void ShowModal() override
    {
        ++log_.shown;
        log_.shownAt = table_->recNo();
    }

private:
    TKind kind_;
    zv::db::TableDataSet* table_;
    FakeWindowLog& log_;
};

TEST_F(LookupTest, ShowRecordOpensTheKindsWindowOnlyWithTheReadRightOfItsArea)
{
    appendRows("NMK50", {{{"T", "I"}, {"KODE", "ABC"}, {"TEKST", "Anne"}, {"TABID", "      1"}},
                         {{"T", "I"}, {"KODE", "XYZ"}, {"TEKST", "Xavier"}, {"TABID", "      2"}}});
    TdmLookup& l = openLookup();
    FakeWindowLog log;
    windows.Register(QStringLiteral("TfrmEdtSaksbeh"), [&] {
        return std::make_unique<FakeWindow>(akSaksbeh, l.tSaksbeh, log);
    });
    // Only the area's read bit decides, so every right except read is refused. The refusal comes
    // before the lookup, so a missing key without rights still gets the access message rather than
    // the not-found one.
    const struct {
        const char* name;
        uint8_t rights;
        const char* key;
        int shown;
        QStringList texts;
    } cases[] = {
        {"read right, found", rtRead, "XYZ", 1, {}},
        {"every right, found", 0xFF, "ABC", 1, {}},
        {"no read right", rtChange | rtCreate | rtDelete | rtSystem, "XYZ", 0,
         {QStringLiteral("Du har ikke adgang til denne rutinen!")}},
        {"no rights, missing record", 0, "QQQ", 0, {QStringLiteral("Du har ikke adgang til denne rutinen!")}},
        {"read right, missing record", rtRead, "QQQ", 0, {QStringLiteral("Fant ikke posten!")}},
    };
    for (const auto& c : cases) {
        // Every other area gets every right, so only the Saksbeh area's value can make a case
        // fail.
        user.Rights.fill(0xFF);
        user.Rights[size_t(akSaksbeh)] = c.rights;
        log = {};
        TestDialogs dialogs;
        // The name "Saksbeh" leads to the TfrmEdtSaksbeh factory registered above, and the key is
        // looked up in NMK50.
        ShowRecord(QStringLiteral("Saksbeh"), QString::fromLatin1(c.key), QStringLiteral("NMK50"));
        EXPECT_EQ(log.shown, c.shown) << c.name;
        EXPECT_EQ(dialogs.texts(), c.texts) << c.name;
        if (c.shown) {
            // When shown, the window's table stands on the record of the key.
            EXPECT_EQ(l.tSaksbeh->field(QStringLiteral("KODE")).asString(), QString::fromLatin1(c.key)) << c.name;
        }
    }
    // A kind nobody opens does nothing at all.
    log = {};
    ShowRecord(QStringLiteral("Ukjent"), QStringLiteral("ABC"), {});
    EXPECT_EQ(log.made, 0);
    // The factory captures this test's locals, so the name gets an empty factory before they go
    // out of scope.
    windows.Register(QStringLiteral("TfrmEdtSaksbeh"), {});
}

TEST(LookupWindows, NamesMapToTheirWindowClasses)
{
    // Names are matched with case, so "kommune" finds nothing. RecordKindWindow gives a class and
    // a kind prefix for some names, and refuses MHV although LookupWindowClass knows it.
    const struct {
        const char* name;
        const char* className;
    } cases[] = {
        {"Kommune", "TfrmEdtKommune"}, {"SakNew", "TfrmEdtSak"},   {"MHV", "TfrmEdtMhvMain"},
        {"BKoder", "TfrmEdtKoder"},    {"Us", "TfrmEdtMhvTabMhd"}, {"kommune", ""},
        {"Ukjent", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LookupWindowClass(QString::fromLatin1(c.name)), QString::fromLatin1(c.className)) << c.name;
    QString className, prefix;
    ASSERT_TRUE(RecordKindWindow(QStringLiteral("Tilsyn"), className, prefix));
    EXPECT_EQ(className, QStringLiteral("TfrmEdtMhvMain"));
    EXPECT_EQ(prefix, QString());
    ASSERT_TRUE(RecordKindWindow(QStringLiteral("Analyser"), className, prefix));
    EXPECT_EQ(prefix, QStringLiteral("E"));
    EXPECT_FALSE(RecordKindWindow(QStringLiteral("MHV"), className, prefix));
}

TEST_F(LookupTest, EditLookupTableRefusesATableThatIsNotOpen)
{
    TdmLookup& l = openLookup();
    FakeWindowLog log;
    windows.Register(QStringLiteral("TfrmEdtSaksbeh"), [&] {
        return std::make_unique<FakeWindow>(akSaksbeh, l.tSaksbeh, log);
    });
    // The table is never opened, so EditLookupTable must throw before any window is made and name
    // the table in the message.
    zv::db::TableDataSet closed;
    closed.setName(QStringLiteral("tLukket"));
    try {
        EditLookupTable(&closed, QStringLiteral("Saksbeh"));
        ADD_FAILURE() << "no exception";
    } catch (const TZvError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("tLukket er ikke åpen for oppslag!"));
    }
    EXPECT_EQ(log.shown, 0);
    windows.Register(QStringLiteral("TfrmEdtSaksbeh"), {});
}

// ---------------------------------------------------------------------------
// History
// ---------------------------------------------------------------------------

class HistoryTest : public LookupTest {
protected:
    void SetUp() override
    {
        // Creates tables a folder may lack, so THistorySources finds all of them.
        LookupTest::SetUp();
        for (const char* t : {"NMKMHT", "NMKMHP", "NMK24", "NMKJR"})
            createDictionaryTable(t);
        // Addressee 200 and some rows of other tables have a blank VIRID, and that must not make
        // them match each other.
        appendRows("NMKADR", {{{"REKV", "100"}, {"VIRID", "      7"}, {"NAVN", "Kari"}},
                              {{"REKV", "200"}, {"VIRID", ""}, {"NAVN", "Uten id"}}});
        appendRows("NMKMHT", {{{"TSNID", "     11"}, {"VIRID", "      7"}, {"TSNDATO", "20240105"}, {"GJELDER", "A"},
                               {"OMRADE", "Kjøkken"}, {"SAKSBEH", "ABC"}},
                              {{"TSNID", "     12"}, {"VIRID", "      8"}, {"TSNDATO", "20240106"}},
                              {{"TSNID", "     13"}, {"VIRID", ""}, {"TSNDATO", "20240107"}}});
        appendRows("NMKMHP", {{{"PLGID", "      1"}, {"TSNID", "     11"}, {"GJELDER", "Rengjøring"},
                               {"FHVDATO", "20240201"}}});
        appendRows("NMKSAK", {{{"SAKAAR", "2024"}, {"SAKNR", "00012"}, {"VIRID", "      7"}, {"TITTEL", "Klage"}},
                              {{"SAKAAR", "2024"}, {"SAKNR", "00013"}, {"VIRID", ""}, {"TITTEL", "Uten id"}}});
        appendRows("NMK01", {{{"AAR", "24"}, {"JRNLNR", "00005"}, {"REKV", "100"}, {"OVERSKRIFT", "Brev"}},
                             {{"AAR", "24"}, {"JRNLNR", "00006"}, {"ARKSTED", "100"}, {"OVERSKRIFT", "Om stedet"}},
                             {{"AAR", "24"}, {"JRNLNR", "00007"}, {"REKV", "101"}, {"OVERSKRIFT", "Annen"}}});
        appendRows("NMK10", {{{"REKV", "100"}, {"NR", "0001"}, {"STATUS", "U"}, {"SAKSBEH", "ABC"},
                              {"KONTAKT", "Telefon"}, {"DATO", "20240301"}},
                             {{"REKV", "200"}, {"NR", "0001"}, {"KONTAKT", "Annen"}}});
        appendRows("NMK24", {{{"PRVID", "    501"}, {"VIRID", "      7"}, {"REFERANSE", "Vannprøve"}},
                             {{"PRVID", "    502"}, {"VIRID", ""}, {"REFERANSE", "Uten id"}}});
        // Two-digit PAAR years 24 and 98 come out as 2024 and 1998 in the ID; code ZZ has no code
        // text.
        appendRows("NMKJR", {{{"PAAR", "24"}, {"JRNLNR", "0009"}, {"REKV", "100"}, {"OPPFOLGING", "K1"}},
                             {{"PAAR", "98"}, {"JRNLNR", "0010"}, {"REKV", "100"}, {"OPPFOLGING", "ZZ"}}});
        appendRows("NMK50", {{{"T", "L"}, {"KODE", "K1"}, {"TEKST", "Kontroll"}, {"TABID", "      1"}}});
        openLookup();
    }

    // The (ID, GJELDER) pairs the statement yields on the data folder.
    QSet<QString> run(const TSqlStatement& st)
    {
        QSet<QString> rows;
        // An empty statement gives no rows without opening a connection.
        if (st.IsEmpty())
            return rows;
        auto conn = zv::sql::Connection::openFolder(dataDir.toStdString());
        zv::sql::Query q = conn.prepare(st.Text().toStdString());
        // Each parameter is bound by its name as a character value.
        for (const auto& [name, value] : st.Parameters)
            q.bind(name.toStdString(), zv::sql::Value::chars(value.toString().toStdString()));
        const int id = q.columnIndex("ID");
        const int gjelder = q.columnIndex("GJELDER");
        while (q.next())
            rows << QString::fromStdString(q.value(id).text) + QLatin1Char('|')
                        + QString::fromStdString(q.value(gjelder).text);
        return rows;
    }
};

TEST_F(HistoryTest, TheUnionListsTheRowsTheUserMayRead)
{
    // Each ID is a source label with blanks, a hyphen and the row's key. The inspection GJELDER
    // joins GJELDER and OMRADE, and the contact ID carries REKV padded to six, NR, STATUS and
    // SAKSBEH. serie2's GJELDER stays empty because code ZZ has no text.
    const QString mhp = QStringLiteral("V/Pålegg       -     11|Rengjøring");
    const QString mht = QStringLiteral("Tilsyn             -     11|A Kjøkken");
    const QString sak = QStringLiteral("Sak           -202400012|Klage");
    const QString arkiv = QStringLiteral("Arkiv          -2400005|Brev");
    const QString bedr = QStringLiteral("BedrArkiv          -2400006|Om stedet");
    const QString kontakt = QStringLiteral("Kontakt     -100   0001UABC|Telefon");
    const QString lab = QStringLiteral("Lab           -    501|Vannprøve");
    const QString serie1 = QStringLiteral("Labserie      -20240009|Kontroll");
    const QString serie2 = QStringLiteral("Labserie      -19980010|");
    // Only the read bit counts. Mhv read adds the orders, inspections and NMK24 samples; archive
    // read adds the cases and both archive links; lab read adds the two series rows. The contact
    // row comes whatever the rights.
    const struct {
        const char* name;
        uint8_t mhv, arkiv, lab;
        QSet<QString> rows;
    } cases[] = {
        {"every right", rtRead, rtRead, rtRead, {mhp, mht, sak, arkiv, bedr, kontakt, lab, serie1, serie2}},
        {"no rights", 0, 0, 0, {kontakt}},
        {"archive only", 0, rtRead, 0, {sak, arkiv, bedr, kontakt}},
        {"inspections only", rtRead, 0, 0, {mhp, mht, kontakt, lab}},
        {"laboratory only", 0, 0, rtRead, {kontakt, serie1, serie2}},
        {"change without read", rtChange, rtChange | rtCreate, rtSystem, {kontakt}},
    };
    // InFolder checks which of the optional tables the folder holds; the assert shows all four
    // were found, so no source drops out.
    const THistorySources all = THistorySources::InFolder(dataDir);
    ASSERT_TRUE(all.HasNmkmhp && all.HasNmkmht && all.HasNmk24 && all.HasNmkjr);
    for (const auto& c : cases) {
        TSecClass u;
        u.Rights[size_t(akMhv)] = c.mhv;
        u.Rights[size_t(akArkiv)] = c.arkiv;
        u.Rights[size_t(akLab)] = c.lab;
        // The VIRID goes in padded to seven, as the rows store it.
        const TSqlStatement st = AdrHistoryStatement(QStringLiteral("100"), QStringLiteral("      7"), all, u);
        EXPECT_EQ(run(st), c.rows) << c.name << "\n" << st.Text().toStdString();
    }
}

TEST_F(HistoryTest, ValuesTravelAsParametersNeverAsText)
{
    // Pasted into the text, this value would widen the WHERE clause; as a parameter value it only
    // matches no REKV.
    const QString nasty = QStringLiteral("1\" OR 1=1 OR \"");
    const TSqlStatement st = AdrHistoryStatement(nasty, QString(), THistorySources::InFolder(dataDir), user);
    EXPECT_FALSE(st.Text().contains(QStringLiteral("OR 1=1")));
    EXPECT_TRUE(run(st).isEmpty());
}

TEST_F(HistoryTest, AnEmptyKeyOrAnAddresseeWithoutIdListsNoStrangersRows)
{
    // An empty or all-blank REKV gives an empty statement, which run turns into no rows.
    EXPECT_TRUE(AdrHistorySql(QString()).IsEmpty());
    EXPECT_TRUE(AdrHistorySql(QStringLiteral("   ")).IsEmpty());
    // Addressee 200 has no internal id: rows of others without one stay out.
    EXPECT_EQ(run(AdrHistorySql(QStringLiteral("200"))), (QSet<QString>{QStringLiteral("Kontakt     -200   0001|Annen")}));
    // Nine rows, as many as the every-right case above.
    EXPECT_EQ(run(AdrHistorySql(QStringLiteral("100"))).size(), 9);
}

TEST_F(HistoryTest, TheLinesKeepTheirShape)
{
    TSecClass u;
    u.Rights.fill(rtRead);
    // The VIRID is passed bare here because only the shape of the text is checked.
    const TSqlStatement st = AdrHistoryStatement(QStringLiteral("100"), QStringLiteral("7"),
                                                 THistorySources::InFolder(dataDir), u);
    // 2 * 8 + 5 + 2 is 23 lines. The WHERE lines checked end with a blank and are each followed by
    // a UNION line, except the last, which has no trailing blank.
    ASSERT_EQ(st.Lines.size(), 2 * 8 + 5 + 2);
    EXPECT_EQ(st.Lines[1], QStringLiteral(" WHERE NMKMHT.VIRID=:virid "));
    EXPECT_EQ(st.Lines[2], QStringLiteral(" UNION "));
    EXPECT_EQ(st.Lines[16], QStringLiteral(" WHERE NMK10.REKV=:rekv "));
    EXPECT_EQ(st.Lines[17], QStringLiteral(" UNION "));
    EXPECT_EQ(st.Lines.last(), QStringLiteral(" WHERE NMKJR.REKV=:rekv"));
}

// ---------------------------------------------------------------------------
// Mail links
// ---------------------------------------------------------------------------

TEST_F(LookupTest, MailToKontaktOpensTheAddressOrOffersTheRecord)
{
    // Addressee 100 has two contacts: ABC with an address and XYZ without.
    appendRows("NMK54", {{{"REKV", "100"}, {"INITIAL", "ABC"}, {"EPOST", "anne@kommune.no"}},
                         {{"REKV", "100"}, {"INITIAL", "XYZ"}, {"EPOST", ""}}});
    openLookup();
    zv::sys::RecordingShell shell;
    // The key is the REKV padded to six followed by the officer's initials; a found address is
    // opened as a mailto link through the shell.
    MailToKontakt(QStringLiteral("100   ABC"));
    ASSERT_EQ(shell.opened.size(), 1u);
    EXPECT_EQ(shell.opened[0].toString(), QStringLiteral("mailto:anne@kommune.no"));
    TestDialogs dialogs;
    dialogs.answer(DialogButton::No);
    // Without an address the user is asked whether to add one, and No leaves it.
    MailToKontakt(QStringLiteral("100   XYZ"));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Finner ikke e-mailadressen,\rvil du tilføye den nå?")});
    // An unknown key opens no mail.
    MailToKontakt(QStringLiteral("999"));
    EXPECT_EQ(shell.opened.size(), 1u);
}

} // namespace

namespace {

// ---------------------------------------------------------------------------
// Calculated fields and find settings
// ---------------------------------------------------------------------------

TEST_F(LookupTest, CalculatedFieldsReadTheirFixedPositions)
{
    // NMK52 knows postal code 8000 only, so addressee 200, with 9999, has no place.
    appendRows("NMK52", {{{"POSTNR", "8000"}, {"POSTSTED", "BODØ"}, {"KOMMUNENR", "1804"}, {"KOMMUNE", "Bodø"}}});
    appendRows("NMKADR", {{{"REKV", "100"}, {"VIRID", "      7"}, {"POSTNR", "8000"}},
                          {{"REKV", "200"}, {"VIRID", "      8"}, {"POSTNR", "9999"}}});
    //                        1234567890123456789012345678901234567890
    const std::string plsu = "mg/l    0.001             12501MET1    J";
    // By the ruler, PLSU holds the unit in positions 1–8, the format in 9–13, the price in 27–29,
    // the label in 30–31, a method code in 32–35 and J in 40 for accredited. The method code is
    // looked up as kind Z to give METODE, and DETEKSJON is the first five characters of DIVERSE.
    appendRows("NMK50", {{{"T", "E"}, {"KODE", "A1"}, {"PLSU", plsu}, {"DIVERSE", std::string("<0.1") + std::string(25, ' ') + "x"},
                          {"TABID", "      1"}},
                         {{"T", "E"}, {"KODE", "A2"}, {"PLSU", "g"}, {"TABID", "      2"}},
                         {{"T", "Z"}, {"KODE", "MET1"}, {"TEKST", "NS 4788"}, {"TABID", "      3"}},
                         {{"T", "N"}, {"KODE", "Ax"}, {"TEKST", "Note "}, {"PLSU", "med mer"}, {"TABID", "      4"}},
                         {{"T", "I"}, {"KODE", "ABCD"}, {"TEKST", "Kode med fire"}, {"TABID", "      5"}}});
    TdmLookup& l = openLookup();
    // Analysis keys are the kind letter followed by the code padded to six.
    ASSERT_TRUE(l.tAnalyser->findKey(QStringLiteral("EA1    "), true));
    const struct {
        const char* field;
        QVariant value;
    } a1[] = {
        {"BENEVNING", QStringLiteral("mg/l    ")}, {"DETEKSJON", QStringLiteral("<0.1 ")},
        {"FORMAT", QStringLiteral("0.001")},     {"PRIS", 125.0},
        {"ETIKETT", QStringLiteral("01")},       {"METODE", QStringLiteral("NS 4788")},
        {"AKKREDITERT", true},                   {"FOTNOTE", QStringLiteral("Notemed mer")},
    };
    // FOTNOTE joins the note's TEKST, without its trailing blank, to its PLSU.
    for (const auto& c : a1)
        EXPECT_EQ(l.tAnalyser->field(QString::fromLatin1(c.field)).value(), c.value) << c.field;
    ASSERT_TRUE(l.tAnalyser->findKey(QStringLiteral("EA2    "), true));
    // A PLSU of just "g" leaves no J, no method and no note.
    EXPECT_EQ(l.tAnalyser->field(QStringLiteral("AKKREDITERT")).value(), QVariant(false));
    EXPECT_EQ(l.tAnalyser->field(QStringLiteral("FOTNOTE")).asString(), QString());
    EXPECT_EQ(l.tAnalyser->field(QStringLiteral("METODE")).asString().trimmed(), QString());

    ASSERT_TRUE(l.tNyRekv->findKey(QStringLiteral("IABCD  "), true));
    // KODE2 is the code from its third character on.
    EXPECT_EQ(l.tNyRekv->field(QStringLiteral("KODE2")).asString(), QStringLiteral("CD"));

    ASSERT_TRUE(l.tNMKAdrVirid->findKey(QStringLiteral("      7"), true));
    // STED comes from NMK52 by the addressee's POSTNR. An unknown code gives the text "Finnes
    // ikke" there, while tNMkadr's POSTSTED stays null.
    EXPECT_EQ(l.tNMKAdrVirid->field(QStringLiteral("STED")).asString(), QStringLiteral("BODØ"));
    ASSERT_TRUE(l.tNMKAdrVirid->findKey(QStringLiteral("      8"), true));
    EXPECT_EQ(l.tNMKAdrVirid->field(QStringLiteral("STED")).asString(), QStringLiteral("Finnes ikke"));
    ASSERT_TRUE(l.tAdr->findKey(QStringLiteral("100   "), true));
    EXPECT_EQ(l.tAdr->field(QStringLiteral("Sted")).asString(), QStringLiteral("BODØ"));
    ASSERT_TRUE(l.tNMkadr->findKey(QStringLiteral("100   "), true));
    EXPECT_EQ(l.tNMkadr->field(QStringLiteral("POSTSTED")).asString().trimmed(), QStringLiteral("BODØ"));
    ASSERT_TRUE(l.tNMkadr->findKey(QStringLiteral("200   "), true));
    EXPECT_TRUE(l.tNMkadr->field(QStringLiteral("POSTSTED")).isNull());

    QString poststed, kommune;
    // Direct lookups by postal code and by municipality number.
    l.GetPoststed(QStringLiteral("8000"), poststed);
    l.GetKommune(QStringLiteral("1804"), kommune);
    EXPECT_EQ(poststed, QStringLiteral("BODØ"));
    EXPECT_EQ(kommune, QStringLiteral("Bodø"));
}

TEST(LookupFind, NamesGiveTheirTablesAndKinds)
{
    // Each name gives the table to search, the kind prefix of the tKoder rows and the result key.
    // Prefixes are case-sensitive, so Kjede and Provetager search different kinds; Land has no
    // labels.
    const struct {
        const char* name;
        const char* table;
        const char* prefix;
        const char* key;
        int labels;
    } cases[] = {
        {"Post", "tbPost", "", "Postnr", 2},        {"Kommune", "tKommune", "", "Kommunenr", 2},
        {"Analyser", "tAnalyser", "E", "Kode", 3},  {"Land", "tNMKLAND", "", "Kode", 0},
        {"Kjede", "tKoder", "w", "Kode", 2},        {"Provetager", "tKoder", "W", "Kode", 2},
        {"OneTwo", "tKoder", "A", "Kode", 2},       {"QKoder", "tKoder", "Q", "Kode", 2},
    };
    for (const auto& c : cases) {
        TLookupFind find;
        ASSERT_TRUE(LookupFindSettings(QString::fromLatin1(c.name), find)) << c.name;
        EXPECT_EQ(find.Table, QString::fromLatin1(c.table)) << c.name;
        EXPECT_EQ(find.Prefix, QString::fromLatin1(c.prefix)) << c.name;
        EXPECT_EQ(find.ResultKey, QString::fromLatin1(c.key)) << c.name;
        EXPECT_EQ(find.Labels.size(), c.labels) << c.name;
    }
    TLookupFind find;
    // Saksbeh has no search settings.
    EXPECT_FALSE(LookupFindSettings(QStringLiteral("Saksbeh"), find));
}

// ---------------------------------------------------------------------------
// Reminders, inspections, editing a lookup table
// ---------------------------------------------------------------------------

TEST_F(LookupTest, RemindersOfferToCloseOnlyToUsersWithTheStatusRight)
{
    // Of 100's records, only the first is open (status U) and has A in POPUP. The second lacks A
    // and the third has status F, so a single reminder shows.
    appendRows("NMK10", {{{"REKV", "100"}, {"NR", "0001"}, {"STATUS", "U"}, {"POPUP", "AT"}},
                         {{"REKV", "100"}, {"NR", "0002"}, {"STATUS", "U"}, {"POPUP", "L"}},
                         {{"REKV", "100"}, {"NR", "0003"}, {"STATUS", "F"}, {"POPUP", "A"}},
                         {{"REKV", "101"}, {"NR", "0001"}, {"STATUS", "U"}, {"POPUP", "A"}}});
    TdmLookup& l = openLookup();
    // With read but no status right on the Tabell area, the reminder is shown as a plain message.
    user.Rights[size_t(akTabell)] = rtRead;
    {
        TestDialogs dialogs;
        l.ShowReminders(QStringLiteral("100"), QLatin1Char('A'));
        ASSERT_EQ(dialogs.shown().size(), 1u);
        EXPECT_EQ(dialogs.shown()[0].message.caption, QStringLiteral("Kontakt - melding"));
    }
    // With the status right the user is offered to close the reminder, and Yes closes it.
    user.Rights[size_t(akTabell)] = rtRead | rtStatus;
    {
        TestDialogs dialogs;
        dialogs.answer(DialogButton::Yes);
        l.ShowReminders(QStringLiteral("100"), QLatin1Char('A'));
        ASSERT_EQ(dialogs.shown().size(), 1u);
        EXPECT_EQ(dialogs.shown()[0].message.caption, QStringLiteral("Påminnelse"));
    }
    TestDialogs none;   // the reminder was closed: nothing more to show
    l.ShowReminders(QStringLiteral("100"), QLatin1Char('A'));
    // An empty REKV shows nothing either.
    l.ShowReminders(QString(), QLatin1Char('A'));
    EXPECT_TRUE(none.shown().empty());
}

TEST_F(LookupTest, OpenInspectionStartsANewInspectionForTheCardsSite)
{
    createDictionaryTable("NMKMHT");
    appendRows("NMKADR", {{{"REKV", "100"}, {"VIRID", "      7"}}});
    appendRows("NMKMHT", {{{"TSNID", "     11"}, {"VIRID", "      7"}}});
    TdmLookup& l = openLookup();
    zv::db::TableDataSet inspections;
    inspections.setDatabaseName(dataDir);
    inspections.setTableName(QStringLiteral("NMKMHT"));
    inspections.open();
    FakeWindowLog log;
    // BeginNew appends, so the new inspection row is in insert state when the window is shown.
    class InspectionWindow : public FakeWindow {
    public:
        using FakeWindow::FakeWindow;
        void BeginNew() override { Table()->append(); }
    };
    windows.Register(QStringLiteral("TfrmEdtMhvMain"), [&] {
        return std::make_unique<InspectionWindow>(akMhv, &inspections, log);
    });
    // With no RefArksted on the reference card, no window is made.
    l.OpenInspection(0, {});
    EXPECT_EQ(log.made, 0) << "no site on the reference card";
    l.RefArksted = QStringLiteral("100");
    l.RefSaksbeh = QStringLiteral("ABC");
    l.OpenInspection(0, {});
    EXPECT_EQ(log.shown, 1);
    EXPECT_EQ(inspections.state(), zv::db::DataSetState::Insert);
    // The new row takes the site's VIRID through REKV 100 and the officer from RefSaksbeh.
    EXPECT_EQ(inspections.field(QStringLiteral("VIRID")).asString(), QStringLiteral("      7"));
    EXPECT_EQ(inspections.field(QStringLiteral("SAKSBEH")).asString(), QStringLiteral("ABC"));
    inspections.cancel();
    // Without the mhv right, even opening an existing inspection by its TSNID is refused with the
    // access message.
    user.Rights[size_t(akMhv)] = 0;
    TestDialogs dialogs;
    l.OpenInspection(1, QStringLiteral("     11"));
    EXPECT_EQ(log.shown, 1);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Du har ikke adgang til denne rutinen!")});
    windows.Register(QStringLiteral("TfrmEdtMhvMain"), {});
}

struct AddCase {
    const char* name;
    bool scoped;        // the table is scoped to the kind, as the search dialog leaves it
    const char* added;  // the kind of the record the window adds; nullptr: none
    const char* endsOn; // the KODE the table stands on afterwards
};

// The table the window was opened from ends on the record the window added,
// also when deleted records and a scope make the visible count differ from
// the record numbers; a record the scope hides, or none, leaves it where it
// was.
TEST_F(LookupTest, EditLookupTableEndsOnTheRecordTheWindowAdded)
{
    // Record 2 (B9) is marked deleted below, so B2's record number and its visible position
    // differ.
    appendRows("NMK50", {{{"T", "B"}, {"KODE", "B1"}, {"TEKST", "Bakeri"}, {"TABID", "      1"}},
                         {{"T", "B"}, {"KODE", "B9"}, {"TEKST", "Slettet"}, {"TABID", "      2"}},
                         {{"T", "B"}, {"KODE", "B2"}, {"TEKST", "Butikk"}, {"TABID", "      3"}},
                         {{"T", "D"}, {"KODE", "D1"}, {"TEKST", "Drikkevann"}, {"TABID", "      4"}},
                         {{"T", "h"}, {"KODE", "SEMAFO"}, {"TEKST", ""}, {"TABID", "      5"}}});
    {
        auto cursor = xb::Cursor::open(dataFile("NMK50.DBF"));
        // Marks record 2 deleted in the file before the module opens it.
        cursor->table().setDeleted(2, true);
    }
    TdmLookup& l = openLookup();
    zv::db::TableDataSet own;   // the window's own table
    own.setDatabaseName(dataDir);
    own.setTableName(QStringLiteral("NMK50"));
    own.setIndexName(QStringLiteral("NMK50"));
    // Where the table ends is what counts here: each case adds the same code,
    // which the rules of the code table would refuse the second time.
    own.setGuarded(false);
    own.open();
    FakeWindowLog log;
    class AddingWindow : public FakeWindow {
    public:
        // The window works on own, a second dataset on NMK50, so tKoder must find the added row by
        // itself.
        AddingWindow(zv::db::TableDataSet* t, FakeWindowLog& log, const char* kind)
            : FakeWindow(akTabell, t, log), kind_(kind) {}
        void ShowModal() override
        {
            FakeWindow::ShowModal();
            if (!kind_)
                return;
            // Appends a record of the case's kind with the kind letter followed by 0 as its code,
            // for example B0.
            Table()->append();
            Table()->field(QStringLiteral("T")).setValue(QLatin1String(kind_));
            Table()->field(QStringLiteral("KODE")).setValue(QLatin1String(kind_) + QStringLiteral("0"));
            Table()->post();
        }

    private:
        const char* kind_;
    };
    const AddCase cases[] = {
        {"nothing added", false, nullptr, "B2"},
        {"added, whole table", false, "B", "B0"},
        {"added, scoped to the kind", true, "B", "B0"},
        {"added outside the scope", true, "D", "B2"},
    };
    for (const AddCase& c : cases) {
        windows.Register(QStringLiteral("TfrmEdtBransjer"), [&] {
            return std::make_unique<AddingWindow>(&own, log, c.added);
        });
        if (c.scoped)
            l.tKoder->setScope(QStringLiteral("B"), QStringLiteral("B"));
        // Before each case tKoder stands on B2, scoped to kind B in the scoped cases.
        ASSERT_TRUE(l.tKoder->findKey(QStringLiteral("BB2    "), true)) << c.name;
        const uint32_t before = l.tKoder->recNo();
        EditLookupTable(l.tKoder, QStringLiteral("Bransje"));
        // shownAt is own's record number, so matching tKoder's shows the window was moved there
        // through GotoRecord, the only way FakeWindow moves its table, before it was shown.
        EXPECT_EQ(log.shownAt, before) << c.name << ": the window starts on the table's record";
        // B0 is found whether or not tKoder is scoped. D0 lies outside the B scope, and with
        // nothing added tKoder stays on B2.
        EXPECT_EQ(l.tKoder->field(QStringLiteral("KODE")).asString().trimmed(), QLatin1String(c.endsOn)) << c.name;
        // Cleared each round so the next case starts unscoped.
        l.tKoder->clearScope();
    }
    windows.Register(QStringLiteral("TfrmEdtBransjer"), {});
}

} // namespace

namespace {

TEST_F(LookupTest, MailToSaksbehUsesTheOfficersContactEntryAtTheOwnOffice)
{
    // The KONTOR setting names the own office, addressee 100.
    appendRows("NMK50", {{{"T", "*"}, {"KODE", "KONTOR"}, {"TEKST", "100"}, {"TABID", "      1"}}});
    appendRows("NMK54", {{{"REKV", "100"}, {"INITIAL", "ABC"}, {"EPOST", "anne@kommune.no"}},
                         {{"REKV", "200"}, {"INITIAL", "XYZ"}, {"EPOST", "x@annet.no"}}});
    openLookup();
    zv::sys::RecordingShell shell;
    MailToSaksbeh(QStringLiteral("ABC"));
    ASSERT_EQ(shell.opened.size(), 1u);
    EXPECT_EQ(shell.opened[0].toString(), QStringLiteral("mailto:anne@kommune.no"));
    TestDialogs dialogs;
    dialogs.answer(DialogButton::Cancel);
    // Cancel adds nothing and opens no mail.
    MailToSaksbeh(QStringLiteral("XYZ"));   // an entry of another office does not count
    // The wording differs from the question MailToKontakt asks.
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Finner ikke e-mailadressen,\rvil du tilføye det nå ?")});
    EXPECT_EQ(shell.opened.size(), 1u);
}

} // namespace

namespace {

TEST_F(LookupTest, LookupCodeGivesTheChosenCodeAndNothingWhenCancelled)
{
    appendRows("NMK50", {{{"T", "B"}, {"KODE", "B1"}, {"TEKST", "Bakeri"}, {"TABID", "      1"}},
                         {{"T", "D"}, {"KODE", "D1"}, {"TEKST", "Drikkevann"}, {"TABID", "      2"}}});
    TdmLookup& l = openLookup();
    FakeWindowLog log;
    windows.Register(QStringLiteral("TfrmEdtBransjer"), [&] {
        return std::make_unique<FakeWindow>(akTabell, l.tKoder, log);
    });
    const struct {
        const char* name;
        std::optional<QString> answer;
        const char* code;
        int windows;
    } cases[] = {
        {"Bransje", QStringLiteral("B1"), "B1", 1},
        {"Bransje", std::nullopt, "", 0},   // cancelled
        {"Saksbeh", QStringLiteral("ABC"), "", 0},   // no search dialog for this name
    };
    for (const auto& c : cases) {
        log = {};
        QStringList seen;
        // The dialog function lists the codes it is offered and answers with the case's choice,
        // nullopt meaning cancel; the previous function is put back after each call.
        TLookupDialog previous = SetLookupDialog([&](const TLookupDialogRequest& r) {
            for (r.Table->first(); !r.Table->eof(); r.Table->next())
                seen << r.Table->field(QStringLiteral("KODE")).asString();
            return c.answer;
        });
        QString code = QStringLiteral("stale");
        // A chosen code also shows the kind's window once. Cancelling shows none and clears the
        // code, as does a name without search settings.
        l.LookupCode(QString::fromLatin1(c.name), code);
        SetLookupDialog(previous);
        EXPECT_EQ(code, QString::fromLatin1(c.code)) << c.name;
        EXPECT_EQ(log.shown, c.windows) << c.name;
        if (c.code[0]) {
            // Only B1 is offered, so the table was scoped to kind B; the scope is gone afterwards.
            EXPECT_EQ(seen, QStringList{QStringLiteral("B1")}) << "only the name's code kind is offered";
        }
        EXPECT_FALSE(l.tKoder->hasScope());
    }
    windows.Register(QStringLiteral("TfrmEdtBransjer"), {});
}

} // namespace

namespace {

TEST_F(HistoryTest, AQueryDatasetRunsTheStatementWithItsValues)
{
    zv::db::SqlDataSet query;
    query.setConnection(std::make_shared<zv::sql::Connection>(zv::sql::Connection::openFolder(dataDir.toStdString())));
    // ApplyTo gives the dataset the statement text and its parameters, and addressee 100 yields
    // nine rows.
    AdrHistorySql(QStringLiteral("100")).ApplyTo(query);
    query.open();
    EXPECT_EQ(query.recordCount(), 9);
    // With the new values applied, refresh reruns the query, and addressee 200 yields only its
    // contact row.
    AdrHistorySql(QStringLiteral("200")).ApplyTo(query);
    query.refresh();
    ASSERT_EQ(query.recordCount(), 1);
    EXPECT_EQ(query.field(QStringLiteral("GJELDER")).asString(), QStringLiteral("Annen"));
}

} // namespace

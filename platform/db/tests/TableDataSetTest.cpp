// The table dataset over real files: conversions, writes that reach the file,
// record locks between two datasets (two stations), changes by others,
// orders, scopes, filters, seeks, binders and the grid over 100,000 records.
#include "TestTables.h"

#include "db/FieldBinder.h"
#include "db/EngineSettings.h"
#include "db/GridModel.h"
#include "db/TableDataSet.h"
#include "db/TextFit.h"

#include "sys/ScriptedDialogs.h"
#include "xbase/CdxJournal.h"
#include "xbase/Cursor.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace zv::db;

namespace {

// Makes a KUNDE.DBF table with seven fields of different kinds and two tags in a temporary folder.
// It then appends three records through a TableDataSet: record 1 Ødegård, record 2 Aas, record 3
// Berg. The tests check how TableDataSet reads, converts and writes those records. open() can be
// called again for a second dataset on the same file, which the tests use as another station. That
// dataset's view is stale until refresh, its edits meet the first one's record locks, and its
// writes are caught at post. The dialogs are scripted, so a message meant for the user is
// collected instead of shown.
class Tables : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The definition reads in groups of name, type, length and decimals.
        xb::Table::create(path("KUNDE.DBF"),
                          xb::Table::parseFieldDefinitions(
                              "NAVN,C,20,0,POSTNR,C,4,0,BELOP,N,10,2,ANTALL,N,5,0,DATO,D,8,0,AKTIV,L,1,0,MERKNAD,M,10,0"));
        {
            auto c = xb::Cursor::open(path("KUNDE.DBF"));
            c->createTag({"NAVN", "NAVN", "", false, false});
            c->createTag({"POSTNR", "POSTNR+NAVN", "", false, false});
        }
        ds = open();
        add("Ødegård", "7010", 12.5, 3, QDate(2026, 5, 17), true, "første linje\nandre");
        add("Aas", "5003", 0, 0, QDate(), false, "");
        add("Berg", "7010", 100, 1, QDate(1999, 12, 31), true, "");
        ds->first();
    }

    std::string path(const char* name) const { return dir.filePath(name).toStdString(); }

    std::unique_ptr<TableDataSet> open()
    {
        auto t = std::make_unique<TableDataSet>();
        t->setName("tKunde");
        t->setDatabaseName(dir.path());
        t->setTableName("kunde.dbf");
        t->open();
        return t;
    }

    void add(const char* navn, const char* postnr, double belop, int antall, QDate dato, bool aktiv, const char* memo)
    {
        ds->append();
        ds->field("NAVN").setValue(QString::fromUtf8(navn));
        ds->field("POSTNR").setValue(postnr);
        ds->field("BELOP").setValue(belop);
        ds->field("ANTALL").setValue(antall);
        ds->field("DATO").setValue(dato);
        ds->field("AKTIV").setValue(aktiv);
        ds->field("MERKNAD").setValue(QString::fromUtf8(memo));
        ds->post();
    }

    // Walks from first to eof, so it leaves the dataset past its last record.
    QString names(TableDataSet& t)
    {
        QStringList s;
        for (t.first(); !t.eof(); t.next()) s << t.field("NAVN").asString();
        return s.join(",");
    }

    QTemporaryDir dir;
    std::unique_ptr<TableDataSet> ds;
    zv::sys::ScriptedDialogs dialogs;
    zv::sys::ScopedDialogs scoped{dialogs};
};

} // namespace

TEST_F(Tables, FieldsAndValuesComeFromTheFile)
{
    // A second dataset reads back what the fixture wrote, so the values come from the file.
    auto t = open();
    EXPECT_EQ(t->fieldNames(), QStringList({"NAVN", "POSTNR", "BELOP", "ANTALL", "DATO", "AKTIV", "MERKNAD"}));
    struct Expect {
        const char* field;
        FieldType type;
        QVariant value;
    };
    const Expect cases[] = {
        {"NAVN", FieldType::String, QString::fromUtf8("Ødegård")},
        {"POSTNR", FieldType::String, QString("7010")},
        {"BELOP", FieldType::Float, 12.5},
        {"ANTALL", FieldType::Integer, qlonglong(3)},
        {"DATO", FieldType::Date, QDate(2026, 5, 17)},
        {"AKTIV", FieldType::Boolean, true},
        {"MERKNAD", FieldType::Memo, QString::fromUtf8("første linje\nandre")},
    };
    for (const Expect& e : cases) {
        SCOPED_TRACE(e.field);
        EXPECT_EQ(t->field(e.field).type(), e.type);
        EXPECT_EQ(t->field(e.field).value(), e.value);
    }
    EXPECT_EQ(t->field("NAVN").size(), 20);
    t->next();
    // Aas was written with QDate(), which reads back as null.
    EXPECT_TRUE(t->field("DATO").isNull());
    EXPECT_EQ(t->recNo(), 2u);
    // The text is stored in CP850 on the file.
    auto c = xb::Cursor::open(path("KUNDE.DBF"));
    c->go(1);
    EXPECT_EQ(c->record().fieldValue(0).str.substr(0, 7), std::string("\x9D" "deg\x86rd"));
}

TEST_F(Tables, ABlankNumberIsToldApartFromAWrittenZero)
{
    ds->append();
    ds->field("NAVN").setValue(QStringLiteral("Dahl"));
    // Dahl is posted with only NAVN set, so BELOP and DATO are never written for it.
    ds->post();
    auto t = open();
    const struct {
        const char* navn;
        bool belopBlank, datoBlank;
    } cases[] = {{"Dahl", true, true}, {"Aas", false, true}, {"Berg", false, false}};
    for (const auto& c : cases) {
        ASSERT_TRUE(t->locate({"NAVN"}, {QString::fromLatin1(c.navn)})) << c.navn;
        // Dahl and Aas both read BELOP as 0; only storedBlank tells Dahl's unwritten field from
        // Aas's written zero, while an empty date counts as blank for both.
        EXPECT_EQ(t->field("BELOP").asFloat(), t->field("NAVN").asString() == "Berg" ? 100.0 : 0.0) << c.navn;
        EXPECT_EQ(t->storedBlank("BELOP"), c.belopBlank) << c.navn;
        EXPECT_EQ(t->storedBlank("DATO"), c.datoBlank) << c.navn;
        EXPECT_FALSE(t->storedBlank("NAVN")) << c.navn;
    }
}

TEST_F(Tables, WritesReachTheFileAndASecondDataSetSeesThemAfterRefresh)
{
    auto other = open();
    ds->edit();
    ds->field("POSTNR").setValue("9999");
    ds->post();
    // The post reached the file, but the other dataset keeps what it read until refresh; its
    // record count also stays at 3 until then.
    EXPECT_EQ(other->field("POSTNR").asString(), "7010");
    other->refresh();
    EXPECT_EQ(other->field("POSTNR").asString(), "9999");
    add("Ny", "0001", 1, 1, QDate(), false, "");
    EXPECT_EQ(other->recordCount(), 3);
    other->refresh();
    EXPECT_EQ(other->recordCount(), 4);
}

TEST_F(Tables, MemoEditsReachTheFile)
{
    // The second record, Aas, gets the new memo, and the first record's memo must stay as it was.
    ds->next();
    ds->edit();
    ds->field("MERKNAD").setValue(QString::fromUtf8("ny merknad\nmed æøå"));
    ds->post();
    auto other = open();
    other->next();
    EXPECT_EQ(other->field("MERKNAD").asString(), QString::fromUtf8("ny merknad\nmed æøå"));
    other->first();
    EXPECT_EQ(other->field("MERKNAD").asString(), QString::fromUtf8("første linje\nandre"));
}

TEST_F(Tables, TextWithoutOemTranslationIsWindows1252)
{
    TableDataSet ansi;
    ansi.setDatabaseName(dir.path());
    ansi.setTableName("KUNDE");
    // Without OEM translation the dataset writes its text in the Win1252 code page.
    ansi.setOemTranslate(false);
    ansi.open();
    EXPECT_EQ(ansi.codePage(), zv::db::CodePage::Win1252);
    ansi.edit();
    ansi.field("NAVN").setValue(QString::fromUtf8("Ærø"));
    ansi.post();
    auto c = xb::Cursor::open(path("KUNDE.DBF"));
    c->go(1);
    EXPECT_EQ(c->record().fieldValue(0).str.substr(0, 3), std::string("\xC6r\xF8"));
}

TEST_F(Tables, BinderEditsReachTheFile)
{
    auto other = open();
    DataSource src(ds.get());
    QLineEdit navn;
    QDateEdit dato;
    QCheckBox aktiv;
    LineEditBinder b1(&navn, &src, "NAVN");
    DateEditBinder b2(&dato, &src, "DATO");
    CheckBoxBinder b3(&aktiv, &src, "AKTIV");
    // The binder takes the line edit's maximum length from the field size, 20.
    EXPECT_EQ(navn.maxLength(), 20);
    navn.selectAll();
    // The three widget changes reach the record buffer through the binders, and the single post
    // below writes them all; AKTIV was true, so the click makes it false.
    QTest::keyClicks(&navn, "Østby");
    dato.setDate(QDate(2027, 1, 31));
    aktiv.click();
    ds->post();
    EXPECT_EQ(other->field("NAVN").asString(), "Ødegård");
    other->refresh();
    EXPECT_EQ(other->field("NAVN").asString(), "Østby");
    EXPECT_EQ(other->field("DATO").asDate(), QDate(2027, 1, 31));
    EXPECT_FALSE(other->field("AKTIV").asBoolean());
}

TEST_F(Tables, LockedRecordRefusesASecondStationsEdit)
{
    auto other = open();
    ds->edit();
    // Entering edit locks record 1 on the file, so a second dataset on the same file is refused.
    EXPECT_TRUE(ds->isRecordLocked(1));
    try {
        other->edit();
        FAIL() << "edit was not refused";
    } catch (const LockError& e) {
        EXPECT_EQ(e.message(), "Post nr. 1 i KUNDE.DBF er låst av en annen bruker!");
        EXPECT_EQ(e.kind(), xb::Error::Kind::Locked);
        EXPECT_EQ(e.recno(), 1u);
    }
    // The refused edit leaves the other dataset browsing, and the same lock refuses its delete.
    EXPECT_EQ(other->state(), DataSetState::Browse);
    EXPECT_THROW(other->deleteRecord(), LockError);
    ds->field("ANTALL").setValue(4);
    ds->post();
    // The post writes the record and frees the lock; the other dataset's edit then reads the
    // record afresh and sees 4 without a refresh.
    EXPECT_FALSE(ds->isRecordLocked(1));
    other->edit();
    EXPECT_EQ(other->field("ANTALL").asInteger(), 4);
    other->cancel();
    EXPECT_FALSE(other->isRecordLocked(1));
}

// An append a program that died had written without its keys, with the
// trace it left in the index's journal; another station holds the record's
// lock. The open cannot mend it: the user is told, the trace list keeps it,
// and the table refuses writes. Once the lock is gone the next open mends it.
TEST_F(Tables, AnIndexChangeADeadProgramCutOffIsMendedOrTheTableIsReadOnlyWithAWord)
{
    // Closes the fixture's dataset so the raw table below is the only writer.
    ds.reset();
    {
        auto t = xb::Table::open(path("KUNDE.DBF"));
        xb::Record r = t->blank();
        t->setValue(r, 0, xb::Value::chars("Dahl"));
        t->setValue(r, 1, xb::Value::chars("0150"));
        // Appended through the table alone, record 4 gets no index keys.
        EXPECT_EQ(t->append(r), 4u);
        xb::CdxJournal journal;
        journal.openForWriting(xb::CdxJournal::pathFor(path("KUNDE.CDX")), 0644);
        journal.read();
        const char appendOfRecord4[] = {4, 0, 0, 0, 4, 0, 0, 0};
        journal.append('A', std::string_view(appendOfRecord4, sizeof appendOfRecord4));
    }
    QStringList traced;
    // Collects the engine's trace lines for the open below.
    setEngineTrace([&](const QString& line) { traced << line; });
    {
        auto station = xb::Table::open(path("KUNDE.DBF"));
        // Another station holds record 4's lock, so the open cannot add its keys.
        ASSERT_TRUE(station->lockRecord(4));
        auto t = open();
        // One dialog tells the user the table is open only for reading, and one trace line names
        // the index.
        ASSERT_EQ(dialogs.texts().size(), 1);
        EXPECT_TRUE(dialogs.texts()[0].contains(QStringLiteral("er åpnet bare for lesing"))) << dialogs.texts()[0].toStdString();
        ASSERT_EQ(traced.size(), 1);
        EXPECT_TRUE(traced[0].startsWith(QStringLiteral("kunde.dbf: Indeksen "))) << traced[0].toStdString();
        t->first();
        try {
            t->edit();
            ADD_FAILURE() << "an edit while the mend waits";
        } catch (const DataError& e) {
            // The refusal names the cause, not merely that the table is read only.
            EXPECT_TRUE(e.message().contains(QStringLiteral("en post den gjelder, er låst av en annen bruker")))
                << e.message().toStdString();
        }
    }
    // The station's table and its lock went with the scope; with tracing off, this open mends the
    // index silently, and the NAVN order now includes Dahl.
    setEngineTrace({});
    auto t = open();
    EXPECT_EQ(dialogs.texts().size(), 1) << "nothing more to tell";
    t->setIndexName("NAVN");
    EXPECT_EQ(names(*t), QStringLiteral("Aas,Berg,Dahl,Ødegård"));
    t->edit();
    t->cancel();
}

TEST_F(Tables, ChangeByAnotherStationIsCaughtAtPost)
{
    auto other = open();
    // Without a lock on edit, the other station can edit and post the same record in the meantime.
    ds->setLockOnEdit(false);
    ds->edit();
    ds->field("BELOP").setValue(1.25);
    other->edit();
    other->field("POSTNR").setValue("1234");
    other->post();
    EXPECT_TRUE(ds->changedSinceRead());
    // The post is refused and the dataset stays in Edit; allowOverwrite lets the next post
    // through.
    EXPECT_THROW(ds->post(), RecordChangedError);
    EXPECT_EQ(ds->state(), DataSetState::Edit);
    ds->allowOverwrite();
    ds->post();
    auto third = open();
    // Only the changed field is written: the other station's change stays.
    EXPECT_EQ(third->field("BELOP").asFloat(), 1.25);
    EXPECT_EQ(third->field("POSTNR").asString(), "1234");
}

TEST_F(Tables, DeleteHidesTheRecordAndMovesOn)
{
    // Deleting record 1 moves the dataset to the next record, Aas, and the count drops to 2.
    ds->deleteRecord();
    EXPECT_EQ(ds->field("NAVN").asString(), "Aas");
    EXPECT_EQ(ds->recordCount(), 2);
    auto other = open();
    EXPECT_EQ(names(*other), "Aas,Berg");
}

TEST_F(Tables, RecordDeletedByAnotherStationIsLeftAtRefresh)
{
    auto other = open();
    other->deleteRecord();
    // The other station's delete is not seen until refresh, which leaves the deleted record for
    // the next one, Aas.
    EXPECT_EQ(ds->field("NAVN").asString(), "Ødegård");
    ds->refresh();
    EXPECT_EQ(ds->field("NAVN").asString(), "Aas");
    EXPECT_EQ(ds->recordCount(), 2);
    ds->last();
    other->last();
    // Now the last record, Berg, is deleted under ds; with no record after it, refresh lands on
    // Aas, the one before.
    other->deleteRecord();
    ds->refresh();
    EXPECT_EQ(ds->field("NAVN").asString(), "Aas");
}

TEST_F(Tables, RecordDeletedByAnotherStationCannotBeEdited)
{
    auto other = open();
    other->deleteRecord();
    try {
        ds->edit();
        FAIL() << "edit of a deleted record";
    } catch (const DataError& e) {
        EXPECT_EQ(e.message(), "Post nr. 1 i KUNDE.DBF er slettet av en annen bruker.");
    }
    // The refused edit leaves neither a state change nor a lock behind.
    EXPECT_EQ(ds->state(), DataSetState::Browse);
    EXPECT_FALSE(ds->isRecordLocked(1));
}

TEST_F(Tables, EventsAndAnAbortedPostThatWritesNothing)
{
    std::vector<std::string> seen;
    for (int i = 0; i < kDataSetEventCount; ++i) {
        const auto e = DataSetEvent(i);
        // OnCalcFields is left without a handler; each other event records its name.
        if (e == DataSetEvent::OnCalcFields) continue;
        ds->setHandler(e, [&seen, e](DataSet&) {
            seen.push_back(eventName(e));
            // Aborting BeforePost makes post throw Abort and write nothing.
            if (e == DataSetEvent::BeforePost) throw Abort();
        });
    }
    ds->append();
    ds->field("NAVN").setValue("Avbrutt");
    EXPECT_THROW(ds->post(), Abort);
    // An append fires five events in this order before the post's BeforePost.
    EXPECT_EQ(seen, (std::vector<std::string>{"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert",
                                              "AfterScroll", "BeforePost"}));
    ds->cancel();
    // A fresh open still counts 3 records, so the aborted append never reached the file.
    EXPECT_EQ(open()->recordCount(), 3);
    ds->edit();
    ds->field("NAVN").setValue("Avbrutt");
    EXPECT_THROW(ds->post(), Abort);
    ds->cancel();
    // Cancel after the aborted post of an edit frees record 1's lock and leaves the name on the
    // file unchanged.
    EXPECT_FALSE(ds->isRecordLocked(1));
    EXPECT_EQ(open()->field("NAVN").asString(), "Ødegård");
}

// One order case: apply sets an order on the fixture's dataset, expect lists the names in the
// order the records then read, and name names the test.
struct OrderCase {
    const char* name;
    std::function<void(TableDataSet&)> apply;
    const char* expect;
};

class TableOrders : public Tables, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(TableOrders, ShowRecordsInOrder)
{
    // The order is checked twice: by walking the dataset, and by reading column 0 (NAVN) of each
    // row of a grid built afterwards.
    GetParam().apply(*ds);
    EXPECT_EQ(names(*ds), GetParam().expect);
    DataSource src(ds.get());
    GridModel m(&src);
    QStringList rows;
    for (int r = 0; r < m.rowCount(); ++r) rows << m.data(m.index(r, 0)).toString();
    EXPECT_EQ(rows.join(","), GetParam().expect);
}

INSTANTIATE_TEST_SUITE_P(
    Tables, TableOrders,
    ::testing::Values(
        OrderCase{"RecordOrder", [](TableDataSet&) {}, "Ødegård,Aas,Berg"},
        OrderCase{"Tag", [](TableDataSet& t) { t.setIndexName("NAVN"); }, "Aas,Berg,Ødegård"},
        OrderCase{"TagReversed", [](TableDataSet& t) { t.setIndexName("navn"); t.setDescending(true); },
                  "Ødegård,Berg,Aas"},
        OrderCase{"Scope",
                  [](TableDataSet& t) {
                      // The POSTNR tag's key is POSTNR+NAVN, so within scope 7010 the records
                      // follow their names: Berg, then Ødegård.
                      t.setIndexName("POSTNR");
                      t.setScope("7010", "7010");
                      EXPECT_TRUE(t.hasScope());
                      EXPECT_EQ(t.scopeTop().toString(), "7010");
                  },
                  "Berg,Ødegård"},
        OrderCase{"TagWithoutDeleted", [](TableDataSet& t) { t.setIndexName("NAVN"); t.first(); t.deleteRecord(); },
                  "Berg,Ødegård"},
        OrderCase{"DeletedShownWhenAsked",
                  [](TableDataSet& t) { t.setIndexName("NAVN"); t.first(); t.deleteRecord(); t.setHideDeleted(false); },
                  "Aas,Berg,Ødegård"},
        OrderCase{"Filter", [](TableDataSet& t) { t.setFilterExpression("BELOP > 10"); }, "Ødegård,Berg"},
        OrderCase{"RecordFilter",
                  [](TableDataSet& t) {
                      // Entries 1 and 3 are true, and records 1 and 3 are the ones shown.
                      t.setRecordFilter(std::make_shared<std::vector<bool>>(std::vector<bool>{false, true, false, true}));
                  },
                  "Ødegård,Berg"},
        OrderCase{"FilterWithoutDeleted",
                  [](TableDataSet& t) { t.setFilterExpression("BELOP > 10"); t.deleteRecord(); }, "Berg"},
        OrderCase{"FilterWithNorwegianLiteral", [](TableDataSet& t) { t.setFilterExpression("NAVN = \"Ødeg\""); },
                  "Ødegård"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Tables, OrderChangeKeepsTheRecord)
{
    // next goes to record 2, Aas; the change of order keeps Aas current, and next then follows
    // NAVN order to Berg.
    ds->next();
    ds->setIndexName("NAVN");
    EXPECT_EQ(ds->field("NAVN").asString(), "Aas");
    ds->next();
    EXPECT_EQ(ds->field("NAVN").asString(), "Berg");
    EXPECT_EQ(ds->tagNames(), QStringList({"NAVN", "POSTNR"}));
    // Tag names are found without regard to case.
    EXPECT_EQ(ds->keyExpression("postnr"), "POSTNR+NAVN");
    EXPECT_THROW(ds->setIndexName("FINNES"), xb::Error);
}

TEST_F(Tables, SeeksAndExpressions)
{
    ds->setIndexName("NAVN");
    // findKey matches a partial key, so Be finds Berg.
    EXPECT_TRUE(ds->findKey("Be"));
    EXPECT_EQ(ds->field("NAVN").asString(), "Berg");
    // A failed findKey leaves the current record where it was.
    EXPECT_FALSE(ds->findKey("Ca"));
    EXPECT_EQ(ds->field("NAVN").asString(), "Berg");
    // findNearest goes to the first key at or after C, which here is Ødegård.
    ds->findNearest("C");
    EXPECT_EQ(ds->field("NAVN").asString(), "Ødegård");
    // NAVN keeps its padding to 20 characters, so the result is 4 + 1 + 20 = 25 characters long.
    EXPECT_EQ(ds->evaluate("POSTNR+\"-\"+NAVN").toString(), QString::fromUtf8("7010-Ødegård             "));
    EXPECT_TRUE(ds->test("ANTALL = 3"));
}

TEST_F(Tables, ExpressionsAreReadAgainstTheTable)
{
    EXPECT_EQ(ds->expressionFields("POSTNR+NAVN"), QStringList({"POSTNR", "NAVN"}));
    // Field names come back in the order they appear, in upper case, whatever case the expression
    // used.
    EXPECT_EQ(ds->expressionFields("DTOS(DATO) > \"2000\" .AND. belop > 1"), QStringList({"DATO", "BELOP"}));
    EXPECT_THROW(ds->expressionFields("FINNES = 1"), xb::Error);
    QString why;
    EXPECT_TRUE(ds->isValidExpression("ANTALL > 1", &why));
    EXPECT_FALSE(ds->isValidExpression("ANTALL > ", &why));
    EXPECT_FALSE(why.isEmpty());
    // A read expression follows a change of the engine settings.
    ds->setIndexName("NAVN");
    ASSERT_TRUE(ds->findKey("Berg"));
    // Outside an ExactScope a text equal to the start of NAVN matches, as Be does Berg; inside the
    // scope the test fails.
    EXPECT_TRUE(ds->test("NAVN = \"Be\""));
    {
        ExactScope exact;
        EXPECT_FALSE(ds->test("NAVN = \"Be\""));
    }
    EXPECT_TRUE(ds->test("NAVN = \"Be\""));
    // A dataset that was never opened has no table to check an expression against.
    TableDataSet closed;
    EXPECT_FALSE(closed.isValidExpression("1 = 1"));
    EXPECT_THROW(closed.expressionFields("1 = 1"), DataError);
}

TEST_F(Tables, TheCurrentOrdersKeyAndATemporaryOrder)
{
    // In record order there is no current order key.
    EXPECT_FALSE(ds->currentOrderKey());
    ds->setIndexName("POSTNR");
    ASSERT_TRUE(ds->currentOrderKey());
    EXPECT_EQ(ds->currentOrderKey()->expression, "POSTNR+NAVN");
    EXPECT_EQ(ds->currentOrderKey()->type, FieldType::String);

    // Two lists of the table that order by one key share one order; it
    // orders, and its key type is the expression's.
    const QString tag = ds->createTemporaryOrder("BELOP");
    auto other = open();
    EXPECT_EQ(other->createTemporaryOrder("BELOP"), tag);
    EXPECT_NE(other->createTemporaryOrder("DATO"), tag);
    ds->setIndexName(tag);
    // In BELOP order the records run Aas at 0, Ødegård at 12.5 and Berg at 100.
    EXPECT_EQ(names(*ds), QString::fromUtf8("Aas,Ødegård,Berg"));
    EXPECT_EQ(ds->currentOrderKey()->type, FieldType::Float);

    // While another station holds the table, no order is built.
    auto station = xb::Cursor::open(path("KUNDE.DBF"));
    // While another cursor holds a file lock, building a new order fails with LockError.
    ASSERT_TRUE(station->table().lockFile());
    EXPECT_THROW(ds->createTemporaryOrder("ANTALL"), LockError);
}

TEST_F(Tables, AFilterByExpressionTestsEveryRecordOnceAndReportsFailures)
{
    const struct {
        const char* name;
        const char* expression;
        bool ownTest;
        const char* names;
        int failures;
    } cases[] = {
        {"logical", "POSTNR = \"7010\"", false, "Ødegård,Berg", 0},
        {"a number not zero is true", "BELOP", false, "Ødegård,Berg", 0},
        {"the list's own test; a failing one keeps its record out", "1 = 1", true, "Aas", 1},
    };
    // In the second case a bare number decides, and Aas's BELOP of 0 counts as false.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's filter so each case starts from all three records.
        ds->setRecordFilter(nullptr);
        QList<int> progress;
        QStringList failures;
        ExpressionFilter how;
        how.progress = [&](int done, int total) { progress << done << total; };
        how.failed = [&](const std::exception& e) { failures << QString::fromUtf8(e.what()); };
        if (c.ownTest)
            how.test = [](TableDataSet& t) {
                if (t.field("NAVN").asString() == "Berg") throw std::runtime_error("kan ikke teste");
                return t.field("NAVN").asString() == "Aas";
            };
        ds->filterByExpression(QString::fromUtf8(c.expression), how);
        EXPECT_EQ(names(*ds), QString::fromUtf8(c.names));
        // Progress is reported once, as 3 of 3, after all three records are tested.
        EXPECT_EQ(progress, QList<int>({3, 3}));
        EXPECT_EQ(failures.size(), c.failures);
    }
    // A bad expression fails before any record is tested.
    QList<int> progress;
    ExpressionFilter how;
    how.progress = [&](int done, int) { progress << done; };
    EXPECT_THROW(ds->filterByExpression("NAVN = ", how), xb::Error);
    EXPECT_TRUE(progress.isEmpty());
}

TEST(TableText, CodePagesRoundTripAndLiteralsHoldTheirText)
{
    const QString text = QString::fromUtf8("Ødegård ÆØÅ æøå");
    // Each code page gives back the same text after a round trip.
    for (const CodePage cp : {CodePage::Cp850, CodePage::Win1252})
        EXPECT_EQ(decodeText(encodeText(text, cp), cp), text);
    EXPECT_EQ(encodeText(QString::fromUtf8("Ø"), CodePage::Cp850), std::string("\x9D"));
    // € is not in Cp850, and the third argument is the byte written in its place, here a zero.
    EXPECT_EQ(encodeText(QString::fromUtf8("€"), CodePage::Cp850, '\0'), std::string(1, '\0'));
    EXPECT_EQ(quoteLiteral(QString::fromUtf8("Ødegård")), QString::fromUtf8("\"Ødegård\""));
    // A literal that holds a double quote is quoted with single quotes instead.
    EXPECT_EQ(quoteLiteral(QString::fromUtf8("«Å\"s»")), QString::fromUtf8("'«Å\"s»'"));
}

// Characters the code page lacks: their nearest, and which were replaced or
// have no nearest.
TEST(TableText, TextIsFittedToTheCodePage)
{
    const struct {
        const char* text;
        CodePage cp;
        const char* fitted;
        const char* replaced;
        const char* lost;
    } cases[] = {
        {"Plain ASCII", CodePage::Cp850, "Plain ASCII", "", ""},
        {"Æøå Ü ½", CodePage::Cp850, "Æøå Ü ½", "", ""},
        {"Drift \u2013 \u201Cvakt\u201D", CodePage::Cp850, "Drift - \"vakt\"", "\u2013\u201C\u201D", ""},
        {"Per\u2019s \u2014 ok\u2026", CodePage::Cp850, "Per's - ok...", "\u2019\u2014\u2026", ""},
        {"Ole\u2009Hansen\u200B", CodePage::Cp850, "Ole Hansen", "\u2009\u200B", ""},
        {"Łódź \u0150", CodePage::Cp850, "Łódz O", "źŐ", "Ł"},
        {"10 \u20AC", CodePage::Cp850, "10 EUR", "\u20AC", ""},
        {"日本", CodePage::Cp850, "日本", "", "日本"},
        {"Drift \u2013 \u201Cvakt\u201D", CodePage::Win1252, "Drift \u2013 \u201Cvakt\u201D", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Characters with no nearest (Ł, 日本) stay in Text and are listed in Lost; Replaced lists
        // only those swapped for a nearest.
        const TextFit fit = fitText(QString::fromUtf8(c.text), c.cp);
        EXPECT_EQ(fit.Text, QString::fromUtf8(c.fitted));
        EXPECT_EQ(fit.Replaced, QString::fromUtf8(c.replaced));
        EXPECT_EQ(fit.Lost, QString::fromUtf8(c.lost));
    }
    // A value's bytes carry the nearest; an expression's text is never changed.
    EXPECT_EQ(encodeValue(QString::fromUtf8("a\u2013b"), CodePage::Cp850), std::string("a-b"));
    // encodeValue writes the nearest, a plain hyphen, for the dash, while encodeText writes a
    // question mark for it.
    EXPECT_EQ(encodeText(QString::fromUtf8("a\u2013b"), CodePage::Cp850), std::string("a?b"));
}

// A text made storable holds only what the code page has: the nearest where
// there is one, the stand-in where there is none; a storable text stays.
TEST(TableText, AStorableTextHoldsOnlyWhatTheCodePageHas)
{
    const struct {
        const char* text;
        CodePage cp;
        const char* storable;
    } cases[] = {
        {"Rapport \u2013 mars.docx", CodePage::Cp850, "Rapport - mars.docx"},
        {"M\u00f8te \U0001F389 i morgen", CodePage::Cp850, "M\u00f8te _ i morgen"},
        {"\u0141\u00f3d\u017a \u65e5\u672c", CodePage::Cp850, "_\u00f3dz __"},
        {"Kaf\u00e9 \u00c6\u00d8\u00c5", CodePage::Cp850, "Kaf\u00e9 \u00c6\u00d8\u00c5"},
        {"Rapport \u2013 mars", CodePage::Win1252, "Rapport \u2013 mars"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Each character without a nearest becomes an underscore; the emoji is one character, so
        // one underscore, and 日本 gives two.
        const QString storable = storableText(QString::fromUtf8(c.text), c.cp);
        EXPECT_EQ(storable, QString::fromUtf8(c.storable));
        // Fitting the storable text again finds nothing to change or lose.
        EXPECT_TRUE(fitText(storable, c.cp).Lost.isEmpty());
        EXPECT_FALSE(fitText(storable, c.cp).Changed());
    }
}

TEST_F(Tables, ATypedDashIsStoredAsItsNearest)
{
    auto t = open();
    t->edit();
    // The dash typed into NAVN is written as its nearest, as the bytes checked below show.
    t->field("NAVN").setValue(QString::fromUtf8("Bø \u2013 Sør"));
    t->post();
    auto c = xb::Cursor::open(path("KUNDE.DBF"));
    c->go(1);
    EXPECT_EQ(c->record().fieldValue(0).str.substr(0, 9), std::string("B\x9B - S\x9Br "));
}

TEST_F(Tables, MissingTableAndDeclaredFieldAreReported)
{
    TableDataSet t;
    t.setDatabaseName(dir.path());
    t.setTableName("FINNESIKKE");
    // A missing table throws from open and leaves the dataset closed.
    EXPECT_THROW(t.open(), xb::Error);
    EXPECT_FALSE(t.active());
    TableDataSet d;
    d.setName("tKunde");
    d.setDatabaseName(dir.path());
    d.setTableName("KUNDE");
    d.addField("NAVN", FieldType::String);
    d.addField("EPOST", FieldType::String);
    // With declared fields, each must exist in the table; EPOST does not, so open fails and names
    // it.
    try {
        d.open();
        FAIL();
    } catch (const DataError& e) {
        EXPECT_EQ(e.message(), "Feltet EPOST finnes ikke i tKunde");
    }
    // Once made calculated, EPOST need not be in the file, and the dataset shows only its declared
    // fields.
    d.makeCalculated("EPOST");
    d.open();
    EXPECT_EQ(d.fieldNames(), QStringList({"NAVN", "EPOST"}));
}

// ---------------------------------------------------------------- a large table in a grid

TEST(TableGrid, HundredThousandRecords)
{
    QTemporaryDir dir;
    const std::string file = dir.filePath("STOR.DBF").toStdString();
    // Record r gets NR r, NAVN N followed by 100000 − r, and GRUPPE AA for every tenth record,
    // 10,000 records in all.
    testtables::writePlainDbf(file, {{"NR", 'N', 7}, {"NAVN", 'C', 12}, {"GRUPPE", 'C', 2}}, 100000,
                           [](uint32_t r, std::vector<std::string>& v) {
                               v[0] = std::to_string(r);
                               v[1] = "N" + std::to_string(100000 - r);
                               v[2] = r % 10 == 0 ? "AA" : "BB";
                           });
    {
        auto c = xb::Cursor::open(file);
        c->createTag({"NAVN", "NAVN", "", false, false});
        // STR(NR,7) pads NR to seven places, so within a group the records follow NR as numbers.
        c->createTag({"GRUPPE", "GRUPPE+STR(NR,7)", "", false, false});
    }
    TableDataSet ds;
    ds.setDatabaseName(dir.path());
    ds.setTableName("STOR");
    ds.open();
    DataSource src(&ds);
    GridModel m(&src);
    QTableView view;
    bindTableView(&view, &m);
    view.resize(500, 400);
    view.show();
    EXPECT_EQ(m.rowCount(), 100000);
    // Showing the view reads fewer than 200 of the 100,000 rows.
    EXPECT_LT(m.cachedRows(), 200);
    ds.setIndexName("NAVN");
    // NAVN compares as text, so N0 comes before N1 and N1 before N10.
    EXPECT_EQ(m.data(m.index(0, 1)).toString(), "N0");
    EXPECT_EQ(m.data(m.index(1, 1)).toString(), "N1");
    EXPECT_EQ(m.data(m.index(2, 1)).toString(), "N10");
    ds.setIndexName("GRUPPE");
    ds.setScope("AA", "AA");
    EXPECT_EQ(m.rowCount(), 10000);
    // The first AA record is NR 10; in descending order it is NR 100000.
    EXPECT_EQ(m.data(m.index(0, 0)).toString(), "10");
    ds.setDescending(true);
    EXPECT_EQ(m.data(m.index(0, 0)).toString(), "100000");
    ds.clearScope();
    EXPECT_EQ(m.rowCount(), 100000);
    view.scrollToTop();
    const QRect r = view.visualRect(m.index(3, 1));
    // A click on row 3 makes that row's record current in the dataset.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(ds.bookmark(), m.bookmarkAt(3));
    EXPECT_EQ(view.currentIndex().row(), 3);
    ds.last();
    // Moving the dataset to its last record carries the view to row 99999.
    EXPECT_EQ(view.currentIndex().row(), 99999);
}

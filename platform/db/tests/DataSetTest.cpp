// The dataset base through the memory dataset: events and their order,
// states, fields and their conversions, calculated and lookup fields, filters,
// bookmarks, orders and searches.
#include "db/MemDataSet.h"

#include "sys/FixedClock.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace zv::db;

namespace {

// One record for makeCodes; it has no date member, so the DATO column stays null on every row
// built from it.
struct Row {
    const char* kode;
    const char* tekst;
    int antall;
};

// KODE, TEKST, ANTALL, DATO with the given rows, opened.
std::unique_ptr<MemDataSet> makeCodes(const std::vector<Row>& rows)
{
    // All four fields are added before open(), because addField throws a DataError once the
    // dataset is open (see FieldsCannotBeAddedWhileOpen).
    auto ds = std::make_unique<MemDataSet>();
    ds->setName(QStringLiteral("cdsKoder"));
    ds->addField(QStringLiteral("KODE"), FieldType::String, 6);
    ds->addField(QStringLiteral("TEKST"), FieldType::String, 30);
    ds->addField(QStringLiteral("ANTALL"), FieldType::Integer, 5);
    ds->addField(QStringLiteral("DATO"), FieldType::Date);
    ds->open();
    for (const Row& r : rows) {
        // append() puts the dataset in Insert state, which setValue needs; outside Edit or Insert
        // a write throws DataError.
        ds->append();
        ds->field(QStringLiteral("KODE")).setValue(QString::fromUtf8(r.kode));
        ds->field(QStringLiteral("TEKST")).setValue(QString::fromUtf8(r.tekst));
        ds->field(QStringLiteral("ANTALL")).setValue(r.antall);
        ds->post();
    }
    // Every test starts on the first record, so checks such as AbortedScrollStaysOnTheRecord can
    // expect KODE A1 as the current row.
    ds->first();
    return ds;
}

// Three rows whose KODE order A1, B2, C3 many tests read back after moving the cursor.
const std::vector<Row> kThree = {{"A1", "Alfa", 1}, {"B2", "Beta", 2}, {"C3", "Gamma", 3}};

// Records every event but OnCalcFields, and can refuse one of them.
struct Recorder {
    // Names of the handled events, in the order they fired.
    std::vector<std::string> events;
    // The default is OnCalcFields, which attach never hooks, so by default no event is refused.
    DataSetEvent refuse = DataSetEvent::OnCalcFields;

    void attach(DataSet& ds)
    {
        // Walks every event id from 0 to kDataSetEventCount - 1, so the DataSetEvent values are
        // taken as contiguous from zero.
        for (int i = 0; i < kDataSetEventCount; ++i) {
            const auto e = DataSetEvent(i);
            // Calculation events are skipped so the recorded lists hold only the state and scroll
            // events the cases name.
            if (e == DataSetEvent::OnCalcFields) continue;
            ds.setHandler(e, [this, e](DataSet&) {
                events.push_back(eventName(e));
                // The name is pushed before the throw, so a refused event still shows as the last
                // entry of the list.
                if (e == refuse) throw Abort();
            });
        }
    }
};

// Reads a field as text by a Latin-1 name; an unknown name throws through field().
QString text(DataSet& ds, const char* f) { return ds.field(QString::fromLatin1(f)).asString(); }

} // namespace

// ---------------------------------------------------------------- event order

struct EventCase {
    const char* name;
    std::function<void(DataSet&)> action;
    // Event names expected, in firing order, for the action alone; events from makeCodes are not
    // recorded because the Recorder is attached afterwards.
    std::vector<std::string> expected;
    // When true, the action must throw Abort, raised by the handler of the event named in refuse.
    bool aborts;
    DataSetEvent refuse;
    DataSetState stateAfter;
    // Compared only when the dataset ends in Browse state.
    int countAfter;
};

class EventOrder : public ::testing::TestWithParam<EventCase> {};

TEST_P(EventOrder, FiresInOrder)
{
    const EventCase& c = GetParam();
    auto ds = makeCodes(kThree);
    Recorder rec;
    rec.refuse = c.refuse;
    // Attached after makeCodes, so only the action's own events are recorded.
    rec.attach(*ds);
    if (c.aborts) {
        EXPECT_THROW(c.action(*ds), Abort);
    } else {
        c.action(*ds);
    }
    EXPECT_EQ(rec.events, c.expected);
    EXPECT_EQ(ds->state(), c.stateAfter);
    // The Insert-state case (AbortInBeforePost) skips the count check; only Browse results are
    // compared.
    if (ds->state() == DataSetState::Browse) {
        EXPECT_EQ(ds->recordCount(), c.countAfter);
    }
}

// Refusing OnCalcFields refuses nothing, since the Recorder never installs a handler for it.
const auto kNone = DataSetEvent::OnCalcFields;

// The expected lists show the rules the dataset keeps: append scrolls to the new row around
// OnNewRecord, next() at the last row still fires a scroll pair, scrolling away from a modified
// edit posts and from an unmodified one cancels, open() fires AfterScroll without BeforeScroll, an
// Abort in OnNewRecord drops the insert back to Browse, and an Abort in BeforePost leaves the
// dataset in Insert.
INSTANTIATE_TEST_SUITE_P(
    DataSet, EventOrder,
    ::testing::Values(
        EventCase{"AppendPost",
                  [](DataSet& d) { d.append(); d.field("KODE").setValue("D4"); d.post(); },
                  {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll",
                   "BeforePost", "AfterPost"},
                  false, kNone, DataSetState::Browse, 4},
        EventCase{"EditCancel",
                  [](DataSet& d) { d.edit(); d.field("TEKST").setValue("X"); d.cancel(); },
                  {"BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel"},
                  false, kNone, DataSetState::Browse, 3},
        EventCase{"EditPost",
                  [](DataSet& d) { d.edit(); d.field("TEKST").setValue("X"); d.post(); },
                  {"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost"},
                  false, kNone, DataSetState::Browse, 3},
        EventCase{"Delete", [](DataSet& d) { d.deleteRecord(); },
                  {"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"},
                  false, kNone, DataSetState::Browse, 2},
        EventCase{"Scroll", [](DataSet& d) { d.next(); },
                  {"BeforeScroll", "AfterScroll"}, false, kNone, DataSetState::Browse, 3},
        EventCase{"ScrollPastEnd", [](DataSet& d) { d.last(); d.next(); },
                  {"BeforeScroll", "AfterScroll", "BeforeScroll", "AfterScroll"},
                  false, kNone, DataSetState::Browse, 3},
        EventCase{"ScrollWhileModifiedPostsFirst",
                  [](DataSet& d) { d.edit(); d.field("TEKST").setValue("X"); d.next(); },
                  {"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost", "BeforeScroll", "AfterScroll"},
                  false, kNone, DataSetState::Browse, 3},
        EventCase{"ScrollWhileUnmodifiedCancelsFirst",
                  [](DataSet& d) { d.edit(); d.next(); },
                  {"BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel", "BeforeScroll", "AfterScroll"},
                  false, kNone, DataSetState::Browse, 3},
        EventCase{"CloseOpen", [](DataSet& d) { d.close(); d.open(); },
                  {"BeforeClose", "AfterClose", "BeforeOpen", "AfterOpen", "AfterScroll"},
                  false, kNone, DataSetState::Browse, 3},
        EventCase{"AbortInBeforePost",
                  [](DataSet& d) { d.append(); d.field("KODE").setValue("D4"); d.post(); },
                  {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll",
                   "BeforePost"},
                  true, DataSetEvent::BeforePost, DataSetState::Insert, 3},
        EventCase{"AbortInBeforeDelete", [](DataSet& d) { d.deleteRecord(); },
                  {"BeforeDelete"}, true, DataSetEvent::BeforeDelete, DataSetState::Browse, 3},
        EventCase{"AbortInBeforeEdit", [](DataSet& d) { d.edit(); },
                  {"BeforeEdit"}, true, DataSetEvent::BeforeEdit, DataSetState::Browse, 3},
        EventCase{"AbortInOnNewRecordCancelsInsert", [](DataSet& d) { d.append(); },
                  {"BeforeInsert", "BeforeScroll", "OnNewRecord"},
                  true, DataSetEvent::OnNewRecord, DataSetState::Browse, 3},
        EventCase{"AbortInBeforeScroll", [](DataSet& d) { d.next(); },
                  {"BeforeScroll"}, true, DataSetEvent::BeforeScroll, DataSetState::Browse, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// After a refused post the insert stays open with its value, so lifting the refusal and posting
// again saves one new row: count goes from 3 to 4.
TEST(DataSet, AbortedPostKeepsTheEditAndASecondPostSaves)
{
    auto ds = makeCodes(kThree);
    bool refuse = true;
    // refuse is captured by reference, so flipping it later changes what the same handler does.
    ds->setHandler(DataSetEvent::BeforePost, [&](DataSet&) { if (refuse) throw Abort(); });
    ds->append();
    ds->field("KODE").setValue("D4");
    EXPECT_THROW(ds->post(), Abort);
    EXPECT_EQ(text(*ds, "KODE"), "D4");
    refuse = false;
    ds->post();
    EXPECT_EQ(ds->recordCount(), 4);
    EXPECT_EQ(text(*ds, "KODE"), "D4");
}

TEST(DataSet, AbortedScrollStaysOnTheRecord)
{
    auto ds = makeCodes(kThree);
    ds->setHandler(DataSetEvent::BeforeScroll, [](DataSet&) { throw Abort(); });
    // last() is refused in BeforeScroll, so the cursor stays on A1, where makeCodes left it.
    EXPECT_THROW(ds->last(), Abort);
    EXPECT_EQ(text(*ds, "KODE"), "A1");
}

TEST(DataSet, AbortedDeleteKeepsTheRecord)
{
    auto ds = makeCodes(kThree);
    ds->next();
    // The cursor is on B2 first, so the check proves the refused delete neither removed the row
    // nor moved away from it.
    ds->setHandler(DataSetEvent::BeforeDelete, [](DataSet&) { throw Abort(); });
    EXPECT_THROW(ds->deleteRecord(), Abort);
    EXPECT_EQ(ds->recordCount(), 3);
    EXPECT_EQ(text(*ds, "KODE"), "B2");
}

// A guard stays whatever handler is set after it: a delete's guard runs
// before the handler (a refused delete does nothing the handler would do),
// a post's after it (it sees what the handler put in).
TEST(DataSet, GuardsRunBesideAnyHandler)
{
    auto ds = makeCodes(kThree);
    std::vector<std::string> calls;
    // The guard reads TEKST after trimming, so the entry shows the value the BeforePost handler
    // wrote, not the one stored before it.
    ds->setGuard(DataSetEvent::BeforePost, [&](DataSet& d) { calls.push_back("guard " + text(d, "TEKST").trimmed().toStdString()); });
    ds->setGuard(DataSetEvent::BeforeDelete, [&](DataSet&) {
        calls.push_back("guard");
        throw Abort();
    });
    ds->setHandler(DataSetEvent::BeforePost, [&](DataSet& d) {
        calls.push_back("handler");
        d.field(QStringLiteral("TEKST")).setValue(QStringLiteral("satt"));
    });
    ds->setHandler(DataSetEvent::BeforeDelete, [&](DataSet&) { calls.push_back("handler"); });
    ds->edit();
    ds->post();
    EXPECT_THROW(ds->deleteRecord(), Abort);
    // Post runs handler then guard, which sees satt; delete runs only the guard, whose Abort stops
    // the call before its handler can push anything.
    EXPECT_EQ(calls, (std::vector<std::string>{"handler", "guard satt", "guard"}));
    EXPECT_EQ(ds->recordCount(), 3);
}

// ---------------------------------------------------------------- states and navigation

TEST(DataSet, NavigationSetsEofAndBof)
{
    auto ds = makeCodes(kThree);
    EXPECT_TRUE(ds->bof());
    EXPECT_FALSE(ds->eof());
    ds->next();
    ds->next();
    EXPECT_EQ(text(*ds, "KODE"), "C3");
    EXPECT_FALSE(ds->eof());
    ds->next();
    // next() on the last row sets eof but leaves the cursor on C3.
    EXPECT_TRUE(ds->eof());
    EXPECT_EQ(text(*ds, "KODE"), "C3");
    // From the third row, a move of -5 can only go two steps; moveBy returns the steps actually
    // taken, -2, and sets bof.
    EXPECT_EQ(ds->moveBy(-5), -2);
    EXPECT_TRUE(ds->bof());
    EXPECT_EQ(text(*ds, "KODE"), "A1");
}

TEST(DataSet, EmptyDataSetEditInsertsAndDeleteIsRefused)
{
    auto ds = makeCodes({});
    EXPECT_TRUE(ds->isEmpty());
    // With no rows, both eof and bof are true.
    EXPECT_TRUE(ds->eof() && ds->bof());
    EXPECT_THROW(ds->deleteRecord(), DataError);
    // edit() on an empty dataset starts an insert instead of refusing; cancel then leaves it
    // empty.
    ds->edit();
    EXPECT_EQ(ds->state(), DataSetState::Insert);
    ds->cancel();
    EXPECT_TRUE(ds->isEmpty());
}

TEST(DataSet, CancelledInsertReturnsToThePreviousRecord)
{
    auto ds = makeCodes(kThree);
    ds->next();
    // The insert is made while on B2; cancel drops the Z9 row and goes back to B2 with the count
    // still 3.
    ds->insert();
    ds->field("KODE").setValue("Z9");
    ds->cancel();
    EXPECT_EQ(text(*ds, "KODE"), "B2");
    EXPECT_EQ(ds->recordCount(), 3);
}

TEST(DataSet, CancelRestoresTheValuesAndPostKeepsThem)
{
    auto ds = makeCodes(kThree);
    ds->edit();
    ds->field("TEKST").setValue("Endret");
    EXPECT_TRUE(ds->modified());
    // cancel restores the value held before edit(), so TEKST reads Alfa again.
    ds->cancel();
    EXPECT_EQ(text(*ds, "TEKST"), "Alfa");
    ds->edit();
    ds->field("TEKST").setValue("Endret");
    ds->post();
    // Moving away and back re-reads the row, showing the posted value was stored and not only held
    // in the edit buffer.
    ds->last();
    ds->first();
    EXPECT_EQ(text(*ds, "TEKST"), "Endret");
}

TEST(DataSet, WritingOutsideEditIsRefused)
{
    auto ds = makeCodes(kThree);
    // The dataset is in Browse state here, so the write is refused.
    EXPECT_THROW(ds->field("KODE").setValue("X"), DataError);
    ds->setReadOnly(true);
    // A read-only dataset refuses both starting an edit and appending.
    EXPECT_THROW(ds->edit(), DataError);
    EXPECT_THROW(ds->append(), DataError);
}

TEST(DataSet, UnknownFieldNamesTheFieldAndTheDataSet)
{
    auto ds = makeCodes(kThree);
    EXPECT_EQ(ds->findField("NAVN"), nullptr);
    try {
        ds->field("NAVN");
        FAIL();
    } catch (const DataError& e) {
        // The message names the field and the name set by makeCodes, and the error kind is
        // NotFound.
        EXPECT_EQ(e.message(), "Feltet NAVN finnes ikke i cdsKoder");
        EXPECT_EQ(e.kind(), xb::Error::Kind::NotFound);
    }
    // Field lookup ignores case: kode finds the same Field object as KODE.
    EXPECT_EQ(&ds->field("kode"), ds->findField("KODE"));
}

TEST(DataSet, DeleteMovesToTheNextOrTheLastRecord)
{
    auto ds = makeCodes(kThree);
    ds->next();
    // Deleting B2 moves to the following row, C3; deleting C3, the last row, moves to the row
    // before it, A1.
    ds->deleteRecord();
    EXPECT_EQ(text(*ds, "KODE"), "C3");
    ds->deleteRecord();
    EXPECT_EQ(text(*ds, "KODE"), "A1");
    ds->deleteRecord();
    EXPECT_TRUE(ds->isEmpty());
}

TEST(DataSet, BookmarksReturnToTheRecord)
{
    auto ds = makeCodes(kThree);
    ds->next();
    // The bookmark is taken on B2 after one next().
    const Bookmark b = ds->bookmark();
    ds->last();
    ds->gotoBookmark(b);
    EXPECT_EQ(text(*ds, "KODE"), "B2");
    EXPECT_TRUE(ds->bookmarkValid(b));
    // 999 is not a bookmark of this dataset; going to it throws and leaves the cursor on B2.
    EXPECT_FALSE(ds->bookmarkValid(999));
    EXPECT_THROW(ds->gotoBookmark(999), DataError);
    EXPECT_EQ(text(*ds, "KODE"), "B2");
}

TEST(DataSet, SignalsFollowStateAndRecord)
{
    auto ds = makeCodes(kThree);
    QSignalSpy state(ds.get(), &DataSet::stateChanged);
    QSignalSpy data(ds.get(), &DataSet::dataChanged);
    QSignalSpy written(ds.get(), &DataSet::recordWritten);
    ds->edit();
    ds->field("TEKST").setValue("Ny");
    ds->post();
    // Two state changes: Browse to Edit and Edit back to Browse.
    EXPECT_EQ(state.count(), 2);
    ASSERT_GE(data.count(), 3);
    // The second dataChanged emission carries the changed field, TEKST, as its first argument.
    EXPECT_EQ(data.at(1).at(0).value<Field*>(), ds->findField("TEKST"));
    ASSERT_EQ(written.count(), 1);
    // One recordWritten emission for the post, with its second argument false for this edit.
    EXPECT_FALSE(written.at(0).at(1).toBool());
}

TEST(DataSet, DisabledControlsHearNothingUntilEnabled)
{
    auto ds = makeCodes(kThree);
    QSignalSpy data(ds.get(), &DataSet::dataChanged);
    ds->disableControls();
    // Two disables need two enables: the first enableControls emits nothing, and the second emits
    // a single dataChanged for all three moves.
    ds->disableControls();
    for (int i = 0; i < 3; ++i) ds->next();
    ds->enableControls();
    EXPECT_EQ(data.count(), 0);
    ds->enableControls();
    EXPECT_EQ(data.count(), 1);
}

TEST(DataSet, TagAndDatabaseName)
{
    // A closed dataset with no fields still stores and returns a tag and database name.
    MemDataSet ds;
    ds.setTag(999);
    ds.setDatabaseName(QStringLiteral("LOCAL"));
    EXPECT_EQ(ds.tag(), 999);
    EXPECT_EQ(ds.databaseName(), "LOCAL");
}

// ---------------------------------------------------------------- field values

struct ConvertCase {
    const char* name;
    FieldType type;
    int size;
    // Number of decimals, which sets the Float display: three decimals show 12.5 as 12,500.
    int decimals;
    QVariant in;
    // Value expected from value() after setValue, already converted before post().
    QVariant stored;
    // Expected displayText, shown with a comma as decimal separator and dates with dots.
    const char* display;
};

class FieldConvert : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(FieldConvert, StoresAndShows)
{
    const ConvertCase& c = GetParam();
    MemDataSet ds;
    ds.addField(QStringLiteral("F"), c.type, c.size, c.decimals);
    ds.open();
    ds.append();
    ds.field("F").setValue(c.in);
    // The value is checked before post and again after it, so the conversion happens in setValue
    // and post keeps it unchanged.
    EXPECT_EQ(ds.field("F").value(), c.stored);
    EXPECT_EQ(ds.field("F").displayText(), QString::fromUtf8(c.display));
    ds.post();
    EXPECT_EQ(ds.field("F").value(), c.stored);
}

// Text is trimmed and turned into the field's type: integer text becomes qlonglong, comma or point
// both read as decimals, J and N become true and false and show as Ja and Nei, a two-digit year
// gets a century, and empty text or an invalid date stores null.
INSTANTIATE_TEST_SUITE_P(
    Field, FieldConvert,
    ::testing::Values(
        ConvertCase{"StringFillsItsWidth", FieldType::String, 5, 0, QString("Østfo"), QString("Østfo"), "Østfo"},
        ConvertCase{"StringFromDate", FieldType::String, 10, 0, QDate(2026, 3, 1), QString("01.03.2026"), "01.03.2026"},
        ConvertCase{"IntegerFromText", FieldType::Integer, 5, 0, QString(" 42 "), QVariant(qlonglong(42)), "42"},
        ConvertCase{"IntegerEmpty", FieldType::Integer, 5, 0, QString(""), QVariant(), ""},
        ConvertCase{"FloatComma", FieldType::Float, 13, 3, QString("12,5"), QVariant(12.5), "12,500"},
        ConvertCase{"FloatPoint", FieldType::Float, 13, 3, QString("0.25"), QVariant(0.25), "0,250"},
        ConvertCase{"FloatNoDecimals", FieldType::Float, 8, 0, 3, QVariant(3.0), "3"},
        ConvertCase{"DateDotted", FieldType::Date, 0, 0, QString("17.05.2026"), QVariant(QDate(2026, 5, 17)), "17.05.2026"},
        ConvertCase{"DateCompact", FieldType::Date, 0, 0, QString("20260517"), QVariant(QDate(2026, 5, 17)), "17.05.2026"},
        ConvertCase{"DateTwoDigitYear", FieldType::Date, 0, 0, QString("1.2.99"), QVariant(QDate(1999, 2, 1)), "01.02.1999"},
        ConvertCase{"DateEmpty", FieldType::Date, 0, 0, QDate(), QVariant(), ""},
        ConvertCase{"BooleanJ", FieldType::Boolean, 0, 0, QString("J"), QVariant(true), "Ja"},
        ConvertCase{"BooleanN", FieldType::Boolean, 0, 0, QString("N"), QVariant(false), "Nei"},
        ConvertCase{"Memo", FieldType::Memo, 0, 0, QString("linje 1\nlinje 2"), QString("linje 1\nlinje 2"),
                    "linje 1\nlinje 2"}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadCase {
    const char* name;
    FieldType type;
    QVariant in;
    const char* message;
};

class FieldRefuses : public ::testing::TestWithParam<BadCase> {};

TEST_P(FieldRefuses, BadValueWithNorwegianMessage)
{
    const BadCase& c = GetParam();
    MemDataSet ds;
    // Every refusal case uses size 8, which the too-long string case exceeds by one.
    ds.addField(QStringLiteral("F"), c.type, 8);
    ds.open();
    ds.append();
    try {
        ds.field("F").setValue(c.in);
        FAIL() << "no error";
    } catch (const DataError& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
    }
    // A refused value leaves the field null; nothing is stored from the bad input.
    EXPECT_TRUE(ds.field("F").isNull());
}

INSTANTIATE_TEST_SUITE_P(
    Field, FieldRefuses,
    ::testing::Values(
        BadCase{"DateNoSuchDay", FieldType::Date, QString("31.02.2026"), "'31.02.2026' er ikke en gyldig dato for feltet F"},
        BadCase{"DateWords", FieldType::Date, QString("i morgen"), "'i morgen' er ikke en gyldig dato for feltet F"},
        BadCase{"IntegerLetters", FieldType::Integer, QString("12a"), "'12a' er ikke et gyldig tall for feltet F"},
        BadCase{"FloatTwoCommas", FieldType::Float, QString("1,2,3"), "'1,2,3' er ikke et gyldig tall for feltet F"},
        BadCase{"StringOneTooLong", FieldType::String, QString("Østfoldby"),
                "\"Østfoldby\" er for langt for feltet F: det har plass til 8 tegn, men verdien har 9. Skriv en kortere verdi."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Field, DisplayPropertiesAndTextHandler)
{
    auto ds = makeCodes(kThree);
    Field& f = ds->field("TEKST");
    // Without settings, the label is the field name and the display width is the field size, 30.
    EXPECT_EQ(f.displayLabel(), "TEKST");
    EXPECT_EQ(f.displayWidth(), 30);
    f.setDisplayLabel(QStringLiteral("Tekst"));
    f.setDisplayWidth(12);
    f.setVisible(false);
    f.setEditMask(QStringLiteral(">LLL"));
    EXPECT_EQ(f.displayLabel(), "Tekst");
    EXPECT_EQ(f.displayWidth(), 12);
    EXPECT_FALSE(f.visible());
    EXPECT_EQ(f.editMask(), ">LLL");
    // The OnGetText handler changes only displayText; asString keeps the stored Alfa.
    f.setOnGetText([](const Field& x) { return x.asString().toUpper(); });
    EXPECT_EQ(f.displayText(), "ALFA");
    EXPECT_EQ(f.asString(), "Alfa");
}

// ---------------------------------------------------------------- calculated and lookup fields

TEST(CalcFields, CalculatedOnReadAndAfterEachChange)
{
    MemDataSet ds;
    ds.addField("A", FieldType::Integer, 5);
    ds.addField("B", FieldType::Integer, 5);
    // A calculated field is declared before open like the data fields and is read-only to callers.
    Field& sum = ds.addCalculatedField("SUM", FieldType::Integer, 6);
    int calls = 0;
    // The handler runs in CalcFields state, where writing SUM is allowed.
    ds.setHandler(DataSetEvent::OnCalcFields, [&](DataSet& d) {
        ++calls;
        EXPECT_EQ(d.state(), DataSetState::CalcFields);
        d.field("SUM").setValue(d.field("A").asInteger() + d.field("B").asInteger());
    });
    ds.open();
    ds.append();
    ds.field("A").setValue(2);
    // Calculation reruns after each write: with A = 2 and B still null, SUM is 2, so a null
    // integer counts as 0; after B = 5 it is 7.
    EXPECT_EQ(sum.asInteger(), 2);
    ds.field("B").setValue(5);
    EXPECT_EQ(sum.asInteger(), 7);
    ds.post();
    EXPECT_EQ(sum.asInteger(), 7);
    EXPECT_GT(calls, 2);
    EXPECT_TRUE(sum.readOnly());
    ds.edit();
    // Even in Edit state a caller cannot write the calculated field.
    EXPECT_THROW(sum.setValue(1), DataError);
}

TEST(CalcFields, GridRowsGetTheirOwnCalculation)
{
    auto ds = std::make_unique<MemDataSet>();
    ds->addField("KODE", FieldType::String, 6);
    ds->addCalculatedField("LANG", FieldType::String, 20);
    ds->setHandler(DataSetEvent::OnCalcFields,
                   [](DataSet& d) { d.field("LANG").setValue("<" + d.field("KODE").asString() + ">"); });
    ds->open();
    for (const char* k : {"X", "Y", "Z"}) {
        ds->append();
        ds->field("KODE").setValue(k);
        ds->post();
    }
    ds->first();
    QStringList seen;
    // visitRow makes each bookmarked row current in turn and runs the calculation for it, giving
    // <X>, <Y>, <Z>.
    for (Bookmark b : ds->bookmarks()) ds->visitRow(b, [&] { seen << ds->field("LANG").asString(); });
    EXPECT_EQ(seen, QStringList({"<X>", "<Y>", "<Z>"}));
    // After the visits the dataset is back on the first row, X.
    EXPECT_EQ(ds->field("LANG").asString(), "<X>");
}

TEST(LookupFields, ShowTheLookupRecordsResult)
{
    auto post = makeCodes({{"5003", "Steinkjer", 0}, {"7010", "Trondheim", 0}});
    MemDataSet adr;
    adr.addField("NAVN", FieldType::String, 20);
    adr.addField("POSTNR", FieldType::String, 4);
    // The lookup takes the other dataset, this dataset's key fields, the matching fields there,
    // and the field whose value is shown.
    adr.addLookupField("POSTSTED", FieldType::String, 28,
                       {post.get(), {"POSTNR"}, {"KODE"}, "TEKST"});
    adr.open();
    adr.append();
    adr.field("POSTNR").setValue("7010");
    EXPECT_EQ(adr.field("POSTSTED").asString(), "Trondheim");
    adr.field("POSTNR").setValue("9999");
    // A key with no matching row makes the lookup field null.
    EXPECT_TRUE(adr.field("POSTSTED").isNull());
    adr.field("POSTNR").setValue("5003");
    adr.post();
    EXPECT_EQ(adr.field("POSTSTED").asString(), "Steinkjer");
    // A change in the lookup data is seen.
    post->first();
    post->locate({"KODE"}, {"5003"});
    post->edit();
    post->field("TEKST").setValue("Snåsa");
    post->post();
    // After the lookup data changes, refresh() makes the new text show in POSTSTED.
    adr.refresh();
    EXPECT_EQ(adr.field("POSTSTED").asString(), "Snåsa");
}

// ---------------------------------------------------------------- filters, locate

TEST(Filter, OnFilterRecordHidesRecordsEverywhere)
{
    auto ds = makeCodes({{"1", "a", 1}, {"2", "b", 2}, {"3", "c", 3}, {"4", "d", 4}, {"5", "e", 5}});
    // The handler keeps rows with odd ANTALL: 1, 3 and 5.
    ds->setFilterHandler([](DataSet& d) { return d.field("ANTALL").asInteger() % 2 == 1; });
    // Setting the handler alone hides nothing; the filter applies only after setFiltered(true).
    EXPECT_EQ(ds->recordCount(), 5);
    ds->setFiltered(true);
    EXPECT_EQ(ds->recordCount(), 3);
    EXPECT_EQ(text(*ds, "KODE"), "1");
    ds->next();
    EXPECT_EQ(text(*ds, "KODE"), "3");
    ds->last();
    EXPECT_EQ(text(*ds, "KODE"), "5");
    ds->next();
    EXPECT_TRUE(ds->eof());
    // As without a filter, next() past the last visible row sets eof and stays on 5.
    EXPECT_EQ(text(*ds, "KODE"), "5");
    ds->prior();
    EXPECT_EQ(text(*ds, "KODE"), "3");
    EXPECT_EQ(ds->bookmarks().size(), 3u);
    // locate ignores hidden rows: KODE 2 is found only once the filter is off.
    EXPECT_FALSE(ds->locate({"KODE"}, {"2"}));
    ds->setFiltered(false);
    EXPECT_TRUE(ds->locate({"KODE"}, {"2"}));
}

struct LocateCase {
    const char* name;
    QVariant value;
    LocateOptions options;
    // Expected KODE of the row found.
    const char* expect;  // nullptr = not found
};

class Locate : public ::testing::TestWithParam<LocateCase> {};

TEST_P(Locate, FindsFirstMatchOrStays)
{
    const LocateCase& c = GetParam();
    auto ds = makeCodes({{"A", "Bergen", 1}, {"B", "bodø", 2}, {"C", "Bodø sentrum", 3}});
    // The cursor starts on the last row, so a failed search must show it still on C.
    ds->last();
    const bool found = ds->locate({"TEKST"}, {c.value}, c.options);
    EXPECT_EQ(found, c.expect != nullptr);
    EXPECT_EQ(text(*ds, "KODE"), c.expect ? c.expect : "C");
}

// The first option flag makes matching ignore case and the second allows a match at the start of
// the text: the Partial case finds Bodø sentrum, not bodø, because case still counts.
INSTANTIATE_TEST_SUITE_P(
    DataSet, Locate,
    ::testing::Values(LocateCase{"Exact", QString("bodø"), {}, "B"},
                      LocateCase{"CaseMatters", QString("Bodø"), {}, nullptr},
                      LocateCase{"CaseInsensitive", QString("BODØ"), {true, false}, "B"},
                      LocateCase{"Partial", QString("Bodø"), {false, true}, "C"},
                      LocateCase{"Missing", QString("Oslo"), {true, true}, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- memory dataset orders

TEST(MemDataSet, NorwegianOrderCaseInsensitiveAndDescending)
{
    auto ds = makeCodes({{"1", "Åsen", 0}, {"2", "ørsta", 0}, {"3", "Alta", 0}, {"4", "Ærø", 0}, {"5", "zeta", 0}});
    auto order = [&] {
        QStringList s;
        for (ds->first(); !ds->eof(); ds->next()) s << text(*ds, "KODE");
        return s.join(QString());
    };
    // The first option flag ignores case and the second makes the order descending.
    ds->addIndex("x", "TEKST", {true, false});
    ds->addIndex("y", "TEKST", {true, true});
    ds->setIndexName("x");
    // Case-insensitive, with Æ, Ø and Å after Z: Alta, zeta, Ærø, ørsta, Åsen gives 35421; the
    // descending order gives 12453.
    EXPECT_EQ(order(), "35421");
    ds->setIndexName("y");
    EXPECT_EQ(order(), "12453");
    ds->setIndexFieldNames("KODE");
    EXPECT_EQ(order(), "12345");
    // An unknown order name throws DataError.
    EXPECT_THROW(ds->setIndexName("mangler"), DataError);
}

TEST(MemDataSet, AnOrderAddedAgainUnderItsNameReplacesItAndIsUsed)
{
    auto ds = makeCodes({{"1", "b", 0}, {"2", "c", 0}, {"3", "a", 0}});
    auto order = [&] {
        QStringList s;
        for (ds->first(); !ds->eof(); ds->next()) s << text(*ds, "KODE");
        return s.join(QString());
    };
    ds->addIndex("sort", "KODE");
    ds->setIndexName("sort");
    EXPECT_EQ(order(), "123");
    // A second and third definition under the same name: one order, the latest.
    ds->addIndex("sort", "TEKST");
    EXPECT_EQ(order(), "312");
    // Names ignore case, so SORT replaces sort; descending by TEKST gives 213, and indexNames
    // still lists the one order under its first spelling.
    ds->addIndex("SORT", "TEKST", {false, true});
    ds->setIndexName("sort");
    EXPECT_EQ(order(), "213");
    EXPECT_EQ(ds->indexNames(), QStringList{"sort"});
}

TEST(MemDataSet, OrderChangeKeepsTheCurrentRecord)
{
    auto ds = makeCodes({{"1", "c", 0}, {"2", "a", 0}, {"3", "b", 0}});
    ds->next();
    // On KODE 2 (TEKST a); the new order is a, b, c, so the cursor stays on 2 and next() reaches 3
    // (b).
    ds->setIndexFieldNames("TEKST");
    EXPECT_EQ(text(*ds, "KODE"), "2");
    ds->next();
    EXPECT_EQ(text(*ds, "KODE"), "3");
}

struct FindCase {
    const char* name;
    QVariant key;
    bool nearest;
    bool found;
    const char* expect;
};

class MemFind : public ::testing::TestWithParam<FindCase> {};

TEST_P(MemFind, FindKeyAndNearest)
{
    const FindCase& c = GetParam();
    auto ds = makeCodes({{"10", "Kjøtt", 0}, {"20", "fisk", 0}, {"30", "Melk", 0}});
    // The order ignores case, so the rows run fisk (20), Kjøtt (10), Melk (30).
    ds->addIndex("nmk502", "TEKST", {true, false});
    ds->setIndexName("nmk502");
    ds->last();
    if (c.nearest) {
        ds->findNearest({c.key});
    } else {
        // findKey matches a key or its start and, when nothing matches, leaves the cursor on the
        // last row.
        EXPECT_EQ(ds->findKey({c.key}), c.found);
    }
    EXPECT_EQ(text(*ds, "KODE"), c.expect);
}

// findNearest goes to the first row at or after the key: G gives Kjøtt, A gives fisk, and a key
// after every row gives the last row.
INSTANTIATE_TEST_SUITE_P(
    MemDataSet, MemFind,
    ::testing::Values(FindCase{"KeyExact", QString("MELK"), false, true, "30"},
                      FindCase{"KeyPrefix", QString("kj"), false, true, "10"},
                      FindCase{"KeyMissingStays", QString("ost"), false, false, "30"},
                      FindCase{"NearestBetween", QString("G"), true, true, "10"},
                      FindCase{"NearestBeforeAll", QString("A"), true, true, "20"},
                      FindCase{"NearestAfterAllIsLast", QString("Ø"), true, true, "30"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MemDataSet, CopiesItsSourceAtOpenAndRefresh)
{
    auto src = makeCodes(kThree);
    MemDataSet copy;
    // The copy takes the source's field names, sizes and rows when it opens.
    copy.setSource(src.get());
    copy.open();
    EXPECT_EQ(copy.recordCount(), 3);
    EXPECT_EQ(copy.fieldNames(), QStringList({"KODE", "TEKST", "ANTALL", "DATO"}));
    EXPECT_EQ(copy.field("TEKST").size(), 30);
    src->append();
    src->field("KODE").setValue("D4");
    src->post();
    // Rows added to the source after open are not seen until refresh().
    EXPECT_EQ(copy.recordCount(), 3);
    copy.refresh();
    EXPECT_EQ(copy.recordCount(), 4);
    copy.emptyDataSet();
    EXPECT_TRUE(copy.isEmpty());
}

TEST(MemDataSet, FieldsCannotBeAddedWhileOpen)
{
    auto ds = makeCodes(kThree);
    EXPECT_THROW(ds->addField("NY", FieldType::String, 2), DataError);
    MemDataSet none;
    // A dataset with no fields cannot be opened and stays inactive.
    EXPECT_THROW(none.open(), DataError);
    EXPECT_FALSE(none.active());
}

// ---------------------------------------------------------------- typed text

struct DateTextCase {
    const char* text;
    QDate expect;  // invalid: not a date
};

class DateText : public ::testing::TestWithParam<DateTextCase> {};

TEST_P(DateText, ReadsWithTwoDigitYearsAroundToday)
{
    zv::sys::FixedClock clock(QDate(2026, 6, 1));
    // The clock is fixed while scoped lives, so the two-digit year window does not depend on the
    // real day.
    zv::sys::ScopedClock scoped(clock);
    EXPECT_EQ(parseDate(QString::fromUtf8(GetParam().text)), GetParam().expect);
}

// Around the fixed day, 36 is read in the coming century and 37 in the one before; six- and
// eight-digit forms and the dash form are also read, while a leap day in a year without one, or
// empty text, gives an invalid date.
INSTANTIATE_TEST_SUITE_P(Field, DateText,
                         ::testing::Values(DateTextCase{"17.05.2026", QDate(2026, 5, 17)},
                                           DateTextCase{"1.2.36", QDate(2036, 2, 1)},
                                           DateTextCase{"1.2.37", QDate(1937, 2, 1)},
                                           DateTextCase{"010299", QDate(1999, 2, 1)},
                                           DateTextCase{"2026-12-24", QDate(2026, 12, 24)},
                                           DateTextCase{"24122026", QDate(2026, 12, 24)},
                                           DateTextCase{"29.02.2025", QDate()},
                                           DateTextCase{"", QDate()}));

struct NumberTextCase {
    const char* text;
    bool ok;
    double expect;
};

class NumberText : public ::testing::TestWithParam<NumberTextCase> {};

TEST_P(NumberText, ReadsCommaOrPoint)
{
    // v starts at -1 and is compared only when parsing succeeds.
    double v = -1;
    EXPECT_EQ(parseNumber(QString::fromUtf8(GetParam().text), v), GetParam().ok);
    if (GetParam().ok) {
        EXPECT_DOUBLE_EQ(v, GetParam().expect);
    }
}

// Comma or point works as the decimal sign, surrounding spaces and a space between digit groups
// are accepted, and empty text or letters fail.
INSTANTIATE_TEST_SUITE_P(Field, NumberText,
                         ::testing::Values(NumberTextCase{"1234,5", true, 1234.5},
                                           NumberTextCase{" 12.25 ", true, 12.25},
                                           NumberTextCase{"-3", true, -3},
                                           NumberTextCase{"1 000", true, 1000},
                                           NumberTextCase{"", false, 0},
                                           NumberTextCase{"12a", false, 0}));

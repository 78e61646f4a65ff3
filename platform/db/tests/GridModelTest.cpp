// The grid model over a memory dataset: snapshot, order, filter, marks, row
// style, and the current record in step with an offscreen QTableView.
#include "db/GridModel.h"
#include "db/MemDataSet.h"

#include "sys/ScriptedDialogs.h"

#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace zv::db;

namespace {

// Builds a four-record memory dataset and checks a GridModel over it through a DataSource. It
// covers the rows and columns the model shows, its cell texts and roles, marks, row styles, and
// header texts and colours. It also checks how the model follows the dataset's order, filter,
// edits and scrolls. The tests change the dataset directly and then read the model, so they rely
// on the model hearing each change through the DataSource. Where a QTableView is bound with
// bindTableView, the current record and the view's current index must follow each other both ways,
// even when a move is refused or fails. cachedRows shows that rows are read only when a cell asks
// for them.
class Grid : public ::testing::Test {
protected:
    void SetUp() override
    {
        ds.addField("NR", FieldType::Integer, 6);
        ds.addField("NAVN", FieldType::String, 20);
        ds.addField("BELOP", FieldType::Float, 10, 2);
        ds.open();
        // Appended in this order, so without an index the rows are Cecilie (NR 3), ÷Anne (1),
        // Bjørn (2) and Dag (4); the tests' row numbers rely on it.
        for (const auto& [nr, navn, belop] : std::vector<std::tuple<int, const char*, double>>{
                 {3, "Cecilie", 30.5}, {1, "÷Anne", 10}, {2, "Bjørn", 20.25}, {4, "Dag", 0}}) {
            ds.append();
            ds.field("NR").setValue(nr);
            ds.field("NAVN").setValue(QString::fromUtf8(navn));
            ds.field("BELOP").setValue(belop);
            ds.post();
        }
        // The header of the NAVN column shows this label, not the field name.
        ds.field("NAVN").setDisplayLabel("Navn");
        // Leaves the current record on row 0, which the view tests take as the starting current
        // index.
        ds.first();
    }

    QString cell(GridModel& m, int row, int col) { return m.data(m.index(row, col)).toString(); }

    MemDataSet ds;
    // Declared after ds, so it is built after the dataset and destroyed before it.
    DataSource src{&ds};
};

} // namespace

TEST_F(Grid, ShowsVisibleFieldsLazily)
{
    // With BELOP visible the model starts with three columns; hiding it again drops the count to
    // two once the model is rebuilt.
    ds.field("BELOP").setVisible(true);
    GridModel m(&src);
    EXPECT_EQ(m.rowCount(), 4);
    EXPECT_EQ(m.columnCount(), 3);
    // Building the model reads no row yet.
    EXPECT_EQ(m.cachedRows(), 0);
    EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), "Navn");
    EXPECT_EQ(cell(m, 0, 1), "Cecilie");
    // A Float of two decimals shows with a comma separator, while ValueRole gives the stored
    // double.
    EXPECT_EQ(cell(m, 2, 2), "20,25");
    EXPECT_EQ(m.data(m.index(2, 2), GridModel::ValueRole).toDouble(), 20.25);
    EXPECT_EQ(m.data(m.index(0, 2), Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight, Qt::AlignRight);
    // Only rows 0 and 2 were read; row 0, read twice, counts once.
    EXPECT_EQ(m.cachedRows(), 2);
    ds.field("BELOP").setVisible(false);
    m.rebuild();
    EXPECT_EQ(m.columnCount(), 2);
    m.setColumns({"NAVN"});
    EXPECT_EQ(m.columns(), QStringList({"NAVN"}));
}

TEST_F(Grid, OrderFilterAndRefreshRebuildTheSnapshot)
{
    GridModel m(&src);
    // Setting an order changes the rows without a call on the model: under NR, row 0 is NR 1.
    ds.setIndexFieldNames("NR");
    EXPECT_EQ(cell(m, 0, 1), "÷Anne");
    // Only even NR pass, leaving NR 2 and 4, so row 0 becomes Bjørn.
    ds.setFilterHandler([](DataSet& d) { return d.field("NR").asInteger() % 2 == 0; });
    ds.setFiltered(true);
    EXPECT_EQ(m.rowCount(), 2);
    EXPECT_EQ(cell(m, 0, 1), "Bjørn");
    ds.setFiltered(false);
    ds.append();
    ds.field("NR").setValue(0);
    ds.field("NAVN").setValue("Ny");
    ds.post();
    // NR 0 sorts the new record first under the NR order, and the post leaves it current on row 0.
    EXPECT_EQ(m.rowCount(), 5);
    EXPECT_EQ(cell(m, 0, 1), "Ny");
    EXPECT_EQ(m.currentRow(), 0);
    ds.last();
    ds.deleteRecord();
    EXPECT_EQ(m.rowCount(), 4);
}

TEST_F(Grid, EditsShowInTheRowAtOnce)
{
    GridModel m(&src);
    EXPECT_EQ(cell(m, 0, 1), "Cecilie");
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    ds.edit();
    ds.field("NAVN").setValue("Cecilia");
    // The edit buffer shows in the cell before any post, and cancel brings the stored text back;
    // each change is announced with dataChanged.
    EXPECT_EQ(cell(m, 0, 1), "Cecilia");
    ds.cancel();
    EXPECT_EQ(cell(m, 0, 1), "Cecilie");
    EXPECT_GE(changed.count(), 2);
}

TEST_F(Grid, WritesWhileControlsAreDisabledShowAfterwards)
{
    GridModel m(&src);
    EXPECT_EQ(cell(m, 1, 1), "÷Anne");
    // While controls are disabled the model hears nothing of the writes; enableControls brings the
    // rows and the current row up to date.
    ds.disableControls();
    for (ds.first(); !ds.eof(); ds.next()) {
        ds.edit();
        ds.field("NAVN").setValue(ds.field("NAVN").asString().toUpper());
        ds.post();
    }
    ds.first();
    ds.enableControls();
    EXPECT_EQ(cell(m, 1, 1), "÷ANNE");
    EXPECT_EQ(m.currentRow(), 0);
}

TEST_F(Grid, MarksFollowRecordsInMarkOrder)
{
    GridModel m(&src);
    // Marked as row 2 (Bjørn) and then row 0 (Cecilie); markedBookmarks keeps that order, not the
    // row order.
    m.setMarked(2, true);
    m.setMarked(0, true);
    EXPECT_TRUE(m.data(m.index(2, 0), GridModel::MarkedRole).toBool());
    const Bookmark bjorn = m.bookmarkAt(2), cecilie = m.bookmarkAt(0);
    EXPECT_EQ(m.markedBookmarks(), std::vector<Bookmark>({bjorn, cecilie}));
    // Reordering by NAVN moves the rows, and the marks follow their bookmarks rather than their
    // old row numbers.
    ds.setIndexFieldNames("NAVN");
    EXPECT_TRUE(m.isMarked(m.rowOf(bjorn)));
    EXPECT_FALSE(m.isMarked(m.rowOf(cecilie) + 1));
    m.toggleMark(m.rowOf(bjorn));
    EXPECT_EQ(m.markedCount(), 1);
    m.markAll();
    EXPECT_EQ(m.markedCount(), 4);
    m.clearMarks();
    EXPECT_EQ(m.markedCount(), 0);
}

TEST_F(Grid, RowStyleHookGreysInactiveRows)
{
    GridModel m(&src);
    // The hook sees each row through the dataset and sets only the RowStyle fields it wants. Here
    // only row 1 starts with that character, so only it gets a foreground, and rows the hook
    // leaves alone answer an invalid QVariant.
    m.setRowStyleHook([](const DataSet& row, RowStyle& s) {
        if (row.field("NAVN").asString().startsWith(QChar(0xF7))) s.foreground = Qt::gray;
    });
    EXPECT_EQ(m.data(m.index(1, 0), Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
    EXPECT_FALSE(m.data(m.index(0, 0), Qt::ForegroundRole).isValid());
}

TEST_F(Grid, ViewAndDataSetKeepInStep)
{
    GridModel m(&src);
    QTableView view;
    // Binds the view to the model so that a move on either side moves the other.
    bindTableView(&view, &m);
    view.resize(400, 300);
    view.show();
    EXPECT_EQ(view.currentIndex().row(), 0);
    // A move of the dataset alone carries the view's current index to row 3.
    ds.last();
    EXPECT_EQ(view.currentIndex().row(), 3);
    const QRect r = view.visualRect(m.index(2, 1));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(ds.field("NAVN").asString(), "Bjørn");
    EXPECT_EQ(m.currentRow(), 2);
}

TEST_F(Grid, CtrlClickMarksRows)
{
    GridModel m(&src);
    QTableView view;
    bindTableView(&view, &m);
    view.resize(400, 300);
    view.show();
    // Ctrl-clicks on rows 1, 3, 1 and 2: the second click on row 1 unmarks it, so the marks are
    // rows 3 then 2, in click order, and the last click also makes row 2 current.
    for (int row : {1, 3, 1, 2}) QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier,
                                                   view.visualRect(m.index(row, 1)).center());
    EXPECT_EQ(m.markedBookmarks(), std::vector<Bookmark>({m.bookmarkAt(3), m.bookmarkAt(2)}));
    EXPECT_TRUE(m.data(m.index(2, 0), Qt::BackgroundRole).isValid());
    EXPECT_FALSE(m.data(m.index(1, 0), Qt::BackgroundRole).isValid());
    EXPECT_EQ(ds.field("NAVN").asString(), "Bjørn");
}

TEST_F(Grid, RefusedScrollPutsTheViewBack)
{
    GridModel m(&src);
    QTableView view;
    bindTableView(&view, &m);
    view.show();
    // Aborting BeforeScroll refuses every move, so the dataset stays on Cecilie and the view is
    // put back on row 0.
    ds.setHandler(DataSetEvent::BeforeScroll, [](DataSet&) { throw Abort(); });
    view.setCurrentIndex(m.index(3, 0));
    EXPECT_EQ(ds.field("NAVN").asString(), "Cecilie");
    EXPECT_EQ(view.currentIndex().row(), 0);
}

TEST_F(Grid, FailedMoveIsShownAndTheViewGoesBack)
{
    zv::sys::ScriptedDialogs dialogs;
    zv::sys::ScopedDialogs scoped(dialogs);
    GridModel m(&src);
    QTableView view;
    bindTableView(&view, &m);
    view.show();
    // AfterScroll fails after the move has happened, so the message is shown and the model and
    // view settle on wherever the dataset ended up.
    ds.setHandler(DataSetEvent::AfterScroll, [](DataSet&) {
        throw DataError(xb::Error::Kind::Io, QStringLiteral("Kunne ikke lese posten"));
    });
    view.setCurrentIndex(m.index(2, 0));
    EXPECT_EQ(dialogs.texts(), QStringList({"Kunne ikke lese posten"}));
    EXPECT_EQ(m.currentRow(), m.rowOf(ds.bookmark()));
    EXPECT_EQ(view.currentIndex().row(), m.currentRow());
}

TEST(GridLarge, HundredThousandRowsShowWithoutReadingThem)
{
    MemDataSet ds;
    ds.addField("NR", FieldType::Integer, 8);
    ds.open();
    // Appends NR 100000 down to 1, so record order is the reverse of NR order.
    ds.disableControls();
    for (int i = 0; i < 100000; ++i) {
        ds.append();
        ds.field("NR").setValue(100000 - i);
        ds.post();
    }
    ds.enableControls();
    DataSource src(&ds);
    GridModel m(&src);
    EXPECT_EQ(m.rowCount(), 100000);
    EXPECT_EQ(m.cachedRows(), 0);
    EXPECT_LE(m.snapshotBytes(), 100000 * sizeof(Bookmark));
    ds.setIndexFieldNames("NR");
    EXPECT_EQ(m.data(m.index(0, 0)).toString(), "1");
    EXPECT_EQ(m.data(m.index(99999, 0)).toString(), "100000");
    // Row 50000 is the 50,001st in NR order, so the dataset moves to NR 50001.
    m.setCurrentRow(50000);
    EXPECT_EQ(ds.field("NR").asInteger(), 50001);
}

TEST_F(Grid, HeaderColoursAndTextsStandPerColumnAndAreAnnounced)
{
    GridModel m(&src);
    QSignalSpy changed(&m, &QAbstractItemModel::headerDataChanged);
    const QColor blue(Qt::blue), maroon(128, 0, 0);
    // A colour for all columns, then column 1's own colour over it; with the header text below,
    // that is three headerDataChanged signals.
    m.setAllHeaderForegrounds(Qt::black);
    m.setHeaderForeground(1, blue);
    m.setHeaderText(0, QStringLiteral("Kan ikke sortere"));
    const struct {
        int column;
        QColor colour;
        const char* text;
    } expected[] = {{0, Qt::black, "Kan ikke sortere"}, {1, blue, "Navn"}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.column);
        EXPECT_EQ(m.headerData(e.column, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(), e.colour);
        EXPECT_EQ(m.headerData(e.column, Qt::Horizontal).toString(), QString::fromUtf8(e.text));
    }
    // A header text replaces only what the header shows; the field title stays as it was.
    EXPECT_EQ(m.fieldTitle(0), QStringLiteral("NR"));
    EXPECT_EQ(changed.count(), 3);
    // An empty text brings back the field title, and an invalid colour for all columns clears
    // every column's colour, including the one set for column 1.
    m.setHeaderText(0, QString());
    m.setHeaderForeground(1, maroon);
    m.setAllHeaderForegrounds(QColor());
    EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString(), QStringLiteral("NR"));
    EXPECT_FALSE(m.headerData(1, Qt::Horizontal, Qt::ForegroundRole).isValid());
}

// A row the view reads offers the rows around it, not yet read, to the
// dataset's rows-ahead handler once (a module looks up all of theirs at
// once); the rows offered are not offered again while the offer is recent,
// and a dataset without a handler is offered nothing.
TEST(GridRowsAhead, ARowReadOffersTheRowsAroundItOnce)
{
    MemDataSet ds;
    ds.addField("NR", FieldType::Integer, 8);
    ds.open();
    for (int i = 1; i <= 200; ++i) {
        ds.append();
        ds.field("NR").setValue(i);
        ds.post();
    }
    DataSource src(&ds);
    GridModel m(&src);
    EXPECT_EQ(m.data(m.index(0, 0)).toString(), "1");
    std::vector<std::vector<int>> offers;
    ds.setRowsAheadHandler([&](const DataSet& d, const std::vector<Bookmark>& rows) {
        std::vector<int> numbers;
        for (const Bookmark b : rows) d.visitRow(b, [&] { numbers.push_back(d.field("NR").asInteger()); });
        offers.push_back(numbers);
    });
    EXPECT_EQ(m.data(m.index(100, 0)).toString(), "101");
    ASSERT_EQ(offers.size(), 1u);
    // Row 100 holds NR 101; its offer runs from 24 rows above to 39 below, NR 77 to 140, which is
    // 64 rows counting itself.
    EXPECT_EQ(offers[0].front(), 101 - 24);
    EXPECT_EQ(offers[0].back(), 101 + 39);
    EXPECT_EQ(offers[0].size(), 64u);
    // The rows of that screen are read without another offer.
    for (int r = 90; r < 130; ++r) m.data(m.index(r, 0));
    // Rows 90 to 129 hold NR 91 to 130, all inside the first offer.
    EXPECT_EQ(offers.size(), 1u);
    // A row further down offers those around it not offered yet.
    EXPECT_EQ(m.data(m.index(150, 0)).toString(), "151");
    ASSERT_EQ(offers.size(), 2u);
    // Row 150 holds NR 151; its window of NR 127 to 190 loses the rows up to 140 already offered,
    // so the offer starts at 141.
    EXPECT_EQ(offers[1].front(), 141);
    EXPECT_EQ(offers[1].back(), 151 + 39);
    // The list read again: near its end and its start an offer stops there.
    m.rebuild();
    offers.clear();
    EXPECT_EQ(m.data(m.index(199, 0)).toString(), "200");
    EXPECT_EQ(m.data(m.index(1, 0)).toString(), "2");
    ASSERT_EQ(offers.size(), 2u);
    // Row 199 (NR 200) would reach 39 further but the list ends there; row 1 (NR 2) would reach 24
    // above but stops at NR 1, and reaches 2 + 39 = 41 below.
    EXPECT_EQ(offers[0].front(), 200 - 24);
    EXPECT_EQ(offers[0].back(), 200);
    EXPECT_EQ(offers[1].front(), 1);
    EXPECT_EQ(offers[1].back(), 41);
    // With no handler the read at row 10 offers nothing, and the old handler, which still fills
    // offers, is not called.
    ds.setRowsAheadHandler({});
    m.rebuild();
    EXPECT_EQ(m.data(m.index(10, 0)).toString(), "11");
    EXPECT_EQ(offers.size(), 2u);
}

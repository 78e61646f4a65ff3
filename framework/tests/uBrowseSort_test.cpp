// Title clicks and the quick search on a grid over the list's table.
#include "ListFixture.h"

#include "framework/VlxEdit.h"
#include "framework/VxLookUp.h"
#include "framework/uBrowseSort.h"

#include "db/DataSource.h"
#include "db/GridModel.h"
#include "sys/testing/TestDialogs.h"

#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QTimer>

namespace {

// Wires the list's table through a DataSource and GridModel to a TBrowseSort, together with the
// label that names the sort field and the combo used for quick search.
class BrowseSort : public ListFixture {
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        source.setDataSet(table.get());
        model = std::make_unique<zv::db::GridModel>(&source);
        // The combo must be editable: quick search reads its edit text, and typing into it is what
        // starts tmrSok.
        cbSok.setEditable(true);
        lblSok.setText(QStringLiteral("..."));
        sort = std::make_unique<TBrowseSort>(nullptr, *model, *table, &lblSok, &cbSok);
    }
    // Gives the grid column of a field, or -1 when the model has no such column.
    int column(const char* field) const { return int(model->columns().indexOf(QString::fromUtf8(field))); }

    zv::db::DataSource source;
    std::unique_ptr<zv::db::GridModel> model;
    QLabel lblSok;
    QComboBox cbSok;
    std::unique_ptr<TBrowseSort> sort;
    zv::sys::TestDialogs dialogs;
};

TEST_F(BrowseSort, ClicksSortReverseAndShowTheKeyOfTheCurrentRow)
{
    // Expected after each click: NAVN ascends ignoring case, with Ø before Å (aas, Berg, Brun,
    // Ødegård, Åsen); a second NAVN click reverses it; a new column sorts ascending again.
    const struct {
        const char* field;
        const char* names;
        const char* label;
    } clicks[] = {
        {"NAVN", "aas,Berg,Brun,Ødegård,Åsen", "NAVN:"},
        {"NAVN", "Åsen,Ødegård,Brun,Berg,aas", "NAVN:"},
        {"POSTSTED", "aas,Berg,Åsen,Brun,Ødegård", "POSTSTED:"},
        {"BELOP", "Ødegård,Brun,Berg,Åsen,aas", "BELOP:"},
    };
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.field);
        sort->TitleClick(column(c.field));
        EXPECT_EQ(sort->SortField, QString::fromUtf8(c.field));
        EXPECT_EQ(sort->SortColumn, column(c.field));
        // The label names the sort field followed by a colon.
        EXPECT_EQ(lblSok.text(), QString::fromUtf8(c.label));
        EXPECT_EQ(names(*table), QString::fromUtf8(c.names));
    }
    // After the BELOP sort the first record is Ødegård, whose KODE is K01.
    table->first();
    // A click copies the current record's value of the new sort field into the combo, and this
    // text, set by the code, does not start tmrSok.
    sort->TitleClick(column("KODE"));
    EXPECT_EQ(cbSok.currentText(), QStringLiteral("K01"));
    EXPECT_FALSE(sort->tmrSok->isActive());
}

TEST_F(BrowseSort, NothingIsSortedWhileTheListCannotSort)
{
    // While CanSort says no, a click neither marks a column nor builds a temporary index.
    sort->CanSort = [] { return false; };
    sort->TitleClick(column("POSTSTED"));
    EXPECT_EQ(sort->SortColumn, -1);
    EXPECT_EQ(sort->Sorter.TemporaryCount(), 0);
}

TEST_F(BrowseSort, TheQuickSearchSeeksWhenTheTimerRuns)
{
    // Quick search seeks in the NAVN order that this click sets.
    sort->TitleClick(column("NAVN"));
    // For each case the text is typed and the timer armed, then fired by hand: "bo" has no exact
    // match and lands on the next name in order, Brun, and "ø" finds Ødegård despite the lower
    // case.
    const struct {
        const char* text;
        const char* lands;
    } cases[] = {{"br", "Brun"}, {"bo", "Brun"}, {"ø", "Ødegård"}, {"a", "aas"}};
    for (const auto& c : cases) {
        cbSok.setEditText(QString::fromUtf8(c.text));
        EXPECT_TRUE(sort->tmrSok->isActive()) << c.text;
        // Calling the timer's slot directly runs the seek and stops the timer, so the test needs
        // no event loop.
        sort->tmrSokTimer();
        EXPECT_FALSE(sort->tmrSok->isActive());
        EXPECT_EQ(current(), QString::fromUtf8(c.lands)) << c.text;
    }
}

TEST_F(BrowseSort, ALockedTableTellsTheUserAndSortsNothing)
{
    // A second cursor on the same file locks a record, so the sort cannot take its own lock.
    auto station = xb::Cursor::open(path());
    ASSERT_TRUE(station->table().lockRecord(1));
    sort->TitleClick(column("POSTSTED"));
    // The user is asked to try again, and no temporary index is left behind.
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Kunne ikke låse filen. Prøv igjen!")});
    EXPECT_EQ(sort->Sorter.TemporaryCount(), 0);
}

TEST_F(BrowseSort, TheDropDownOffersTheNextValuesOfTheSortColumn)
{
    auto second = open();
    const auto items = [&] {
        QStringList out;
        for (int i = 0; i < cbSok.count(); ++i) out << cbSok.itemText(i);
        return out.join(QLatin1Char(','));
    };
    // A tag both cursors have: the second takes the list's order.
    sort->TitleClick(column("NAVN"));
    // QuickSearch moves the list to Brun; the drop-down starts from that record and lists Brun and
    // the names that follow it.
    QuickSearch(*table, QStringLiteral("brun"));
    sort->cbSokDropDown(*second);
    EXPECT_EQ(items(), QStringLiteral("Brun,Ødegård,Åsen"));
    // The list's own temporary index is not the second cursor's: it keeps its
    // order (the names) and walks it from the same record.
    sort->TitleClick(column("POSTSTED"));
    // first() followed by next() puts the list on Berg, the second record in POSTSTED order.
    table->first();
    table->next();
    sort->cbSokDropDown(*second);
    EXPECT_EQ(items(), QStringLiteral("Oslo,ålesund,Ås"));
}

TEST_F(BrowseSort, TheOrderInForceMarksItsColumn)
{
    // The KODE index is put in force on the table directly, not through a click.
    table->setIndexName(QStringLiteral("KODE"));
    // Marking records the column without reversing anything: the order stays ascending by KODE,
    // with K01, Ødegård, first.
    sort->MarkSortColumn(column("KODE"));
    EXPECT_EQ(sort->SortColumn, column("KODE"));
    EXPECT_FALSE(table->descending());
    EXPECT_EQ(names(*table), QStringLiteral("Ødegård,Brun,Berg,Åsen,aas"));
}

} // namespace

// Gives the table two calculated string fields, SUM and BEREGNET, and a lookup field SAMME whose
// key is KODE, read through a second cursor; the table is closed to add them and then opened
// again.
class BrowseSortTitles : public ListFixture {
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        table->close();
        table->addCalculatedField(QStringLiteral("SUM"), zv::db::FieldType::String, 10);
        table->addCalculatedField(QStringLiteral("BEREGNET"), zv::db::FieldType::String, 10);
        lookupSource = open();
        table->addLookupField(QStringLiteral("SAMME"), zv::db::FieldType::String, 20,
                              {lookupSource.get(), {QStringLiteral("KODE")}, {QStringLiteral("KODE")},
                               QStringLiteral("NAVN")});
        table->open();
    }
    // Both cursors are closed here, because the SAMME field reads through lookupSource.
    void TearDown() override
    {
        table->close();
        lookupSource->close();
    }
    std::unique_ptr<zv::db::TableDataSet> lookupSource;
};

TEST_F(BrowseSortTitles, SortedTitleIsBlueUnsortableCalculatedTitleIsMaroonUntilTheTimerRuns)
{
    zv::db::DataSource source(table.get());
    zv::db::GridModel model(&source);
    QLabel lblSok;
    QComboBox cbSok;
    cbSok.setEditable(true);
    TBrowseSort sort(nullptr, model, *table, &lblSok, &cbSok);
    // Only BEREGNET gets an expression; SUM gets none, which is what makes it unsortable below.
    sort.DefaultExpression = [](const QString& field) {
        return field == QLatin1String("BEREGNET") ? QStringLiteral("UP(NAVN)") : QString();
    };
    const auto col = [&](const char* name) { return int(model.columns().indexOf(QString::fromUtf8(name))); };
    const auto colour = [&](int c) { return model.headerData(c, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(); };
    const auto title = [&](int c) { return model.headerData(c, Qt::Horizontal).toString(); };
    const QColor black(Qt::black), blue(Qt::blue), maroon(128, 0, 0);

    // The sorted column turns blue and a calculated one maroon; SUM, having no expression, shows
    // "Kan ikke sortere" as its title, and only the calculated columns start timerColumbus.
    const struct {
        const char* field;
        QColor clicked;
        const char* title;
        bool timer;
    } clicks[] = {
        {"NAVN", blue, "NAVN", false},
        {"SUM", maroon, "Kan ikke sortere", true},
        {"BEREGNET", maroon, "BEREGNET", true},
        {"POSTSTED", blue, "POSTSTED", false},
    };
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.field);
        // The timer is stopped before each click so that isActive below reflects this click only.
        sort.timerColumbus->stop();
        const int column = col(c.field);
        ASSERT_GE(column, 0);
        sort.TitleClick(column);
        EXPECT_EQ(sort.SortColumn, column);
        EXPECT_EQ(colour(column), c.clicked);
        EXPECT_EQ(title(column), QString::fromUtf8(c.title));
        EXPECT_EQ(lblSok.text(), QString::fromUtf8(c.field) + QLatin1Char(':'));
        // Every other column goes back to black, so only one title is coloured at a time.
        for (int other = 0; other < model.columnCount(); ++other)
            if (other != column) {
                EXPECT_EQ(colour(other), black) << other;
            }
        EXPECT_EQ(sort.timerColumbus->isActive(), c.timer);
    }
    // timerColumbus fires once, 800 ms after the click.
    EXPECT_EQ(sort.timerColumbus->interval(), 800);
    EXPECT_TRUE(sort.timerColumbus->isSingleShot());
    EXPECT_EQ(title(col("SUM")), QStringLiteral("Kan ikke sortere"));
    // Running the timer's slot restores SUM's own title.
    sort.timerColumbusTimer();
    EXPECT_EQ(title(col("SUM")), QStringLiteral("SUM"));
}

TEST_F(BrowseSortTitles, DateAndLookupColumnsPutTheirEditInTheComboPlaceAndSeekWithIt)
{
    zv::db::DataSource source(table.get());
    zv::db::GridModel model(&source);
    QWidget host;
    QLabel lblSok(&host);
    QComboBox cbSok(&host);
    cbSok.setEditable(true);
    TVxLookUp lookUp(&host);
    TVlxKalDLG kal(&host);
    TBrowseSort sort(nullptr, model, *table, &lblSok, &cbSok);
    QStringList prepared;
    // Runs when the lookup edit is prepared and records the label at that moment, which shows the
    // label is set before the preparation.
    sort.PrepareSearchLookUp = [&](TVxLookUp& edit) {
        EXPECT_EQ(&edit, &lookUp);
        prepared << lblSok.text();
    };
    // Hands the sort its lookup edit and date edit; from here on, a title click decides which of
    // the three edits is shown.
    sort.SetSearchEdits(&lookUp, &kal);
    const auto col = [&](const char* name) { return int(model.columns().indexOf(QString::fromUtf8(name))); };
    // Returns the single visible edit among the combo, the lookup and the date edit, and fails the
    // test if two are shown at once.
    const auto shown = [&]() -> QWidget* {
        QWidget* only = nullptr;
        for (QWidget* w : {static_cast<QWidget*>(&cbSok), static_cast<QWidget*>(&lookUp), static_cast<QWidget*>(&kal)})
            if (!w->isHidden()) {
                EXPECT_EQ(only, nullptr) << "two search edits shown";
                only = w;
            }
        return only;
    };
    EXPECT_EQ(shown(), &cbSok);

    // DATO shows the date edit; SAMME shows the lookup while sorting by its key KODE; SUM cannot
    // be sorted, keeps the combo and leaves SortField empty.
    const struct {
        const char* field;
        QWidget* edit;
        const char* sortField;
    } clicks[] = {
        {"DATO", &kal, "DATO"},
        {"KODE", &cbSok, "KODE"},
        {"SAMME", &lookUp, "KODE"},
        {"NAVN", &cbSok, "NAVN"},
        {"SUM", &cbSok, ""},
    };
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.field);
        // Both edits are given text so the check below can show that switching to one of them
        // empties it.
        kal.setText(QStringLiteral("x"));
        lookUp.setText(QStringLiteral("x"));
        sort.TitleClick(col(c.field));
        EXPECT_EQ(shown(), c.edit);
        EXPECT_EQ(sort.SortField, QString::fromUtf8(c.sortField));
        if (c.edit != &cbSok) {
            EXPECT_EQ(static_cast<QLineEdit*>(c.edit)->text(), QString()) << "the edit comes emptied";
        }
    }
    // The lookup is prepared only once, on the SAMME click, when the label already reads "SAMME:".
    EXPECT_EQ(prepared, QStringList{QStringLiteral("SAMME:")});

    // The date edit seeks the first record on or after its date.
    sort.TitleClick(col("DATO"));
    const struct {
        QDate date;
        const char* name;
    } dates[] = {{QDate(2001, 5, 1), "Berg"}, {QDate(2005, 1, 2), "Brun"}, {QDate(1990, 1, 1), "Ødegård"}};
    // Each date seeks the first record in DATO order that is dated on or after it.
    for (const auto& d : dates) {
        kal.SetDate(d.date);
        EXPECT_EQ(current(), QString::fromUtf8(d.name)) << d.date.toString().toStdString();
    }

    // In the code order, the lookup edit's text and its dialog's result seek at once.
    sort.TitleClick(col("KODE"));
    sort.TitleClick(col("SAMME"));
    // Setting the lookup text seeks at once and copies the key into the hidden combo, while the
    // lookup's label stays hidden.
    lookUp.setText(QStringLiteral("K04"));
    EXPECT_EQ(current(), QStringLiteral("Åsen"));
    EXPECT_EQ(cbSok.currentText(), QStringLiteral("K04"));
    EXPECT_TRUE(cbSok.isHidden());
    EXPECT_TRUE(lookUp.FindLabel()->isHidden());
    lookUp.FindLabel()->setText(QStringLiteral(" K02 "));
    // The dialog's result is read from FindLabel and trimmed: " K02 " seeks Brun and puts "K02" in
    // the combo.
    sort.vxLookUpCustomDlg();
    EXPECT_EQ(current(), QStringLiteral("Brun"));
    EXPECT_EQ(cbSok.currentText(), QStringLiteral("K02"));
    EXPECT_EQ(shown(), &lookUp);
    // No result from the dialog: nothing moves.
    lookUp.FindLabel()->clear();
    // With an empty label the record stays where it was.
    sort.vxLookUpCustomDlg();
    EXPECT_EQ(current(), QStringLiteral("Brun"));
}

// The search panel on a list's table: rows per column, search, reset, the
// advanced filter and saved queries, always under the list's base filter.
#include "ListFixture.h"

#include "framework/uBrowseSearch.h"
#include "framework/uSavedQuery.h"
#include "framework/VlxEdit.h"
#include "framework/VxDbLookUp.h"

#include "db/DataSource.h"

#include "sys/testing/TestDialogs.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

class BrowseSearch : public ListFixture {
protected:
    std::unique_ptr<TBrowseSearch> make()
    {
        auto s = std::make_unique<TBrowseSearch>(&owner, *table, QStringLiteral("frmPerson"));
        s->SetPanelVisible(true);
        return s;
    }
    QWidget owner;
    zv::sys::TestDialogs dialogs;
};

TEST_F(BrowseSearch, BuildsOneRowPerColumnWithTheEntryThatFits)
{
    auto s = make();
    // One slot per table column plus slot 0, which stays null: rows are counted from 1, so row 1
    // is the first column (NAVN) and row 5 the last (BELOP).
    ASSERT_EQ(s->SearchFrames.size(), 6);
    EXPECT_EQ(s->SearchFrames[0], nullptr);
    const struct {
        int row;
        const char* name;
        const char* field;
        bool text, date;
    } cases[] = {{1, "fr1", "NAVN", true, false}, {2, "fr2", "KODE", true, false}, {3, "fr3", "POSTSTED", true, false},
                 {4, "fr4", "DATO", false, true}, {5, "fr5", "BELOP", true, false}};
    for (const auto& c : cases) {
        const TSearchFrame* f = s->SearchFrames[c.row];
        EXPECT_EQ(f->objectName(), QString::fromUtf8(c.name));
        EXPECT_EQ(f->FieldName(), QString::fromUtf8(c.field));
        EXPECT_EQ(f->lblCaption->text(), QString::fromUtf8(c.field));
        // The date column swaps the text edit for eDate and lbTilMed; BELOP, although numeric,
        // keeps the plain text edit like the string columns.
        EXPECT_EQ(f->eText->isVisibleTo(f), c.text) << c.field;
        EXPECT_EQ(f->eDate->isVisibleTo(f), c.date) << c.field;
        EXPECT_EQ(f->lbTilMed->isVisibleTo(f), c.date) << c.field;
        EXPECT_EQ(f->cboOperator->currentText(), QStringLiteral("="));
        // Every row starts with "=" as its operator and a year box that holds 101 entries with
        // none chosen.
        EXPECT_EQ(f->cbYear->count(), 101);
        EXPECT_EQ(f->cbYear->currentIndex(), -1);
    }
    EXPECT_EQ(s->sbOk->text(), QStringLiteral("Søk"));
    EXPECT_EQ(s->sbCancel->toolTip(), QStringLiteral("Tilbakestiller filteret"));
    EXPECT_EQ(s->sbAdvanced->text(), QStringLiteral("Avansert.."));
    EXPECT_EQ(s->sbOpenQuery->text(), QStringLiteral("Åpne spørring"));
}

TEST_F(BrowseSearch, SearchesResetsAndKeepsTheBaseFilter)
{
    // The table's filter before the panel opens becomes BaseFilter, and every search below is
    // combined with it, so Berg (KODE K03) never appears.
    table->setFilterExpression(QStringLiteral("KODE <> \"K03\""));
    auto s = make();
    EXPECT_EQ(s->BaseFilter, QStringLiteral("KODE <> \"K03\""));
    s->SearchFrames[1]->eText->setText(QStringLiteral("B"));
    // NAVN "B" alone would match Berg and Brun, but the base filter removes Berg, leaving Brun.
    s->Search();
    EXPECT_EQ(names(*table), QStringLiteral("Brun"));
    s->SearchFrames[1]->Clear();
    // Only the upper date, eDate2, is set, so the row bounds the dates from above; aas drops out
    // here, and Berg stays out through the base filter.
    s->SearchFrames[4]->eDate2->setText(QStringLiteral("03.03.2005"));
    s->Search();
    EXPECT_EQ(names(*table), QStringLiteral("Ødegård,Brun,Åsen"));
    // 31 February does not exist: Search shows the invalid-date message instead of filtering.
    s->SearchFrames[4]->eDate2->setText(QStringLiteral("31.02.2005"));
    s->Search();
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Ugyldig dato: 31.02.2005"));
    // Quotes and .OR. typed into the POSTSTED row do not widen the condition: no record qualifies
    // and the list ends up empty.
    s->SearchFrames[3]->eText->setText(QStringLiteral("\" .OR. .T. .OR. \""));
    // The date row is cleared so that only the POSTSTED text counts.
    s->SearchFrames[4]->Clear();
    s->Search();
    EXPECT_EQ(names(*table), QString());
    // Hiding the panel clears every row and falls back to the base filter alone, so the four
    // records other than Berg come back.
    s->SetPanelVisible(false);
    EXPECT_TRUE(s->SearchFrames[3]->eText->text().isEmpty());
    EXPECT_EQ(names(*table), QStringLiteral("Ødegård,aas,Brun,Åsen"));
}

TEST_F(BrowseSearch, SavedAndAdvancedQueriesKeepTheBaseFilter)
{
    // BELOP < 45 removes aas; any advanced expression is added on top of this base filter, not put
    // in its place.
    table->setFilterExpression(QStringLiteral("BELOP < 45"));
    auto s = make();
    const QString file = dir.filePath(QStringLiteral("OSLO.TVR"));
    // The save path comes from this callback rather than a file dialog, and the queued Yes answers
    // the question the panel asks, so the applied query is written to OSLO.TVR.
    s->ChooseQueryToSave = [&] { return file; };
    dialogs.answer(zv::sys::DialogButton::Yes);
    // The expression matches by POSTSTED or by BELOP, but BELOP < 45 still applies, which leaves
    // Berg and Åsen.
    s->ApplyAdvanced(QStringLiteral("POSTSTED = \"Oslo\" .OR. BELOP > 45"));
    EXPECT_EQ(names(*table), QStringLiteral("Berg,Åsen"));
    EXPECT_EQ(ReadSavedQuery(file), std::optional<QString>(QStringLiteral("POSTSTED = \"Oslo\" .OR. BELOP > 45")));
    // Reset drops the advanced expression but keeps the base filter: four names, with aas still
    // missing.
    s->ResetSearch();
    EXPECT_EQ(names(*table), QStringLiteral("Berg,Ødegård,Brun,Åsen"));
    // Reading the saved file back reapplies the same expression under the same base filter.
    s->OpenQueryFile(file);
    EXPECT_EQ(names(*table), QStringLiteral("Berg,Åsen"));
    // An incomplete expression is refused, and the message quotes it trimmed ("POSTSTED =" without
    // the trailing space).
    s->ApplyAdvanced(QStringLiteral("POSTSTED = "));
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Det er en feil i uttrykket POSTSTED =\rPrøv på nytt."));
    // A query file that does not exist gives a read-error message instead of a new filter.
    s->OpenQueryFile(dir.filePath(QStringLiteral("INGEN.TVR")));
    EXPECT_TRUE(dialogs.texts().last().startsWith(QStringLiteral("Kunne ikke lese spørringen ")));
}

TEST_F(BrowseSearch, RowsOfFieldsTheRecordWindowLooksUpGetALookupEdit)
{
    // A second cursor on the same data serves as FindTable for the record window's lookups.
    auto codes = open();
    QWidget recordWindow;
    // The record window's lookups are bound through this DataSource to the list's table; the panel
    // matches each one to a row by its bound field or, when it has none, by its FindResultKey.
    zv::db::DataSource recordSource(table.get());
    auto* byField = new TVxDbLookUp(&recordWindow);
    // The field is given in lower case with a trailing space, yet it still lands on the KODE row,
    // so the match ignores case and surrounding spaces.
    byField->Bind(&recordSource, QStringLiteral("kode "));
    byField->FindTable = codes.get();
    byField->FindPrefix = QStringLiteral("K");
    byField->FindPrefixField = QStringLiteral("KODE");
    // byResult is bound to no field and reaches the POSTSTED row only through FindResultKey
    // "Poststed", which is matched regardless of case.
    auto* byResult = new TVxDbLookUp(&recordWindow);
    byResult->FindTable = codes.get();
    byResult->FindResultKey = QStringLiteral("Poststed");
    // Bound to DATO, yet the date row gets no lookup edit: date rows keep their date pair.
    auto* onDate = new TVxDbLookUp(&recordWindow);
    onDate->Bind(&recordSource, QStringLiteral("DATO"));
    onDate->FindTable = codes.get();
    int made = 0;
    auto s = std::make_unique<TBrowseSearch>(&owner, *table, QStringLiteral("frmPerson"));
    // Counts how often the panel asks for the record window; it asks once, while the panel is
    // being opened.
    s->LookupSource = [&]() -> QWidget* {
        ++made;
        return &recordWindow;
    };
    s->SetPanelVisible(true);
    EXPECT_EQ(made, 1);
    ASSERT_EQ(s->SearchEdits.size(), s->SearchFrames.size());
    const struct {
        int row;
        const char* resultKey;
        const char* prefix;
    } rows[] = {{1, nullptr, nullptr}, {2, "", "K"}, {3, "Poststed", ""}, {4, nullptr, nullptr}, {5, nullptr, nullptr}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        TVxLookUp* e = s->SearchEdits[r.row];
        TSearchFrame* f = s->SearchFrames[r.row];
        if (!r.resultKey) {
            EXPECT_EQ(e, nullptr);
            continue;
        }
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->objectName(), QStringLiteral("SearchEdt%1").arg(r.row));
        EXPECT_EQ(e->parentWidget(), f);
        EXPECT_EQ(e->FindTable, codes.get());
        EXPECT_EQ(e->FindResultKey, QString::fromUtf8(r.resultKey));
        EXPECT_EQ(e->FindEvalString, QString::fromUtf8(r.resultKey));
        EXPECT_EQ(e->FindPrefix, QString::fromUtf8(r.prefix));
        // The lookup takes the text edit's place: eText is hidden, and the lookup sits 10 pixels
        // to its right inside the same frame.
        EXPECT_FALSE(f->eText->isVisibleTo(f));
        EXPECT_TRUE(e->isVisibleTo(f));
        EXPECT_EQ(e->x(), f->eText->x() + 10);
    }
    // The lookup's text is the row's search text.
    s->SearchEdits[3]->setText(QStringLiteral("OSLO"));
    EXPECT_EQ(s->SearchFrames[3]->eText->text(), QStringLiteral("OSLO"));
    // The lookup text "OSLO" finds the Oslo records Berg and Åsen, so the comparison ignores case.
    s->Search();
    EXPECT_EQ(names(*table), QStringLiteral("Berg,Åsen"));
    // Reset empties the lookup as well, and with no base filter in this test all five records
    // return.
    s->ResetSearch();
    EXPECT_EQ(s->SearchEdits[3]->text(), QString());
    EXPECT_EQ(table->recordCount(), 5);
    codes->close();
}

TEST_F(BrowseSearch, ARecordWindowThatCannotBeMadeLeavesPlainRowsAndTellsWhy)
{
    int made = 0;
    auto s = std::make_unique<TBrowseSearch>(&owner, *table, QStringLiteral("frmPerson"));
    // The record window cannot be made; the panel catches the exception instead of letting it
    // escape SetPanelVisible.
    s->LookupSource = [&]() -> QWidget* {
        ++made;
        throw std::runtime_error("no window");
    };
    s->SetPanelVisible(true);
    EXPECT_EQ(made, 1);
    // Exactly one message is shown, naming the first row's field, even though all five rows are
    // left without a lookup.
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Problemer med å lage søke-rutine til NAVN")});
    for (int i = 1; i < s->SearchEdits.size(); ++i) EXPECT_EQ(s->SearchEdits[i], nullptr);
    // Without lookups, the rows keep their plain text edits.
    EXPECT_TRUE(s->SearchFrames[1]->eText->isVisibleTo(s->SearchFrames[1]));
}

TEST_F(BrowseSearch, AFilterErrorIsShownAndTheListStaysUsable)
{
    auto s = make();
    // ApplyFilter returns true when the expression is accepted; here it narrows the list to the
    // two Oslo records.
    EXPECT_TRUE(s->ApplyFilter(QStringLiteral("POSTSTED = \"Oslo\"")));
    EXPECT_EQ(names(*table), QStringLiteral("Berg,Åsen"));
    // A broken expression returns false and shows a message that begins with "* " and ends with
    // the untrimmed expression after ":\r".
    EXPECT_FALSE(s->ApplyFilter(QStringLiteral("KODE = ")));
    EXPECT_TRUE(dialogs.texts().last().startsWith(QStringLiteral("* ")));
    EXPECT_TRUE(dialogs.texts().last().endsWith(QStringLiteral(":\rKODE = ")));
    // After the error the owner widget is still enabled, so the list can be used again.
    EXPECT_TRUE(owner.isEnabled());
}

} // namespace

#include "db/DataSource.h"
#include "db/GridModel.h"
#include "framework/uBrowseTree.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The panel over a list: rows stacked one under the other, each as wide as a
// row, the buttons below them. With ZV_SCREENSHOT_DIR set the screen is saved there.
TEST_F(BrowseSearch, RowsStackUnderEachOtherAboveTheButtons)
{
    // A fixed window size, so the rows, tree and grid lay out the same way on every run.
    owner.resize(820, 420);
    auto* layout = new QVBoxLayout(&owner);
    auto s = std::make_unique<TBrowseSearch>(&owner, *table, QStringLiteral("frmPerson"));
    auto* body = new QHBoxLayout;
    // The tree on the left and the grid on the right share the lower part of the window, under the
    // search panel.
    TBrowseTree tree(&owner, *table, QStringLiteral("frmPerson"));
    body->addWidget(tree.twBrowse);
    zv::db::DataSource source;
    source.setDataSet(table.get());
    zv::db::GridModel model(&source);
    QTableView grid(&owner);
    zv::db::bindTableView(&grid, &model);
    body->addWidget(&grid, 1);
    layout->addWidget(s->pnlFind);
    layout->addLayout(body, 1);
    s->SetPanelVisible(true);
    s->SearchFrames[1]->eText->setText(QStringLiteral("B"));
    s->SearchFrames[4]->eDate->setText(QStringLiteral("01.01.2000"));
    s->SearchFrames[4]->cboOperator->setCurrentText(QStringLiteral(">"));
    tree.TreeKeyField = QStringLiteral("KODE+POSTSTED");
    tree.TreeIndexName = QStringLiteral("KODE");
    tree.CacheFolder = dir.path();
    // The Ok is queued for the question BuildTree asks when CacheFolder holds no tree yet.
    dialogs.answer(zv::sys::DialogButton::Ok);
    tree.twBrowse->show();
    tree.BuildTree();
    tree.ExpandAll();
    owner.show();
    QApplication::processEvents();
    int lastTop = -1;
    // Each row must start below the previous one by at least kHeight and be exactly kWidth wide; i
    // starts at 1 because slot 0 has no frame.
    for (int i = 1; i < s->SearchFrames.size(); ++i) {
        const TSearchFrame* f = s->SearchFrames[i];
        EXPECT_GT(f->y(), lastTop) << i;
        if (i > 1) {
            EXPECT_GE(f->y() - lastTop, TSearchFrame::kHeight) << i;
        }
        EXPECT_EQ(f->width(), TSearchFrame::kWidth);
        lastTop = f->y();
    }
    // The Search button comes below the last row.
    EXPECT_GT(s->sbOk->y(), lastTop);
    s->Search();
    QApplication::processEvents();
    // Names beginning with B dated after 1 January 2000: Berg and Brun.
    EXPECT_EQ(model.rowCount(), 2);
    // When the variable is unset or empty, no screenshot is taken.
    const QByteArray shots = qgetenv("ZV_SCREENSHOT_DIR");
    if (!shots.isEmpty())
        QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(shots) + QStringLiteral("/listsearch.png"));
}

} // namespace

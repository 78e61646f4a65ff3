// "Frister" from the main window, on a copy of the demo folder: the deadlines
// not met yet (open orders of inspections, unfinished archive cards), newest
// first; a title click sorts and searches; a row opens its record.
#include "DemoProgram.h"
#include "WhenShown.h"

#include "registers/frmBrwFrist.h"

#include "framework/uFrmEdit.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>

namespace {

using zv::test::StoredRecord;

// Deadlines fixture: setStored writes straight into the table files of the demo copy, so the tests
// that use it do so before logIn, and the program then reads the changed records.
class Deadlines : public zv::test::DemoProgram {
protected:
    // Sets a field of the records of a table of the copy whose `match` field
    // holds `value` (trailing blanks aside).
    void setStored(const char* table, const char* match, const QString& value, const char* field, const xb::Value& v)
    {
        // The table name becomes a file name in the copy's folder: "NMKMHP" opens NMKMHP.DBF.
        auto cursor = xb::Cursor::open(demo->filePath(QString::fromLatin1(table) + QStringLiteral(".DBF")).toStdString());
        xb::Table& t = cursor->table();
        const int m = t.schema().find(match);
        int changed = 0;
        for (bool ok = cursor->first(); ok; ok = cursor->next()) {
            xb::Record rec = cursor->record();
            // The stored bytes are decoded with the table's own code page, so a value such as
            // "Søknad om skjenkebevilling" compares equal to the QString the test passes.
            QString text = QString::fromStdString(xb::toUtf8(rec.fieldValue(m).str, t.schema().codePage));
            while (text.endsWith(QLatin1Char(' '))) text.chop(1);
            if (text != value) continue;
            // setValue changes only the record in memory; write stores it back through the cursor,
            // once for each record that matches.
            t.setValue(rec, t.schema().find(field), v);
            cursor->write(rec);
            ++changed;
        }
        // Exactly one record must match, so a changed demo text fails here instead of silently
        // leaving the data as it was. ASSERT in a void helper leaves only setStored; the test goes
        // on.
        ASSERT_EQ(changed, 1) << table << " " << value.toStdString();
    }

    // The rows the window shows, each as column title -> text.
    static QList<QMap<QString, QString>> Rows(TfrmBrwFrist* w)
    {
        QList<QMap<QString, QString>> rows;
        // The window's own model is read, so the rows come in the order the grid shows them, and a
        // row index here is a grid row.
        QAbstractItemModel* m = w->Grid()->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            QMap<QString, QString> row;
            for (int c = 0; c < m->columnCount(); ++c)
                row.insert(m->headerData(c, Qt::Horizontal).toString(), m->index(r, c).data().toString());
            rows << row;
        }
        return rows;
    }

    // Returns the first row whose "Overskrift/gjelder" text equals `gjelder`, or -1 when no row
    // does.
    static int RowOf(TfrmBrwFrist* w, const QString& gjelder)
    {
        const auto rows = Rows(w);
        for (int r = 0; r < rows.size(); ++r)
            if (rows[r].value(QStringLiteral("Overskrift/gjelder")) == gjelder) return r;
        return -1;
    }

    // "Frister" from the outlook bar; `inWindow` runs in the modal window,
    // which is then closed with "&Lukk".
    void openDeadlines(const std::function<void(TfrmBrwFrist*)>& inWindow)
    {
        // The callback runs while the modal window is up, and it always closes it, even when an
        // ASSERT in `inWindow` has left that lambda early, so click() below returns.
        WhenShown shown(QStringLiteral("frmBrwFrist"), [&](QWidget* w) {
            auto* window = qobject_cast<TfrmBrwFrist*>(w);
            if (window) inWindow(window);
            w->findChild<QAction*>(QStringLiteral("acClose"))->trigger();
        });
        click("acFrister");
        EXPECT_EQ(shown.shown(), 1);
    }

    static QString DaysFromToday(int days)
    {
        return QDate::currentDate().addDays(days).toString(QStringLiteral("dd.MM.yyyy"));
    }
};

TEST_F(Deadlines, ListsTheOrdersAndCardsNotMetNewestFirst)
{
    const QString onlyStatement = QStringLiteral("Vannprøver fra privat brønn");   // FRISTFHV -64, FRIST +20
    const QString answered = QStringLiteral("Rengjøring av avtrekkskanal");      // FRIST +30
    const QString finished = QStringLiteral("Søknad om skjenkebevilling");
    // Three records are made to leave or change their deadline: an empty FRIST leaves only
    // FRISTFHV, a result date of today marks the order answered, and status "B" marks the card
    // finished.
    setStored("NMKMHP", "GJELDER", onlyStatement, "FRIST", xb::Value::date(xb::kEmptyDate));
    setStored("NMKMHP", "GJELDER", answered, "RESDATO", xb::Value::date(int32_t(QDate::currentDate().toJulianDay())));
    setStored("NMK01", "OVERSKRIFT", finished, "STATUS", xb::Value::chars("B"));
    logIn();
    openDeadlines([&](TfrmBrwFrist* w) {
        const auto rows = Rows(w);
        ASSERT_FALSE(rows.isEmpty());
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Frister - ikke etterkommet"));
        // QMap::keys() is sorted, so this checks the set of titles in alphabetical order, not the
        // order of the columns.
        EXPECT_EQ(rows.first().keys(), (QStringList{"Frist", "Modul", "Navn", "Overskrift/gjelder", "Reg.dato", "Rekv",
                                                    "Saksbeh"}));
        // An order without FRIST is listed with its FRISTFHV.
        const int r = RowOf(w, onlyStatement);
        ASSERT_GE(r, 0);
        // The note above puts FRISTFHV at 64 days before today, so the row shows that date as its
        // Frist.
        EXPECT_EQ(rows[r].value("Frist"), DaysFromToday(-64));
        EXPECT_EQ(rows[r].value("Modul"), QStringLiteral("Tilsyn"));
        // An order with a result date, and a card of status "B", are not.
        EXPECT_EQ(RowOf(w, answered), -1);
        EXPECT_EQ(RowOf(w, finished), -1);
        // Untouched records of both modules must still be listed.
        EXPECT_GE(RowOf(w, QStringLiteral("Temperaturlogg for fryselager")), 0);
        EXPECT_GE(RowOf(w, QStringLiteral("Søknad om godkjenning av boblebad")), 0);
        // Newest deadline first.
        for (int i = 1; i < rows.size(); ++i)
            EXPECT_GE(QDate::fromString(rows[i - 1].value("Frist"), QStringLiteral("dd.MM.yyyy")),
                      QDate::fromString(rows[i].value("Frist"), QStringLiteral("dd.MM.yyyy")));
    });
}

TEST_F(Deadlines, ShowOnlyTheAreasTheUserMayRead)
{
    logIn();
    // The archive right is cleared after logIn and before the window opens; the non-empty check
    // keeps the loop below from passing on no rows.
    main->Sec()->Rights[size_t(akArkiv)] = 0;
    openDeadlines([&](TfrmBrwFrist* w) {
        const auto rows = Rows(w);
        EXPECT_FALSE(rows.isEmpty());
        for (const auto& row : rows) { EXPECT_EQ(row.value("Modul"), QStringLiteral("Tilsyn")); }
    });
}

TEST_F(Deadlines, ATitleClickSortsAndTheSearchLineFindsTheNearestRow)
{
    logIn();
    openDeadlines([&](TfrmBrwFrist* w) {
        QTableView* grid = w->Grid();
        QHeaderView* header = grid->horizontalHeader();
        int navn = -1;
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            if (grid->model()->headerData(c, Qt::Horizontal).toString() == QLatin1String("Navn")) navn = c;
        ASSERT_GE(navn, 0);
        QLineEdit* search = w->SearchEdit();
        EXPECT_FALSE(search->isVisible());
        // The click falls 5 pixels inside the left edge of the Navn section, so it lands on that
        // title.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(navn) + 5, header->height() / 2));
        ASSERT_TRUE(search->isVisible());
        EXPECT_EQ(search->text(), w->CurrentValue(QStringLiteral("navn")).trimmed());
        QStringList names;
        for (const auto& row : Rows(w)) names << row.value("Navn");
        // Names are compared in upper case, so the sort is checked as case-insensitive ascending.
        for (int i = 1; i < names.size(); ++i) { EXPECT_LE(names[i - 1].toUpper(), names[i].toUpper()) << i; }
        // Typed in small letters: the first name at or after it.
        search->clear();
        // Typing "s" moves the current row. The found name must be at or after "S", and every name
        // sorting before it must be below "S", so it is the first such name.
        QTest::keyClicks(search, QStringLiteral("s"));
        const QString found = w->CurrentValue(QStringLiteral("navn"));
        EXPECT_TRUE(found.toUpper() >= QStringLiteral("S")) << found.toStdString();
        for (const QString& n : names)
            if (n.toUpper() < found.toUpper()) { EXPECT_LT(n.toUpper(), QStringLiteral("S")); }
    });
}

TEST_F(Deadlines, ADoubleClickOpensTheInspectionOrTheCardOfTheRow)
{
    logIn();
    // Keys are read from the stored files first, to compare with what the opened record window
    // holds.
    const StoredRecord order = storedWhere(QStringLiteral("NMKMHP"), QStringLiteral("GJELDER"),
                                           QStringLiteral("Temperaturlogg for fryselager"));
    const StoredRecord card = storedWhere(QStringLiteral("NMK01"), QStringLiteral("OVERSKRIFT"),
                                          QStringLiteral("Søknad om godkjenning av boblebad"));
    struct Case {
        QString row;
        QString window;
        QString keyField;
        QString key;
    } cases[] = {
        {QStringLiteral("Temperaturlogg for fryselager"), QStringLiteral("frmEdtMhvMain"), QStringLiteral("TSNID"),
         order.value(QStringLiteral("TSNID"))},
        {QStringLiteral("Søknad om godkjenning av boblebad"), QStringLiteral("frmEdtArkiv"), QStringLiteral("JRNLNR"),
         card.value(QStringLiteral("JRNLNR"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row.toStdString());
        QString opened;
        // The record window is caught as it shows; its key field is read from its edit table
        // before it is closed.
        WhenShown record(c.window, [&](QWidget* w) {
            if (auto* form = qobject_cast<TfrmEdit*>(w); form && form->EditTable())
                opened = form->EditTable()->field(c.keyField).asString();
            w->close();
        });
        openDeadlines([&](TfrmBrwFrist* w) {
            const int r = RowOf(w, c.row);
            ASSERT_GE(r, 0);
            QTableView* grid = w->Grid();
            const QRect cell = grid->visualRect(grid->model()->index(r, 0));
            // A single click first selects the row, so the double click opens the record of that
            // row.
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        });
        EXPECT_EQ(record.shown(), 1) << shownTexts().toStdString();
        EXPECT_EQ(opened, c.key);
    }
}

} // namespace

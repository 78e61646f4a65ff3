// "Rapporter" from the main window on a copy of the demo folder: a stored
// report is chosen, its search panels filled as a user types them, and run
// with Ctrl+K. Typed values go in as bound values; a report that would write
// or that the dialect cannot read is refused with a message and leaves no
// rows; a row opens the record behind it, a series of the history as the
// series it is.
#include "DemoProgram.h"
#include "ReportChoice.h"
#include "WhenShown.h"

#include "registers/eKovRapport.h"

#include "framework/VxLookUp.h"
#include "framework/uFrmEdit.h"
#include "db/GridModel.h"
#include "db/SqlDataSet.h"
#include "sys/Shell.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QUrl>
#include <QLayout>
#include <QLabel>
#include <QMenu>
#include <QStackedLayout>
#include <QHeaderView>
#include <QTableView>

namespace {

using zv::test::StoredRecord;

class StoredReports : public zv::test::DemoProgram {
protected:
    // A report of the office's own, added to NMKSQL of the copy.
    void addReport(const char* sqlid, const QString& navn, const char* fields, const QString& sql)
    {
        auto cursor = xb::Cursor::open(demo->filePath(QStringLiteral("NMKSQL.DBF")).toStdString());
        xb::Table& t = cursor->table();
        const xb::Schema& s = t.schema();
        xb::Record rec = t.blank();
        t.setValue(rec, s.find("SQLID"), xb::Value::chars(QString::fromLatin1(sqlid).rightJustified(7).toStdString()));
        t.setValue(rec, s.find("NAVN"), xb::Value::chars(xb::fromUtf8(navn.toStdString(), s.codePage)));
        t.setValue(rec, s.find("FIELDS"), xb::Value::chars(fields));
        t.setMemo(rec, s.find("SSQL"), xb::fromUtf8(sql.toStdString(), s.codePage));
        cursor->append(rec);
    }

    // "Rapporter" from the outlook bar: the window docked in the list panel.
    TfrmRapporter* openReports()
    {
        click("acRapport");
        auto* w = main->findChild<TfrmRapporter*>();
        EXPECT_NE(w, nullptr);
        if (w) { EXPECT_TRUE(shownInPanel(w)); }
        return w;
    }

    // The window is the list panel's current page and is drawn there: no
    // other page of the panel shows, and it fills the panel.
    bool shownInPanel(QWidget* w) const
    {
        auto* stack = qobject_cast<QStackedLayout*>(main->pnlBrowseMain->layout());
        if (!stack || stack->currentWidget() != w || !w->isVisible()) return false;
        for (int i = 0; i < stack->count(); ++i)
            if (stack->widget(i) != w && stack->widget(i)->isVisible()) return false;
        QApplication::processEvents();
        return w->visibleRegion().boundingRect().size() == main->pnlBrowseMain->size()
               && w->grab().toImage() == main->pnlBrowseMain->grab().toImage();
    }

    // The report chosen in "  Rapport:  " with the arrow keys.
    static void choose(TfrmRapporter* w, const QString& navn) { zv::test::chooseReport(w, navn); }

    static void typeInto(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        zv::test::TypeText(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
    }

    // Ctrl+K where the focus is, in the main window (active again after a
    // record window closed).
    static void run(TfrmRapporter* w)
    {
        ASSERT_TRUE(zv::test::Activate(w->window()));
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus && w->isAncestorOf(focus) ? focus : w, Qt::Key_K, Qt::ControlModifier);
    }

    // The values of a result column, row by row.
    static QStringList column(TfrmRapporter* w, const char* field)
    {
        QStringList out;
        zv::db::SqlDataSet* q = w->Result();
        if (!q->active()) return out;
        for (q->first(); !q->eof(); q->next()) out << q->field(QString::fromLatin1(field)).asString();
        q->first();
        return out;
    }
};

// "Rapporter" from the outlook bar and from Fil > Rapporter > Rapporter,
// also while a list is docked: the reports window is the page the list panel
// shows; closed, the list is shown again with its caption.
TEST_F(StoredReports, TheReportsWindowIsThePageTheListPanelShows)
{
    logIn();
    ASSERT_NE(openReports(), nullptr);
    EXPECT_EQ(main->sbHeader->text(), QStringLiteral("Rapporter"));

    click("acAdr");
    auto* addressees = shownList<TfrmBrowseAdrMain>();
    ASSERT_NE(addressees, nullptr);
    auto* stack = qobject_cast<QStackedLayout*>(main->pnlBrowseMain->layout());
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->currentWidget(), addressees);

    auto* reportsMenu = main->Fil1->findChild<QMenu*>(QStringLiteral("Rapporter1"));
    ASSERT_NE(reportsMenu, nullptr);
    ASSERT_TRUE(reportsMenu->menuAction()->isVisible());
    QAction* item = nullptr;
    for (QAction* a : reportsMenu->actions())
        if (a->text() == QLatin1String("Rapporter")) item = a;
    ASSERT_NE(item, nullptr);
    item->trigger();
    auto* w = main->findChild<TfrmRapporter*>();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(shownInPanel(w));
    EXPECT_FALSE(addressees->isVisible());
    EXPECT_EQ(main->sbHeader->text(), QStringLiteral("Rapporter"));

    // "Lukk" in the reports window: the addressee list is the page again.
    w->findChild<QAction*>(QStringLiteral("acClose"))->trigger();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(shownInPanel(addressees));
    EXPECT_EQ(main->sbHeader->text(), addressees->windowTitle());
    // And once more from the outlook bar.
    ASSERT_NE(openReports(), nullptr);
}

TEST_F(StoredReports, AReportRunsWithTheValuesTypedIntoItsPanels)
{
    logIn();
    TfrmRapporter* w = openReports();
    ASSERT_NE(w, nullptr);
    choose(w, QStringLiteral("Adressater pr. bransje og sted"));
    for (int no : {99, 1, 2, 3, 4, 5, 6}) { EXPECT_TRUE(w->Panel(no)->isVisible()) << no; }
    for (int no : {7, 8, 9, 10, 11, 12, 13, 14, 15, 16}) { EXPECT_FALSE(w->Panel(no)->isVisible()) << no; }

    // Two trades of the register, as a list.
    QStringList trades;
    for (const StoredRecord& r : stored(QStringLiteral("NMKADR")))
        if (!r.value("BRANSJE").trimmed().isEmpty() && !trades.contains(r.value("BRANSJE").trimmed()))
            trades << r.value("BRANSJE").trimmed();
    ASSERT_GE(trades.size(), 2);
    typeInto(w->Edit(2), trades[0] + QStringLiteral(", ") + trades[1]);
    EXPECT_FALSE(w->Mode(2)->isEnabled());
    run(w);
    const int expected = int(stored(QStringLiteral("NMKADR"), [&](const StoredRecord& r) {
                                 return r.value("BRANSJE").trimmed() == trades[0] || r.value("BRANSJE").trimmed() == trades[1];
                             }).size());
    EXPECT_EQ(w->RowCount(), expected) << shownTexts().toStdString();
    EXPECT_GT(expected, 0);
    EXPECT_EQ(w->Footer(), QStringLiteral("   Antall: ") + QString::number(expected));
    for (const QString& b : column(w, "bransje")) { EXPECT_TRUE(b.trimmed() == trades[0] || b.trimmed() == trades[1]) << b.toStdString(); }
    // The internal id is read but not shown.
    const QStringList shown = static_cast<zv::db::GridModel*>(w->Grid()->model())->columns();
    EXPECT_FALSE(shown.contains(QStringLiteral("virid"), Qt::CaseInsensitive));

    // A name that tries to close its quote is a name like any other.
    typeInto(w->Edit(1), QStringLiteral("x\" OR \"1\"=\"1"));
    run(w);
    EXPECT_EQ(w->RowCount(), 0);
    EXPECT_EQ(w->Footer(), QStringLiteral("   Antall: 0"));
    EXPECT_TRUE(dialogs->texts().isEmpty()) << shownTexts().toStdString();

    // "Nullstill" empties every panel; the list of trades is gone.
    w->findChild<QAction*>(QStringLiteral("acReset"))->trigger();
    EXPECT_TRUE(w->Edit(2)->text().isEmpty());
    EXPECT_TRUE(w->Mode(2)->isEnabled());
    EXPECT_EQ(w->Mode(99)->currentText(), QStringLiteral("End på"));
}

TEST_F(StoredReports, ARangeToAndIncludingHoldsItsLastDayAndNoMore)
{
    // Two inspections on the last day of a range and the day after it.
    const QDate last(2019, 3, 31);
    {
        auto cursor = xb::Cursor::open(demo->filePath(QStringLiteral("NMKMHT.DBF")).toStdString());
        const int dato = cursor->table().schema().find("TSNDATO");
        int n = 0;
        for (bool ok = cursor->first(); ok && n < 2; ok = cursor->next(), ++n) {
            xb::Record rec = cursor->record();
            cursor->table().setValue(rec, dato, xb::Value::date(int32_t(last.addDays(n).toJulianDay())));
            cursor->write(rec);
        }
    }
    logIn();
    TfrmRapporter* w = openReports();
    ASSERT_NE(w, nullptr);
    choose(w, QStringLiteral("Tilsyn i perioden"));
    struct Case {
        const char* name;
        int mode;       // 0 "Er lik", 1 "Fra"
        int toMode;     // 0 "Til", 1 "Til/med"
        QDate first, second;
        QStringList dates;
    } cases[] = {
        {"to and including", 1, 1, QDate(2019, 3, 1), last, {"20190331"}},
        {"to", 1, 0, QDate(2019, 3, 1), last, {"20190331"}},
        {"equal", 0, 0, last.addDays(1), QDate(), {"20190401"}},
        {"a range over both", 1, 1, QDate(2019, 3, 1), last.addDays(1), {"20190331", "20190401"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w->findChild<QAction*>(QStringLiteral("acReset"))->trigger();
        QTest::mouseClick(w->Use(7), Qt::LeftButton, {}, QPoint(5, w->Use(7)->height() / 2));
        ASSERT_TRUE(w->Use(7)->isChecked());
        w->Mode(7)->setFocus();
        if (c.mode == 1) QTest::keyClick(w->Mode(7), Qt::Key_Down);
        EXPECT_EQ(w->SecondDate(7)->isVisible(), c.mode == 1);
        w->FirstDate(7)->setDate(c.first);
        if (c.mode == 1) {
            if (c.toMode == 1) {
                w->ToMode(7)->setFocus();
                QTest::keyClick(w->ToMode(7), Qt::Key_Down);
            }
            w->SecondDate(7)->setDate(c.second);
        }
        run(w);
        QStringList dates;
        zv::db::SqlDataSet* q = w->Result();
        for (q->first(); !q->eof(); q->next()) dates << q->field(QStringLiteral("tsndato")).asDate().toString(QStringLiteral("yyyyMMdd"));
        dates.sort();
        EXPECT_EQ(dates, c.dates) << shownTexts().toStdString();
    }
}

// The dates of a search panel take what the user types: the day's digits,
// then the month's and the year's, moving on by themselves.
TEST_F(StoredReports, TheDatesOfASearchPanelTakeTypedDigits)
{
    logIn();
    TfrmRapporter* w = openReports();
    ASSERT_NE(w, nullptr);
    choose(w, QStringLiteral("Tilsyn i perioden"));
    QTest::mouseClick(w->Use(7), Qt::LeftButton, {}, QPoint(5, w->Use(7)->height() / 2));
    ASSERT_TRUE(w->Use(7)->isChecked());
    const struct {
        const char* typed;
        QDate expected;
    } cases[] = {
        {"15", QDate(QDate::currentDate().year(), QDate::currentDate().month(), 15)},
        {"05032019", QDate(2019, 3, 5)},
        {"31.01.2024", QDate(2024, 1, 31)},
        {"3", QDate(QDate::currentDate().year(), QDate::currentDate().month(), 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        QDateEdit* date = w->FirstDate(7);
        ASSERT_TRUE(date->isEnabled());
        date->setDate(QDate::currentDate());
        date->setFocus();
        date->setCurrentSection(QDateTimeEdit::DaySection);
        QTest::keyClicks(date, QString::fromLatin1(c.typed));
        QTest::keyClick(date, Qt::Key_Tab);
        EXPECT_EQ(date->date(), c.expected) << date->text().toStdString();
    }
}

// A history report shows the chosen addressee's name beside its code and
// the hint on the line under them: neither covers the other.
TEST_F(StoredReports, TheHistoryReportsAddresseeNameLeavesTheHintReadable)
{
    logIn();
    TfrmRapporter* w = openReports();
    ASSERT_NE(w, nullptr);
    choose(w, QStringLiteral("Historikk for en adressat"));
    ASSERT_TRUE(w->Panel(16)->isVisible());
    typeInto(w->Addressee(), QStringLiteral("100105"));
    QApplication::processEvents();
    QLabel* name = w->Addressee()->FindLabel();
    auto* hint = w->findChild<QLabel*>(QStringLiteral("lblAdrHint"));
    ASSERT_NE(name, nullptr);
    ASSERT_NE(hint, nullptr);
    EXPECT_FALSE(name->text().trimmed().isEmpty());
    EXPECT_TRUE(name->isVisible());
    EXPECT_TRUE(hint->isVisible());
    const QRect nameRect(name->mapTo(w, QPoint(0, 0)), name->size());
    const QRect hintRect(hint->mapTo(w, QPoint(0, 0)), hint->size());
    EXPECT_FALSE(nameRect.intersects(hintRect)) << name->text().toStdString();
    // Both lie inside the panel that is drawn.
    const QRect panel(w->Panel(16)->mapTo(w, QPoint(0, 0)), w->Panel(16)->size());
    EXPECT_TRUE(panel.contains(hintRect));
    EXPECT_TRUE(panel.contains(nameRect.topLeft()));
}

TEST_F(StoredReports, AReportThatWouldWriteOrCannotBeReadIsRefusedAndLeavesNoRows)
{
    const struct {
        const char* navn;
        const char* sql;
    } bad[] = {
        {"Sletter adressater", "DELETE FROM NMKADR"},
        {"Endrer navn", "UPDATE NMKADR SET NAVN = \"X\""},
        {"To setninger", "SELECT NAVN FROM NMKADR; DELETE FROM NMKADR"},
        {"Ukjent funksjon", "SELECT XYZFUNK(NAVN) AS N FROM NMKADR"},
        {"Uferdig", "SELECT NAVN FROM"},
    };
    int id = 90;
    for (const auto& b : bad) addReport(QByteArray::number(++id).constData(), QString::fromUtf8(b.navn), "+1+", QString::fromUtf8(b.sql));
    const int addressees = int(stored(QStringLiteral("NMKADR")).size());
    logIn();
    TfrmRapporter* w = openReports();
    ASSERT_NE(w, nullptr);
    for (const auto& b : bad) {
        SCOPED_TRACE(b.navn);
        choose(w, QStringLiteral("Adressater pr. bransje og sted"));
        run(w);
        ASSERT_GT(w->RowCount(), 0);
        dialogs->clear();
        choose(w, QString::fromUtf8(b.navn));
        run(w);
        ASSERT_EQ(dialogs->texts().size(), 1);
        EXPECT_TRUE(dialogs->texts().first().contains(QStringLiteral("kunne ikke kjøres"))) << shownTexts().toStdString();
        EXPECT_EQ(w->RowCount(), 0);
        EXPECT_EQ(w->Grid()->model()->rowCount(), 0);
        EXPECT_TRUE(w->Footer().isEmpty());
        dialogs->clear();
    }
    EXPECT_EQ(int(stored(QStringLiteral("NMKADR")).size()), addressees);
    EXPECT_FALSE(stored(QStringLiteral("NMKADR"), [](const StoredRecord& r) { return r.value("NAVN").trimmed() == "X"; }).size());
}

TEST_F(StoredReports, RunningNeedsTheInspectionsReadRight)
{
    logIn();
    TfrmRapporter* w = openReports();
    ASSERT_NE(w, nullptr);
    choose(w, QStringLiteral("Tilsyn i perioden"));
    main->Sec()->Rights[size_t(akMhv)] = 0;
    run(w);
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Du har ikke adgang til denne rutinen!")});
    EXPECT_EQ(w->RowCount(), 0);
}

TEST_F(StoredReports, ARowOpensTheRecordBehindItAndAHistorySeriesOpensAsASeries)
{
    logIn();
    TfrmRapporter* w = openReports();
    ASSERT_NE(w, nullptr);
    struct Case {
        const char* report;
        const char* locateField;
        const char* locateValue;
        const char* window;
        const char* keyField;
    } cases[] = {
        {"Tilsyn i perioden", "omrade", "Kjølelager og pakkeri", "frmEdtMhvMain", "TSNID"},
        {"Historikk for en adressat", "id", "Labserie", "frmEdtLabSerie", "JRNLNR"},
        {"Historikk for en adressat", "id", "Tilsyn", "frmEdtMhvMain", "TSNID"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locateValue);
        choose(w, QString::fromLatin1(c.report));
        if (w->Panel(16)->isVisible()) {
            for (int no : {1, 2, 99}) { EXPECT_FALSE(w->Panel(no)->isVisible()); }
            // Without an addressee ("Nullstill" takes it away) the history
            // lists nothing.
            w->findChild<QAction*>(QStringLiteral("acReset"))->trigger();
            EXPECT_TRUE(w->Addressee()->text().isEmpty());
            run(w);
            EXPECT_EQ(w->RowCount(), 0);
            typeInto(w->Addressee(), QStringLiteral("100105"));
        }
        run(w);
        ASSERT_GT(w->RowCount(), 0) << shownTexts().toStdString();
        zv::db::LocateOptions partial;
        partial.partialKey = true;
        ASSERT_TRUE(w->Result()->locate({QString::fromLatin1(c.locateField)}, {QString::fromUtf8(c.locateValue)}, partial));
        const QString id = w->Result()->field(QString::fromLatin1(c.locateField)).asString();
        QString opened;
        WhenShown record(QString::fromLatin1(c.window), [&](QWidget* rw) {
            if (auto* form = qobject_cast<TfrmEdit*>(rw); form && form->EditTable())
                opened = form->EditTable()->field(QString::fromLatin1(c.keyField)).asString();
            rw->close();
        });
        w->findChild<QAction*>(QStringLiteral("acOpen"))->trigger();
        EXPECT_EQ(record.shown(), 1) << id.toStdString() << " " << shownTexts().toStdString();
        EXPECT_FALSE(opened.isEmpty());
        if (QByteArray(c.keyField) == "JRNLNR") { EXPECT_TRUE(id.endsWith(opened)) << id.toStdString() << "|" << opened.toStdString(); }
    }
}

TEST_F(StoredReports, TheHtmlExportWritesThePageAndOpensIt)
{
    logIn();
    TfrmRapporter* w = openReports();
    ASSERT_NE(w, nullptr);
    // Without rows there is nothing to export.
    w->findChild<QAction*>(QStringLiteral("acHtml"))->trigger();
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Ingen poster!")});
    choose(w, QStringLiteral("Pålegg med frister"));
    run(w);
    ASSERT_GT(w->RowCount(), 0);
    struct RecordingShell : zv::sys::Shell {
        QList<QUrl> opened;
        bool open(const QUrl& url) override
        {
            opened << url;
            return true;
        }
    } shell;
    zv::sys::ScopedShell use(shell);
    w->findChild<QAction*>(QStringLiteral("acHtml"))->trigger();
    ASSERT_EQ(shell.opened.size(), 1);
    QFile page(shell.opened.first().toLocalFile());
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page.readAll());
    EXPECT_TRUE(html.contains(QStringLiteral("<caption align=\"top\">Pålegg med frister</caption>")));
    EXPECT_TRUE(html.contains(QStringLiteral("Temperaturlogg for fryselager")));
    EXPECT_TRUE(QFileInfo(page).fileName().startsWith(QStringLiteral("MHVRapport")));
    EXPECT_EQ(QFileInfo(page).suffix(), QStringLiteral("html")) << QFileInfo(page).fileName().toStdString();

    // A desktop with no program for it: the user is told, in Norwegian.
    struct RefusingShell : zv::sys::Shell {
        bool open(const QUrl&) override { return false; }
    } refusing;
    zv::sys::ScopedShell none(refusing);
    dialogs->clear();
    w->findChild<QAction*>(QStringLiteral("acHtml"))->trigger();
    ASSERT_EQ(dialogs->texts().size(), 1);
    EXPECT_TRUE(dialogs->texts().first().startsWith(QStringLiteral("Kunne ikke åpne "))) << shownTexts().toStdString();
    EXPECT_TRUE(dialogs->texts().first().contains(QStringLiteral(".html"))) << shownTexts().toStdString();
    // The same for the spreadsheet: written, and the user told it did not open.
    dialogs->clear();
    w->findChild<QAction*>(QStringLiteral("acExcel"))->trigger();
    ASSERT_EQ(dialogs->texts().size(), 1) << shownTexts().toStdString();
    EXPECT_TRUE(dialogs->texts().first().startsWith(QStringLiteral("Kunne ikke åpne "))) << shownTexts().toStdString();
    EXPECT_TRUE(dialogs->texts().first().contains(QStringLiteral(".xlsx"))) << shownTexts().toStdString();
}

// A click on a column title sorts the result by that column; a second click
// on it sorts it descending, a third ascending again; another column sorts
// by that one. The result keeps one order of its own however often it is
// sorted.
TEST_F(StoredReports, AColumnTitleClickSortsTheResultByThatColumn)
{
    logIn();
    TfrmRapporter* w = openReports();
    ASSERT_NE(w, nullptr);
    choose(w, QStringLiteral("Adressater pr. bransje og sted"));
    run(w);
    ASSERT_GT(w->RowCount(), 3);
    auto* model = static_cast<zv::db::GridModel*>(w->Grid()->model());
    QHeaderView* header = w->Grid()->horizontalHeader();
    // The values the grid shows in a column, top to bottom.
    auto shownColumn = [&](int column) {
        QStringList out;
        for (int r = 0; r < model->rowCount(); ++r) out << model->data(model->index(r, column)).toString();
        return out;
    };
    auto clickTitle = [&](int column) {
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    };
    int byName = -1;
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->columns().at(c).compare(QStringLiteral("navn"), Qt::CaseInsensitive) == 0) byName = c;
    ASSERT_GT(byName, 0) << model->columns().join(QLatin1Char(',')).toStdString();
    // The result opens sorted by its first column, not by the names.
    const QStringList before = shownColumn(byName);
    clickTitle(byName);
    const QStringList ascending = shownColumn(byName);
    EXPECT_NE(ascending, before);
    EXPECT_LE(ascending.first().toUpper(), ascending.last().toUpper());
    clickTitle(byName);
    QStringList descending = shownColumn(byName);
    std::reverse(descending.begin(), descending.end());
    EXPECT_EQ(descending, ascending);
    // Another column, then the names again: ascending, as the first time.
    clickTitle(0);
    EXPECT_NE(shownColumn(byName), ascending);
    clickTitle(byName);
    EXPECT_EQ(shownColumn(byName), ascending);
    EXPECT_EQ(w->Result()->indexNames().size(), 1) << w->Result()->indexNames().join(QLatin1Char(',')).toStdString();
}

} // namespace

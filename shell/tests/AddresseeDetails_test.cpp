// The details of an addressee on the demo folder, reached as the user
// reaches them: the addressee list from the main window, a tab under it, a
// record window opened there, values typed and left with Tab or Return, the
// record read back from the table file. The status history keeps the
// addressee's status on its newest record; a sub-unit takes a trade of its
// own and keeps statuses of its own; the contact log numbers its entries once.
#include "DemoProgram.h"

#include "registers/frmBrowseStatus.h"
#include "registers/frmBrwAvtaler.h"
#include "registers/frmBrwKontakter.h"
#include "registers/frmBrwKontaktpers.h"
#include "registers/frmBrwKopitil.h"
#include "registers/frmBrwUnderenheter.h"
#include "registers/frmEditStatus.h"
#include "registers/frmEdtBransjer.h"
#include "registers/frmEdtKontakter.h"
#include "registers/frmEdtKontaktpers.h"
#include "registers/frmEdtKopitil.h"
#include "registers/frmEdtUnderenhet.h"
#include "registers/zvBrowseAdrMain.h"
#include "registers/zvEditAdrMain.h"
#include "registers/zvChangeRekv.h"
#include "registers/zvWizRekv.h"

#include "core/TableRules.h"
#include "core/zvDmLookup.h"
#include "testsupport/AppendStored.h"
#include "framework/ListTabs.h"
#include "framework/VlxEdit.h"
#include "framework/VxDbLookUp.h"
#include "framework/uHTML.h"

#include "db/GridModel.h"
#include "db/TableDataSet.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTableView>
#include <QTextBrowser>
#include <QRadioButton>
#include <QTimer>
#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QTreeWidget>
#include <QToolBar>
#include <QToolButton>
#include <QPushButton>
#include <QTabWidget>

#include <map>

namespace {

using zv::db::TableDataSet;
using zv::sys::DialogButton;
using zv::test::StoredRecord;

class AddresseeDetails : public zv::test::DemoProgram {
protected:
    // Every file of the data folder as it lies on disk, by name.
    std::map<QString, QByteArray> folderFiles() const
    {
        std::map<QString, QByteArray> all;
        for (const QString& name : QDir(demo->path()).entryList(QDir::Files)) {
            QFile f(demo->filePath(name));
            if (f.open(QIODevice::ReadOnly)) all[name] = f.readAll();
        }
        return all;
    }

    // The addressee list from the main window, on `rekv`, with the tab
    // `caption` clicked: the list on that tab.
    template <class List>
    List* tab(const QString& rekv, const QString& caption)
    {
        return addresseeTab<List>(rekv, caption, &addressees);
    }

    // A box or a choice ticked with the space bar, as from the keyboard.
    static void tick(QWidget* window, const char* name)
    {
        auto* button = window->findChild<QAbstractButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
    }

    static QDate day(const char* typed) { return QDate::fromString(QString::fromLatin1(typed), QStringLiteral("dd.MM.yyyy")); }

    // The colour the text of a cell is drawn in, as the grid paints it:
    // "blue", "red" or "" (the view's own).
    static QString cellColour(TfrmBrowse* list, int row, const char* field)
    {
        auto* grid = list->findChild<QTableView*>(QStringLiteral("dbgBrowse"));
        if (!grid || !list->Model()) return QStringLiteral("?");
        const int column = int(list->Model()->columns().indexOf(QString::fromLatin1(field)));
        if (column < 0) return QStringLiteral("?");
        const QModelIndex index = grid->model()->index(row, column);
        grid->scrollTo(index);
        const QImage image = grid->viewport()->grab(grid->visualRect(index)).toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.blue() > 150 && c.red() < 90 && c.green() < 90) return QStringLiteral("blue");
                if (c.red() > 150 && c.blue() < 90 && c.green() < 90) return QStringLiteral("red");
                if (c.red() > 90 && c.blue() < 50 && c.green() < 50) return QStringLiteral("maroon");
            }
        return QString();
    }

    TfrmBrowseAdrMain* addressees = nullptr;
};

// A sequence of adds and deletes of one business's status records (the
// kiosk has none on the demo): after each step the addressee carries the
// status, date and approval of its newest remaining record.
TEST_F(AddresseeDetails, TheAddresseeCarriesTheNewestStatusThroughAddsAndDeletes)
{
    logIn();
    const QString rekv = QStringLiteral("BU1201");
    auto* statuses = tab<TfrmBrowseStatus>(rekv, QStringLiteral("Status"));
    ASSERT_NE(statuses, nullptr);
    ASSERT_EQ(statuses->ListTable()->recordCount(), 0);
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    const struct {
        char op;               // '+' a record typed in, '-' the record of that date deleted
        const char* dato;
        const char* status;    // the status chosen
        const char* until;     // "Begrenset til", typed ("" none)
        const char* adrStatus; // the addressee afterwards
        const char* adrDato;   // "" today
        const char* adrUntil;
        const char* message;
    } steps[] = {
        {'+', "10.01.2026", "Godkjent", "31.12.2027", "G", "20260110", "20271231", ""},
        // An older record does not displace the newest.
        {'+', "01.05.2025", "Stengt", "", "G", "20260110", "20271231", ""},
        {'+', "01.02.2026", "Meldt", "", "M", "20260201", "", ""},
        {'-', "01.02.2026", "", "", "G", "20260110", "20271231", "Oppdatert status på Sylling Kiosk og Bensin til Godkjent"},
        {'-', "10.01.2026", "", "", "S", "20250501", "", "Oppdatert status på Sylling Kiosk og Bensin til Stengt"},
        {'-', "01.05.2025", "", "", "", "", "", "Sylling Kiosk og Bensin har ikke lenger registrert status!"},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(std::string(1, s.op) + s.dato);
        dialogs->clear();
        if (s.op == '+') {
            auto* form = openRecordWindow<TfrmEditStatus>(statuses, true);
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(form->EditTable()->field(QStringLiteral("REKV")).asString(), rekv);
            typeInto(form, "dbkDato", QString::fromLatin1(s.dato));
            if (*s.until) typeInto(form, "dbkGodkjTil", QString::fromLatin1(s.until), Qt::Key_Return);
            choose(form, "cboStatus", QString::fromUtf8(s.status));
            typeInto(form, "vxSaksbeh", QStringLiteral("kbh"));
            ASSERT_TRUE(save(form)) << shownTexts().toStdString();
            form->close();
        } else {
            ASSERT_TRUE(statuses->ListTable()->locate({QStringLiteral("DATO")}, {day(s.dato)}));
            ASSERT_EQ(statuses->ListTable()->field(QStringLiteral("DATO")).asDate(), day(s.dato));
            auto* form = openRecordWindow<TfrmEditStatus>(statuses, false);
            ASSERT_NE(form, nullptr);
            deleteRecord(form);
            form->close();
        }
        const StoredRecord adr = storedWhere(QStringLiteral("NMKADR"), QStringLiteral("REKV"), rekv);
        EXPECT_EQ(adr.value("STATUS").trimmed(), QString::fromLatin1(s.adrStatus));
        EXPECT_EQ(adr.value("STATUSDATO"), *s.adrDato ? QString::fromLatin1(s.adrDato) : today);
        EXPECT_EQ(adr.value("GODKJTIL"), QString::fromLatin1(s.adrUntil));
        if (*s.message) {
            EXPECT_TRUE(dialogs->texts().contains(QString::fromUtf8(s.message))) << shownTexts().toStdString();
        }
    }
    const QList<StoredRecord> left =
        stored(QStringLiteral("NMK12"), [&](const StoredRecord& r) { return r.value("REKV") == rekv; });
    EXPECT_TRUE(left.isEmpty());
}

// A new sub-unit of the guest house: its trade may be neither the main
// trade nor one another sub-unit has; an officer code wider than the field
// is refused, not cut; once saved it gets its id and statuses of its own,
// which leave the addressee's status alone.
TEST_F(AddresseeDetails, ASubUnitTakesATradeOfItsOwnAndKeepsItsOwnStatuses)
{
    logIn();
    const QString rekv = QStringLiteral("HO0501");
    const StoredRecord before = storedWhere(QStringLiteral("NMKADR"), QStringLiteral("REKV"), rekv);
    auto* units = tab<TfrmBrwUnderenheter>(rekv, QStringLiteral("Underenheter"));
    ASSERT_NE(units, nullptr);
    ASSERT_EQ(units->ListTable()->recordCount(), 1);
    auto* form = openRecordWindow<TfrmEdtUnderenhet>(units, true);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->EditTable()->field(QStringLiteral("VIRID")).asString(), before.value("VIRID"));
    typeInto(form, "dbeNavn", QStringLiteral("Frokostsalen"));
    const struct {
        const char* trade;
        const char* officer;
        const char* refusal;   // "" saved
    } tries[] = {
        {"hot", "", "Bransje HOT er allerede registrert!\rForsøk igjen!"},
        {"SEKA", "", "Bransje SEKA er allerede registrert!\rForsøk igjen!"},
        {"BAKE", "KBH", "Saksbehandlerkoden KBH har 3 tegn, men underenheten har bare plass til 2.\r"
                        "Velg en saksbehandler med kortere kode."},
        {"BAKE", "", ""},
    };
    for (const auto& t : tries) {
        SCOPED_TRACE(t.trade);
        dialogs->clear();
        typeInto(form, "vxBransje", QString::fromLatin1(t.trade));
        if (*t.officer) {
            typeInto(form, "vxSaksbeh", QString::fromLatin1(t.officer), Qt::Key_Return);
        } else {
            auto* officer = form->findChild<QLineEdit*>(QStringLiteral("vxSaksbeh"));
            officer->setFocus();
            officer->selectAll();
            QTest::keyClick(officer, Qt::Key_Delete);
            QTest::keyClick(officer, Qt::Key_Tab);
        }
        if (*t.refusal) {
            EXPECT_FALSE(save(form));
            EXPECT_EQ(dialogs->texts(), QStringList{QString::fromUtf8(t.refusal)});
        } else {
            ASSERT_TRUE(save(form)) << shownTexts().toStdString();
        }
    }
    const QString uehid = form->EditTable()->field(QStringLiteral("UEHID")).asString();
    ASSERT_EQ(uehid.size(), 7);
    EXPECT_TRUE(uehid.startsWith(QLatin1Char(' ')));
    const StoredRecord unit = storedWhere(QStringLiteral("NMKUEH"), QStringLiteral("UEHID"), uehid);
    EXPECT_EQ(unit.value("NAVN").trimmed(), QStringLiteral("Frokostsalen"));
    EXPECT_EQ(unit.value("BRANSJE").trimmed(), QStringLiteral("BAKE"));
    EXPECT_EQ(unit.value("VIRID"), before.value("VIRID"));

    // Its own status, on the page "Status".
    auto* pages = form->findChild<QTabWidget*>(QStringLiteral("pcUnderenhet"));
    zv::test::ClickTab(pages, QStringLiteral("Status"));
    auto* add = form->findChild<QPushButton*>(QStringLiteral("btnNyStatus"));
    ASSERT_TRUE(add->isEnabled());
    QTest::mouseClick(add, Qt::LeftButton);
    choose(form, "cboStatus", QStringLiteral("Plangodkjent"));
    typeInto(form, "dbkStatusDato", QStringLiteral("02.03.2026"));
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("btnLagreStatus")), Qt::LeftButton);
    const QList<StoredRecord> own =
        stored(QStringLiteral("NMK12"), [&](const StoredRecord& r) { return r.value("UEHID") == uehid; });
    ASSERT_EQ(own.size(), 1);
    EXPECT_EQ(own[0].value("REKV"), rekv);
    EXPECT_EQ(own[0].value("STATUS"), QStringLiteral("P"));
    EXPECT_EQ(own[0].value("DATO"), QStringLiteral("20260302"));
    EXPECT_EQ(own[0].value("SAKSBEH").trimmed(), zv::test::DemoFolder::userCode());
    const StoredRecord after = storedWhere(QStringLiteral("NMKADR"), QStringLiteral("REKV"), rekv);
    EXPECT_EQ(after.value("STATUS"), before.value("STATUS"));
    EXPECT_EQ(after.value("STATUSDATO"), before.value("STATUSDATO"));

    // "Slett" names the status row; No keeps it, Yes deletes it.
    for (const auto answer : {zv::sys::DialogButton::No, zv::sys::DialogButton::Yes}) {
        dialogs->clear();
        dialogs->answer(answer);
        QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("btnSlettStatus")), Qt::LeftButton);
        EXPECT_EQ(dialogs->texts(),
                  QStringList{QStringLiteral("Er du sikker på at du vil slette posten «02.03.2026 Plangodkjent» i status-historikken?")});
        EXPECT_EQ(stored(QStringLiteral("NMK12"), [&](const StoredRecord& r) { return r.value("UEHID") == uehid; }).size(),
                  answer == zv::sys::DialogButton::No ? 1 : 0);
    }
    form->close();
}

// The contact log numbers an addressee's entries from 0001 when they are
// first saved; a later save keeps the number; the reminder boxes write
// their letters.
TEST_F(AddresseeDetails, TheContactLogNumbersEachEntryOnceAndKeepsItsReminderLetters)
{
    logIn();
    const QString rekv = QStringLiteral("SE0505");
    auto* log = tab<TfrmBrwKontakter>(rekv, QStringLiteral("Kontakter"));
    ASSERT_NE(log, nullptr);
    const int existing = log->ListTable()->recordCount();
    const struct {
        const char* kontakt;
        const char* type;
        const char* boxes;   // ticked in this order
        const char* popup;
    } entries[] = {{"Kari Ådalen", "Telefon", "cbLab", "L"}, {"Driftssjef Åsmund", "Møte", "cbBedrift cbArkiv", "BA"}};
    QStringList numbers;
    for (const auto& e : entries) {
        SCOPED_TRACE(e.kontakt);
        auto* form = openRecordWindow<TfrmEdtKontakter>(log, true);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->EditTable()->field(QStringLiteral("REKV")).asString(), rekv);
        EXPECT_EQ(form->EditTable()->field(QStringLiteral("STATUS")).asString(), QStringLiteral("U"));
        choose(form, "cboType", QString::fromUtf8(e.type));
        typeInto(form, "dbeKontakt", QString::fromUtf8(e.kontakt), Qt::Key_Return);
        for (const QString& box : QString::fromLatin1(e.boxes).split(QLatin1Char(' ')))
            tick(form, box.toLatin1().constData());
        ASSERT_TRUE(save(form)) << shownTexts().toStdString();
        numbers << form->EditTable()->field(QStringLiteral("NR")).asString();
        form->close();
        const StoredRecord r = storedWhere(QStringLiteral("NMK10"), QStringLiteral("KONTAKT"), QString::fromUtf8(e.kontakt));
        EXPECT_EQ(r.value("REKV"), rekv);
        EXPECT_EQ(r.value("POPUP").trimmed(), QString::fromLatin1(e.popup));
    }
    EXPECT_EQ(numbers, (QStringList{QString::number(existing + 1).rightJustified(4, QLatin1Char('0')),
                                    QString::number(existing + 2).rightJustified(4, QLatin1Char('0'))}));

    // The first entry changed later keeps its number; unticking removes the letter.
    goTo(log, "KONTAKT", QStringLiteral("Kari Ådalen"));
    auto* form = openRecordWindow<TfrmEdtKontakter>(log, false);
    ASSERT_NE(form, nullptr);
    tick(form, "cbLab");
    typeInto(form, "dbeKontakt", QStringLiteral("Kari Ådalen (kveld)"));
    ASSERT_TRUE(save(form)) << shownTexts().toStdString();
    form->close();
    const StoredRecord r = storedWhere(QStringLiteral("NMK10"), QStringLiteral("KONTAKT"), QStringLiteral("Kari Ådalen (kveld)"));
    EXPECT_EQ(r.value("NR"), numbers[0]);
    EXPECT_EQ(r.value("POPUP").trimmed(), QString());
    EXPECT_EQ(log->ListTable()->recordCount(), existing + 2);
}

// A status record typed on its tab and an entry of the contact log each
// print their rows from the record window's print action into the preview.
TEST_F(AddresseeDetails, AStatusRecordAndAContactEntryPrintTheirRows)
{
    logIn();
    const auto printed = [](TfrmEdit* form) {
        QString page;
        SetShowHTMLRunner([&page](TfrmHTML& preview) {
            page = preview.WebBrowser->toPlainText();
            return 0;
        });
        auto* print = form->findChild<QAction*>(QStringLiteral("acPrint"));
        EXPECT_NE(print, nullptr);
        if (print) print->trigger();
        SetShowHTMLRunner({});
        return page;
    };
    const auto expectTexts = [](const QString& page, std::initializer_list<const char*> texts) {
        for (const char* text : texts)
            EXPECT_TRUE(page.contains(QString::fromUtf8(text))) << text << "\n" << page.toStdString();
    };

    auto* statuses = tab<TfrmBrowseStatus>(QStringLiteral("BU1201"), QStringLiteral("Status"));
    ASSERT_NE(statuses, nullptr);
    auto* status = openRecordWindow<TfrmEditStatus>(statuses, true);
    ASSERT_NE(status, nullptr);
    typeInto(status, "dbkDato", QStringLiteral("10.01.2026"));
    typeInto(status, "dbkGodkjTil", QStringLiteral("31.12.2027"), Qt::Key_Return);
    choose(status, "cboStatus", QStringLiteral("Godkjent"));
    typeInto(status, "vxSaksbeh", QStringLiteral("kbh"));
    auto* remarks = status->findChild<QPlainTextEdit*>(QStringLiteral("mmMerknad"));
    ASSERT_NE(remarks, nullptr);
    remarks->setFocus();
    QTest::keyClicks(remarks, QStringLiteral("Første linje <b>"));
    QTest::keyClick(remarks, Qt::Key_Return);
    QTest::keyClicks(remarks, QStringLiteral("Andre linje"));
    ASSERT_TRUE(save(status)) << shownTexts().toStdString();
    expectTexts(printed(status), {"Rediger status", "Bedrift:", "BU1201 Sylling Kiosk og Bensin", "Fra dato:", "10.01.2026",
                                  "Ny status:", "Godkjent", "Saksbehandler:", "Kari Bakken Holm", "Godkjent til:",
                                  "31.12.2027", "Merknader:", "Første linje <b>", "Andre linje"});
    status->close();

    // The bakery's one entry of the log.
    auto* log = tab<TfrmBrwKontakter>(QStringLiteral("BA0501"), QStringLiteral("Kontakter"));
    ASSERT_NE(log, nullptr);
    ASSERT_EQ(log->ListTable()->recordCount(), 1);
    auto* entry = openRecordWindow<TfrmEdtKontakter>(log, false);
    ASSERT_NE(entry, nullptr);
    const QString day = entry->EditTable()->field(QStringLiteral("DATO")).asDate().toString(QStringLiteral("dd.MM.yyyy"));
    const QString page = printed(entry);
    expectTexts(page, {"Kontakter", "Bakeriet i Søndre", "Gjelder:", "Møte", "Kontakt:", "Innehaver", "Dato:", "Saksbeh:",
                       "Kari Bakken Holm", "Status:", "Ferdigbehandlet", "Melding", "Prøvetaking av produkter avtalt"});
    EXPECT_TRUE(page.contains(day + QStringLiteral(" 08:20"))) << page.toStdString();
    entry->close();
}

// In a status record the business's name opens the business, and the
// officer's name writes to the officer (who has no address on the demo, so
// the user is asked to add one).
TEST_F(AddresseeDetails, TheStatusRecordsNamesOpenTheBusinessAndMailTheOfficer)
{
    logIn();
    auto* statuses = tab<TfrmBrowseStatus>(QStringLiteral("SE0501"), QStringLiteral("Status"));
    ASSERT_NE(statuses, nullptr);
    ASSERT_GT(statuses->ListTable()->recordCount(), 0);
    auto* form = openRecordWindow<TfrmEditStatus>(statuses, false);
    ASSERT_NE(form, nullptr);
    auto* business = form->findChild<TVxDbLookUp*>(QStringLiteral("vxRekv"));
    auto* officer = form->findChild<TVxDbLookUp*>(QStringLiteral("vxSaksbeh"));
    ASSERT_NE(business, nullptr);
    ASSERT_NE(officer, nullptr);

    QString opened;
    QTimer::singleShot(0, [&opened] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* adr = qobject_cast<TfrmAdrEditMain*>(w); adr && adr->isVisible()) {
                opened = adr->EditTable()->field(QStringLiteral("REKV")).asString().trimmed();
                adr->close();
            }
    });
    QTest::mouseClick(business->FindLabel(), Qt::LeftButton);
    EXPECT_EQ(opened, QStringLiteral("SE0501"));

    dialogs->clear();
    dialogs->answer(DialogButton::No);
    QTest::mouseClick(officer->FindLabel(), Qt::LeftButton);
    EXPECT_TRUE(shownTexts().contains(QStringLiteral("Finner ikke e-mailadressen"))) << shownTexts().toStdString();
    form->close();
}

// The status record window shows "Evt.underenhet" only on a sub-unit's
// status record, naming that sub-unit of the addressee the window stands on;
// on the business's own records the line is not drawn.
TEST_F(AddresseeDetails, TheSubUnitLineShowsOnlyOnASubUnitsStatus)
{
    // A status of the sub-unit "Kafeteria" of HO0501, beside the business's own.
    const StoredRecord unit = stored(QStringLiteral("NMKUEH"), [&](const StoredRecord& r) {
        return r.value("VIRID") == storedWhere(QStringLiteral("NMKADR"), QStringLiteral("REKV"), QStringLiteral("HO0501")).value("VIRID");
    }).value(0);
    ASSERT_FALSE(unit.value("UEHID").isEmpty());
    {
        auto cursor = xb::Cursor::open(demo->filePath(QStringLiteral("NMK12.DBF")).toStdString());
        xb::Table& t = cursor->table();
        const xb::Schema& sc = t.schema();
        xb::Record rec = t.blank();
        t.setValue(rec, sc.find("REKV"), xb::Value::chars("HO0501"));
        t.setValue(rec, sc.find("UEHID"), xb::Value::chars(unit.value("UEHID").toStdString()));
        t.setValue(rec, sc.find("DATO"), xb::Value::date(int32_t(QDate(2025, 2, 3).toJulianDay())));
        t.setValue(rec, sc.find("STATUS"), xb::Value::chars("P"));
        t.setValue(rec, sc.find("SAKSBEH"), xb::Value::chars("KBH"));
        cursor->append(rec);
    }
    logIn();
    auto* statuses = tab<TfrmBrowseStatus>(QStringLiteral("HO0501"), QStringLiteral("Status"));
    ASSERT_NE(statuses, nullptr);
    ASSERT_EQ(statuses->ListTable()->recordCount(), 2);
    for (const bool subUnit : {false, true}) {
        SCOPED_TRACE(subUnit);
        TableDataSet* t = statuses->ListTable();
        for (t->first(); !t->eof(); t->next())
            if (t->field(QStringLiteral("UEHID")).asString().trimmed().isEmpty() != subUnit) break;
        ASSERT_FALSE(t->eof());
        auto* form = openRecordWindow<TfrmEditStatus>(statuses, false);
        ASSERT_NE(form, nullptr);
        auto* combo = form->findChild<QWidget*>(QStringLiteral("cboUehid"));
        ASSERT_NE(combo, nullptr);
        auto* layout = qobject_cast<QFormLayout*>(combo->parentWidget()->layout());
        ASSERT_NE(layout, nullptr);
        QWidget* label = layout->labelForField(combo);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(combo->isVisible(), subUnit);
        EXPECT_EQ(label->isVisible(), subUnit);
        if (subUnit) { EXPECT_TRUE(static_cast<QComboBox*>(combo)->currentText().contains(QStringLiteral("Kafeteria"))); }
        form->close();
    }
}

// "Status" from the main window opens the list on its newest approval, and
// a click on it again puts the list shown back there in that order, after
// the user moved and changed the order.
TEST_F(AddresseeDetails, TheStatusListStandsOnTheNewestApprovalWhenOpenedAndWhenShownAgain)
{
    logIn();
    click("acStatus");
    auto* list = shownList<TfrmBrowseStatus>();
    ASSERT_NE(list, nullptr);
    TableDataSet* t = list->ListTable();
    ASSERT_GE(t->recordCount(), 2);
    const auto newest = [&] {
        QDate latest;
        for (const StoredRecord& r : stored(QStringLiteral("NMK12")))
            latest = std::max(latest, QDate::fromString(r.value("GODKJTIL"), QStringLiteral("yyyyMMdd")));
        return latest;
    }();
    ASSERT_TRUE(newest.isValid());
    EXPECT_EQ(t->indexName().toUpper(), QStringLiteral("NMK122"));
    EXPECT_EQ(t->field(QStringLiteral("GODKJTIL")).asDate(), newest);
    EXPECT_EQ(list->Model()->rowOf(t->bookmark()), list->Model()->rowCount() - 1);

    t->setIndexName(QStringLiteral("NMK12"));
    t->first();
    click("acStatus");
    EXPECT_EQ(shownList<TfrmBrowseStatus>(), list);
    EXPECT_EQ(t->indexName().toUpper(), QStringLiteral("NMK122"));
    EXPECT_EQ(t->field(QStringLiteral("GODKJTIL")).asDate(), newest);
}

// "Status" from the main window opens the list in the order of the approval
// dates, and the quick search seeks in that order: a typed date lands on the
// first approval at or after it.
TEST_F(AddresseeDetails, TheStatusListsQuickSearchSeeksInTheOrderItIsShownIn)
{
    logIn();
    click("acStatus");
    auto* list = shownList<TfrmBrowseStatus>();
    ASSERT_NE(list, nullptr);
    TableDataSet* t = list->ListTable();
    ASSERT_EQ(t->indexName().toUpper(), QStringLiteral("NMK122"));
    // The label names the column of the order.
    auto* label = list->ListToolBar()->findChild<QLabel*>(QStringLiteral("lblSok"));
    const int column = int(list->Model()->columns().indexOf(QStringLiteral("GODKJTIL")));
    ASSERT_GE(column, 0);
    EXPECT_EQ(label->text(), list->Model()->headerData(column, Qt::Horizontal).toString() + QLatin1Char(':'));

    // The approvals as stored, in date order; a day between two of them.
    QList<QDate> dates;
    for (const StoredRecord& r : stored(QStringLiteral("NMK12")))
        if (!r.value("GODKJTIL").isEmpty()) dates << QDate::fromString(r.value("GODKJTIL"), QStringLiteral("yyyyMMdd"));
    std::sort(dates.begin(), dates.end());
    ASSERT_GE(dates.size(), 3);
    const QDate wanted = dates[dates.size() / 2];
    const QDate typed = wanted.addDays(-1) > dates[dates.size() / 2 - 1] ? wanted.addDays(-1) : wanted;
    // Typed as a user types it into the search field the list shows for a date.
    QLineEdit* edit = nullptr;
    for (QLineEdit* e : list->ListToolBar()->findChildren<QLineEdit*>())
        if (e->isVisible() && (e->objectName() == QLatin1String("vxKal") || qobject_cast<QComboBox*>(e->parentWidget())))
            edit = e;
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, typed.toString(QStringLiteral("dd.MM.yyyy")));
    QTRY_COMPARE_WITH_TIMEOUT(t->field(QStringLiteral("GODKJTIL")).asDate(), wanted, 3000);
}

// The status list draws a date blue while its approval runs; the
// appointment list draws a past date blue, leaves times in order as they
// are and names the officer of the user's own appointments in maroon.
TEST_F(AddresseeDetails, TheStatusAndAppointmentListsColourTheirDates)
{
    logIn();
    auto* statuses = tab<TfrmBrowseStatus>(QStringLiteral("BU1201"), QStringLiteral("Status"));
    ASSERT_NE(statuses, nullptr);
    const struct {
        const char* dato;
        const char* until;   // "" none
        const char* colour;
    } rows[] = {{"10.01.2026", "31.12.2099", "blue"}, {"01.02.2025", "01.01.2025", ""}, {"01.03.2024", "", ""}};
    for (const auto& r : rows) {
        auto* form = openRecordWindow<TfrmEditStatus>(statuses, true);
        ASSERT_NE(form, nullptr);
        typeInto(form, "dbkDato", QString::fromLatin1(r.dato));
        if (*r.until) typeInto(form, "dbkGodkjTil", QString::fromLatin1(r.until), Qt::Key_Return);
        choose(form, "cboStatus", QStringLiteral("Godkjent"));
        typeInto(form, "vxSaksbeh", QStringLiteral("kbh"));
        ASSERT_TRUE(save(form)) << shownTexts().toStdString();
        form->close();
    }
    zv::test::ClickTab(addressees->findChild<QTabWidget*>(QStringLiteral("PageControl1")), QStringLiteral("Status"));
    for (const auto& r : rows) {
        SCOPED_TRACE(r.dato);
        int row = -1;
        for (int i = 0; i < statuses->Model()->rowCount(); ++i)
            if (statuses->Model()->index(i, int(statuses->Model()->columns().indexOf(QStringLiteral("DATO"))))
                    .data(zv::db::GridModel::ValueRole).toDate() == day(r.dato))
                row = i;
        ASSERT_GE(row, 0);
        EXPECT_EQ(cellColour(statuses, row, "DATO"), QString::fromLatin1(r.colour));
        EXPECT_EQ(cellColour(statuses, row, "REKV"), QString());
    }

    // The demo user's own appointment (SE0501) names its officer in maroon.
    const struct {
        const char* rekv;
        const char* dateColour;
        const char* officerColour;
    } plans[] = {{"BA0501", "blue", ""}, {"SE0501", "", "maroon"}};
    for (const auto& p : plans) {
        SCOPED_TRACE(p.rekv);
        auto* appointments = tab<TfrmBrwAvtaler>(QString::fromLatin1(p.rekv), QStringLiteral("Avtaler"));
        ASSERT_NE(appointments, nullptr);
        addressees->FollowCurrentRow();   // as the list does a moment after a move
        ASSERT_EQ(appointments->Model()->rowCount(), 1);
        EXPECT_EQ(cellColour(appointments, 0, "DATO"), QString::fromLatin1(p.dateColour));
        EXPECT_EQ(cellColour(appointments, 0, "FRAKL"), QString());
        EXPECT_EQ(cellColour(appointments, 0, "TILKL"), QString());
        EXPECT_EQ(cellColour(appointments, 0, "SaksbehNavn"), QString::fromLatin1(p.officerColour));
    }
}

// A contact person and a copy-to addressee made on their tabs belong to the
// addressee; the copy addressee typed in small letters is stored as its code.
TEST_F(AddresseeDetails, AContactPersonAndACopyAddresseeBelongToTheAddresseeOfTheirTab)
{
    logIn();
    const QString rekv = QStringLiteral("SE0505");
    auto* persons = tab<TfrmBrwKontaktpers>(rekv, QStringLiteral("Kontaktpersoner"));
    ASSERT_NE(persons, nullptr);
    auto* person = openRecordWindow<TfrmEdtKontaktpers>(persons, true);
    ASSERT_NE(person, nullptr);
    typeInto(person, "dbeINITIAL", QStringLiteral("IHØ"));
    typeInto(person, "dbeNAVN", QStringLiteral("Ingrid Høyland"));
    typeInto(person, "dbeEPOST", QStringLiteral("ingrid@adalenkro.example.no"), Qt::Key_Return);
    ASSERT_TRUE(save(person)) << shownTexts().toStdString();
    person->close();
    const StoredRecord p = storedWhere(QStringLiteral("NMK54"), QStringLiteral("NAVN"), QStringLiteral("Ingrid Høyland"));
    EXPECT_EQ(p.value("REKV"), rekv);
    EXPECT_EQ(p.value("INITIAL"), QStringLiteral("IHØ"));

    auto* copies = tab<TbrwKopitil>(rekv, QStringLiteral("Kopitil adressater"));
    ASSERT_NE(copies, nullptr);
    auto* copy = openRecordWindow<TfrmEdtKopitil>(copies, true);
    ASSERT_NE(copy, nullptr);
    typeInto(copy, "vxKopitil", QStringLiteral("se0501"));
    tick(copy, "cbLabdel");
    ASSERT_TRUE(save(copy)) << shownTexts().toStdString();
    copy->close();
    const QList<StoredRecord> rows =
        stored(QStringLiteral("NMK55"), [&](const StoredRecord& r) { return r.value("REKV") == rekv; });
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value("KOPITIL"), QStringLiteral("SE0501"));
    EXPECT_EQ(rows[0].value("LABDEL"), QStringLiteral("J"));
    EXPECT_EQ(rows[0].value("INSPDEL"), QStringLiteral("N"));
    TableDataSet& shown = *copies->ListTable();
    shown.refresh();
    shown.first();
    EXPECT_EQ(shown.field(QStringLiteral("KopiNavn")).asString(), QStringLiteral("Restaurant Fossen"));
    EXPECT_EQ(shown.field(QStringLiteral("LabdelTekst")).asString(), QStringLiteral("Ja"));
}

// An addressee is a copy-to addressee of another once: the same pair again
// is refused and the file keeps one row.
TEST_F(AddresseeDetails, ACopyAddresseeIsListedOnce)
{
    logIn();
    const QString rekv = QStringLiteral("HO0501");
    const auto pair = [&](const StoredRecord& r) { return r.value("REKV") == rekv && r.value("KOPITIL") == "SE0503"; };
    auto* copies = tab<TbrwKopitil>(rekv, QStringLiteral("Kopitil adressater"));
    ASSERT_NE(copies, nullptr);
    for (const bool first : {true, false}) {
        SCOPED_TRACE(first ? "first" : "again");
        auto* copy = openRecordWindow<TfrmEdtKopitil>(copies, true);
        ASSERT_NE(copy, nullptr);
        dialogs->clear();
        typeInto(copy, "vxKopitil", QStringLiteral("SE0503"));
        if (!first) tick(copy, "cbLabdel");
        EXPECT_EQ(save(copy), first) << shownTexts().toStdString();
        if (!first) {
            EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Koden SE0503 finnes allerede.")});
            copy->EditTable()->cancel();
        }
        copy->close();
        EXPECT_EQ(stored(QStringLiteral("NMK55"), pair).size(), 1);
    }
}

// "V" beside the code of a new addressee opens the wizard: a group and a
// place typed give the first free serial under them; a code of three
// characters typed by hand keeps the wizard open with the reason.
TEST_F(AddresseeDetails, TheCodeWizardProposesTheFirstFreeCodeUnderAGroupAndPlace)
{
    logIn();
    click("acAdr");
    auto* list = shownList<TfrmBrowseAdrMain>();
    ASSERT_NE(list, nullptr);
    auto* form = openRecordWindow<TfrmAdrEditMain>(list, true);
    ASSERT_NE(form, nullptr);
    QStringList refusals;
    bool sawWizard = false;
    QTimer::singleShot(0, form, [&] {
        auto* wizard = qobject_cast<TfrmWizzREKV*>(QApplication::activeModalWidget());
        ASSERT_NE(wizard, nullptr);
        sawWizard = true;
        auto* next = wizard->findChild<QPushButton*>(QStringLiteral("bNext"));
        auto* ok = wizard->findChild<QPushButton*>(QStringLiteral("bOK"));
        // Written by hand, three characters: refused, the wizard stays.
        QTest::mouseClick(next, Qt::LeftButton);
        tick(wizard, "rgGenerer3");
        QTest::mouseClick(next, Qt::LeftButton);
        QTest::keyClicks(wizard->findChild<QLineEdit*>(QStringLiteral("Edit1")), QStringLiteral("se0"));
        QTest::mouseClick(ok, Qt::LeftButton);
        refusals = dialogs->texts();
        EXPECT_TRUE(wizard->isVisible());
        // Group and place: the first serial not in use.
        QTest::mouseClick(wizard->findChild<QPushButton*>(QStringLiteral("bBack")), Qt::LeftButton);
        tick(wizard, "rgGenerer2");
        QTest::mouseClick(next, Qt::LeftButton);
        QTest::keyClicks(wizard->findChild<QLineEdit*>(QStringLiteral("mlOneTwo")), QStringLiteral("se"));
        QTest::mouseClick(next, Qt::LeftButton);
        QTest::keyClicks(wizard->findChild<QLineEdit*>(QStringLiteral("Edit3")), QStringLiteral("05"));
        ASSERT_TRUE(ok->isEnabled());
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    // The new record's code field has the focus, as it has when the window
    // opens for a new addressee: the wizard's steps are no exit of it.
    auto* code = form->findChild<QLineEdit*>(QStringLiteral("dbeKode"));
    code->setFocus();
    ASSERT_TRUE(code->hasFocus());
    QTest::mouseClick(form->findChild<QToolButton*>(QStringLiteral("btnVeileder")), Qt::LeftButton);
    EXPECT_TRUE(sawWizard);
    EXPECT_EQ(refusals, QStringList{QStringLiteral("SE0\rDette nummeret kan ikke brukes.\rEn REKV må ha 6 tegn.")});
    EXPECT_EQ(form->EditTable()->field(QStringLiteral("REKV")).asString(), QStringLiteral("SE0500"));
    form->EditTable()->cancel();
    form->close();
}

// "Endre Rekv. kode" in the addressee list: a free code typed changes the
// addressee and its contact log, status history and archive cards; a code
// another addressee has asks to merge, and Yes moves everything over and
// removes the old addressee.
TEST_F(AddresseeDetails, TheListChangesAnAddresseesCodeEverywhereAndMergesIntoAnother)
{
    logIn();
    click("acAdr");
    auto* list = shownList<TfrmBrowseAdrMain>();
    ASSERT_NE(list, nullptr);
    const QString virid = storedWhere(QStringLiteral("NMKADR"), QStringLiteral("REKV"), QStringLiteral("SE0501")).value("VIRID");
    const auto count = [&](const char* table, const char* field, const QString& value) {
        return stored(QString::fromLatin1(table), [&](const StoredRecord& r) { return r.value(QString::fromLatin1(field)) == value; }).size();
    };
    const qsizetype cards = count("NMK01", "REKV", QStringLiteral("SE0501"));
    const qsizetype entries = count("NMK10", "REKV", QStringLiteral("SE0501"));
    ASSERT_GT(entries, 0);
    const struct {
        const char* from;
        const char* typed;
        const char* to;
        bool merge;
    } runs[] = {{"SE0501", "se0599", "SE0599", false}, {"SE0599", "SE0502", "SE0502", true}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.typed);
        dialogs->clear();
        if (run.merge) dialogs->answer(DialogButton::Yes).answer(DialogButton::Yes);
        goTo(list, "REKV", QString::fromLatin1(run.from));
        QStringList results;
        // The record bar: every (value, maximum) it showed, and where it ended.
        QList<QPair<int, int>> recordSteps;
        int recordsAtEnd = -1, tablesAtEnd = -1;
        QString mergeLabel;
        // The other addressee as the merge names it: postcode and place.
        const StoredRecord other =
            run.merge ? storedWhere(QStringLiteral("NMKADR"), QStringLiteral("REKV"), QString::fromLatin1(run.to)) : StoredRecord();
        const QString postcode = other.value("POSTNR").trimmed();
        const QString place =
            run.merge ? storedWhere(QStringLiteral("NMK52"), QStringLiteral("POSTNR"), other.value("POSTNR")).value("POSTSTED").trimmed()
                      : QString();
        QTimer::singleShot(0, list, [&] {
            auto* dialog = qobject_cast<TfrmChangeRekv*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            auto* records = dialog->findChild<QProgressBar*>(QStringLiteral("pbRecords"));
            ASSERT_NE(records, nullptr);
            QObject::connect(records, &QProgressBar::valueChanged, records,
                    [&recordSteps, records](int value) { recordSteps.append({value, records->maximum()}); });
            EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("eKode"))->text(), QString::fromLatin1(run.from));
            auto* newCode = dialog->findChild<QLineEdit*>(QStringLiteral("eNyKode"));
            newCode->setFocus();
            QTest::keyClicks(newCode, QString::fromLatin1(run.typed));
            auto* go = dialog->findChild<QPushButton*>(QStringLiteral("bFortsett"));
            mergeLabel = dialog->findChild<QLabel*>(QStringLiteral("lblNy"))->text();
            if (!run.merge) {
                ASSERT_TRUE(go->isEnabled());
                QTest::mouseClick(go, Qt::LeftButton);
            }
            auto* result = dialog->findChild<QTreeWidget*>(QStringLiteral("lvResult"));
            for (int i = 0; i < result->topLevelItemCount(); ++i)
                results << result->topLevelItem(i)->text(0) + QLatin1Char('.') + result->topLevelItem(i)->text(1)
                               + QLatin1Char('=') + result->topLevelItem(i)->text(2);
            recordsAtEnd = records->value();
            tablesAtEnd = dialog->findChild<QProgressBar*>(QStringLiteral("pbTables"))->value();
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("bAvslutt")), Qt::LeftButton);
        });
        list->findChild<QAction*>(QStringLiteral("acEndreKode"))->trigger();
        if (run.merge) {
            ASSERT_FALSE(place.isEmpty());
            EXPECT_TRUE(mergeLabel.endsWith(QLatin1Char('\n') + postcode + QLatin1Char(' ') + place)) << mergeLabel.toStdString();
            ASSERT_FALSE(dialogs->texts().isEmpty());
            EXPECT_TRUE(dialogs->texts().first().contains(postcode + QLatin1Char(' ') + place + QStringLiteral("?\r")))
                << shownTexts().toStdString();
        }
        // The contact log's entries were counted off one by one; both bars end empty.
        for (int i = 1; i <= entries; ++i)
            EXPECT_TRUE(recordSteps.contains(QPair<int, int>(i, int(entries)))) << i;
        EXPECT_EQ(recordsAtEnd, 0);
        EXPECT_EQ(tablesAtEnd, 0);
        EXPECT_TRUE(dialogs->texts().contains(QStringLiteral("Ferdig konvertert!"))) << shownTexts().toStdString();
        EXPECT_TRUE(results.contains(QStringLiteral("NMK10.DBF.REKV=") + QString::number(entries))) << results.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(count("NMK10", "REKV", QString::fromLatin1(run.from)), qsizetype(0));
        EXPECT_EQ(count("NMK01", "REKV", QString::fromLatin1(run.from)), qsizetype(0));
        EXPECT_EQ(count("NMK12", "REKV", QString::fromLatin1(run.from)), qsizetype(0));
    }
    // The merged addressee is gone; its appointments are the other's.
    EXPECT_EQ(count("NMKADR", "VIRID", virid), qsizetype(0));
    EXPECT_EQ(count("NMKAVT", "VIRID", virid), qsizetype(0));
    EXPECT_GE(count("NMK01", "REKV", QStringLiteral("SE0502")), cards);
    EXPECT_EQ(list->ListTable()->field(QStringLiteral("REKV")).asString(), QStringLiteral("SE0502"));
}

// A merge keeps the tables' keys. The copy-to rows that would name one
// pair twice become one row, which sends the copy wherever either did; two
// contact persons with the same initials under the addressee that stays
// stop the merge before anything is written, and the message names them.
TEST_F(AddresseeDetails, AMergeMakesCopyToPairsOneAndStopsOnTwoContactPersonsWithOneInitial)
{
    // SE0507 copies SE0501's inspection letters, and SE0502's laboratory letters.
    ASSERT_EQ(stored(QStringLiteral("NMK55"), [](const StoredRecord& r) {
                  return r.value("REKV") == QLatin1String("SE0507") && r.value("KOPITIL") == QLatin1String("SE0501")
                         && r.value("LABDEL") == QLatin1String("N") && r.value("INSPDEL") == QLatin1String("J");
              }).size(), 1);
    ASSERT_TRUE(zv::test::AppendStored(demo->path(), "NMK55",
                                       {{"REKV", QStringLiteral("SE0507")}, {"KOPITIL", QStringLiteral("SE0502")},
                                        {"LABDEL", QStringLiteral("J")}, {"INSPDEL", QStringLiteral("N")}}));
    // SE0503 has a contact person with the initials of SE0501's Anne Holm.
    ASSERT_TRUE(zv::test::AppendStored(demo->path(), "NMK54",
                                       {{"REKV", QStringLiteral("SE0503")}, {"INITIAL", QStringLiteral("AHL")},
                                        {"NAVN", QStringLiteral("Arne Hlund")}}));
    const auto files = [&] { return folderFiles(); };
    logIn();
    click("acAdr");
    auto* list = shownList<TfrmBrowseAdrMain>();
    ASSERT_NE(list, nullptr);
    const auto merge = [&](const char* from, const char* into) {
        dialogs->clear();
        dialogs->answer(DialogButton::Yes).answer(DialogButton::Yes);
        goTo(list, "REKV", QString::fromLatin1(from));
        QTimer::singleShot(0, list, [&] {
            auto* dialog = qobject_cast<TfrmChangeRekv*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            auto* newCode = dialog->findChild<QLineEdit*>(QStringLiteral("eNyKode"));
            newCode->setFocus();
            QTest::keyClicks(newCode, QString::fromLatin1(into));
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("bAvslutt")), Qt::LeftButton);
        });
        list->findChild<QAction*>(QStringLiteral("acEndreKode"))->trigger();
    };
    const auto pairRows = [&] {
        return stored(QStringLiteral("NMK55"), [](const StoredRecord& r) {
            return r.value("REKV") == QLatin1String("SE0507") && r.value("KOPITIL").startsWith(QLatin1String("SE050"));
        });
    };

    merge("SE0502", "SE0501");
    EXPECT_TRUE(dialogs->texts().contains(QStringLiteral("Ferdig konvertert!"))) << shownTexts().toStdString();
    const QList<StoredRecord> rows = pairRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.front().value("KOPITIL"), QStringLiteral("SE0501"));
    EXPECT_EQ(rows.front().value("LABDEL"), QStringLiteral("J"));
    EXPECT_EQ(rows.front().value("INSPDEL"), QStringLiteral("J"));
    EXPECT_TRUE(stored(QStringLiteral("NMKADR"), [](const StoredRecord& r) { return r.value("REKV") == QLatin1String("SE0502"); })
                    .isEmpty());

    const std::map<QString, QByteArray> before = files();
    merge("SE0503", "SE0501");
    const QString refusal = dialogs->texts().value(2);
    EXPECT_TRUE(refusal.startsWith(QStringLiteral("Adressatene kan ikke slås sammen"))) << shownTexts().toStdString();
    EXPECT_TRUE(refusal.contains(QStringLiteral("Kontaktpersoner (NMK54.DBF) SE0501 AHL: post nr. ")))
        << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(QStringLiteral("Ingenting er endret."))) << refusal.toStdString();
    EXPECT_FALSE(dialogs->texts().contains(QStringLiteral("Ferdig konvertert!")));
    EXPECT_TRUE(files() == before);
    EXPECT_EQ(stored(QStringLiteral("NMK54"), [](const StoredRecord& r) { return r.value("INITIAL") == QLatin1String("AHL"); })
                  .size(), 2);
}

// A code change to a code another station gave an addressee while the dialog
// stood open is refused with the key message, and nothing is written: every
// file of the folder is as it was after that station's write.
TEST_F(AddresseeDetails, ACodeChangeToACodeTakenMeanwhileIsRefusedAndWritesNothing)
{
    logIn();
    click("acAdr");
    auto* list = shownList<TfrmBrowseAdrMain>();
    ASSERT_NE(list, nullptr);
    ASSERT_FALSE(storedWhere(QStringLiteral("NMKADR"), QStringLiteral("REKV"), QStringLiteral("SE0501")).isEmpty());
    ASSERT_TRUE(stored(QStringLiteral("NMKADR"), [](const StoredRecord& r) { return r.value(QStringLiteral("REKV")) == QLatin1String("SE0599"); })
                    .isEmpty());
    const auto files = [&] { return folderFiles(); };
    dialogs->clear();
    goTo(list, "REKV", QStringLiteral("SE0501"));
    std::map<QString, QByteArray> before;
    QStringList results;
    QTimer::singleShot(0, list, [&] {
        auto* dialog = qobject_cast<TfrmChangeRekv*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* newCode = dialog->findChild<QLineEdit*>(QStringLiteral("eNyKode"));
        newCode->setFocus();
        QTest::keyClicks(newCode, QStringLiteral("se0599"));
        auto* go = dialog->findChild<QPushButton*>(QStringLiteral("bFortsett"));
        EXPECT_TRUE(go->isEnabled());
        // Another station stores an addressee under the code meanwhile.
        EXPECT_TRUE(zv::test::AppendStored(demo->path(), "NMKADR",
                                           {{"REKV", QStringLiteral("SE0599")}, {"VIRID", QStringLiteral(" 999901")},
                                            {"NAVN", QStringLiteral("ANNEN STASJON")}}));
        before = files();
        QTest::mouseClick(go, Qt::LeftButton);
        auto* result = dialog->findChild<QTreeWidget*>(QStringLiteral("lvResult"));
        for (int i = 0; i < result->topLevelItemCount(); ++i) results << result->topLevelItem(i)->text(0);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("bAvslutt")), Qt::LeftButton);
    });
    list->findChild<QAction*>(QStringLiteral("acEndreKode"))->trigger();
    EXPECT_EQ(dialogs->texts(), QStringList{TakenKeyText(QStringLiteral("SE0599"))}) << shownTexts().toStdString();
    EXPECT_TRUE(results.isEmpty()) << results.join(QLatin1Char(' ')).toStdString();
    ASSERT_FALSE(before.empty());
    EXPECT_TRUE(files() == before);
    EXPECT_EQ(storedWhere(QStringLiteral("NMKADR"), QStringLiteral("REKV"), QStringLiteral("SE0501")).value("REKV"),
              QStringLiteral("SE0501"));
}

// The trade register, as the code tables open it: a new trade whose code is
// taken is refused; a free one is stored as a trade with a record id of its
// own.
TEST_F(AddresseeDetails, ANewTradeNeedsAFreeCodeAndGetsItsOwnRecordId)
{
    logIn();
    QStringList refusal;
    bool done = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* trades = qobject_cast<TfrmEdtBransjer*>(QApplication::activeModalWidget());
        if (!trades || done) return;
        done = true;
        dialogs->clear();
        ASSERT_TRUE(zv::test::Activate(trades));
        trades->findChild<QAction*>(QStringLiteral("DataSetInsert1"))->trigger();
        typeInto(trades, "dbeKODE", QStringLiteral("hot"));
        typeInto(trades, "dbeTEKST", QStringLiteral("Hotell og pensjonat"), Qt::Key_Return);
        EXPECT_FALSE(save(trades));
        refusal = dialogs->texts();
        typeInto(trades, "dbeKODE", QStringLiteral("PENS"));
        EXPECT_TRUE(save(trades)) << shownTexts().toStdString() << " KODE="
                                  << trades->EditTable()->field(QStringLiteral("KODE")).asString().toStdString()
                                  << " refusal=" << refusal.join(QLatin1Char('|')).toStdString();
        trades->close();
    });
    poll.start(20);
    EditLookupTable(dmLookup->tKoder, QStringLiteral("Bransje"));
    poll.stop();
    ASSERT_TRUE(done);
    EXPECT_EQ(refusal, QStringList{QStringLiteral("Koden som du vil bruke finnes allerede.")});
    const QList<StoredRecord> trades =
        stored(QStringLiteral("NMK50"), [](const StoredRecord& r) { return r.value("KODE").trimmed() == QLatin1String("PENS"); });
    ASSERT_EQ(trades.size(), 1);
    EXPECT_EQ(trades[0].value("T"), QStringLiteral("B"));
    EXPECT_EQ(trades[0].value("TEKST").trimmed(), QStringLiteral("Hotell og pensjonat"));
    const QString tabid = trades[0].value("TABID");
    EXPECT_EQ(tabid.size(), 7);
    EXPECT_EQ(stored(QStringLiteral("NMK50"), [&](const StoredRecord& r) { return r.value("TABID") == tabid; }).size(), 1);
}

// The record window and the lists on its tabs know the same keys (Ctrl+N,
// Ctrl+Alt+S, ...): in a list, the key is the list's; in the record's own
// fields, the record's.
TEST_F(AddresseeDetails, CtrlNInAListOnTheRecordWindowsTabIsTheListsAndInTheFieldsTheRecords)
{
    logIn();
    click("acAdr");
    auto* addressees = shownList<TfrmBrowseAdrMain>();
    ASSERT_NE(addressees, nullptr);
    goTo(addressees, "REKV", QStringLiteral("SE0501"));
    auto* form = openRecordWindow<TfrmAdrEditMain>(addressees, false);
    ASSERT_NE(form, nullptr);
    zv::test::ClickTab(form->findChild<QTabWidget*>(QStringLiteral("pcMain")), QStringLiteral("Registreringer"));
    zv::test::ClickTab(form->findChild<QTabWidget*>(QStringLiteral("pcRegistreringer")), QStringLiteral("Kontaktpersoner"));
    auto* people = qobject_cast<TfrmBrwKontaktpers*>(form->Tabs()->List(QStringLiteral("Kontaktpersoner")));
    ASSERT_NE(people, nullptr);
    auto* grid = people->findChild<QTableView*>(QStringLiteral("dbgBrowse"));
    ASSERT_NE(grid, nullptr);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_N, Qt::ControlModifier);
    auto* person = qobject_cast<TfrmEdtKontaktpers*>(people->EditForm.data());
    ASSERT_NE(person, nullptr) << "Ctrl+N in the list made no contact person";
    EXPECT_TRUE(person->EditTable()->editing());
    EXPECT_FALSE(form->EditTable()->editing());
    person->findChild<QAction*>(QStringLiteral("DataSetCancel1"))->trigger();
    person->close();

    ASSERT_TRUE(zv::test::Activate(form));
    zv::test::ClickTab(form->findChild<QTabWidget*>(QStringLiteral("pcMain")), QStringLiteral("Adressatopplysninger"));
    auto* name = form->findChild<QLineEdit*>(QStringLiteral("dbeNavn"));
    ASSERT_NE(name, nullptr);
    name->setFocus();
    QTest::keyClick(name, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(form->EditTable()->state(), zv::db::DataSetState::Insert);
    form->findChild<QAction*>(QStringLiteral("DataSetCancel1"))->trigger();
}

// Values are stored whole and in their one form or refused with a message:
// the time of a contact entry is hh:mm from 00:00 to 23:59, and the
// organisation number has nine digits. A refused save leaves the stored
// record as it was; the same window then takes a value that fits.
TEST_F(AddresseeDetails, AContactsTimeAndAnOrganisationNumberAreStoredWholeOrRefused)
{
    logIn();
    const QString rekv = QStringLiteral("HO0501");
    auto* log = tab<TfrmBrwKontakter>(rekv, QStringLiteral("Kontakter"));
    ASSERT_NE(log, nullptr);
    ASSERT_GT(log->ListTable()->recordCount(), 0) << "the demo folder has no contact entries for " << rekv.toStdString();
    const QString nr = log->ListTable()->field(QStringLiteral("NR")).asString();
    const auto entry = [&] {
        for (const StoredRecord& r : stored(QStringLiteral("NMK10")))
            if (r.value("REKV") == rekv && r.value("NR") == nr) return r;
        return StoredRecord();
    };
    const struct {
        const char* typed;
        Qt::Key leaveBy;
        const char* stored;  // nullptr: refused
    } times[] = {{"2599", Qt::Key_Tab, nullptr},  {"24:00", Qt::Key_Return, nullptr}, {"12:60", Qt::Key_Tab, nullptr},
                 {"930", Qt::Key_Return, "09:30"}, {"23:59", Qt::Key_Tab, "23:59"},    {"0:00", Qt::Key_Return, "00:00"}};
    for (const auto& t : times) {
        SCOPED_TRACE(t.typed);
        const StoredRecord before = entry();
        ASSERT_FALSE(before.isEmpty());
        auto* form = openRecordWindow<TfrmEdtKontakter>(log, false);
        ASSERT_NE(form, nullptr);
        dialogs->clear();
        typeInto(form, "dbeKlokken", QString::fromLatin1(t.typed), t.leaveBy);
        if (!t.stored) {
            EXPECT_FALSE(save(form));
            EXPECT_TRUE(shownTexts().contains(QStringLiteral("er ikke et klokkeslett"))) << shownTexts().toStdString();
            EXPECT_EQ(entry(), before);
            form->findChild<QAction*>(QStringLiteral("DataSetCancel1"))->trigger();
        } else {
            EXPECT_TRUE(save(form)) << shownTexts().toStdString();
            EXPECT_EQ(entry().value("KLOKKEN"), QString::fromLatin1(t.stored));
        }
        form->close();
    }

    // "Organisasjonsnummer ( 9 siffer):" on the addressee's own window.
    click("acAdr");
    auto* addressees = shownList<TfrmBrowseAdrMain>();
    ASSERT_NE(addressees, nullptr);
    goTo(addressees, "REKV", rekv);
    const QString before = storedWhere(QStringLiteral("NMKADR"), QStringLiteral("REKV"), rekv).value("NUMMER");
    const struct {
        const char* typed;
        const char* stored;  // nullptr: refused
    } numbers[] = {{"123456789012", nullptr}, {"12345678", nullptr}, {"12345678A", nullptr}, {"974760673", "974760673"}};
    for (const auto& n : numbers) {
        SCOPED_TRACE(n.typed);
        auto* form = openRecordWindow<TfrmAdrEditMain>(addressees, false);
        ASSERT_NE(form, nullptr);
        auto* edit = form->findChild<QLineEdit*>(QStringLiteral("dbeNummer"));
        ASSERT_NE(edit, nullptr);
        auto* pages = form->findChild<QTabWidget*>(QStringLiteral("pcMain"));
        for (int i = 0; pages && i < pages->count(); ++i)
            if (pages->widget(i)->isAncestorOf(edit)) zv::test::ClickTab(pages, pages->tabText(i));
        dialogs->clear();
        typeInto(form, "dbeNummer", QString::fromLatin1(n.typed));
        if (!n.stored) {
            EXPECT_FALSE(save(form));
            EXPECT_FALSE(dialogs->texts().isEmpty());
            EXPECT_EQ(storedWhere(QStringLiteral("NMKADR"), QStringLiteral("REKV"), rekv).value("NUMMER"), before);
            form->findChild<QAction*>(QStringLiteral("DataSetCancel1"))->trigger();
        } else {
            EXPECT_TRUE(save(form)) << shownTexts().toStdString();
            EXPECT_EQ(storedWhere(QStringLiteral("NMKADR"), QStringLiteral("REKV"), rekv).value("NUMMER").trimmed(),
                      QString::fromLatin1(n.stored));
        }
        form->close();
    }
}

} // namespace

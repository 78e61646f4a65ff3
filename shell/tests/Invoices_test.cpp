// Invoices as a user of the office reaches them from the main window, on a
// copy of the demo folder: "Faktura" lists them, "Ny" makes one with its
// number of the year, a line typed on its tab "Varer" is computed and
// totals the invoice, a missing tax rate is said and saves nothing, a paid
// invoice goes to the account overview, "Til Word" writes the invoice
// documents from the office's template, and the addressee list's tab
// "Faktura" shows the addressee's invoices.
#include "DemoProgram.h"

#include "core/Money.h"
#include "registers/InvoiceRules.h"
#include "registers/frmBrwFakt.h"
#include "registers/frmBrwVarer.h"
#include "registers/frmEdtFakt.h"
#include "registers/frmEditVarer.h"
#include "registers/frmKonVar.h"
#include "registers/zvBrowseAdrMain.h"
#include "tools/InvoiceTemplate.h"

#include "framework/ListTabs.h"
#include "framework/VlxEdit.h"
#include "framework/VxDbLookUp.h"
#include "db/GridModel.h"
#include "db/TableDataSet.h"
#include "office/TextDocument.h"
#include "office/testing/RecordingWordProcessor.h"

#include <QTableView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>

using zv::db::TableDataSet;
using zv::test::StoredRecord;

namespace {

// Computed once when the tests start; invoice titles and AAR fields are compared against it.
const QString kThisYear = InvoiceYear(QDate::currentDate());

class Invoices : public zv::test::DemoProgram {
protected:
    TfrmBrwFaktMain* openInvoices()
    {
        click("acFakt");
        return shownList<TfrmBrwFaktMain>();
    }

    // "Ny" in the invoice list: the new invoice's window.
    TfrmEdtFakt* newInvoice(TfrmBrwFaktMain& list) { return openRecordWindow<TfrmEdtFakt>(&list, true); }

    // The lines' list on the invoice window's tab, and "Ny" there.
    TfrmEditVarer* newLine(TfrmEdtFakt& invoice)
    {
        // qobject_cast gives null if the tab holds another kind of list; EXPECT rather than ASSERT
        // because gtest's ASSERT cannot be used in a function that returns a value.
        auto* lines = qobject_cast<TfrmBrwVarer*>(invoice.Tabs()->List(QStringLiteral("Varer")));
        EXPECT_NE(lines, nullptr);
        return openRecordWindow<TfrmEditVarer>(lines, true);
    }

    static void chooseArticle(TfrmEditVarer& line, const QString& article)
    {
        auto* box = line.findChild<QComboBox*>(QStringLiteral("cbVare"));
        ASSERT_NE(box, nullptr);
        const int row = box->findText(article);
        ASSERT_GE(row, 0) << article.toStdString();
        box->setCurrentIndex(row);
        // setCurrentIndex alone does not emit activated, which Qt sends only for user choices, so
        // it is emitted by hand to run what a user's pick would.
        emit box->activated(row);
    }

    static void typeLeaving(QWidget* window, const char* name, const QString& text, Qt::Key leaveBy)
    {
        typeInto(window, name, text, leaveBy);
    }

    static QString shown(QWidget* window, const char* name)
    {
        auto* edit = window->findChild<QLineEdit*>(QString::fromLatin1(name));
        return edit ? edit->text().trimmed() : QStringLiteral("<none>");
    }

    // Writes the invoice settings file in the demo copy; the tax-rate test calls it before logIn.
    void writeIni(const QByteArray& text)
    {
        QFile ini(path(QStringLiteral("program/Faktura.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(text);
    }

    // A fresh invoice for the addressee typed by code, saved.
    TfrmEdtFakt* invoiceFor(TfrmBrwFaktMain& list, const QString& rekv)
    {
        TfrmEdtFakt* invoice = newInvoice(list);
        if (!invoice) return nullptr;
        auto* adressat = invoice->findChild<TVxDbLookUp*>(QStringLiteral("edVirid"));
        EXPECT_NE(adressat, nullptr);
        if (!adressat) return nullptr;
        // The code is typed into the lookup's inner editor and left by Tab so the lookup resolves
        // it before saving; a failed save is only expected, and the window is returned anyway.
        adressat->Inplace()->setFocus();
        QTest::keyClicks(adressat->Inplace(), rekv);
        QTest::keyClick(adressat->Inplace(), Qt::Key_Tab);
        EXPECT_TRUE(save(invoice)) << shownTexts().toStdString();
        return invoice;
    }
};

TEST_F(Invoices, TheMainWindowsListShowsTheInvoicesAndMarksTheUnpaid)
{
    logIn();
    TfrmBrwFaktMain* list = openInvoices();
    ASSERT_NE(list, nullptr);
    TableDataSet& t = *list->ListTable();
    // The demo folder holds nine invoices.
    EXPECT_EQ(t.recordCount(), 9);
    QStringList columns;
    for (int i = 0; i < t.fieldCount(); ++i)
        if (t.fieldAt(i)->visible()) columns << t.fieldAt(i)->displayLabel();
    EXPECT_EQ(columns.join(QLatin1Char('|')), QStringLiteral("År|Fakturanr.|Fakturadato|Frist|Betalt|Netto|Mva|Bruto|Virksomhet"));
    // On the newest invoice, open, for the camping site.
    EXPECT_EQ(t.field(QStringLiteral("FID")).asString(), QStringLiteral("      9"));
    EXPECT_EQ(t.field(QStringLiteral("Virksomhet")).asString(), QStringLiteral("Krøderen Camping"));
    zv::db::GridModel* model = list->Model();
    const int last = model->rowCount() - 1;
    // The last row (unpaid) carries the salmon background; an invalid QColor on row 0 means no
    // background role is set for a paid invoice.
    EXPECT_EQ(model->data(model->index(last, 0), Qt::BackgroundRole).value<QColor>(), QColor(251, 179, 170));
    EXPECT_FALSE(model->data(model->index(0, 0), Qt::BackgroundRole).value<QColor>().isValid()) << "paid";
    // Under the grid, the lines of the invoice on the row.
    zv::test::ClickTab(list->findChild<QTabWidget*>(QStringLiteral("PageControl1")), QStringLiteral("Varer"));
    TfrmBrowse* lines = list->Tabs()->List(QStringLiteral("Varer"));
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->ListTable()->recordCount(), 1);
    EXPECT_EQ(lines->ListTable()->field(QStringLiteral("BESKR")).asString().trimmed(), QStringLiteral("Reinspeksjon"));
    // goTo moves the row and FollowCurrentRow refreshes the "Varer" tab for it, so the count below
    // is invoice 5's three lines, not invoice 9's one.
    goTo(list, "FID", QStringLiteral("      5"));
    list->FollowCurrentRow();
    EXPECT_EQ(lines->ListTable()->recordCount(), 3);
}

TEST_F(Invoices, ANewInvoiceGetsTheNextNumberOfTheYearAndALineTotalsIt)
{
    logIn();
    TfrmBrwFaktMain* list = openInvoices();
    ASSERT_NE(list, nullptr);
    TfrmEdtFakt* invoice = invoiceFor(*list, QStringLiteral("100102"));
    ASSERT_NE(invoice, nullptr);
    // 00006 follows the demo's highest number of the year; FID 10 is the key after the nine demo
    // invoices.
    EXPECT_EQ(invoice->windowTitle(), QStringLiteral("Faktura: ") + kThisYear + QStringLiteral(" / 00006"));
    StoredRecord stored = storedWhere(QStringLiteral("NMKFAKT"), QStringLiteral("FID"), QStringLiteral("     10"));
    EXPECT_EQ(stored.value(QStringLiteral("VIRID")), QStringLiteral(" 100102"));
    EXPECT_EQ(stored.value(QStringLiteral("AAR")), kThisYear);
    EXPECT_EQ(stored.value(QStringLiteral("FNR")), QStringLiteral("00006"));
    EXPECT_EQ(stored.value(QStringLiteral("DATO")), QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
    // The due date is the invoice date plus 14 days, stored as yyyyMMdd.
    EXPECT_EQ(stored.value(QStringLiteral("FRIST")), QDate::currentDate().addDays(14).toString(QStringLiteral("yyyyMMdd")));

    // A line: the article, three of them, ten per cent off; left by Tab, then by Return.
    TfrmEditVarer* line = newLine(*invoice);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(shown(line, "edAntall"), QStringLiteral("1"));
    EXPECT_EQ(shown(line, "dbeEndsum"), QStringLiteral("0,00"));
    chooseArticle(*line, QStringLiteral("Tilsynsgebyr, time"));
    // The article fills the unit price and checks the tax box.
    EXPECT_EQ(shown(line, "edBelop"), QStringLiteral("950,00"));
    EXPECT_TRUE(line->findChild<QCheckBox*>(QStringLiteral("cbMva"))->isChecked());
    typeLeaving(line, "edAntall", QStringLiteral("3"), Qt::Key_Tab);
    typeLeaving(line, "edRabatt", QStringLiteral("10"), Qt::Key_Return);
    // 3 × 950,00 = 2850,00, less 10 % = 2565,00; 25 % tax on that is 641,25, and the total is
    // 2565,00 + 641,25 = 3206,25.
    EXPECT_EQ(shown(line, "dbeSum"), QStringLiteral("2565,00"));
    EXPECT_EQ(shown(line, "dbeMva"), QStringLiteral("641,25"));
    EXPECT_EQ(shown(line, "dbeEndsum"), QStringLiteral("3206,25"));
    EXPECT_TRUE(save(line)) << shownTexts().toStdString();
    const StoredRecord l = storedWhere(QStringLiteral("NMKVARER"), QStringLiteral("FID"), QStringLiteral("     10"));
    // The line's own key is the next one on the demo file; FID ties it to invoice 10.
    EXPECT_EQ(l.value(QStringLiteral("VNR")), QStringLiteral("     19"));
    EXPECT_EQ(l.value(QStringLiteral("BESKR")).trimmed(), QStringLiteral("Tilsynsgebyr, time"));
    EXPECT_EQ(l.value(QStringLiteral("KONTO")).trimmed(), QStringLiteral("3000"));
    EXPECT_EQ(l.value(QStringLiteral("ANTALL")).trimmed(), QStringLiteral("3"));
    EXPECT_EQ(l.value(QStringLiteral("RABATT")).trimmed(), QStringLiteral("10"));
    // A checked tax box is stored as "J"; the untouched box in the unit-price test stores "N".
    EXPECT_EQ(l.value(QStringLiteral("BMVA")), QStringLiteral("J"));
    EXPECT_EQ(l.value(QStringLiteral("ENDSUM")).trimmed(), QStringLiteral("3206,25"));

    // The invoice window shows and has stored the new totals.
    EXPECT_EQ(shown(invoice, "dbeEndsum"), QStringLiteral("3206,25"));
    stored = storedWhere(QStringLiteral("NMKFAKT"), QStringLiteral("FID"), QStringLiteral("     10"));
    // Saving the line has also stored the invoice's sums: net, tax and gross equal the single
    // line's.
    EXPECT_EQ(stored.value(QStringLiteral("SUM")).trimmed(), QStringLiteral("2565,00"));
    EXPECT_EQ(stored.value(QStringLiteral("MVA")).trimmed(), QStringLiteral("641,25"));
    EXPECT_EQ(stored.value(QStringLiteral("ENDSUM")).trimmed(), QStringLiteral("3206,25"));
    EXPECT_TRUE(dialogs->texts().isEmpty()) << shownTexts().toStdString();
}

// "Generere" (Ctrl+G) in an invoice's window: the copy is a new invoice with
// its own key and the next number of the year, the addressee and texts of
// the invoice it was made from, no payment date and the totals of its own
// (no) lines; saved as the user saves it. The invoice it came from is as it was.
TEST_F(Invoices, GenerereCopiesAnInvoiceAsANewInvoiceWithItsOwnNumber)
{
    logIn();
    TfrmBrwFaktMain* list = openInvoices();
    ASSERT_NE(list, nullptr);
    goTo(list, "FID", QStringLiteral("      5"));
    const StoredRecord source = storedWhere(QStringLiteral("NMKFAKT"), QStringLiteral("FID"), QStringLiteral("      5"));
    // The source must have a total, so a zero total on the copy shows the copy's totals were
    // recomputed from its own lines rather than copied.
    ASSERT_FALSE(source.value(QStringLiteral("ENDSUM")).trimmed().isEmpty());
    const int before = int(stored(QStringLiteral("NMKFAKT")).size());
    TfrmEdtFakt* invoice = openRecordWindow<TfrmEdtFakt>(list, false);
    ASSERT_NE(invoice, nullptr);
    // The Yes is queued before Ctrl+G, since Generere first asks "Vil du generere denne posten".
    dialogs->answer(zv::sys::DialogButton::Yes);
    QTest::keyClick(invoice, Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Vil du generere denne posten")});
    ASSERT_TRUE(invoice->EditTable()->editing()) << shownTexts().toStdString();
    EXPECT_EQ(invoice->windowTitle(), QStringLiteral("Faktura: ") + kThisYear + QStringLiteral(" / 00006"));
    ASSERT_TRUE(save(invoice)) << shownTexts().toStdString();

    EXPECT_EQ(int(stored(QStringLiteral("NMKFAKT")).size()), before + 1);
    const StoredRecord copy = storedWhere(QStringLiteral("NMKFAKT"), QStringLiteral("FID"), QStringLiteral("     10"));
    EXPECT_EQ(copy.value(QStringLiteral("FNR")), QStringLiteral("00006"));
    EXPECT_EQ(copy.value(QStringLiteral("AAR")), kThisYear);
    EXPECT_EQ(copy.value(QStringLiteral("VIRID")), source.value(QStringLiteral("VIRID")));
    EXPECT_EQ(copy.value(QStringLiteral("EKSTRA")), source.value(QStringLiteral("EKSTRA")));
    EXPECT_EQ(copy.value(QStringLiteral("DATO")), QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
    EXPECT_TRUE(copy.value(QStringLiteral("BETALT")).isEmpty());
    // Parse gives an optional; value_or(one unit) turns an unparsable total into a non-zero
    // amount, so it fails the IsZero check instead of passing.
    EXPECT_TRUE(zv::Money::Parse(copy.value(QStringLiteral("ENDSUM")).trimmed().toStdString())
                    .value_or(zv::Money::FromUnits(1))
                    .IsZero())
        << copy.value(QStringLiteral("ENDSUM")).toStdString();
    // The source record is compared field for field with its state before Generere.
    EXPECT_EQ(storedWhere(QStringLiteral("NMKFAKT"), QStringLiteral("FID"), QStringLiteral("      5")), source);
    // The numbers stay one per invoice.
    QStringList numbers;
    for (const StoredRecord& r : stored(QStringLiteral("NMKFAKT")))
        numbers << r.value(QStringLiteral("AAR")) + r.value(QStringLiteral("FNR"));
    // removeDuplicates returns how many it removed; AAR followed by FNR must be unique over the
    // file, so 0 is expected.
    EXPECT_EQ(numbers.removeDuplicates(), 0) << numbers.join(QLatin1Char(',')).toStdString();
}

// The copy of an invoice stands under the rules of the invoice table: its
// key is its own, a delete of the copy (no lines name it) goes through the
// window's "Slett", and the delete of the invoice it was made from, whose
// lines name it, is refused with the reference message and leaves the file
// as it was.
TEST_F(Invoices, AnInvoiceCopyHasAKeyOfItsOwnAndTheNamedOriginalIsKept)
{
    logIn();
    TfrmBrwFaktMain* list = openInvoices();
    ASSERT_NE(list, nullptr);
    goTo(list, "FID", QStringLiteral("      5"));
    // The original must have lines naming FID 5, so its delete below meets the reference rule.
    ASSERT_FALSE(stored(QStringLiteral("NMKVARER"), [](const StoredRecord& r) {
                     return r.value(QStringLiteral("FID")) == QLatin1String("      5");
                 }).isEmpty());
    TfrmEdtFakt* invoice = openRecordWindow<TfrmEdtFakt>(list, false);
    ASSERT_NE(invoice, nullptr);
    dialogs->answer(zv::sys::DialogButton::Yes);
    QTest::keyClick(invoice, Qt::Key_G, Qt::ControlModifier);
    ASSERT_TRUE(save(invoice)) << shownTexts().toStdString();
    const auto withFid = [&](const QString& fid) {
        return stored(QStringLiteral("NMKFAKT"), [&](const StoredRecord& r) { return r.value(QStringLiteral("FID")) == fid; }).size();
    };
    // The copy's key is read from the window's table after the save, where the copy is the current
    // record.
    const QString copyFid = invoice->EditTable()->field(QStringLiteral("FID")).asString();
    EXPECT_NE(copyFid, QStringLiteral("      5"));
    EXPECT_EQ(withFid(copyFid), 1);

    // ASSERT_TRUE inside the lambda returns from the lambda only; the test then goes on and its
    // file checks report the result.
    const auto slett = [](TfrmEdtFakt* window) {
        auto* action = window->findChild<QAction*>(QStringLiteral("DataSetDelete1"));
        ASSERT_TRUE(action && action->isEnabled());
        action->trigger();
    };
    dialogs->clear();
    dialogs->answer(zv::sys::DialogButton::Yes);
    slett(invoice);
    EXPECT_EQ(withFid(copyFid), 0) << shownTexts().toStdString();

    // The raw bytes of the invoice file are kept so the refused delete can be shown to leave the
    // file byte for byte as it was.
    QFile file(demo->filePath(QStringLiteral("NMKFAKT.DBF")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    // The window's own table is moved back to the original before "Slett".
    ASSERT_TRUE(invoice->EditTable()->locate({QStringLiteral("FID")}, {QStringLiteral("      5")}));
    dialogs->clear();
    dialogs->answer(zv::sys::DialogButton::Yes);
    slett(invoice);
    EXPECT_TRUE(dialogs->texts().contains(QStringLiteral("Du kan ikke slette denne posten fordi den refererer til data i NMKVARER.DBF!")))
        << shownTexts().toStdString();
    EXPECT_EQ(withFid(QStringLiteral("      5")), 1);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll() == before);
}

// A copy that cannot be made is told and leaves no invoice behind: here the
// invoice table refuses every write after the new invoice has been saved.
TEST_F(Invoices, AGenerereThatFailsIsToldAndLeavesNoBlankInvoice)
{
    logIn();
    TfrmBrwFaktMain* list = openInvoices();
    ASSERT_NE(list, nullptr);
    goTo(list, "FID", QStringLiteral("      5"));
    TfrmEdtFakt* invoice = openRecordWindow<TfrmEdtFakt>(list, false);
    ASSERT_NE(invoice, nullptr);
    const int before = int(stored(QStringLiteral("NMKFAKT")).size());
    // Once the new invoice has been saved with its keys, the table refuses
    // to take it into edit again (as a record another station has locked).
    TableDataSet* t = invoice->EditTable();
    bool saved = false;
    // The existing AfterPost handler is kept and called first, so the program's own after-save
    // work still runs before the flag is set.
    const zv::db::DataSet::Handler afterPost = t->handler(zv::db::DataSetEvent::AfterPost);
    t->setHandler(zv::db::DataSetEvent::AfterPost, [&](zv::db::DataSet& d) {
        if (afterPost) afterPost(d);
        saved = true;
    });
    // Once the copy has been saved, any edit of it throws, as a record locked by another station
    // would.
    t->setHandler(zv::db::DataSetEvent::BeforeEdit, [&](zv::db::DataSet&) {
        if (saved) throw zv::db::DataError(zv::db::DataError::Kind::Invalid, QStringLiteral("Posten er låst"));
    });
    dialogs->answer(zv::sys::DialogButton::Yes);
    QTest::keyClick(invoice, Qt::Key_G, Qt::ControlModifier);
    EXPECT_TRUE(saved);
    // value(1) is the second text, after the confirmation question; it gives an empty string if no
    // second dialog appeared.
    EXPECT_EQ(dialogs->texts().value(1), QStringLiteral("Kunne ikke generere NMKFAKT.DBF")) << shownTexts().toStdString();
    EXPECT_FALSE(t->editing());
    // The saved blank copy must not remain: the file holds as many invoices as before Generere.
    EXPECT_EQ(int(stored(QStringLiteral("NMKFAKT")).size()), before);
}

TEST_F(Invoices, ALineSavedWhileTheInvoiceIsEditedNeverSavesTheInvoicesUnsavedChanges)
{
    logIn();
    TfrmBrwFaktMain* list = openInvoices();
    ASSERT_NE(list, nullptr);
    goTo(list, "FID", QStringLiteral("      8"));
    TfrmEdtFakt* invoice = openRecordWindow<TfrmEdtFakt>(list, false);
    ASSERT_NE(invoice, nullptr);
    auto* lines = qobject_cast<TfrmBrwVarer*>(invoice->Tabs()->List(QStringLiteral("Varer")));
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->ListTable()->recordCount(), 3);
    lines->Model()->setCurrentRow(0);   // the user clicks the first row
    ASSERT_EQ(lines->ListTable()->field(QStringLiteral("FID")).asString(), QStringLiteral("      8"));
    TfrmEditVarer* line = openRecordWindow<TfrmEditVarer>(lines, false);
    ASSERT_NE(line, nullptr);
    const StoredRecord before = storedWhere(QStringLiteral("NMKFAKT"), QStringLiteral("FID"), QStringLiteral("      8"));

    // The user begins to change the invoice's extra text, then saves a line.
    ASSERT_TRUE(zv::test::Activate(invoice));
    typeInto(invoice, "dbeEkstra", QStringLiteral("Ikke lagret"));
    ASSERT_TRUE(invoice->EditTable()->editing());
    ASSERT_TRUE(zv::test::Activate(line));
    const QString oldLine = shown(line, "dbeEndsum");
    typeInto(line, "edAntall", QStringLiteral("4"), Qt::Key_Return);
    EXPECT_TRUE(save(line)) << shownTexts().toStdString();
    const QString newLine = shown(line, "dbeEndsum");
    // newTotal is the stored invoice total plus the line's change: if the line goes from 100,00 to
    // 400,00 and ENDSUM was 1000,00, newTotal is 1300,00.
    const zv::Money difference = *zv::Money::Parse(newLine.toStdString()) - *zv::Money::Parse(oldLine.toStdString());
    const QString newTotal = QString::fromStdString(
        (*zv::Money::Parse(before.value(QStringLiteral("ENDSUM")).toStdString()) + difference).Text());

    EXPECT_TRUE(dialogs->texts().isEmpty()) << shownTexts().toStdString();
    // The window shows the new total in its edit; the file holds neither.
    EXPECT_TRUE(invoice->EditTable()->editing());
    EXPECT_EQ(shown(invoice, "dbeEndsum"), newTotal);
    StoredRecord now = storedWhere(QStringLiteral("NMKFAKT"), QStringLiteral("FID"), QStringLiteral("      8"));
    EXPECT_EQ(now.value(QStringLiteral("EKSTRA")), before.value(QStringLiteral("EKSTRA")));
    EXPECT_EQ(now.value(QStringLiteral("ENDSUM")), before.value(QStringLiteral("ENDSUM")));

    // "Angre": the text is dropped, the totals follow the lines.
    invoice->findChild<QAction*>(QStringLiteral("DataSetCancel1"))->trigger();
    now = storedWhere(QStringLiteral("NMKFAKT"), QStringLiteral("FID"), QStringLiteral("      8"));
    EXPECT_EQ(now.value(QStringLiteral("EKSTRA")), before.value(QStringLiteral("EKSTRA")));
    EXPECT_EQ(now.value(QStringLiteral("ENDSUM")).trimmed(), newTotal);
    EXPECT_EQ(shown(invoice, "dbeEndsum"), newTotal);
}

TEST_F(Invoices, AMissingTaxRateIsSaidAndTheLineIsNotSaved)
{
    // A rate written "25,5"; the test expects it refused, with the message quoting the value.
    writeIni("[Faktura]\r\nMVA=25,5\r\n");
    logIn();
    TfrmBrwFaktMain* list = openInvoices();
    ASSERT_NE(list, nullptr);
    TfrmEdtFakt* invoice = invoiceFor(*list, QStringLiteral("100105"));
    ASSERT_NE(invoice, nullptr);
    TfrmEditVarer* line = newLine(*invoice);
    ASSERT_NE(line, nullptr);
    chooseArticle(*line, QStringLiteral("Analyse, E. coli"));
    typeLeaving(line, "edAntall", QStringLiteral("2"), Qt::Key_Tab);
    ASSERT_FALSE(dialogs->texts().isEmpty());
    EXPECT_TRUE(dialogs->texts().first().startsWith(QStringLiteral("MVA-satsen i Faktura.ini (\"25,5\")")))
        << shownTexts().toStdString();
    // Compared with an empty string: the tax and total stay blank instead of being computed with a
    // 0 % rate.
    EXPECT_EQ(shown(line, "dbeMva"), QString()) << "never computed with 0 %";
    EXPECT_EQ(shown(line, "dbeEndsum"), QString());
    EXPECT_FALSE(save(line));
    // No line was saved for the new invoice, FID 10.
    EXPECT_TRUE(stored(QStringLiteral("NMKVARER"), [](const StoredRecord& r) {
                    return r.value(QStringLiteral("FID")) == QStringLiteral("     10");
                }).isEmpty());
    // Without tax the line needs no rate.
    line->findChild<QCheckBox*>(QStringLiteral("cbMva"))->click();
    EXPECT_EQ(shown(line, "dbeEndsum"), QStringLiteral("640,00"));
    EXPECT_TRUE(save(line)) << shownTexts().toStdString();
}

TEST_F(Invoices, APaidInvoiceGoesToTheAccountOverviewOnce)
{
    logIn();
    TfrmBrwFaktMain* list = openInvoices();
    ASSERT_NE(list, nullptr);
    goTo(list, "FID", QStringLiteral("      5"));
    TfrmEdtFakt* invoice = openRecordWindow<TfrmEdtFakt>(list, false);
    ASSERT_NE(invoice, nullptr);
    QAction* transfer = invoice->findChild<QAction*>(QStringLiteral("acOversikt"));
    ASSERT_NE(transfer, nullptr);
    transfer->trigger();
    // All three lines of invoice 5 are transferred, each as one ledger entry.
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("3 varer ble overført til konto-oversikt.")});
    const QList<StoredRecord> entries = stored(QStringLiteral("NMKKONOVER"), [](const StoredRecord& r) {
        return r.value(QStringLiteral("FID")) == QStringLiteral("      5");
    });
    ASSERT_EQ(entries.size(), 3);
    const StoredRecord paid = storedWhere(QStringLiteral("NMKFAKT"), QStringLiteral("FID"), QStringLiteral("      5"));
    for (const StoredRecord& e : entries) {
        EXPECT_EQ(e.value(QStringLiteral("DATO")), paid.value(QStringLiteral("BETALT")));
        // BETALT is yyyyMMdd; mid(2, 2) takes the two digits after the century, the year as the
        // entry's AAR stores it.
        EXPECT_EQ(e.value(QStringLiteral("AAR")), paid.value(QStringLiteral("BETALT")).mid(2, 2));
        EXPECT_EQ(e.value(QStringLiteral("ADRESSAT")).trimmed(), QStringLiteral("100101"));
        EXPECT_EQ(e.value(QStringLiteral("KONR")).size(), 7);
    }
    EXPECT_EQ(entries[0].value(QStringLiteral("BESKR")).trimmed(), QStringLiteral("6 Prøvetaking, vann"));
    EXPECT_EQ(entries[0].value(QStringLiteral("INN")).trimmed(), QStringLiteral("2700,00"));

    dialogs->clear();
    transfer->trigger();
    // A second transfer of the same invoice is refused, and the entry count is not checked again
    // because nothing new is expected.
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Varelinjene til faktura er allerede tatt opp i kontoversikten.")});
}

TEST_F(Invoices, TilWordWritesTheInvoiceAndItsCopyFromTheTemplate)
{
    // The recording processor records the documents left open for editing; declared before logIn
    // so it stands in for the word processor throughout.
    zv::office::RecordingWordProcessor word;
    logIn();
    TfrmBrwFaktMain* list = openInvoices();
    ASSERT_NE(list, nullptr);
    goTo(list, "FID", QStringLiteral("      1"));
    TfrmEdtFakt* invoice = openRecordWindow<TfrmEdtFakt>(list, false);
    ASSERT_NE(invoice, nullptr);
    auto* word1 = invoice->findChild<QPushButton*>(QStringLiteral("btnWord"));
    ASSERT_NE(word1, nullptr);
    // No template yet.
    word1->click();
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Kan ikke flette, malen \"Faktura1.doc finnes ikke!")});

    // With the template written, the merge still needs the fixed data.
    demo::WriteInvoiceTemplate(path(QStringLiteral("program/Faktura1.doc")));
    dialogs->clear();
    word1->click();
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Kan ikke flette før alle faste opplysninger er fyllt ut!")});
    // The fixed data typed on their tab and stored with "Lagre".
    const std::pair<const char*, const char*> fixed[] = {{"edNavn", "Miljøretta helsevern Ringerike"},
                                                          {"edAdresse", "Postboks 123"},
                                                          {"edPostnr", "3502 HØNEFOSS"},
                                                          {"edTelefon", "32 11 74 00 / 964 950 000"},
                                                          {"edKonto", "2280.12.34567"},
                                                          {"edMva", "25"}};
    for (const auto& [edit, text] : fixed) typeInto(invoice, edit, QString::fromUtf8(text));
    // "Lagre" stores the fixed data in Faktura.ini, where the account number is then read.
    invoice->findChild<QPushButton*>(QStringLiteral("btnLagre"))->click();
    QFile ini(path(QStringLiteral("program/Faktura.ini")));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(ini.readAll()).contains(QStringLiteral("Konto=2280.12.34567")));

    invoice->findChild<QCheckBox*>(QStringLiteral("cbFaktura"))->setChecked(false);
    invoice->findChild<QCheckBox*>(QStringLiteral("cbKopi"))->setChecked(true);
    dialogs->clear();
    word1->click();
    EXPECT_TRUE(dialogs->texts().isEmpty()) << shownTexts().toStdString();
    const StoredRecord stored = storedWhere(QStringLiteral("NMKFAKT"), QStringLiteral("FID"), QStringLiteral("      1"));
    const QString number = stored.value(QStringLiteral("AAR")) + QStringLiteral("_") + stored.value(QStringLiteral("FNR"));
    const QString fak = path(QStringLiteral("local/Fak") + number + QStringLiteral(".doc"));
    const QString kop = path(QStringLiteral("local/Kop") + number + QStringLiteral(".doc"));
    // File names are local/Fak or local/Kop followed by AAR, an underscore and FNR; only the copy
    // is left open in the processor.
    EXPECT_EQ(word.edited, QStringList{kop}) << "the invoice saved and closed, the copy open";
    const QString text = zv::office::TextDocument::open(fak).text();
    const QString gross = stored.value(QStringLiteral("ENDSUM")).trimmed();
    // The invoice document must carry the office, the addressee, the number, a line's article, the
    // gross amount twice and the account.
    for (const QString& expected :
         {QStringLiteral("Miljøretta helsevern Ringerike"), QStringLiteral("Sundvollen Hotell AS"),
          stored.value(QStringLiteral("AAR")) + QStringLiteral(" / ") + stored.value(QStringLiteral("FNR")),
          QStringLiteral("Tilsynsgebyr, time"), QStringLiteral("Å betale: ") + gross,
          QStringLiteral("kr ") + gross, QStringLiteral("Til konto 2280.12.34567")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    EXPECT_TRUE(zv::office::TextDocument::open(kop).text().contains(QStringLiteral("FAKTURA (Kopi)")));
}

TEST_F(Invoices, TheAddresseeListsTabShowsTheAddresseesInvoices)
{
    logIn();
    click("acAdr");
    auto* addressees = shownList<TfrmBrowseAdrMain>();
    ASSERT_NE(addressees, nullptr);
    goTo(addressees, "REKV", QStringLiteral("100103"));
    // FollowCurrentRow is called so the tabs below show addressee 100103.
    addressees->FollowCurrentRow();
    zv::test::ClickTab(addressees->findChild<QTabWidget*>(QStringLiteral("PageControl1")), QStringLiteral("Faktura"));
    auto* tab = qobject_cast<TfrmBrwFakt*>(addressees->Tabs()->List(QStringLiteral("Faktura")));
    ASSERT_NE(tab, nullptr);
    QStringList fids;
    for (tab->ListTable()->first(); !tab->ListTable()->eof(); tab->ListTable()->next())
        fids << tab->ListTable()->field(QStringLiteral("FID")).asString();
    // Addressee 100103 has invoices 1 and 6, listed in that order.
    EXPECT_EQ(fids, (QStringList{QStringLiteral("      1"), QStringLiteral("      6")}));
}

// "Ny" on the addressee's tab "Faktura": the new invoice names the
// addressee in its code box and result label while it is edited, and is
// stored for that addressee.
TEST_F(Invoices, ANewInvoiceFromTheAddresseesTabShowsTheAddressee)
{
    logIn();
    const StoredRecord adr = storedWhere(QStringLiteral("NMKADR"), QStringLiteral("REKV"), QStringLiteral("100103"));
    auto* tab = addresseeTab<TfrmBrwFakt>(QStringLiteral("100103"), QStringLiteral("Faktura"));
    ASSERT_NE(tab, nullptr);
    auto* invoice = openRecordWindow<TfrmEdtFakt>(tab, true);
    ASSERT_NE(invoice, nullptr);
    auto* adressat = invoice->findChild<TVxDbLookUp*>(QStringLiteral("edVirid"));
    ASSERT_NE(adressat, nullptr);
    ASSERT_NE(adressat->Inplace(), nullptr);
    EXPECT_EQ(adressat->Inplace()->text(), QStringLiteral("100103"));
    // The box is disabled (the invoice belongs to the addressee it was made
    // under), yet its code can be read.
    const QPalette shown = adressat->Inplace()->palette();
    // On qGray's 0–255 scale the disabled text and background must differ by more than 80, so the
    // code in the disabled box stays readable.
    EXPECT_GT(std::abs(qGray(shown.color(QPalette::Disabled, QPalette::Text).rgb())
                       - qGray(shown.color(QPalette::Disabled, QPalette::Base).rgb())),
              80);
    // NAVN and NAVN2 joined by a space and trimmed, so an empty NAVN2 leaves no trailing space.
    EXPECT_EQ(adressat->LabelText().trimmed(),
              (adr.value("NAVN").trimmed() + QLatin1Char(' ') + adr.value("NAVN2").trimmed()).trimmed());
    ASSERT_TRUE(save(invoice)) << shownTexts().toStdString();
    const QString fid = invoice->Fid();
    EXPECT_EQ(storedWhere(QStringLiteral("NMKFAKT"), QStringLiteral("FID"), fid).value("VIRID"), adr.value("VIRID"));
    // The box still shows the code after the save.
    EXPECT_EQ(adressat->Inplace()->text(), QStringLiteral("100103"));
}

// The status bar of an invoice says "Endret" from the first key typed into
// it until the change is saved or undone.
TEST_F(Invoices, TheStatusBarSaysChangedWhileTheInvoiceIsEdited)
{
    logIn();
    TfrmBrwFaktMain* list = openInvoices();
    ASSERT_NE(list, nullptr);
    auto* invoice = openRecordWindow<TfrmEdtFakt>(list, false);
    ASSERT_NE(invoice, nullptr);
    auto* status = invoice->findChild<QLabel*>(QStringLiteral("pnlAuditText"));
    ASSERT_NE(status, nullptr);
    const QString unchanged = status->text();
    EXPECT_NE(unchanged, QStringLiteral("Endret"));
    auto* extra = invoice->findChild<QLineEdit*>(QStringLiteral("dbeEkstra"));
    ASSERT_NE(extra, nullptr);
    extra->setFocus();
    QTest::keyClicks(extra, QStringLiteral("Betales innen fristen"));
    EXPECT_TRUE(invoice->EditTable()->editing());
    // "Endret" appears while typing, before the field is left.
    EXPECT_EQ(status->text(), QStringLiteral("Endret")) << "while typed, before leaving the field";
    QTest::keyClick(extra, Qt::Key_Tab);
    EXPECT_EQ(status->text(), QStringLiteral("Endret"));
    invoice->findChild<QAction*>(QStringLiteral("DataSetCancel1"))->trigger();
    EXPECT_EQ(status->text(), unchanged) << "undone";
    QTest::keyClicks(extra, QStringLiteral("Betales innen fristen"));
    EXPECT_EQ(status->text(), QStringLiteral("Endret"));
    ASSERT_TRUE(save(invoice)) << shownTexts().toStdString();
    // After saving the status reads "Endret!", its change log.
    EXPECT_EQ(status->text(), QStringLiteral("Endret!")) << "saved: its change log";
}

TEST_F(Invoices, AccountsAndArticlesOpenFromTheListsDataMenu)
{
    logIn();
    TfrmBrwFaktMain* list = openInvoices();
    ASSERT_NE(list, nullptr);
    QAction* open = list->findChild<QAction*>(QStringLiteral("acKonVar"));
    ASSERT_NE(open, nullptr);
    open->trigger();
    // Any matching top-level window overrides the child lookup on qApp; the last match found wins.
    auto* window = qApp->findChild<TfrmKonVar*>();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* k = qobject_cast<TfrmKonVar*>(w)) window = k;
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Faktura: Kontoer, Varer og Faste opplysninger"));
    // The accounts' columns are titled in words, as their fields are.
    auto* accounts = window->findChild<QTableView*>(QStringLiteral("grdKonto"));
    ASSERT_NE(accounts, nullptr);
    QStringList titles;
    for (int c = 0; c < accounts->model()->columnCount(); ++c)
        titles << accounts->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Konto"), QStringLiteral("Beskrivelse")}));
    // A new account: its number after the highest, under the semaphore.
    int highest = 0;
    // Highest KNR on file; the new account is expected to get the next number.
    for (const StoredRecord& r : stored(QStringLiteral("NMKKONTO"))) highest = std::max(highest, r.value(QStringLiteral("KNR")).trimmed().toInt());
    window->findChild<QAction*>(QStringLiteral("acKontoInsert"))->trigger();
    typeInto(window, "dbeKonto", QStringLiteral("3300"));
    typeInto(window, "dbeKontoBeskr", QStringLiteral("Gebyr for skjenkebevilling"), Qt::Key_Return);
    window->findChild<QAction*>(QStringLiteral("acKontoPost"))->trigger();
    EXPECT_TRUE(dialogs->texts().isEmpty()) << shownTexts().toStdString();
    const StoredRecord account = storedWhere(QStringLiteral("NMKKONTO"), QStringLiteral("KONTO"), QStringLiteral("3300"));
    EXPECT_EQ(account.value(QStringLiteral("KNR")).trimmed(), QString::number(highest + 1));
    EXPECT_GE(highest, 5);
    EXPECT_EQ(account.value(QStringLiteral("BESKR")).trimmed(), QStringLiteral("Gebyr for skjenkebevilling"));

    // "Slett" names the account; No keeps it, Yes deletes it and no other.
    const auto isNew = [](const StoredRecord& r) { return r.value(QStringLiteral("KONTO")).trimmed() == QLatin1String("3300"); };
    const QList<StoredRecord> others = stored(QStringLiteral("NMKKONTO"), [&](const StoredRecord& r) { return !isNew(r); });
    // No first, then Yes: after No the account is still there once, after Yes it is gone, and the
    // other accounts are unchanged both times.
    for (const auto answer : {zv::sys::DialogButton::No, zv::sys::DialogButton::Yes}) {
        dialogs->clear();
        dialogs->answer(answer);
        window->findChild<QAction*>(QStringLiteral("acKontoDelete"))->trigger();
        EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Slette posten «3300 Gebyr for skjenkebevilling»?")});
        EXPECT_EQ(stored(QStringLiteral("NMKKONTO"), isNew).size(), answer == zv::sys::DialogButton::No ? 1 : 0);
        EXPECT_EQ(stored(QStringLiteral("NMKKONTO"), [&](const StoredRecord& r) { return !isNew(r); }), others);
    }
    window->close();
}

// Faktura -> Data -> "Kontoer,varer og Faste oppl." -> Kontoer: the account
// number is the key articles, invoice lines and ledger entries name. A
// second account with a number on file and an account without a number are
// refused; an account that rows name is neither deleted nor given another
// number; the files keep one row of each number.
TEST_F(Invoices, AnAccountNumberIsOneAccountsAndKeptWhileRowsNameIt)
{
    logIn();
    TfrmBrwFaktMain* list = openInvoices();
    ASSERT_NE(list, nullptr);
    auto* window = openFromList<TfrmKonVar>(list, "acKonVar");
    ASSERT_NE(window, nullptr);
    auto* grid = window->findChild<QTableView*>(QStringLiteral("grdKonto"));
    ASSERT_NE(grid, nullptr);
    const auto trigger = [&](const char* action) { window->findChild<QAction*>(QString::fromLatin1(action))->trigger(); };
    const auto count = [&](const QString& konto) {
        return stored(QStringLiteral("NMKKONTO"), [&](const StoredRecord& r) { return r.value(QStringLiteral("KONTO")).trimmed() == konto; })
            .size();
    };
    // The row of the account clicked in the grid.
    const auto select = [&](const QString& konto) {
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            if (grid->model()->index(row, 0).data().toString().trimmed() == konto) {
                grid->setCurrentIndex(grid->model()->index(row, 0));
                return true;
            }
        return false;
    };
    // Raw bytes of the account file, compared at the end to show that no refused change reached
    // it.
    const QByteArray before = [&] {
        QFile f(demo->filePath(QStringLiteral("NMKKONTO.DBF")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    // New accounts: a number on file, no number.
    const struct {
        const char* konto;
        const char* refusal;
    } added[] = {
        {"3010", "Koden 3010 finnes allerede."},
        {"", "kan ikke være tom"},
    };
    // Each refused insert is cancelled, so the next one starts from a clean insert.
    for (const auto& a : added) {
        SCOPED_TRACE(a.konto);
        dialogs->clear();
        trigger("acKontoInsert");
        typeInto(window, "dbeKonto", QString::fromLatin1(a.konto));
        typeInto(window, "dbeKontoBeskr", QStringLiteral("Tvilling"), Qt::Key_Return);
        trigger("acKontoPost");
        EXPECT_TRUE(shownTexts().contains(QString::fromUtf8(a.refusal))) << shownTexts().toStdString();
        trigger("acKontoCancel");
    }
    EXPECT_EQ(count(QStringLiteral("3010")), 1);

    // Named accounts: 3000 by two articles, 3020 by one.
    ASSERT_GE(stored(QStringLiteral("NMKVARL"), [](const StoredRecord& r) { return r.value(QStringLiteral("KONTO")).trimmed() == "3000"; }).size(), 1);
    dialogs->clear();
    dialogs->answer(zv::sys::DialogButton::Yes);
    ASSERT_TRUE(select(QStringLiteral("3000")));
    // 3000 is named by articles, so its delete is refused with the reference message and it stays
    // on file once.
    trigger("acKontoDelete");
    EXPECT_TRUE(shownTexts().contains(QStringLiteral("refererer til data i NMKVARL.DBF"))) << shownTexts().toStdString();
    EXPECT_EQ(count(QStringLiteral("3000")), 1);

    // 3020 is named by an article; renaming it to 3200, which is on file, or to the free 3900 is
    // refused, with either the reference or the duplicate message.
    for (const char* to : {"3200", "3900"}) {
        SCOPED_TRACE(to);
        dialogs->clear();
        ASSERT_TRUE(select(QStringLiteral("3020")));
        typeInto(window, "dbeKonto", QString::fromLatin1(to), Qt::Key_Return);
        trigger("acKontoPost");
        EXPECT_TRUE(shownTexts().contains(QStringLiteral("NMKVARL.DBF")) || shownTexts().contains(QStringLiteral("finnes allerede")))
            << shownTexts().toStdString();
        trigger("acKontoCancel");
    }
    EXPECT_EQ(count(QStringLiteral("3020")), 1);
    EXPECT_EQ(count(QStringLiteral("3200")), 1);
    EXPECT_EQ(count(QStringLiteral("3900")), 0);
    QFile after(demo->filePath(QStringLiteral("NMKKONTO.DBF")));
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);
    window->close();
}

// Faktura -> 26/00005 -> Varer -> Opprett: the unit price is an amount as
// every other, stored with two decimals and a decimal comma however it is
// typed, and the "MVA?" box left untouched stores "N".
TEST_F(Invoices, ALinesUnitPriceIsStoredAsAnAmountAndAnUntouchedTaxBoxAsN)
{
    logIn();
    TfrmBrwFaktMain* list = openInvoices();
    ASSERT_NE(list, nullptr);
    goTo(list, "FNR", QStringLiteral("00005"));
    ASSERT_EQ(list->ListTable()->field(QStringLiteral("FNR")).asString(), QStringLiteral("00005"));
    auto* invoice = openRecordWindow<TfrmEdtFakt>(list, false);
    ASSERT_NE(invoice, nullptr);
    const struct {
        const char* typed;
        Qt::Key leaveBy;
        const char* stored;
    } prices[] = {{"12.35", Qt::Key_Tab, "12,35"},
                  {"99.95", Qt::Key_Return, "99,95"},
                  {"12,3", Qt::Key_Tab, "12,30"},
                  {"100", Qt::Key_Return, "100,00"}};
    // Dot or comma, with zero, one or two decimals typed, the price is stored with two decimals
    // and a comma, and is left by Tab or Return.
    for (const auto& p : prices) {
        SCOPED_TRACE(p.typed);
        TfrmEditVarer* line = newLine(*invoice);
        ASSERT_NE(line, nullptr);
        EXPECT_FALSE(line->findChild<QCheckBox*>(QStringLiteral("cbMva"))->isChecked());
        typeLeaving(line, "edBelop", QString::fromLatin1(p.typed), p.leaveBy);
        EXPECT_TRUE(save(line)) << shownTexts().toStdString();
        // The line's key is read before its window is closed.
        const QString vnr = line->EditTable()->field(QStringLiteral("VNR")).asString();
        line->close();
        const StoredRecord l = storedWhere(QStringLiteral("NMKVARER"), QStringLiteral("VNR"), vnr);
        EXPECT_EQ(l.value(QStringLiteral("BELOP")).trimmed(), QString::fromLatin1(p.stored));
        EXPECT_EQ(l.value(QStringLiteral("BMVA")), QStringLiteral("N"));
        // With quantity 1 by default and no tax, the total equals the price: "12.35" stores 12,35
        // in both BELOP and ENDSUM.
        EXPECT_EQ(l.value(QStringLiteral("ENDSUM")).trimmed(), QString::fromLatin1(p.stored));
    }
    EXPECT_TRUE(dialogs->texts().isEmpty()) << shownTexts().toStdString();
}

} // namespace

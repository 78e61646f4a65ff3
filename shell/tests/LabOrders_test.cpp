// Laboratory orders, set-ups, code windows and EU codes as a user reaches
// them from the main window, on a copy of the demo folder: the order list of
// "Vis ordrer", an order made on an addressee's "Ordre" tab and its sheet
// printed to PDF, an inspection's orders, a set-up applied to a sample from
// its window, an analysis code edited from the sample list's tables, and
// material codes given EU codes from the sample list.
#include "DemoMainWindow.h"
#include "WhenShown.h"

#include "laboratory/zvBrwOrdre.h"
#include "laboratory/zvBrwOppsett.h"
#include "laboratory/zvBrwOrdreList.h"
#include "laboratory/zvBrwTsnLab.h"
#include "laboratory/zvEdtAnalyseTab.h"
#include "laboratory/zvEdtOrdre.h"
#include "laboratory/zvEdtTsnLab.h"
#include "laboratory/zvTsnLabEUKODE.h"
#include "registers/frmBrwMhvMain.h"
#include "registers/zvBrowseAdrMain.h"

#include "framework/ListTabs.h"
#include "framework/VlxEdit.h"
#include "framework/VxLookDlg.h"
#include "framework/uHTML.h"
#include "framework/uGridManager.h"
#include "db/TableDataSet.h"
#include "testsupport/StoredRecords.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>
#include <QTreeWidget>


using zv::db::TableDataSet;
using zv::sys::DialogButton;

namespace {

using Stored = zv::test::StoredRecord;

class LabOrders : public zv::test::DemoMainWindowTest {
protected:
    void TearDown() override
    {
        SetShowHTMLRunner({});
        DemoMainWindowTest::TearDown();
    }

    // Returns the records of `table` whose `field` equals `value`, read through
    // zv::test::StoredRecords from dataDir. The tests use it to check what a save actually wrote,
    // apart from what the window shows.
    std::vector<Stored> stored(const char* table, const char* field, const QString& value) const
    {
        return zv::test::StoredRecords(dataDir, table, field, value);
    }

    // Looks up the id stored for code `kode` under `t` through StoredTabId. Tests compare it
    // against id fields such as SAKSBEH, ANALYSE and TABID.
    QString tabIdOf(const char* t, const char* kode) const { return zv::test::StoredTabId(dataDir, t, kode); }

    // Finds a child by object name and records a non-fatal failure, carrying the name, when it is
    // missing. EXPECT is used because gtest's ASSERT macros can only be used in functions
    // returning void.
    template <class W>
    static W* child(QObject* parent, const char* name)
    {
        W* w = parent->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // Selects the entry with this exact text and then emits `activated` itself. setCurrentIndex
    // alone emits only currentIndexChanged, and handlers tied to a user's choice listen to
    // `activated`. A text that is not in the list fails here and leaves the combo unchanged.
    static void choose(TDBVlxComboBox* combo, const QString& text)
    {
        const int i = combo->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        combo->setCurrentIndex(i);
        emit combo->activated(i);
    }

    // In the EU-code conversion: the tree's node chosen and the material
    // dragged from the materials without a code onto the node's list.
    static void dragMaterialOnto(QWidget* conversion, const QString& node, const QString& material)
    {
        // The node's text must match exactly one item at any depth of tvEU, and the material must
        // match exactly one item of lvMaterialer. Because the ASSERTs sit in a helper, a failure
        // returns only from this function, and the calling test carries on.
        auto* tree = conversion->findChild<QTreeWidget*>(QStringLiteral("tvEU"));
        auto* assigned = conversion->findChild<TEuDragTree*>(QStringLiteral("lvKonverterte"));
        auto* unassigned = conversion->findChild<TEuDragTree*>(QStringLiteral("lvMaterialer"));
        const auto items = tree->findItems(node, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_EQ(items.size(), 1) << node.toStdString();
        tree->setCurrentItem(items.first());
        const auto dragged = unassigned->findItems(material, Qt::MatchExactly);
        ASSERT_EQ(dragged.size(), 1) << material.toStdString();
        // The drag data is built straight from the source list and owned here, since no QDrag is
        // started to take it over.
        std::unique_ptr<QMimeData> data(unassigned->DragData({dragged.first()}));
        // Enter, move and drop are sent in the order a real drag delivers them. All three go to
        // the viewport at its centre, because item views take drag events on their viewport.
        const QPoint at = assigned->viewport()->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(assigned->viewport(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(assigned->viewport(), &move);
        QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(assigned->viewport(), &drop);
    }

    // Extracts a PDF's text with the external pdftotext tool, using -raw for content order and "-"
    // to write to stdout. The wait is capped at 20 seconds. If the tool is absent, the wait fails
    // and the returned text is empty.
    static QString pdfText(const QString& file)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), file, QStringLiteral("-")});
        EXPECT_TRUE(p.waitForFinished(20000));
        return QString::fromUtf8(p.readAllStandardOutput());
    }
};

TEST_F(LabOrders, TheMainWindowsOrderListShowsEveryOrderAndCtrlUThoseUnderWork)
{
    logIn();
    click("acListOrdre");
    // Each action opens its browser as GridManager's active form, and that is how every test
    // reaches the window it just opened.
    auto* list = qobject_cast<TfrmBrwOrdreList*>(GridManager->ActiveForm());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->objectName(), QStringLiteral("frmMain1frmBrwOrdreList"));
    TableDataSet& orders = *list->ListTable();
    // Twelve demo orders of all kinds. Later tests rely on this count, since each new order gets
    // id 13.
    EXPECT_EQ(orders.recordCount(), 12) << "orders of every kind";
    // Collects the labels of the visible fields only, in field order, joined with '|'.
    QStringList columns;
    for (int i = 0; i < orders.fieldCount(); ++i)
        if (orders.fieldAt(i)->visible())
            columns << orders.fieldAt(i)->displayLabel();
    EXPECT_EQ(columns.join(QLatin1Char('|')),
              QStringLiteral("Ordrenummer|Adressat|Dato|Gjelder|Merket|Saksb|Status|Statusdato"));
    // The list stands on the last order, an inspection's, and says what it belongs to.
    EXPECT_EQ(orders.field(QStringLiteral("CurrVirAdr")).asString(), QStringLiteral("Sundvollen Hotell AS"));
    // The demo inspection is dated 150 days before the run, so the expected text is built from
    // today's date.
    EXPECT_EQ(list->AssignmentText(), QStringLiteral("MHV-tilsyn: Dato: ")
                                          + QDate::currentDate().addDays(-150).toString(QStringLiteral("dd.MM.yyyy"))
                                          + QStringLiteral("\nOmråde: Kjøkken, lager og boblebad"));
    // The main order list has the insert action but keeps it hidden. The tests below make orders
    // from an addressee's or an inspection's tab instead.
    EXPECT_FALSE(list->findChild<QAction*>(QStringLiteral("DataSetInsert1"))->isVisible());

    QWidget* grid = list->findChild<QTableView*>();
    ASSERT_NE(grid, nullptr);
    // The main window is activated before focusing the grid, so the Ctrl+U key clicks act in the
    // active window.
    ASSERT_TRUE(zv::test::Activate(main.get()));
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_U, Qt::ControlModifier);
    // Ctrl+U toggles the filter: 12 orders, then 4 under work, then 12 again. The caption suffix
    // follows each state.
    EXPECT_EQ(orders.recordCount(), 4) << "only the orders under work";
    EXPECT_TRUE(list->DetailsCaption().endsWith(QStringLiteral(" viser alle under arbeid")));
    QTest::keyClick(grid, Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(orders.recordCount(), 12);
    EXPECT_TRUE(list->DetailsCaption().endsWith(QStringLiteral(" viser alle registrerte ordrer")));
    // `dialogs` collects every message shown. An empty list means the whole walk raised none, and
    // the join prints any that did appear.
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(LabOrders, AnOrderIsMadeOnAnAddresseesOrderTabAndItsSheetPrintedToPdf)
{
    logIn();
    click("acAdr");
    auto* addressees = qobject_cast<TfrmBrowseAdrMain*>(GridManager->ActiveForm());
    ASSERT_NE(addressees, nullptr);
    // Moves the addressee list to REKV 100102 (Tyristrand vannverk) before the tabs are armed and
    // shown.
    ASSERT_TRUE(addressees->ListTable()->locate({QStringLiteral("REKV")}, {QStringLiteral("100102")}));
    addressees->Tabs()->Arm();
    addressees->Tabs()->ShowTab(QStringLiteral("Ordre"));
    auto* panel = qobject_cast<TfrmBrwOrdre*>(addressees->Tabs()->List(QStringLiteral("Ordre")));
    ASSERT_NE(panel, nullptr);
    // Kind 1 on an addressee's tab. An inspection's tab gives 3 in the next test, and the kind is
    // what a new order stores as TYPE.
    EXPECT_EQ(panel->OrderKind(), 1) << "the addressee's own orders, \"Oppdrag\"";
    EXPECT_EQ(panel->ListTable()->recordCount(), 1);

    // Insert opens the edit window as the panel's EditForm. The title already names the addressee,
    // and its group box is hidden.
    panel->findChild<QAction*>(QStringLiteral("DataSetInsert1"))->trigger();
    auto* window = qobject_cast<TfrmEdtOrdre*>(panel->EditForm.data());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Ordre: Tyristrand vannverk SA"));
    EXPECT_FALSE(child<QWidget>(window, "gbAdressat")->isVisibleTo(window));
    // A water works of the first and fourth categories may order for itself, an inspection or MHV.
    auto* customer = child<TDBVlxComboBox>(window, "cbOppdrag");
    QStringList customers;
    for (int i = 0; i < customer->count(); ++i)
        customers << customer->itemText(i);
    EXPECT_EQ(customers, (QStringList{QStringLiteral("Oppdrag"), QStringLiteral("Tilsyn"), QStringLiteral("MHV")}));
    // MHV is the third of the three choices and is stored as OPPDRAG "3". "Vannprøver" is stored
    // as PRVTYPE "V".
    choose(customer, QStringLiteral("MHV"));
    choose(child<TDBVlxComboBox>(window, "cbPrvType"), QStringLiteral("Vannprøver"));
    auto* gjelder = child<QLineEdit>(window, "dbeGjelder");
    gjelder->setFocus();
    QTest::keyClicks(gjelder, QStringLiteral("Kimtall i høydebassenget"));
    // Tab and Return leave each editor so the typed text reaches the record before the post.
    QTest::keyClick(gjelder, Qt::Key_Tab);
    auto* merket = child<QLineEdit>(window, "dbeMerket");
    merket->setFocus();
    QTest::keyClicks(merket, QStringLiteral("tv-q3"));
    QTest::keyClick(merket, Qt::Key_Return);
    child<QAction>(window, "DataSetPost1")->trigger();
    // The post succeeded only if the table is back in Browse state. Otherwise the dialog texts
    // show why it stayed in edit.
    ASSERT_EQ(window->EditTable()->state(), zv::db::DataSetState::Browse)
        << dialogs->texts().join(QLatin1Char('|')).toStdString();

    // Ids and links are stored right-aligned in seven characters. The 12 demo orders make this one
    // "     13", and the addressee link is " 100102".
    const std::vector<Stored> made = stored("NMKORDRE", "ORDREID", QStringLiteral("     13"));
    ASSERT_EQ(made.size(), 1u);
    const Stored& o = made.front();
    EXPECT_EQ(o.at("TYPE"), QStringLiteral("1"));
    EXPECT_EQ(o.at("LINKID"), QStringLiteral(" 100102"));
    EXPECT_EQ(o.at("GJELDER").trimmed(), QStringLiteral("Kimtall i høydebassenget"));
    // Typed as "tv-q3" and stored upper-cased as "TV-Q3".
    EXPECT_EQ(o.at("MERKET").trimmed(), QStringLiteral("TV-Q3"));
    EXPECT_EQ(o.at("PRVTYPE"), QStringLiteral("V"));
    EXPECT_EQ(o.at("OPPDRAG"), QStringLiteral("3"));
    EXPECT_EQ(o.at("STATUS"), QStringLiteral("U"));
    EXPECT_EQ(o.at("SAKSBEH"), tabIdOf("I", "KBH"));
    EXPECT_EQ(o.at("DATO"), QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
    // The order number shown is 113 followed by the digit Mod10CheckDigit gives for 113. The same
    // number heads the printed sheet.
    const QString number = QStringLiteral("113") + QString::number(Mod10CheckDigit(113));
    EXPECT_EQ(child<QLabel>(window, "lblOrdrenr")->text(), number);

    // "&Skriv ut": the sheet in the preview, printed from there to a PDF.
    const QString pdf = path(QStringLiteral("ordre.pdf"));
    QString caption;
    // Replaces showing the preview. The runner records the caption, makes the preview's print
    // action write a PDF to `pdf`, then presses its print button. It captures this test's locals
    // by reference, which is why TearDown clears the runner.
    SetShowHTMLRunner([&](TfrmHTML& preview) {
        caption = preview.windowTitle();
        preview.OnPrint = [&](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            preview.WebBrowser->print(&printer);
            // The printer is set back to native output once the PDF is written.
            printer.setOutputFormat(QPrinter::NativeFormat);
        };
        preview.btnPrint->trigger();
        return 0;
    });
    child<QAction>(window, "acPrint")->trigger();
    EXPECT_EQ(caption, QStringLiteral("Ordreskjema"));
    // simplified() folds pdftotext's line breaks into single spaces, so each expected phrase can
    // span lines of the sheet.
    const QString text = pdfText(pdf).simplified();
    for (const QString& expected :
         {QStringLiteral("ORDRESKJEMA FOR LABORATORIEANALYSER"), number + QLatin1Char(' ')
          + QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")),
          // An order for MHV: the customer of MHV samples (the setting MHVKUN).
          QStringLiteral("(900001) Ringerike Miljøtilsyn IKS Kongens gate 2 3510 HØNEFOSS"),
          QStringLiteral("(100102) Tyristrand vannverk SA Tyribakken 3 3533 TYRISTRAND"), QStringLiteral("Kari Bakken Holm"),
          QStringLiteral("Vannprøver"), QStringLiteral("TV-Q3")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    // No template tag of the form "<%=" is left unfilled on the sheet.
    EXPECT_FALSE(text.contains(QStringLiteral("<%=")));
    window->close();
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(LabOrders, AnInspectionsOrderTabShowsItsOrdersAndMakesOrdersOfItsKind)
{
    logIn();
    click("acBefaring");
    auto* inspections = qobject_cast<TfrmBrwMhvMain*>(GridManager->ActiveForm());
    ASSERT_NE(inspections, nullptr);
    // MERKET is compared padded to twelve characters. The one demo order marked BRØNN links to the
    // inspection through LINKID.
    const std::vector<Stored> orders = stored("NMKORDRE", "MERKET", QStringLiteral("BRØNN       "));
    ASSERT_EQ(orders.size(), 1u);
    const QString tsnid = orders.front().at("LINKID");
    // That LINKID is the inspection's TSNID, so locating it puts the browser on the inspection the
    // order belongs to.
    ASSERT_TRUE(inspections->ListTable()->locate({QStringLiteral("TSNID")}, {tsnid}));
    inspections->Tabs()->Arm();
    inspections->Tabs()->ShowTab(QStringLiteral("Ordre"));
    auto* panel = qobject_cast<TfrmBrwOrdre*>(inspections->Tabs()->List(QStringLiteral("Ordre")));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->OrderKind(), 3);
    ASSERT_EQ(panel->ListTable()->recordCount(), 1);
    EXPECT_EQ(panel->ListTable()->field(QStringLiteral("GJELDER")).asString(), QStringLiteral("Drikkevann fra privat brønn"));

    panel->findChild<QAction*>(QStringLiteral("DataSetInsert1"))->trigger();
    auto* window = qobject_cast<TfrmEdtOrdre*>(panel->EditForm.data());
    ASSERT_NE(window, nullptr);
    // An inspection's samples: no sample category, no customer, no addressee to choose.
    for (const char* hidden : {"cbPrvType", "cbOppdrag", "gbAdressat"})
        EXPECT_FALSE(child<QWidget>(window, hidden)->isVisibleTo(window)) << hidden;
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Ordre: Krøderen Camping"));
    auto* gjelder = child<QLineEdit>(window, "dbeGjelder");
    gjelder->setFocus();
    QTest::keyClicks(gjelder, QStringLiteral("Ny prøve etter sjokklorering"));
    QTest::keyClick(gjelder, Qt::Key_Return);
    child<QAction>(window, "DataSetPost1")->trigger();
    // Id 13 again, because this test also starts from the demo's twelve orders. TYPE 3 is the
    // inspection kind, and LINKID points back to the inspection.
    const std::vector<Stored> made = stored("NMKORDRE", "ORDREID", QStringLiteral("     13"));
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made.front().at("TYPE"), QStringLiteral("3"));
    EXPECT_EQ(made.front().at("LINKID"), tsnid);
    window->close();
    // The panel shows two orders once the window is closed: the demo's one and the new one.
    EXPECT_EQ(panel->ListTable()->recordCount(), 2);
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(LabOrders, ASetUpGivesAStoredSampleItsAnalysesOnce)
{
    logIn();
    click("acMhvProver");
    auto* samples = qobject_cast<TfrmBrwTsnLab*>(GridManager->ActiveForm());
    ASSERT_NE(samples, nullptr);
    // The raw water of the private well, with two analyses.
    TableDataSet& list = *samples->ListTable();
    // Locates the sample by its STED text and checks its two stored analysis rows in NMK241 before
    // the set-up is applied.
    ASSERT_TRUE(list.locate({QStringLiteral("STED")}, {QStringLiteral("Brønn, råvann")}));
    const QString prvid = list.field(QStringLiteral("PRVID")).asString();
    ASSERT_EQ(stored("NMK241", "PRVID", prvid).size(), 2u);
    samples->findChild<QTableView*>()->setFocus();
    // Return on the focused grid opens the current sample in its edit window.
    QTest::keyClick(samples->findChild<QTableView*>(), Qt::Key_Return);
    auto* window = qobject_cast<TfrmEdtTsnLab*>(samples->EditForm.data());
    ASSERT_NE(window, nullptr);
    auto* oppsett = child<QPushButton>(window, "sbOppsett");
    ASSERT_TRUE(oppsett->isEnabled());

    // The picker: the set-ups of every trade (the sample names no trade); "Råvann" chosen.
    QStringList offered;
    // The callback runs when a widget named frmBrwOppsett is shown, which happens inside the
    // button click below. So `offered` is filled by the time the click returns. The callback picks
    // set-up "05", records each analysis as column 0 plus column 2, and accepts with BitBtn1.
    WhenShown picker(QStringLiteral("frmBrwOppsett"), [&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Analyseoppsett"));
        auto* names = w->findChild<QTreeWidget*>(QStringLiteral("lvNavn"));
        for (int i = 0; i < names->topLevelItemCount(); ++i)
            if (names->topLevelItem(i)->text(0) == QLatin1String("05"))
                names->setCurrentItem(names->topLevelItem(i));
        auto* analyses = w->findChild<QTreeWidget*>(QStringLiteral("lvAnalyser"));
        for (int i = 0; i < analyses->topLevelItemCount(); ++i)
            offered << analyses->topLevelItem(i)->text(0) + QLatin1Char(' ') + analyses->topLevelItem(i)->text(2);
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("BitBtn1")), Qt::LeftButton);
    });
    QTest::mouseClick(oppsett, Qt::LeftButton);
    EXPECT_EQ(offered, (QStringList{QStringLiteral("1101 /100 ml"), QStringLiteral("1102 /100 ml"),
                                    QStringLiteral("1201 mg Pt/l")}));
    // 1101 and 1102 it has already: the user is told, and only 1201 is added.
    ASSERT_EQ(dialogs->texts().size(), 2) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(dialogs->texts().at(0).startsWith(QStringLiteral("Du kan bare ha 1101 Koliforme bakterier\r")));
    const std::vector<Stored> rows = stored("NMK241", "PRVID", prvid);
    ASSERT_EQ(rows.size(), 3u);
    // Only 1201 is written. It takes PLASS "  3", right-aligned in three characters after the two
    // rows already there.
    EXPECT_EQ(rows.back().at("ANALYSE"), tabIdOf("E", "1201"));
    EXPECT_EQ(rows.back().at("PLASS"), QStringLiteral("  3"));
    // After the set-up is applied, the window stands on its examinations page.
    EXPECT_EQ(window->Pages()->currentWidget()->objectName(), QStringLiteral("tsUndersokelser"));
    EXPECT_EQ(picker.shown(), 1);
    window->close();
}

TEST_F(LabOrders, AnAnalysisCodeIsEditedFromTheSampleListsTables)
{
    logIn();
    click("acMhvProver");
    auto* samples = qobject_cast<TfrmBrwTsnLab*>(GridManager->ActiveForm());
    ASSERT_NE(samples, nullptr);
    QString opened;
    // In the code window: a unit of four and a format of four characters.
    WhenShown codeWindow(QStringLiteral("frmEdtAnalyseTab"), [&](QWidget* w) {
        opened = w->windowTitle();
        EXPECT_TRUE(zv::test::Activate(w));
        auto* unit = w->findChild<QLineEdit*>(QStringLiteral("edBenevning"));
        auto* format = w->findChild<QLineEdit*>(QStringLiteral("edFormat"));
        EXPECT_EQ(unit->text(), QStringLiteral("mS/m"));
        unit->setFocus();
        unit->selectAll();
        QTest::keyClicks(unit, QStringLiteral("mS/c"));
        QTest::keyClick(unit, Qt::Key_Tab);
        format->setFocus();
        format->selectAll();
        QTest::keyClicks(format, QStringLiteral("99.9"));
        QTest::keyClick(format, Qt::Key_Return);
        w->findChild<QAction*>(QStringLiteral("DataSetPost1"))->trigger();
        w->close();
    });
    // In the search: "Konduktivitet", then "Rediger"; the search is left after the window.
    WhenShown search(QStringLiteral("frmLookDlg"), [&](QWidget* w) {
        ASSERT_NE(dmLookup, nullptr);
        zv::db::LocateOptions partial;
        partial.partialKey = true;
        ASSERT_TRUE(dmLookup->tKoder->locate({QStringLiteral("KODE")}, {QStringLiteral("1204")}, partial));
        QTest::mouseClick(static_cast<TfrmLookDlg*>(w)->btnExtra, Qt::LeftButton);
        static_cast<QDialog*>(w)->reject();
    });
    // Analyser1 opens the search, so both callbacks have run before this action returns.
    samples->findChild<QAction*>(QStringLiteral("Analyser1"))->trigger();
    EXPECT_EQ(opened, QStringLiteral("Analyse/undersøkelse"));
    const std::vector<Stored> codes = stored("NMK50", "TABID", tabIdOf("E", "1204"));
    ASSERT_EQ(codes.size(), 1u);
    // The unit and format at their places; price, method and the rest as they were.
    EXPECT_EQ(codes.front().at("PLSU").left(13), QStringLiteral("mS/c    99.9 "));
    // Characters 31–38 still hold M1204, showing the edit rewrote only the unit and format places.
    EXPECT_EQ(codes.front().at("PLSU").mid(31, 8).trimmed(), QStringLiteral("M1204"));
}

TEST_F(LabOrders, MaterialCodesGetTheirEuCodesFromTheSampleList)
{
    logIn();
    click("acMhvProver");
    auto* samples = qobject_cast<TfrmBrwTsnLab*>(GridManager->ActiveForm());
    ASSERT_NE(samples, nullptr);
    QString status;
    // Runs while the conversion window is open. It drags MELK onto node 0100 and reads the status
    // line before saving. It then queues Yes for the confirmation, because acLagre asks before
    // writing.
    WhenShown conversion(QStringLiteral("frmTsnLabEUKODE"), [&](QWidget* w) {
        // MELK dragged from the materials without a code onto the code's list.
        dragMaterialOnto(w, QStringLiteral("0100 Melk og meieriprodukter"), QStringLiteral("MELK"));
        auto* assigned = w->findChild<TEuDragTree*>(QStringLiteral("lvKonverterte"));
        ASSERT_EQ(assigned->topLevelItemCount(), 1);
        EXPECT_EQ(assigned->topLevelItem(0)->text(2), QStringLiteral("0100"));
        status = static_cast<TfrmTsnLabEUKODE*>(w)->StatusText();
        dialogs->answer(DialogButton::Yes);   // "Er du sikker"
        w->findChild<QAction*>(QStringLiteral("acLagre"))->trigger();
    });
    // acKonverterEU opens the conversion, and the callback runs before the trigger returns.
    samples->findChild<QAction*>(QStringLiteral("acKonverterEU"))->trigger();
    EXPECT_EQ(conversion.shown(), 1);
    // Three materials had codes; MELK is the fourth, eight remain.
    EXPECT_EQ(status, QStringLiteral("Antall konverterte koder: 4|Antall gjenværende: 7"));
    // The confirmation, then the count of records written. That count matches the status line's 4
    // converted codes.
    EXPECT_EQ(dialogs->texts(), (QStringList{QStringLiteral("Er du sikker"), QStringLiteral("4 poster er oppdatert!")}));
    const std::vector<Stored> melk = stored("NMK50", "TABID", tabIdOf("D", "MELK"));
    ASSERT_EQ(melk.size(), 1u);
    // The EU code sits in PLSU from offset 1, padded to six characters. So "0100" is stored as
    // "0100  ".
    EXPECT_EQ(melk.front().at("PLSU").mid(1, 6), QStringLiteral("0100  "));
}

// A code of eukode.txt longer than a material record has room for: SALAT
// dragged onto it and saved is refused with a message, no record is
// written, and no success is reported for it.
TEST_F(LabOrders, AnEuCodeTooLongForTheMaterialRecordIsRefusedAndNothingWritten)
{
    {
        // The line is appended to the copied eukode.txt before logging in. The inner scope closes
        // the file, so the conversion tree reads the new line. Its eight-digit code is longer than
        // the six characters PLSU holds at offset 1.
        QFile tree(QDir(dataDir).filePath(QStringLiteral("eukode.txt")));
        ASSERT_TRUE(tree.open(QIODevice::Append));
        tree.write("\t12345678 Altfor lang kode\r\n");
    }
    // A snapshot of every NMK50 record with T "D". It is compared whole at the end, so any write
    // to those records shows up.
    const std::vector<Stored> before = stored("NMK50", "T", QStringLiteral("D"));
    logIn();
    click("acMhvProver");
    auto* samples = qobject_cast<TfrmBrwTsnLab*>(GridManager->ActiveForm());
    ASSERT_NE(samples, nullptr);
    bool stillOpen = false;
    WhenShown conversion(QStringLiteral("frmTsnLabEUKODE"), [&](QWidget* w) {
        dragMaterialOnto(w, QStringLiteral("12345678 Altfor lang kode"), QStringLiteral("SALAT"));
        dialogs->answer(DialogButton::Yes);   // "Er du sikker"
        w->findChild<QAction*>(QStringLiteral("acLagre"))->trigger();
        // Visibility is read right after the save and before the callback closes the window
        // itself.
        stillOpen = w->isVisible();
        w->close();
    });
    samples->findChild<QAction*>(QStringLiteral("acKonverterEU"))->trigger();
    EXPECT_EQ(conversion.shown(), 1);
    EXPECT_TRUE(stillOpen) << "the refused save closed the window";
    const QStringList texts = dialogs->texts();
    // The confirmation, the refusal naming the code, and a zero count, with nothing else shown.
    ASSERT_EQ(texts.size(), 3) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(texts[0], QStringLiteral("Er du sikker"));
    EXPECT_TRUE(texts[1].contains(QStringLiteral("EU-koden 12345678 er for lang"))) << texts[1].toStdString();
    EXPECT_EQ(texts[2], QStringLiteral("0 poster er oppdatert!"));
    EXPECT_EQ(stored("NMK50", "T", QStringLiteral("D")), before);
}

} // namespace

namespace {

// Pictures for review: the order list, an addressee's order in its window and
// its sheet in the preview, the set-up picker, the code windows and the
// EU-code conversion. Run on a display with ZV_SCREENSHOT_DIR set; skipped
// otherwise.
TEST_F(LabOrders, ScreensOfTheLaboratoryWindows)
{
    // Output goes to the folder named by ZV_SCREENSHOT_DIR, and the test is skipped when it is
    // unset.
    const QString out = qEnvironmentVariable("ZV_SCREENSHOT_DIR");
    if (out.isEmpty())
        GTEST_SKIP() << "ZV_SCREENSHOT_DIR not set";
    // Pending events are processed five times before grabbing, so layout and painting have caught
    // up with the last change.
    const auto save = [&](QWidget* w, const char* name) {
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        w->grab().save(QDir(out).filePath(QString::fromLatin1(name)));
    };
    logIn();
    // A fixed window size, so every run grabs pictures of the same dimensions.
    main->resize(1400, 860);
    click("acListOrdre");
    save(main.get(), "orderlist.png");

    click("acAdr");
    auto* addressees = qobject_cast<TfrmBrowseAdrMain*>(GridManager->ActiveForm());
    ASSERT_NE(addressees, nullptr);
    ASSERT_TRUE(addressees->ListTable()->locate({QStringLiteral("REKV")}, {QStringLiteral("100104")}));
    addressees->Tabs()->Arm();
    addressees->Tabs()->ShowTab(QStringLiteral("Ordre"));
    save(main.get(), "addresseeorders.png");
    auto* panel = qobject_cast<TfrmBrwOrdre*>(addressees->Tabs()->List(QStringLiteral("Ordre")));
    ASSERT_NE(panel, nullptr);
    // OpenRow opens the current row, here the first order of addressee 100104, in its edit window.
    panel->OpenRow();
    QWidget* window = panel->EditForm.data();
    ASSERT_NE(window, nullptr);
    save(window, "orderwindow.png");
    // This runner shows and grabs the preview but never prints. It returns 0 as the printing
    // runner does.
    SetShowHTMLRunner([&](TfrmHTML& preview) {
        preview.resize(1000, 760);
        preview.show();
        save(&preview, "ordersheet.png");
        return 0;
    });
    child<QAction>(window, "acPrint")->trigger();
    window->close();

    click("acMhvProver");
    auto* samples = qobject_cast<TfrmBrwTsnLab*>(GridManager->ActiveForm());
    ASSERT_NE(samples, nullptr);
    samples->OpenRow();
    auto* sample = qobject_cast<TfrmEdtTsnLab*>(samples->EditForm.data());
    ASSERT_NE(sample, nullptr);
    WhenShown picker(QStringLiteral("frmBrwOppsett"), [&](QWidget* w) {
        // ChooseSetup selects set-up "02" before the grab. Rejecting the picker leaves the
        // sample's analyses unchanged.
        static_cast<TfrmBrwOppsett*>(w)->ChooseSetup(QStringLiteral("02"));
        save(w, "setuppicker.png");
        static_cast<QDialog*>(w)->reject();
    });
    QTest::mouseClick(child<QPushButton>(sample, "sbOppsett"), Qt::LeftButton);
    sample->close();

    // Each code window is built by class name and moved to its last record. Its form is shown for
    // the grab and then hidden. The unique_ptr destroys the window at the end of each pass.
    for (const char* cls : {"TfrmEdtAnalyseTab", "TfrmEdtMaterialeTab"}) {
        std::unique_ptr<TLookupRecordWindow> code = CreateRecordWindow(QString::fromLatin1(cls));
        ASSERT_NE(code, nullptr);
        code->Table()->last();
        auto* form = static_cast<TEditFormWindow*>(code.get())->Form();
        form->show();
        save(form, QByteArray(cls) == "TfrmEdtAnalyseTab" ? "analysiscode.png" : "materialcode.png");
        form->hide();
    }

    WhenShown conversion(QStringLiteral("frmTsnLabEUKODE"), [&](QWidget* w) {
        auto* tree = w->findChild<QTreeWidget*>(QStringLiteral("tvEU"));
        // The first tree item whose text starts with 9100 is selected. value(0) gives a null item
        // when none matches.
        tree->setCurrentItem(tree->findItems(QStringLiteral("9100"), Qt::MatchStartsWith | Qt::MatchRecursive).value(0));
        save(w, "eucodes.png");
        static_cast<QDialog*>(w)->reject();
    });
    samples->findChild<QAction*>(QStringLiteral("acKonverterEU"))->trigger();
}

} // namespace

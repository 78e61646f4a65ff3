// Inspections as a user reaches them from the main window: "Befaring" on the
// page "MHV", and the tab "Tilsyn" of the addressee list, where an inspection
// is made for the addressee, a finding and an order are added to it on its
// own tabs, and those tabs follow the inspection on screen.
#include "registers/tests/AdrFixture.h"

#include "MainWindowUser.h"

#include "shell/AreaActions.h"
#include "shell/zvmain.h"

#include "registers/Registers.h"
#include "registers/frmBrwMhvMain.h"
#include "registers/frmEdtMhvMain.h"
#include "registers/frmEdtMhvMhd.h"
#include "registers/frmEdtMhvPlg.h"
#include "registers/zvBrowseAdrMain.h"

#include "framework/ListTabs.h"
#include "framework/RecordWindowRegistry.h"
#include "framework/VlxEdit.h"
#include "framework/uGridManager.h"
#include "db/TableDataSet.h"
#include "sys/Registry.h"
#include "sys/testing/TestDialogs.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBox>
#include <QToolButton>

using zv::db::TableDataSet;
using zv::sys::TestDialogs;

namespace {

class MainInspections : public zv::adrtest::AdrTest {
protected:
    void SetUp() override
    {
        AdrTest::SetUp();
        for (const char* t : {"NMKMHD", "NMKMHP", "NMKMHR"}) createDictionaryTable(t);
        SecClass = nullptr;   // the main window brings the user of the run
        makeFolder(QStringLiteral("program/help"));
        QFile(path(QStringLiteral("program/help/index.html"))).open(QIODevice::WriteOnly);
        appendRows("NMK50", {{{"T", "*"}, {"KODE", "KONNAV"}, {"TEKST", "Miljøkontoret"}, {"TABID", "      1"}},
                             {{"T", "I"}, {"KODE", "ABC"}, {"TEKST", "Anne B. Carlsen"}, {"TABID", "      2"}},
                             {{"T", "*"}, {"KODE", "IDENT"}, {"TEKST", "3007"}, {"TABID", "      3"}},
                             {{"T", "*"}, {"KODE", "FYLKEN"}, {"TEKST", "30"}, {"TABID", "      4"}},
                             {{"T", "H"}, {"KODE", "TEMP"}, {"TEKST", "Temperatur i kjølerom"},
                              {"KORTTEKST", "°C"}, {"TABID", "      5"}}});
        addAddressees();
        // An earlier inspection of the hotel, with a finding of its own.
        appendRows("NMKMHT", {{{"TSNID", "      4"}, {"VIRID", "      1"}, {"TSNDATO", "20260105"}, {"GJELDER", "B"},
                               {"SAKSBEH", "ABC"}}});
        appendRows("NMKMHD", {{{"MHDID", "      9"}, {"TSNID", "      4"}, {"KODE", "TEMP"}, {"SVAR", "9"}}});
        zv::sys::Registry app = zv::sys::Registry::application();
        app.writeString(QStringLiteral("Settings\\Data"), QStringLiteral("Local"), localDir);
        app.writeString(QStringLiteral("Intranet"), QStringLiteral("MyAddr"), QStringLiteral("anne@kommune.no"));
        InstallRecordWindows();
        InstallRegisterWindows();
        dialogs = std::make_unique<TestDialogs>();
    }

    void TearDown() override
    {
        main.reset();
        dialogs.reset();
        AdrTest::TearDown();
    }

    TfrmMain1& logIn()
    {
        main = zv::test::LoggedInMainWindow();
        dialogs->clear();
        return *main;
    }

    void click(const char* action) { zv::test::ClickOutlookItem(*main, action); }

    static bool activate(QWidget* w) { return zv::test::Activate(w); }

    // The mouse comes over a page control's tabs and clicks the one named.
    static void clickTab(QTabWidget* pages, const QString& caption) { zv::test::ClickTab(pages, caption); }

    // "&Opprett" in a list; its record window, active.
    template <class Form>
    Form* create(TfrmBrowse* list)
    {
        list->findChild<QAction*>(QStringLiteral("DataSetInsert1"))->trigger();
        auto* form = qobject_cast<Form*>(list->EditForm.data());
        EXPECT_NE(form, nullptr);
        if (form) {
            EXPECT_TRUE(activate(form));
        }
        return form;
    }

    static void type(QWidget* window, const char* name, const QString& text)
    {
        auto* edit = window->findChild<QLineEdit*>(QString::fromLatin1(name));
        ASSERT_NE(edit, nullptr) << name;
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
    }

    static QStringList keys(TfrmBrowse& list, const char* field)
    {
        QStringList out;
        TableDataSet& t = *list.ListTable();
        for (t.first(); !t.eof(); t.next()) out << t.field(QString::fromLatin1(field)).asString().trimmed();
        return out;
    }

    std::unique_ptr<TestDialogs> dialogs;
    std::unique_ptr<TfrmMain1> main;
};

TEST_F(MainInspections, BefaringOpensTheInspectionsInTheListPanel)
{
    logIn();
    click("acBefaring");
    auto* list = qobject_cast<TfrmBrwMhvMain*>(GridManager->ActiveForm());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->parentWidget(), main->pnlBrowseMain);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Miljørettet helsevern"));
    EXPECT_EQ(keys(*list, "TSNID"), QStringList{QStringLiteral("4")});
}

TEST_F(MainInspections, AnInspectionOfAnAddresseeWithAFindingAndAnOrderItsTabsFollowingIt)
{
    logIn();
    click("acAdr");
    auto* addressees = qobject_cast<TfrmBrowseAdrMain*>(GridManager->ActiveForm());
    ASSERT_NE(addressees, nullptr);
    ASSERT_TRUE(addressees->ListTable()->locate({QStringLiteral("REKV")}, {QStringLiteral("HO0101")}));
    addressees->UpdateInfoWin();
    auto* adrPages = addressees->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    ASSERT_NE(adrPages, nullptr);
    clickTab(adrPages, QStringLiteral("Tilsyn"));
    TfrmBrowse* inspections = addressees->Tabs()->List(QStringLiteral("Tilsyn"));
    ASSERT_NE(qobject_cast<TfrmBrwMhvMain*>(inspections), nullptr);
    EXPECT_TRUE(inspections->IsChildGrid());
    EXPECT_EQ(keys(*inspections, "TSNID"), QStringList{QStringLiteral("4")});

    // A new inspection of the hotel: its addressee comes from the list.
    auto* inspection = create<TfrmEdtMhvMain>(inspections);
    ASSERT_NE(inspection, nullptr);
    EXPECT_EQ(inspection->EditTable()->field(QStringLiteral("VIRID")).asString(), QStringLiteral("      1"));
    auto* kind = inspection->findChild<TDBVlxComboBox*>(QStringLiteral("dbcGjelder"));
    kind->setCurrentIndex(kind->findText(QStringLiteral("Inspeksjon")));
    emit kind->activated(kind->currentIndex());
    type(inspection, "dbkalTilsynsDato", QStringLiteral("06.05.2026"));
    type(inspection, "edSaksbeh", QStringLiteral("abc"));
    QTest::keyClick(inspection, Qt::Key_S, Qt::ControlModifier);
    ASSERT_FALSE(inspection->EditTable()->editing()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(inspection->EditTable()->field(QStringLiteral("TSNID")).asString(), QStringLiteral("      5"));
    EXPECT_EQ(keys(*inspections, "TSNID"), (QStringList{QStringLiteral("4"), QStringLiteral("5")}));

    // A finding on its tab "Undersøkelser".
    auto* pages = inspection->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    clickTab(pages, QStringLiteral("Undersøkelser"));
    TfrmBrowse* findings = inspection->Tabs()->List(QStringLiteral("Undersøkelser"));
    ASSERT_NE(findings, nullptr);
    EXPECT_TRUE(keys(*findings, "MHDID").isEmpty());
    auto* finding = create<TfrmEdtMhvMhd>(findings);
    ASSERT_NE(finding, nullptr);
    type(finding, "vxKode", QStringLiteral("TEMP"));
    type(finding, "dbeSvar", QStringLiteral("4"));
    QTest::keyClick(finding, Qt::Key_S, Qt::ControlModifier);
    ASSERT_FALSE(finding->EditTable()->editing());
    EXPECT_EQ(finding->EditTable()->field(QStringLiteral("TSNID")).asString(), QStringLiteral("      5"));
    EXPECT_EQ(finding->EditTable()->field(QStringLiteral("BENEVN")).asString().trimmed(), QStringLiteral("°C"));
    finding->close();
    EXPECT_EQ(keys(*findings, "MHDID"), QStringList{QStringLiteral("10")});

    // An order on its tab "Pålegg/vedtak".
    ASSERT_TRUE(activate(inspection));
    clickTab(pages, QStringLiteral("Pålegg/vedtak"));
    TfrmBrowse* orders = inspection->Tabs()->List(QStringLiteral("Pålegg/vedtak"));
    ASSERT_NE(orders, nullptr);
    auto* order = create<TfrmEdtMhvPlg>(orders);
    ASSERT_NE(order, nullptr);
    type(order, "dbeGjelder", QStringLiteral("Temperaturlogg for kjølerom"));
    QTest::keyClick(order, Qt::Key_S, Qt::ControlModifier);
    ASSERT_FALSE(order->EditTable()->editing());
    EXPECT_EQ(order->EditTable()->field(QStringLiteral("TSNID")).asString(), QStringLiteral("      5"));
    order->close();
    EXPECT_EQ(keys(*orders, "PLGID"), QStringList{QStringLiteral("1")});

    // Back to the earlier inspection: the tabs show its finding and no order.
    ASSERT_TRUE(activate(inspection));
    clickTab(pages, QStringLiteral("Undersøkelser"));
    inspection->findChild<QAction*>(QStringLiteral("DataSetPrior1"))->trigger();
    EXPECT_EQ(inspection->EditTable()->field(QStringLiteral("TSNID")).asString(), QStringLiteral("      4"));
    QTRY_COMPARE_WITH_TIMEOUT(keys(*findings, "MHDID"), QStringList{QStringLiteral("9")}, 3000);
    clickTab(pages, QStringLiteral("Pålegg/vedtak"));
    EXPECT_TRUE(keys(*orders, "PLGID").isEmpty());
    inspection->close();
}

} // namespace

// The inspection list: the tabs under the grid with the lists tied to the
// current inspection, the laboratory's lists on inspection kind 3, the
// panels' captions on a printed sub-list, the search by addressee, sample
// assignment, and the read right.
#include "MhvWindows.h"
#include "AnotherStation.h"

#include "framework/uGridManager.h"

#include "registers/MhvSampleAssignment.h"
#include "registers/Registers.h"
#include "registers/frmBrwMhvMain.h"
#include "registers/frmEdtMhvMain.h"

#include "framework/FormClassRegistry.h"
#include "framework/ListTabs.h"
#include "framework/VxLookDlg.h"

#include "db/GridModel.h"
#include "db/ServerConnection.h"
#include "sys/testing/TestDialogs.h"
#include "testsupport/ServedStation.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QToolBar>

#include <optional>

using zv::sys::DialogButton;
using zv::sys::TestDialogs;

namespace {

// What a list of the laboratory found when it was made for a tab.
struct Made {
    QString name;
    QString ownerName;
    int ownerTag = -1;
};
Made& LastMade()
{
    static Made made;
    return made;
}

// A stand-in for a laboratory list (samples, orders): the inspection
// samples with an addressee column, as the laboratory's list shows them. It
// takes its record kind from the nearest of its owners that has a Tag.
class TfrmFakeLabList : public TfrmBrowse {
public:
    explicit TfrmFakeLabList(QWidget* parent) : TfrmBrowse(parent)
    {
        LastMade() = {};
        for (QWidget* w = parent; w; w = w->parentWidget())
            if (w->property("Tag").isValid()) {
                LastMade().ownerName = w->objectName();
                LastMade().ownerTag = w->property("Tag").toInt();
                break;
            }
        auto* t = new zv::db::TableDataSet(this);
        t->setDatabaseName(DataPath);
        t->setTableName(QStringLiteral("NMK24.DBF"));
        t->addField(QStringLiteral("PRVID"), zv::db::FieldType::String);
        t->addField(QStringLiteral("LINKID"), zv::db::FieldType::String);
        t->addCalculatedField(QStringLiteral("Adressat"), zv::db::FieldType::String, 30);
        t->open();
        SetListDataSet(t);
    }
    void showEvent(QShowEvent* e) override
    {
        LastMade().name = objectName();
        TfrmBrowse::showEvent(e);
    }
};

class InspectionList : public zv::mhvtest::ListAndRecord<TfrmBrwMhvMain, TfrmEdtMhvMain> {
protected:
    void SetUp() override
    {
        ListAndRecord::SetUp();
        addPractice();
        appendRows("NMKMHT", {{{"TSNID", "     11"}, {"VIRID", "0100105"}, {"TSNDATO", "20260304"}, {"GJELDER", "B"},
                               {"SAKSBEH", "KBH"}},
                              {{"TSNID", "     12"}, {"VIRID", "0100112"}, {"TSNDATO", "20260310"}, {"GJELDER", "I"},
                               {"SAKSBEH", "OLS"}}});
        appendRows("NMKMHD", {{{"MHDID", "      1"}, {"TSNID", "     11"}, {"KODE", "TEMP"}, {"SVAR", "6"}},
                              {{"MHDID", "      2"}, {"TSNID", "     12"}, {"KODE", "HYG"}, {"SVAR", "OK"}},
                              {{"MHDID", "      3"}, {"TSNID", "     11"}, {"KODE", "HYG"}, {"SVAR", "Avvik"}}});
        appendRows("NMKMHP", {{{"PLGID", "      1"}, {"TSNID", "     11"}, {"GJELDER", "Renhold"}}});
        openLookup();
        InstallRegisterWindows();
    }
    void TearDown() override
    {
        for (const char* c : {"TfrmBrwTsnLab", "TfrmBrwOrdre"}) RegisterFormClass(QString::fromLatin1(c), {});
        SetSampleDialogRunner({});
        ListAndRecord::TearDown();
    }

    void gotoInspection(const char* tsnid)
    {
        ASSERT_TRUE(list->ListTable()->locate({QStringLiteral("TSNID")}, {QString::fromLatin1(tsnid)}));
        list->UpdateRelations();
    }

    TfrmBrowse* showTab(const char* caption)
    {
        list->Tabs()->Arm();
        list->Tabs()->ShowTab(QString::fromUtf8(caption));
        return list->Tabs()->List(QString::fromUtf8(caption));
    }

    static std::vector<QString> column(TfrmBrowse& child, const char* field)
    {
        std::vector<QString> out;
        zv::db::TableDataSet& t = *child.ListTable();
        for (t.first(); !t.eof(); t.next()) out.push_back(t.field(QString::fromLatin1(field)).asString().trimmed());
        return out;
    }
};

TEST_F(InspectionList, TheFindingsAndOrdersOnTheTabsFollowTheCurrentInspection)
{
    TestDialogs dialogs;
    openList();
    EXPECT_EQ(list->ListTable()->field(QStringLiteral("TSNID")).asString(), QStringLiteral("     12"));
    gotoInspection("     11");
    TfrmBrowse* findings = showTab("Undersøkelser");
    ASSERT_NE(findings, nullptr);
    EXPECT_TRUE(findings->IsChildGrid());
    EXPECT_EQ(column(*findings, "MHDID"), (std::vector<QString>{"1", "3"}));
    gotoInspection("     12");
    EXPECT_EQ(column(*findings, "MHDID"), std::vector<QString>{"2"});

    // The orders' list prints under the caption of its panel.
    gotoInspection("     11");
    TfrmBrowse* orders = showTab("Pålegg/vedtak");
    ASSERT_NE(orders, nullptr);
    EXPECT_EQ(column(*orders, "PLGID"), std::vector<QString>{"1"});
    QString title;
    SetShowHTMLRunner([&title](TfrmHTML& frm) {
        title = frm.windowTitle();
        return 0;
    });
    action(orders, "acPrint")->trigger();
    EXPECT_EQ(title, QStringLiteral("Pålegg/Vedtak: Bakeriet på Torget AS avd. Hønefoss"));
}

TEST_F(InspectionList, TheLaboratorysListsWorkOnInspectionsAndWaitUntilTheyArePartOfTheProgram)
{
    TestDialogs dialogs;
    openList();
    gotoInspection("     11");
    showTab("Prøver");
    QLabel* placeholder = list->Tabs()->Page(QStringLiteral("Prøver"))->findChild<QLabel*>(QStringLiteral("lblNotYetAvailable"));
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->text(), QStringLiteral("Ikke tilgjengelig ennå"));

    RegisterFormClass(QStringLiteral("TfrmBrwTsnLab"), FormClass<TfrmFakeLabList>());
    RegisterFormClass(QStringLiteral("TfrmBrwOrdre"), FormClass<TfrmFakeLabList>());
    list.reset();
    openList();
    gotoInspection("     11");
    // The samples' list belongs to its tab page, whose Tag says "MHV".
    TfrmBrowse* samples = showTab("Prøver");
    ASSERT_NE(samples, nullptr);
    const QWidget* page = list->Tabs()->Page(QStringLiteral("Prøver"));
    EXPECT_EQ(LastMade().ownerName, page->objectName());
    EXPECT_EQ(LastMade().ownerTag, 3);
    EXPECT_EQ(samples->objectName(), page->objectName() + QStringLiteral("frmBrwTsnLab"));
    EXPECT_FALSE(samples->ListTable()->field(QStringLiteral("Adressat")).visible());
    QStringList tools;
    for (QAction* a : samples->ListToolBar()->actions()) tools << a->text();
    EXPECT_TRUE(tools.contains(QStringLiteral("Tilordne prøver")));
    // The laboratory's orders belong to the window, with its Tag.
    TfrmBrowse* orders = showTab("Ordre");
    ASSERT_NE(orders, nullptr);
    EXPECT_EQ(LastMade().ownerName, QStringLiteral("frmBrwMhvMain"));
    EXPECT_EQ(LastMade().ownerTag, 3);
    EXPECT_EQ(orders->objectName(), QStringLiteral("frmBrwMhvMainfrmBrwOrdreBrMhvTsn"));
}

TEST_F(InspectionList, SamplesTakenOnTheInspectionDateAreOfferedTheOthersAfterVisAlle)
{
    appendRows("NMK24", {{{"PRVID", "    101"}, {"VIRID", "0100105"}, {"AAR", "26"}, {"JRNLNR", "0101"},
                          {"TATTUT", "20260304"}},
                         {{"PRVID", "    102"}, {"VIRID", "0100105"}, {"AAR", "26"}, {"JRNLNR", "0101"},
                          {"TATTUT", "20260301"}},
                         {{"PRVID", "    103"}, {"VIRID", "0100112"}, {"TATTUT", "20260304"}}});
    TestDialogs dialogs;
    openList();
    gotoInspection("     11");
    std::vector<int> offered;
    SetSampleDialogRunner([&offered](TfrmLookDlg& dlg) {
        offered.push_back(dlg.model->rowCount());
        dlg.btnExtra->click();   // "&Vis alle.."
        offered.push_back(dlg.model->rowCount());
        dlg.model->setCurrentRow(1);   // sample 102, taken three days before
        return int(QDialog::Accepted);
    });
    dialogs.answer(DialogButton::Yes);   // the whole series
    action(list.get(), "acTilordne")->trigger();
    EXPECT_EQ(offered, (std::vector<int>{1, 2}));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Vil du knytte hele prøveserien til dette tilsynet?")});
    EXPECT_EQ(zv::mhvtest::MhvTest::column("NMK24", "LINKID"),
              (std::vector<std::string>{"     11", "     11", "       "}));
    EXPECT_EQ(zv::mhvtest::MhvTest::column("NMK24", "TYPE"), (std::vector<std::string>{"3", "3", " "}));
}

TEST_F(InspectionList, SortedOnTheAddresseeTheSearchFindsAnAddresseeByName)
{
    TestDialogs dialogs;
    openList();
    auto* grid = list->findChild<QTableView*>(QStringLiteral("dbgBrowse"));
    ASSERT_NE(grid, nullptr);
    int navn = -1;
    for (int c = 0; c < list->Model()->columnCount(); ++c)
        if (list->Model()->headerData(c, Qt::Horizontal).toString() == QLatin1String("Navn")) navn = c;
    ASSERT_GE(navn, 0);
    emit grid->horizontalHeader()->sectionClicked(navn);
    auto* search = list->findChild<TVxLookUp*>(QStringLiteral("vxLookUp"));
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->FindTable, dmLookup->tAdr);
    EXPECT_EQ(search->FindResultKey, QStringLiteral("virid"));
    search->RunDialog = [](TfrmLookDlg& dlg) {
        dlg.Search(QStringLiteral("BAKERIET"));
        return int(QDialog::Accepted);
    };
    search->OpenDialog();
    EXPECT_EQ(list->ListTable()->field(QStringLiteral("TSNID")).asString(), QStringLiteral("     11"));
}

// The addressee's code and name under each row are read once while the list
// draws its rows; the list drawn again shows what another station wrote since.
TEST_F(InspectionList, TheAddresseeColumnsShowAnotherStationsNewNameWhenTheListIsDrawnAgain)
{
    TestDialogs dialogs;
    openList();
    QTest::qWait(20);
    int navn = -1, rekv = -1;
    for (int c = 0; c < list->Model()->columnCount(); ++c) {
        const QString title = list->Model()->headerData(c, Qt::Horizontal).toString();
        if (title == QLatin1String("Navn")) navn = c;
        if (title == QLatin1String("Rekv")) rekv = c;
    }
    ASSERT_GE(navn, 0);
    ASSERT_GE(rekv, 0);
    const auto shown = [this](int column) {
        QStringList texts;
        for (int r = 0; r < list->Model()->rowCount(); ++r)
            texts << list->Model()->data(list->Model()->index(r, column)).toString().trimmed();
        texts.sort();
        return texts;
    };
    EXPECT_EQ(shown(navn), (QStringList{QStringLiteral("Bakeriet på Torget AS"), QStringLiteral("Pizzeria Roma")}));
    EXPECT_EQ(shown(rekv), (QStringList{QStringLiteral("100105"), QStringLiteral("100112")}));

    ASSERT_TRUE(zv::regtest::WriteAsAnotherStation(dataFile("NMKADR.DBF"), "REKV", "100105", "NAVN", "Bakeriet i Storgata"));
    // The list shown again (the main window brings it back) draws anew.
    QTest::qWait(1100);
    list->ListShownAgain();
    EXPECT_EQ(shown(navn), (QStringList{QStringLiteral("Bakeriet i Storgata"), QStringLiteral("Pizzeria Roma")}));
    EXPECT_EQ(shown(rekv), (QStringList{QStringLiteral("100105"), QStringLiteral("100112")}));
}

// A list longer than its screen, each inspection with an addressee of its
// own: every row drawn, the first screen's and those scrolled to, names its
// own addressee. Through a server the addressees of the rows about to be
// drawn are sought in one round trip: scrolling a screen up inside the rows
// just read costs none, and a second later one for the inspections' rows
// and one for their addressees.
TEST_F(InspectionList, EveryRowScrolledToShowsItsOwnAddressee)
{
    constexpr int kRows = 80;
    std::vector<zv::lookuptest::Row> addressees, inspections;
    for (int i = 0; i < kRows; ++i) {
        const std::string n = std::to_string(200000 + i);
        addressees.push_back({{"REKV", n}, {"VIRID", "0" + n}, {"NAVN", "Adressat " + n}});
        inspections.push_back({{"TSNID", QStringLiteral("%1").arg(100 + i, 7).toStdString()},
                               {"VIRID", "0" + n},
                               {"TSNDATO", "20260401"},
                               {"GJELDER", "B"}});
    }
    appendRows("NMKADR", addressees);
    appendRows("NMKMHT", inspections);
    dmLookup->AdrTable(true).refresh();
    TestDialogs dialogs;
    // The list opened and scrolled inside the rows just read in one user
    // action: nothing is asked again within it, however slow the machine.
    // The second scroll comes more than a second after that action.
    std::optional<zv::db::UserAction> action(std::in_place);
    openList();
    list->resize(900, 500);
    QTest::qWait(20);
    auto* view = [&]() -> QTableView* {
        for (QTableView* v : list->findChildren<QTableView*>())
            if (v->model() == list->Model()) return v;
        return nullptr;
    }();
    ASSERT_NE(view, nullptr);
    int navn = -1;
    for (int c = 0; c < list->Model()->columnCount(); ++c)
        if (list->Model()->headerData(c, Qt::Horizontal).toString() == QLatin1String("Navn")) navn = c;
    ASSERT_GE(navn, 0);
    const QStringList extra{QStringLiteral("VIRID")};
    list->Model()->setExtraFields(extra);
    // The rows on the screen, each named after its own addressee.
    const auto screenShowsItsAddressees = [&] {
        const int top = view->rowAt(0);
        int bottom = view->rowAt(view->viewport()->height() - 1);
        if (bottom < 0) bottom = list->Model()->rowCount() - 1;
        int checked = 0;
        for (int r = top; r <= bottom; ++r) {
            const QString code = list->Model()->extraValue(r, QStringLiteral("VIRID")).toString().trimmed();
            if (!code.startsWith(QLatin1String("02"))) continue;
            EXPECT_EQ(list->Model()->data(list->Model()->index(r, navn)).toString().trimmed(),
                      QStringLiteral("Adressat ") + code.mid(1))
                << r;
            ++checked;
        }
        return checked;
    };
    view->viewport()->repaint();
    EXPECT_GE(screenShowsItsAddressees(), 5);

    const auto scrollAScreenUp = [&] {
        const quint64 before = zv::db::serverRoundTrips();
        QScrollBar* bar = view->verticalScrollBar();
        bar->setValue(bar->value() - bar->pageStep());
        view->viewport()->repaint();
        return zv::db::serverRoundTrips() - before;
    };
    const quint64 inside = scrollAScreenUp();
    EXPECT_GE(screenShowsItsAddressees(), 5);
    action.reset();
    QTest::qWait(1100);
    const quint64 later = scrollAScreenUp();
    EXPECT_GE(screenShowsItsAddressees(), 5);
    std::printf("round trips: a screen up %llu, a second later %llu\n", (unsigned long long)inside,
                (unsigned long long)later);
    EXPECT_EQ(inside, 0u);
    EXPECT_LE(later, 2u);
}

TEST_F(InspectionList, AUserWithoutTheReadRightOfInspectionsGetsNoList)
{
    user.Rights[size_t(akMhv)] = rtChange | rtCreate;
    EXPECT_THROW(TfrmBrwMhvMain(), TZvError);
}

} // namespace

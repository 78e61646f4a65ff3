// Sub-list relations: the key grammar, the choice of tag, and sub-lists that
// follow their host's record, get the host's key and stay empty when the
// relation cannot be set.
#include "WindowParts.h"
#include "TestRegister.h"

#include "framework/ChildGrid.h"
#include "framework/uGridManager.h"
#include "framework/VxDbLookUp.h"

#include "sys/testing/TestDialogs.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace testreg;

// "ON" names the child field first and the host field second; "+" names two fields that both sides
// share. Case is kept as written, and only the first two "+" fields are split out. With " A + B +
// C ", both parts keep the whole key, trimmed.
TEST(RelationKey, EveryKeyInUseSplitsIntoChildAndHostParts)
{
    const struct {
        const char* key;
        const char* childField;
        const char* second;
        const char* childPart;
        const char* parentPart;
    } cases[] = {
        {"REKV", "REKV", "", "REKV", "REKV"},
        {"VIRID", "VIRID", "", "VIRID", "VIRID"},
        {"TSNID", "TSNID", "", "TSNID", "TSNID"},
        {"PRVID", "PRVID", "", "PRVID", "PRVID"},
        {"FID", "FID", "", "FID", "FID"},
        {"SAKAAR+SAKNR", "SAKAAR", "SAKNR", "SAKAAR+SAKNR", "SAKAAR+SAKNR"},
        {"AAR+JRNLNR", "AAR", "JRNLNR", "AAR+JRNLNR", "AAR+JRNLNR"},
        {"PAAR+JRNLNR", "PAAR", "JRNLNR", "PAAR+JRNLNR", "PAAR+JRNLNR"},
        {"LINKID ON TSNID", "LINKID", "", "LINKID", "TSNID"},
        {"LINKID ON VIRID", "LINKID", "", "LINKID", "VIRID"},
        {"ARKSTED ON REKV", "ARKSTED", "", "ARKSTED", "REKV"},
        {"TILKNYTTET ON REKV", "TILKNYTTET", "", "TILKNYTTET", "REKV"},
        {"REKV ON TILKNYTTET", "REKV", "", "REKV", "TILKNYTTET"},
        {"linkid on tsnid", "linkid", "", "linkid", "tsnid"},
        {" A + B + C ", "A", "B", "A + B + C", "A + B + C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Each case is parsed on its own, and every field of the result is checked.
        const TRelationKey k = ParseRelationKey(QString::fromLatin1(c.key));
        EXPECT_EQ(k.ChildField, QString::fromLatin1(c.childField));
        EXPECT_EQ(k.SecondField, QString::fromLatin1(c.second));
        EXPECT_EQ(k.ChildPart, QString::fromLatin1(c.childPart));
        EXPECT_EQ(k.ParentPart, QString::fromLatin1(c.parentPart));
    }
}

// The key field is the first known field the tag expression names. DTOS and UPPER are skipped
// over, "rekv" maps to the list's spelling "REKV", and STR(ANTALL) gives "" because ANTALL is not
// among the fields.
TEST(RelationKey, TheKeyFieldOfATagIsTheFirstFieldItsExpressionNames)
{
    const QStringList fields = {"LINKID", "TATTUT", "SAKAAR", "SAKNR", "DOK", "TILKNYTTET", "REKV", "NAVN", "DATO"};
    const struct {
        const char* expr;
        const char* keyField;
    } cases[] = {
        {"LINKID+DTOS(TATTUT)", "LINKID"},
        {"SAKAAR+SAKNR+DOK", "SAKAAR"},
        {"TILKNYTTET+REKV", "TILKNYTTET"},
        {"UPPER(NAVN)", "NAVN"},
        {"DTOS(DATO)+REKV", "DATO"},
        {"rekv", "REKV"},
        {"STR(ANTALL)", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expr);
        EXPECT_EQ(TagKeyField(QString::fromLatin1(c.expr), fields), QString::fromLatin1(c.keyField));
    }
}

// The key field must be the leading field of the child part. Case does not matter, SAKNR does not
// fit because SAKAAR comes first, "ID" does not fit "VIRID" although it ends it, and an empty key
// field never fits.
TEST(RelationKey, ATagFitsWhenItsKeyFieldLeadsTheChildPart)
{
    const struct {
        const char* keyField;
        const char* childPart;
        bool fits;
    } cases[] = {
        {"REKV", "REKV", true},
        {"REKV", "rekv", true},
        {"SAKAAR", "SAKAAR+SAKNR", true},
        {"SAKNR", "SAKAAR+SAKNR", false},
        {"LINKID", "LINKID", true},
        {"ID", "VIRID", false},
        {"", "REKV", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.keyField) + " / " + c.childPart);
        EXPECT_EQ(TagFitsChildPart(QString::fromLatin1(c.keyField), QString::fromLatin1(c.childPart)), c.fits);
    }
}

namespace {

// Builds fresh HOST and CHILD tables in a temporary folder for each test, so a test that saves or
// deletes rows leaves the next one untouched.
class SubLists : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Folder() = dir.path();
        CreateTables(dir.path());
        auto* hostTable = OpenTable(nullptr, dir.path(), "HOST", "HREKV");
        // Hosts A1 and B2 carry every key, while C3 has blank TSNID, SAKAAR and SAKNR, so it tests
        // a host with no key value.
        const char* hosts[][5] = {{"A1", "T1", "26", "00012", "Først"},
                                  {"B2", "T2", "25", "00007", "Andre"},
                                  {"C3", "", "", "", "Uten nøkler"}};
        for (auto& h : hosts) {
            hostTable->append();
            const char* names[] = {"REKV", "TSNID", "SAKAAR", "SAKNR", "NAVN"};
            for (int i = 0; i < 5; ++i) hostTable->field(names[i]).setValue(QString::fromUtf8(h[i]));
            hostTable->post();
        }
        delete hostTable;
        auto* child = OpenTable(nullptr, dir.path(), "CHILD", "ID");
        // Child 4 (REKV "A1X", SAKNR "0001") is a near miss that must not match A1 or
        // "26"+"00012", and child 5 is all blank, so it must never show up for a blank host key.
        const char* rows[][6] = {{"1", "A1", "T1", "26", "00012", "a"}, {"2", "A1", "T2", "25", "00007", "b"},
                                 {"3", "B2", "T1", "26", "00012", "c"}, {"4", "A1X", "T9", "26", "0001", "d"},
                                 {"5", "", "", "", "", "e"}};
        for (auto& r : rows) {
            child->append();
            const char* names[] = {"ID", "REKV", "LINKID", "SAKAAR", "SAKNR", "TEKST"};
            for (int i = 0; i < 6; ++i) child->field(names[i]).setValue(QString::fromUtf8(r[i]));
            child->post();
        }
        delete child;
        services = std::make_unique<TScopedFormServices>(TFormServices{[](TKind) { return uint8_t(0x3F); }, {}, {}});
    }

    // A host list with a child list docked under it.
    void OpenHostList()
    {
        host = std::make_unique<TfrmBrwTest>(nullptr, "HOST", "HREKV");
        host->setObjectName("frmBrwHost");
        child = new TfrmBrwTest(host.get(), "CHILD", "CTEKST");
        child->setObjectName("frmBrwHostChild");
        host->layout()->addWidget(child);
        host->show();
    }

    // Collects the IDs of every row the list's table holds, sorted so that the assertions do not
    // depend on the index order.
    QStringList ChildIds(TfrmBrowse* list)
    {
        QStringList ids;
        TableDataSet* t = list->ListTable();
        for (zv::db::Bookmark b : t->bookmarks())
            t->visitRow(b, [&] { ids << t->field("ID").asString().trimmed(); });
        ids.sort();
        return ids;
    }

    QTemporaryDir dir;
    std::unique_ptr<TScopedFormServices> services;
    std::unique_ptr<TfrmBrwTest> host;
    TfrmBrwTest* child = nullptr;
};

} // namespace

// The expected IDs are traced by hand. REKV A1 gives 1,2 (not 4, "A1X"). TSNID T1 against LINKID
// gives 1,3. "26"+"00012" gives 1,3 (not 4, "26"+"0001"). Host C3 gives nothing in every form.
TEST_F(SubLists, ChildRowsFollowTheHostRecordForEachKeyForm)
{
    const struct {
        const char* key;
        const char* childIdsPerHost[3];
    } cases[] = {
        {"REKV", {"1,2", "3", ""}},
        {"LINKID ON TSNID", {"1,3", "2", ""}},
        {"SAKAAR+SAKNR", {"1,3", "2", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        OpenHostList();
        host->LinkChild(child, QString::fromLatin1(c.key));
        TableDataSet* h = host->ListTable();
        int i = 0;
        // Moves through every host row and calls UpdateRelations each time, so the sub-list
        // follows at once without waiting for the timer.
        for (h->first(); !h->eof(); h->next(), ++i) {
            host->UpdateRelations();
            EXPECT_EQ(ChildIds(child).join(","), QString::fromLatin1(c.childIdsPerHost[i]))
                << "host row " << i;
        }
        // Checks that all three host rows were visited, so no expected column goes unchecked.
        EXPECT_EQ(i, 3);
        // The host owns the child, so resetting it also drops the child before the next case opens
        // a new pair.
        host.reset();
    }
}

// On host A1 the pair gives RelationValue "26"+"00012" = "2600012", with the second field's value
// "00012" held on its own.
TEST_F(SubLists, TheRelationIsWrittenIntoTheChildAndATagIsChosenForIt)
{
    OpenHostList();
    host->LinkChild(child, "SAKAAR+SAKNR");
    EXPECT_EQ(child->ListTable()->indexName().toUpper(), QString("NMK016"));
    EXPECT_TRUE(child->IsChildGrid());
    EXPECT_EQ(child->ParentForm, host.get());
    EXPECT_EQ(child->RelationField, QString("SAKAAR"));
    EXPECT_EQ(child->RelationField2, QString("SAKNR"));
    EXPECT_EQ(child->RelationValue, QString("2600012"));
    EXPECT_EQ(child->RelationValue2, QString("00012"));
    auto* rel = host->findChild<TChildGrid*>("RELfrmBrwHostChild");
    ASSERT_NE(rel, nullptr);
    EXPECT_TRUE(rel->Scoped());
    // Linking again re-applies the relation and keeps its key.
    host->LinkChild(child, "REKV");
    EXPECT_EQ(rel->Key, QString("SAKAAR+SAKNR"));
    EXPECT_EQ(host->findChildren<TChildGrid*>().size(), 1);
}

// Each case makes the relation impossible: C3's blank TSNID, a child field with no tag, or a host
// field that does not exist. The child must then hold no rows and flag ScopeEmpty.
TEST_F(SubLists, ARelationThatCannotBeSetShowsNoRowsNeverTheWholeTable)
{
    const struct {
        const char* why;
        const char* key;
        int hostRow;
    } cases[] = {
        {"host key blank", "LINKID ON TSNID", 2},
        {"no tag for the child field", "DOK ON NAVN", 0},
        {"no such host field", "REKV ON NOSUCH", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        OpenHostList();
        TableDataSet* h = host->ListTable();
        h->first();
        // Steps to the host row the case needs; only the blank-key case leaves the first row.
        for (int i = 0; i < c.hostRow; ++i) h->next();
        host->LinkChild(child, QString::fromLatin1(c.key));
        EXPECT_EQ(ChildIds(child), QStringList());
        EXPECT_TRUE(child->ScopeEmpty);
        host.reset();
    }
}

// After saving, the row count is 3: the two existing matches (1,2 for A1; 1,3 for T1 and for
// 26/00012) plus the new row.
TEST_F(SubLists, ANewChildRecordGetsTheHostsKey)
{
    const struct {
        const char* key;
        const char* field;
        const char* value;
        const char* field2;
        const char* value2;
    } cases[] = {
        {"REKV", "REKV", "A1", "", ""},
        {"LINKID ON TSNID", "LINKID", "T1", "", ""},
        {"SAKAAR+SAKNR", "SAKAAR", "26", "SAKNR", "00012"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        OpenHostList();
        host->LinkChild(child, QString::fromLatin1(c.key));
        child->InsertRecord();
        ASSERT_NE(child->EditForm, nullptr);
        TableDataSet* t = child->EditForm->EditTable();
        EXPECT_EQ(t->state(), zv::db::DataSetState::Insert);
        EXPECT_EQ(t->field(c.field).asString().trimmed(), QString::fromLatin1(c.value));
        // Only the two-field key fills a second field.
        if (*c.field2) {
            EXPECT_EQ(t->field(c.field2).asString().trimmed(), QString::fromLatin1(c.value2));
        }
        t->field("TEKST").setValue("ny");
        ASSERT_TRUE(child->EditForm->Save());
        host->UpdateRelations();
        // The new record shows among the host's two others.
        EXPECT_EQ(ChildIds(child).size(), 3);
        host.reset();
    }
}

// Inserting on the host gives no key to follow, so the list must be empty, its grid disabled and
// its toolbar hidden. Opening a row must only show the message and open no record window.
TEST_F(SubLists, NoChildRowsWhileTheHostRecordIsBeingInserted)
{
    zv::sys::TestDialogs dialogs;
    TfrmEdtTest hostWindow(nullptr, "HOST", "HREKV");
    hostWindow.setObjectName("frmEdtHost");
    auto* list = new TfrmBrwTest(zv::test::part<QWidget>(&hostWindow, "pnlClient"), "CHILD", "CTEKST");
    list->setObjectName("frmBrwChild");
    zv::test::part<QWidget>(&hostWindow, "pnlClient")->layout()->addWidget(list);
    hostWindow.show();
    hostWindow.EditTable()->first();
    hostWindow.LinkChild(list, "REKV");
    EXPECT_EQ(ChildIds(list), QStringList({"1", "2"}));

    hostWindow.InsertRecord();
    EXPECT_EQ(ChildIds(list), QStringList());
    EXPECT_FALSE(zv::test::part<QTableView>(list, "dbgBrowse")->isEnabled());
    EXPECT_FALSE(list->ListToolBar()->isVisible());
    list->OpenRow();
    EXPECT_EQ(dialogs.texts(), QStringList({"Du må lagre posten først!"}));
    EXPECT_EQ(list->EditForm, nullptr);

    // Once the insert is cancelled, an explicit UpdateRelations puts the list back on A1's rows.
    hostWindow.EditTable()->cancel();
    hostWindow.UpdateRelations();
    EXPECT_EQ(ChildIds(list), QStringList({"1", "2"}));
    EXPECT_TRUE(zv::test::part<QTableView>(list, "dbgBrowse")->isEnabled());
}

// The timer is stopped first, so isActive afterwards proves that the host's move restarted it as a
// single 500 ms shot.
TEST_F(SubLists, AScrollOfTheHostRestartsTheDelayAfterWhichTheSubListFollows)
{
    OpenHostList();
    host->LinkChild(child, "REKV");
    EXPECT_EQ(ChildIds(child), QStringList({"1", "2"}));
    zv::test::part<QTimer>(host, "timerBrowse")->stop();
    host->ListTable()->next();
    EXPECT_TRUE(zv::test::part<QTimer>(host, "timerBrowse")->isActive());
    EXPECT_EQ(zv::test::part<QTimer>(host, "timerBrowse")->interval(), 500);
    EXPECT_TRUE(zv::test::part<QTimer>(host, "timerBrowse")->isSingleShot());
    // Until the delay has run out the sub-list keeps the rows it had.
    EXPECT_EQ(ChildIds(child), QStringList({"1", "2"}));
    // Firing timeout by hand stands in for the delay running out; the child then follows B2 and
    // shows 3.
    ASSERT_TRUE(QMetaObject::invokeMethod(zv::test::part<QTimer>(host, "timerBrowse"), "timeout"));
    EXPECT_EQ(ChildIds(child), QStringList({"3"}));
}

TEST_F(SubLists, ASubListWhoseDataChangesTellsItsHostListAfterTheDelay)
{
    // The host override records each ChildChanged call, so the test can see when the child
    // reported and with which list.
    struct Host : TfrmBrwTest {
        using TfrmBrwTest::TfrmBrwTest;
        QList<TfrmBrowse*> changed;
        void ChildChanged(TfrmBrowse* c) override { changed << c; }
    };
    auto* h = new Host(nullptr, "HOST", "HREKV");
    host.reset(h);
    child = new TfrmBrwTest(host.get(), "CHILD", "CTEKST");
    child->setObjectName("frmBrwHostChild");
    host->layout()->addWidget(child);
    host->show();
    host->LinkChild(child, "REKV");
    // A move in the child restarts tmChildUpdate. No report is made until its timeout fires, and
    // then there is exactly one, naming the child.
    zv::test::part<QTimer>(child, "tmChildUpdate")->stop();
    child->ListTable()->next();
    EXPECT_TRUE(zv::test::part<QTimer>(child, "tmChildUpdate")->isActive());
    EXPECT_TRUE(h->changed.isEmpty());
    ASSERT_TRUE(QMetaObject::invokeMethod(zv::test::part<QTimer>(child, "tmChildUpdate"), "timeout"));
    EXPECT_EQ(h->changed, QList<TfrmBrowse*>({child}));
}

// A list opened by the manager is named after its host plus the caption, so the relation is named
// "REL" + "frmEdtHostBarn".
TEST_F(SubLists, ASubListOpenedThroughTheWindowManagerDocksWithoutSearchAndCloseButtons)
{
    QWidget mainWindow;
    auto* manager = new TGridManager(&mainWindow);
    TfrmEdtTest hostWindow(nullptr, "HOST", "HREKV");
    hostWindow.setObjectName("frmEdtHost");
    auto* panel = new QWidget(zv::test::part<QWidget>(&hostWindow, "pnlClient"));
    panel->setLayout(new QVBoxLayout);
    zv::test::part<QWidget>(&hostWindow, "pnlClient")->layout()->addWidget(panel);
    hostWindow.show();
    hostWindow.EditTable()->first();
    auto* list = qobject_cast<TfrmBrowse*>(manager->ShowForm(
        &hostWindow, [](QWidget* parent) -> QWidget* { return new TfrmBrwTest(parent, "CHILD", "CTEKST"); }, false,
        panel, "Barn"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->objectName(), QString("frmEdtHostBarn"));
    hostWindow.LinkChild(list, "REKV");
    EXPECT_NE(hostWindow.findChild<TChildGrid*>("RELfrmEdtHostBarn"), nullptr);
    EXPECT_EQ(ChildIds(list), QStringList({"1", "2"}));
    // Each of these parts may be an action or a widget, and both must be hidden in a docked
    // sub-list.
    for (const char* part : {"bFind", "bClose", "bHelp", "lblSok", "cbSok"}) {
        SCOPED_TRACE(part);
        QObject* o = list->findChild<QObject*>(part);
        ASSERT_NE(o, nullptr);
        if (auto* a = qobject_cast<QAction*>(o)) {
            EXPECT_FALSE(a->isVisible());
        } else {
            EXPECT_FALSE(static_cast<QWidget*>(o)->isVisible());
        }
    }
    // Closing the sub-list takes its relation with it.
    delete list;
    EXPECT_EQ(hostWindow.findChild<TChildGrid*>("RELfrmEdtHostBarn"), nullptr);
}

// The record window opens on the sub-list's current record, and its own table is scoped as well:
// walking it sees only A1's rows 1 and 2.
TEST_F(SubLists, ARecordWindowOpenedFromASubListKeepsToTheHostsRecords)
{
    OpenHostList();
    host->LinkChild(child, "REKV");
    child->ListTable()->first();
    child->OpenRow();
    ASSERT_NE(child->EditForm, nullptr);
    TableDataSet* t = child->EditForm->EditTable();
    EXPECT_EQ(t->recNo(), child->ListTable()->recNo());
    EXPECT_EQ(ChildIds(child->EditForm->Browse), QStringList({"1", "2"}));
    QStringList seen;
    for (t->first(); !t->eof(); t->next()) seen << t->field("ID").asString().trimmed();
    seen.sort();
    EXPECT_EQ(seen, QStringList({"1", "2"}));
}

// CHILD2 is a copy of CHILD with an extra row 9 for A1, so whichever table is open shows through
// the row IDs.
TEST_F(SubLists, AHostNamingAnotherTableMakesTheChildReopenItBeforeScoping)
{
    for (const char* ext : {".DBF", ".CDX"})
        ASSERT_TRUE(QFile::copy(dir.filePath(QString("CHILD") + ext), dir.filePath(QString("CHILD2") + ext)));
    {
        std::unique_ptr<TableDataSet> c2(OpenTable(nullptr, dir.path(), "CHILD2", "ID"));
        c2->append();
        c2->field("ID").setValue("9");
        c2->field("REKV").setValue("A1");
        c2->post();
    }
    // A register's host list names the yearly table of its current row.
    struct Host : TfrmBrwTest {
        using TfrmBrwTest::TfrmBrwTest;
        // A1 points to CHILD2 and every other host row points to CHILD, so a move to B2 must make
        // the child switch tables again.
        QString ChildTableName() override
        {
            return ListTable()->field("REKV").asString().trimmed() == "A1" ? "CHILD2" : "CHILD";
        }
    };
    host.reset(new Host(nullptr, "HOST", "HREKV"));
    host->setObjectName("frmBrwHost");
    child = new TfrmBrwTest(host.get(), "CHILD", "CTEKST");
    child->setObjectName("frmBrwHostChild");
    host->layout()->addWidget(child);
    host->show();
    host->LinkChild(child, "REKV");
    EXPECT_EQ(QFileInfo(child->ListTable()->tableName()).completeBaseName().toUpper(), QString("CHILD2"));
    EXPECT_EQ(ChildIds(child), QStringList({"1", "2", "9"}));
    // The host moves on: after the delay its sub-list is back on its own table.
    host->ListTable()->next();
    ASSERT_TRUE(QMetaObject::invokeMethod(zv::test::part<QTimer>(host, "timerBrowse"), "timeout"));
    EXPECT_EQ(QFileInfo(child->ListTable()->tableName()).completeBaseName().toUpper(), QString("CHILD"));
    EXPECT_EQ(ChildIds(child), QStringList({"3"}));
}

// The host moves from A1 to B2. The sub-list follows (3) only when the user works in the list and
// the record window is not editing; otherwise it keeps 1,2.
TEST_F(SubLists, WithARecordWindowOpenAHostListMovesItsSubListsOnlyWhileTheUserWorksInTheList)
{
    enum Focus { InList, InRecordWindow };
    const struct {
        const char* what;
        bool recordWindow;
        Focus focus;
        bool recordWindowEditing;
        const char* childIds;  // after the host moved to its second row
    } cases[] = {
        {"no record window", false, InList, false, "3"},
        {"record window open, the user in the list", true, InList, false, "3"},
        {"record window open, the user in the record window", true, InRecordWindow, false, "1,2"},
        {"record window changing its record", true, InList, true, "1,2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OpenHostList();
        host->LinkChild(child, "REKV");
        host->ListTable()->first();
        if (c.recordWindow) {
            host->OpenRow();
            ASSERT_NE(host->EditForm, nullptr);
        }
        // The window that should be active for this case; in the list case focus also goes to the
        // grid.
        QWidget* active = c.focus == InList ? static_cast<QWidget*>(host.get()) : host->EditForm.data();
        active->activateWindow();
        if (c.focus == InList) zv::test::part<QTableView>(host, "dbgBrowse")->setFocus();
        QApplication::processEvents();
        // Without real window activation the focus cases cannot be told apart, so the test is
        // skipped rather than failed.
        if (QApplication::activeWindow() != active) GTEST_SKIP() << "the platform gives no window activation";
        if (c.recordWindowEditing) host->EditForm->EditTable()->edit();
        ASSERT_EQ(ChildIds(child).join(","), QString("1,2"));
        host->ListTable()->next();
        host->UpdateRelations();
        EXPECT_EQ(ChildIds(child).join(","), QString(c.childIds));
        // The edit is cancelled so that the host can be torn down without an open edit.
        if (c.recordWindowEditing) host->EditForm->EditTable()->cancel();
        host.reset();
    }
}

// The custom record window binds a lookup edit to REKV, the link field that the sub-list fills in.
TEST_F(SubLists, ASubRecordsLinkLookupTakesNoOtherParent)
{
    OpenHostList();
    // The sub-list's record window has a lookup edit on the link field.
    child->EditFormClass = [](TfrmBrowse* owner) -> TfrmEdit* {
        auto* form = new TfrmEdtTest(owner, "CHILD", "CTEKST");
        auto* rekv = new TVxDbLookUp(form);
        rekv->setObjectName("vxRekv");
        rekv->Bind(zv::test::part<zv::db::DataSource>(form, "dsoEdit"), "REKV");
        return form;
    };
    host->LinkChild(child, "REKV");
    QTest::keyClick(zv::test::part<QTableView>(child, "dbgBrowse"), Qt::Key_Return);
    ASSERT_NE(child->EditForm, nullptr);
    TfrmEdit* form = child->EditForm;
    auto* rekv = zv::test::part<TVxDbLookUp>(form, "vxRekv");
    // Whatever the record window does, the link stays as the sub-list gave it.
    const char* const steps[] = {"browsing", "type", "DataSetCancel1", "DataSetInsert1", "DataSetCancel1"};
    for (const char* step : steps) {
        SCOPED_TRACE(step);
        if (QByteArray(step) == "type") QTest::keyClicks(zv::test::part<QLineEdit>(form, "edTEKST"), "x");
        else if (QByteArray(step) != "browsing") zv::test::part<QAction>(form, step)->trigger();
        EXPECT_FALSE(rekv->isEnabled());
    }
    // A key typed there while the record is only shown starts no edit.
    const QString before = form->EditTable()->field("REKV").asString();
    // Typed keys must neither put the table into edit nor change REKV.
    QTest::keyClicks(rekv, "X2");
    EXPECT_FALSE(form->EditTable()->editing());
    EXPECT_EQ(form->EditTable()->field("REKV").asString(), before);
}

namespace {

// Answers the delete question Yes after `during` ran while it stood: what
// the program's event loop may do under a question.
class AnswerAfter : public zv::sys::TestDialogs {
public:
    std::function<void()> during;

protected:
    zv::sys::DialogButton show(const zv::sys::DialogMessage& message) override
    {
        if (during) during();
        return zv::sys::TestDialogs::show(message);
    }
};

} // namespace

// The host list stands on a record its filter hides from the user (a record
// window moved it there): the sub-list shows nothing, its actions are off,
// and neither they nor their keys change the child table, whether the
// sub-list had followed the host yet or not.
TEST_F(SubLists, WhileTheHostStandsOnARecordItsFilterHidesTheSubListDoesNothing)
{
    // Both orders are tested: the sub-list already followed the hidden record, or it still shows
    // A1's rows from before.
    for (const bool followed : {false, true}) {
        SCOPED_TRACE(followed ? "the sub-list followed" : "the sub-list had not followed yet");
        zv::sys::TestDialogs dialogs;
        OpenHostList();
        host->LinkChild(child, "REKV");
        ASSERT_EQ(ChildIds(child), QStringList({"1", "2"}));
        TableDataSet* h = host->ListTable();
        // The host is still on A1's record, so gotoRecNo puts it back on a record that the new
        // filter hides.
        const uint32_t hidden = h->recNo();
        h->setFilterExpression("REKV <> 'A1'");
        h->gotoRecNo(hidden);
        if (followed) host->UpdateRelations();
        EXPECT_FALSE(child->HostRecordShown());
        EXPECT_EQ(ChildIds(child), followed ? QStringList() : QStringList({"1", "2"}));
        if (followed) {
            // Once it has followed, each action that could change the child is disabled.
            for (const char* action : {"DataSetInsert1", "DataSetDelete1", "acSpeedEdit", "pne1"}) {
                EXPECT_FALSE(zv::test::part<QAction>(child, action)->isEnabled()) << action;
            }
        }
        // Each call must do nothing: no dialog, no record window, no speed edit.
        child->DeleteRecords();
        child->InsertRecord();
        child->OpenRow();
        child->SetSpeedEdit(true);
        EXPECT_FALSE(child->SpeedEditing());
        EXPECT_EQ(child->EditForm, nullptr);
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(" | ").toStdString();
        // After these calls the sub-list shows no rows, whether or not it had followed before
        // them.
        EXPECT_EQ(ChildIds(child), QStringList()) << "the sub-list caught up with the host";
        host.reset();
        // Reopened from disk after teardown; the 5 setup rows show that nothing was added or
        // deleted.
        std::unique_ptr<TableDataSet> stored(OpenTable(nullptr, dir.path(), "CHILD", "ID"));
        EXPECT_EQ(stored->recordCount(), 5);
    }
}

// A list asked to show a record its filter hides (the one a record window
// just saved) stays on the row it shows.
TEST_F(SubLists, AListStaysOnItsRowWhenAskedForARecordItsFilterHides)
{
    OpenHostList();
    host->LinkChild(child, "REKV");
    TableDataSet* h = host->ListTable();
    // The filter hides A1, so asking for record 1 must leave the host on the last shown row, and
    // its sub-list must keep a shown host record.
    h->setFilterExpression("REKV <> 'A1'");
    h->last();
    const uint32_t shown = h->recNo();
    host->RefreshAt(1);
    EXPECT_EQ(h->recNo(), shown);
    host->UpdateRelations();
    EXPECT_TRUE(child->HostRecordShown());
}

// "Slett" in a sub-list names the row it deletes and deletes that row, or
// nothing when the list moved under the question.
TEST_F(SubLists, SlettNamesTheRowAndDeletesThatRowOrNothing)
{
    // Row 1 of A1 is the one asked about. Moving only the child's cursor still deletes row 1; any
    // host move or filtering under the question deletes nothing.
    const struct {
        const char* what;
        std::function<void(TfrmBrwTest& host, TfrmBrwTest& child)> during;
        const char* left;
    } cases[] = {
        {"nothing moves", {}, "2,3,4,5"},
        {"the sub-list's cursor moves to its other row",
         [](TfrmBrwTest&, TfrmBrwTest& c) { c.ListTable()->last(); }, "2,3,4,5"},
        {"the host moves and its sub-list follows",
         [](TfrmBrwTest& h, TfrmBrwTest&) {
             h.ListTable()->next();
             h.UpdateRelations();
         },
         "1,2,3,4,5"},
        {"the host moves, its sub-list not yet following",
         [](TfrmBrwTest& h, TfrmBrwTest&) { h.ListTable()->next(); }, "1,2,3,4,5"},
        {"the host's record is filtered away",
         [](TfrmBrwTest& h, TfrmBrwTest&) {
             const uint32_t at = h.ListTable()->recNo();
             h.ListTable()->setFilterExpression("REKV <> 'A1'");
             h.ListTable()->gotoRecNo(at);
         },
         "1,2,3,4,5"},
    };
    // CHILD0 is an untouched copy of the table, copied back before each case because a successful
    // delete changes CHILD.
    for (const char* ext : {".DBF", ".CDX"})
        ASSERT_TRUE(QFile::copy(dir.filePath(QString("CHILD") + ext), dir.filePath(QString("CHILD0") + ext)));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* ext : {".DBF", ".CDX"}) {
            QFile::remove(dir.filePath(QString("CHILD") + ext));
            ASSERT_TRUE(QFile::copy(dir.filePath(QString("CHILD0") + ext), dir.filePath(QString("CHILD") + ext)));
        }
        AnswerAfter dialogs;
        dialogs.answer(zv::sys::DialogButton::Yes);
        OpenHostList();
        host->LinkChild(child, "REKV");
        // The child is put on row 1; the question must name that row whatever moves afterwards.
        ASSERT_TRUE(child->ListTable()->locate({"ID"}, {"1"}));
        if (c.during) dialogs.during = [&] { c.during(*host, *child); };
        child->DeleteRecords();
        // The question names the row by its ID and REKV.
        EXPECT_EQ(dialogs.texts(), QStringList({"Slette posten «1 A1»?"}));
        host.reset();
        std::unique_ptr<TableDataSet> stored(OpenTable(nullptr, dir.path(), "CHILD", "ID"));
        QStringList left;
        // The rows left on disk after teardown show which row, if any, the delete removed.
        for (stored->first(); !stored->eof(); stored->next()) left << stored->field("ID").asString().trimmed();
        EXPECT_EQ(left.join(","), QString(c.left));
    }
}

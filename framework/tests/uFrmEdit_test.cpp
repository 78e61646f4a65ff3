// The list and record windows of the test register: rights on the standard
// actions, saving under a lock with the conflict and changed-record
// questions, audit records, deleting, closing with pending changes.
#include "WindowParts.h"
#include "TestRegister.h"

#include "sys/testing/TestDialogs.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QLabel>
#include <QPointer>
#include <QSet>
#include <QTableView>
#include <QTest>
#include "db/GridModel.h"
#include <gtest/gtest.h>

#include <stdexcept>

using namespace testreg;
using zv::db::DataSetState;
using zv::sys::DialogButton;

namespace {

// Fixture over a temporary folder: each SetUp call makes a new subfolder run1, run2 and so on,
// creates the tables there, writes the rows 11 Ås kommune 10, 12 Bø 20 and 13 Ørsta 30, and grants
// the rights 0x3F. Tests with several cases call SetUp again for each case, so every case starts
// from these three rows in a folder of its own.
class Register : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Each run of SetUp gets fresh tables (table-driven tests call it again).
        folder = dir.path() + "/run" + QString::number(++runs);
        ASSERT_TRUE(QDir().mkpath(folder));
        // Folder() hands back a reference; assigning it points the test register at this run's
        // folder before the tables are made or any window opens.
        Folder() = folder;
        CreateTables(folder);
        auto* t = OpenTable(nullptr, folder, "TESTREG", "ID");
        const char* rows[][3] = {{"     11", "Ås kommune", "10"}, {"     12", "Bø", "20"}, {"     13", "Ørsta", "30"}};
        for (auto& r : rows) {
            t->append();
            t->field("ID").setValue(QString::fromUtf8(r[0]));
            t->field("NAVN").setValue(QString::fromUtf8(r[1]));
            t->field("BELOP").setValue(QString::fromUtf8(r[2]).toDouble());
            t->post();
        }
        // The table is deleted before any window of the test opens the register.
        delete t;
        // 0x3F sets all six low bits, so every standard action is allowed unless a test narrows
        // it.
        SetRights(0x3F);
    }

    void SetRights(uint8_t rights)
    {
        // Resetting first destroys the old scoped services before the new ones are constructed; a
        // plain assignment would construct the new ones first and destroy the old ones afterwards.
        services.reset();
        // The rights callback ignores the kind and returns the same bits for all of them; "ABC" is
        // the user name the audit records carry in SAKSBEH.
        services = std::make_unique<TScopedFormServices>(
            TFormServices{[rights](TKind) { return rights; }, [] { return QStringLiteral("ABC"); }, {}});
    }

    std::unique_ptr<TfrmBrwTest> OpenList()
    {
        auto list = std::make_unique<TfrmBrwTest>();
        list->show();
        return list;
    }

    // The audit records on file: "ACTION KEYVAL MODULE".
    QStringList AuditRecords()
    {
        // Each line has the form "E 11 testreg::TfrmEdtTest", with the key and the module name
        // trimmed.
        std::unique_ptr<TableDataSet> a(OpenTable(nullptr, folder, "NMKAUDIT", ""));
        QStringList out;
        for (a->first(); !a->eof(); a->next())
            out << a->field("ACTION").asString() + " " + a->field("KEYVAL").asString().trimmed() + " " +
                       a->field("MODULE").asString().trimmed();
        return out;
    }

    // Reads through a table of its own, so the result is what is on file and not what a window
    // holds in its buffer.
    QString NameOnFile(uint32_t recno)
    {
        std::unique_ptr<TableDataSet> t(OpenTable(nullptr, folder, "TESTREG", ""));
        t->gotoRecNo(recno);
        return t->field("NAVN").asString();
    }

    // The temporary folder holds every run's subfolder and removes them all when the fixture goes;
    // runs numbers the subfolders.
    QTemporaryDir dir;
    QString folder;
    int runs = 0;
    std::unique_ptr<TScopedFormServices> services;
};

} // namespace

// Bit 0x02 allows saving, 0x04 creating and 0x08 deleting; 0x01 alone allows none of them. For
// example 0x3B is 0x20+0x10+0x08+0x02+0x01, so it lacks 0x04 and only creating is off; 0x37 lacks
// 0x08 and 0x3D lacks 0x02.
TEST_F(Register, EachStandardActionNeedsExactlyItsRightsBit)
{
    const struct {
        uint8_t rights;
        bool create, save, remove;
    } cases[] = {
        {0x00, false, false, false}, {0x01, false, false, false}, {0x02, false, true, false},
        {0x04, true, false, false},  {0x08, false, false, true},  {0x0E, true, true, true},
        {0x3B, false, true, true},   {0x37, true, true, false},   {0x3D, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "rights 0x" << std::hex << int(c.rights));
        // The rights are replaced before the list opens, so the list and its record window read
        // this case's bits.
        SetRights(c.rights);
        auto list = OpenList();
        list->UpdateActions();
        EXPECT_EQ(zv::test::part<QAction>(list, "DataSetInsert1")->text(), QString("&Opprett"));
        EXPECT_EQ(zv::test::part<QAction>(list, "DataSetInsert1")->isEnabled(), c.create);
        EXPECT_EQ(zv::test::part<QAction>(list, "DataSetDelete1")->text(), QString("Slett"));
        EXPECT_EQ(zv::test::part<QAction>(list, "DataSetDelete1")->isEnabled(), c.remove);

        TfrmEdtTest edit(list.get());
        edit.GotoRecord(1);
        edit.UpdateActions();
        EXPECT_EQ(zv::test::part<QAction>(&edit, "DataSetInsert1")->isEnabled(), c.create);
        EXPECT_EQ(zv::test::part<QAction>(&edit, "DataSetDelete1")->isEnabled(), c.remove);
        EXPECT_FALSE(zv::test::part<QAction>(&edit, "DataSetPost1")->isEnabled()) << "nothing to save while browsing";
        // Entering edit turns Post on by the save bit and turns create and delete off whatever the
        // bits are.
        edit.EditTable()->edit();
        EXPECT_EQ(zv::test::part<QAction>(&edit, "DataSetPost1")->text(), QString("&Lagre"));
        EXPECT_EQ(zv::test::part<QAction>(&edit, "DataSetPost1")->isEnabled(), c.save);
        EXPECT_FALSE(zv::test::part<QAction>(&edit, "DataSetInsert1")->isEnabled()) << "no new record while editing";
        EXPECT_FALSE(zv::test::part<QAction>(&edit, "DataSetDelete1")->isEnabled()) << "no delete while editing";
        // The edit is cancelled so the next case opens its list on a record no window is editing.
        edit.EditTable()->cancel();
    }
}

TEST_F(Register, DeleteIsDisabledOnAnEmptyList)
{
    std::unique_ptr<TableDataSet> t(OpenTable(nullptr, folder, "TESTREG", ""));
    // Deleting from the first record until the table is empty; the list then offers create but not
    // delete and has no primary key value.
    for (t->first(); !t->isEmpty();) t->deleteRecord();
    auto list = OpenList();
    list->UpdateActions();
    EXPECT_TRUE(zv::test::part<QAction>(list, "DataSetInsert1")->isEnabled());
    EXPECT_FALSE(zv::test::part<QAction>(list, "DataSetDelete1")->isEnabled());
    EXPECT_EQ(list->PrimaryKeyVal(), QString());
}

// A saved change writes one E record with the key and the window's class name; a saved new record
// writes none and gets its key from the save (101 here). No dialog appears on either save.
TEST_F(Register, AChangeWritesOneAuditRecordANewRecordNone)
{
    zv::sys::TestDialogs dialogs;
    auto list = OpenList();
    list->OpenRow();
    TfrmEdit* edit = list->EditForm;
    ASSERT_NE(edit, nullptr);
    // The first record window a list opens is named edt0.
    EXPECT_EQ(edit->objectName(), QString("edt0"));
    TableDataSet* t = edit->EditTable();
    EXPECT_EQ(t->recNo(), list->ListTable()->recNo());
    t->edit();
    // While editing, the title shows "[Under redigering]"; after the save it shows the saved name.
    EXPECT_EQ(edit->windowTitle(), QString("Testregister - [Under redigering]"));
    t->field("NAVN").setValue("Endret navn");
    ASSERT_TRUE(edit->Save());
    EXPECT_EQ(edit->windowTitle(), QString("Testregister - [Endret navn]"));
    EXPECT_EQ(AuditRecords(), QStringList({"E 11 testreg::TfrmEdtTest"}));
    EXPECT_EQ(zv::test::part<QLabel>(edit, "pnlAuditText")->text(), QString("Endret!"));

    edit->InsertRecord();
    t->field("NAVN").setValue("Ny post");
    ASSERT_TRUE(edit->Save());
    EXPECT_EQ(t->field("ID").asString().trimmed(), QString("101"));
    EXPECT_EQ(AuditRecords().size(), 1) << "a new record writes no audit record";
    EXPECT_TRUE(dialogs.texts().isEmpty());
    // The audit log text starts with a heading and uses \r between lines.
    EXPECT_TRUE(edit->AuditLog().startsWith("Endringslogg:\r"));
}

// The delete asks with the key and name, then writes one D record whose DELTA lists each field as
// "NAME: value\r"; BELOP shows two decimals with a comma, and empty fields leave an empty value.
TEST_F(Register, ADeleteWritesItsAuditRecordOnlyAfterTheDeleteWentThrough)
{
    {
        zv::sys::TestDialogs dialogs;
        dialogs.answer(DialogButton::Yes);
        auto list = OpenList();
        list->OpenRow();
        TfrmEdit* edit = list->EditForm;
        edit->DeleteRecord();
        EXPECT_EQ(dialogs.texts(), QStringList({QString::fromUtf8("Slette posten «11 Ås kommune»?")}));
        const QStringList audit = AuditRecords();
        ASSERT_EQ(audit, QStringList({"D 11 testreg::TfrmEdtTest"}));
        std::unique_ptr<TableDataSet> a(OpenTable(nullptr, folder, "NMKAUDIT", ""));
        a->first();
        EXPECT_EQ(a->field("DELTA").asString(),
                  QString::fromUtf8("ID:      11\rNAVN: Ås kommune\rBELOP: 10,00\rDATO: \rTYPE: \r"));
        EXPECT_EQ(a->field("SAKSBEH").asString().trimmed(), QString("ABC"));
    }
    {
        // A delete the data module refuses leaves no audit record behind.
        TdmTest::RefuseDeletes = true;
        zv::sys::TestDialogs dialogs;
        dialogs.answer(DialogButton::Yes);
        auto list = OpenList();
        list->OpenRow();
        list->EditForm->DeleteRecord();
        // RefuseDeletes is static, so it is turned off again at once to leave later cases and
        // tests deleting normally.
        TdmTest::RefuseDeletes = false;
        // Still only the D record from the first block.
        EXPECT_EQ(AuditRecords().size(), 1);
    }
}

// Another table locks record 1. The save asks whether to try again; the first answer, Yes, retries
// against the same lock and asks again; No gives up, returns false and cancels the edit, so the
// window is back in Browse, the file is unchanged and no audit record is written.
TEST_F(Register, ALockedRecordAsksToTryAgainAndNoCancelsTheEdit)
{
    zv::sys::TestDialogs dialogs;
    auto list = OpenList();
    list->OpenRow();
    TfrmEdit* edit = list->EditForm;
    TableDataSet* t = edit->EditTable();
    t->edit();
    t->field("NAVN").setValue("Mitt navn");
    // Another workstation holds the record.
    std::unique_ptr<TableDataSet> other(OpenTable(nullptr, folder, "TESTREG", ""));
    ASSERT_TRUE(other->lockRecord(1));
    // The answers are used in the order they are queued.
    dialogs.answer(DialogButton::Yes).answer(DialogButton::No);
    EXPECT_FALSE(edit->Save());
    const QString question = QString::fromUtf8("Post nr. 1 i TESTREG.DBF er låst av en annen bruker!\rVil du forsøke igjen?");
    EXPECT_EQ(dialogs.texts(), QStringList({question, question}));
    EXPECT_EQ(dialogs.shown().front().message.caption, QString("Lagre"));
    EXPECT_EQ(t->state(), DataSetState::Browse);
    EXPECT_EQ(NameOnFile(1).trimmed(), QString::fromUtf8("Ås kommune"));
    EXPECT_TRUE(AuditRecords().isEmpty());
    other->unlockRecord(1);
}

// Windows A and B edit record 2 at the same time and B saves first. A's save notices the record
// changed after A began editing and asks. No keeps B's name, leaves A editing and leaves only B's
// audit record; Yes writes A's name and a second audit record.
TEST_F(Register, TwoRecordWindowsOnOneRecordAskBeforeOverwriting)
{
    const struct {
        DialogButton answer;
        const char* onFile;
        bool stillEditing;
        int auditRecords;
    } cases[] = {
        {DialogButton::No, "Fra vindu B", true, 1},
        {DialogButton::Yes, "Fra vindu A", false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer == DialogButton::Yes ? "overwrite" : "keep");
        // Each case starts from fresh tables in a new run folder.
        SetUp();
        zv::sys::TestDialogs dialogs;
        TfrmEdtTest a(nullptr), b(nullptr);
        a.GotoRecord(2);
        b.GotoRecord(2);
        a.EditTable()->edit();
        a.EditTable()->field("NAVN").setValue("Fra vindu A");
        b.EditTable()->edit();
        b.EditTable()->field("NAVN").setValue("Fra vindu B");
        ASSERT_TRUE(b.Save());
        dialogs.answer(c.answer);
        EXPECT_EQ(a.Save(), !c.stillEditing);
        EXPECT_EQ(dialogs.texts(),
                  QStringList({QString::fromUtf8("Post nr. 2 i TESTREG.DBF er endret av en annen bruker etter at du "
                                                 "begynte å endre den.\rVil du likevel lagre dine endringer over de "
                                                 "andre?")}));
        EXPECT_EQ(NameOnFile(2).trimmed(), QString(c.onFile));
        EXPECT_EQ(a.EditTable()->editing(), c.stillEditing);
        EXPECT_EQ(AuditRecords().size(), c.auditRecords);
        // An edit left over from the No case is cancelled before the lock check.
        if (a.EditTable()->editing()) a.EditTable()->cancel();
        // A record window that is not editing can still be locked by nobody else.
        EXPECT_TRUE(a.EditTable()->lockRecord(2));
        a.EditTable()->unlockRecord(2);
    }
}

// The window shows a record; another station changes its name; the user's
// first key lands in the name or in another field. The save asks either way,
// and only the fields the user typed are written over the other station's.
TEST_F(Register, AnotherStationsChangeIsNeverOverwrittenUnaskedWhereverTheFirstKeyLands)
{
    // The window holds "Bø" when station B writes its name. Typing "x" at the end of the name
    // field and answering Yes writes "Bøx", the window's own value plus the key. Typing "K" in
    // TYPE and answering Yes writes only TYPE, so station B's name stays. With No, the file keeps
    // station B's name and the window stays in edit.
    const struct {
        const char* edit;
        const char* typed;
        DialogButton answer;
        const char* nameOnFile;
        bool stillEditing;
    } cases[] = {
        {"edNAVN", "x", DialogButton::No, "Fra stasjon B", true},
        {"edNAVN", "x", DialogButton::Yes, "Bøx", false},
        {"edTYPE", "K", DialogButton::No, "Fra stasjon B", true},
        {"edTYPE", "K", DialogButton::Yes, "Fra stasjon B", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.edit) + (c.answer == DialogButton::Yes ? ", overwrite" : ", keep"));
        SetUp();
        zv::sys::TestDialogs dialogs;
        TfrmEdtTest window(nullptr);
        window.GotoRecord(2);
        window.show();
        ASSERT_EQ(NameOnFile(2).trimmed(), QString::fromUtf8("Bø"));
        {
            // The station's table is freed at the end of the block, before the window is typed
            // into.
            std::unique_ptr<TableDataSet> station(OpenTable(nullptr, folder, "TESTREG", ""));
            station->gotoRecNo(2);
            station->edit();
            station->field("NAVN").setValue("Fra stasjon B");
            station->post();
        }
        auto* edit = zv::test::part<QLineEdit>(&window, c.edit);
        edit->setFocus();
        // end(false) moves the cursor to the end without selecting, so the typed text is added to
        // the shown value.
        edit->end(false);
        QTest::keyClicks(edit, c.typed);
        dialogs.answer(c.answer);
        // Saving through the Post action, as the user would.
        zv::test::part<QAction>(&window, "DataSetPost1")->trigger();
        EXPECT_EQ(dialogs.texts(),
                  QStringList({QString::fromUtf8("Post nr. 2 i TESTREG.DBF er endret av en annen bruker etter at du "
                                                 "begynte å endre den.\rVil du likevel lagre dine endringer over de "
                                                 "andre?")}));
        EXPECT_EQ(NameOnFile(2).trimmed(), QString(c.nameOnFile));
        EXPECT_EQ(window.EditTable()->editing(), c.stillEditing);
        if (window.EditTable()->editing()) window.EditTable()->cancel();
    }
}

// A validation error set on the window makes Save refuse: the message is shown under the caption
// "Lagre data", CanClose stays false, the record stays in edit and no audit record is written.
TEST_F(Register, ARefusedValidationKeepsTheRecordInEdit)
{
    zv::sys::TestDialogs dialogs;
    TfrmEdtTest edit(nullptr);
    edit.GotoRecord(1);
    edit.EditTable()->edit();
    edit.EditTable()->field("NAVN").setValue("");
    edit.ValidationError = QString::fromUtf8("Navn må fylles ut");
    EXPECT_FALSE(edit.Save());
    EXPECT_FALSE(edit.CanClose);
    EXPECT_EQ(dialogs.texts(), QStringList({QString::fromUtf8("Navn må fylles ut")}));
    EXPECT_EQ(dialogs.shown().front().message.caption, QString("Lagre data"));
    EXPECT_TRUE(edit.EditTable()->editing());
    EXPECT_TRUE(AuditRecords().isEmpty());
}

// Closing with pending changes asks with the editing title. Cancel makes close return false and
// leaves the window visible; No drops the changes and closes, so the file keeps the old name.
TEST_F(Register, ClosingWithPendingChangesAsksAndCancelKeepsTheWindowOpen)
{
    zv::sys::TestDialogs dialogs;
    TfrmEdtTest edit(nullptr);
    edit.show();
    edit.GotoRecord(1);
    edit.EditTable()->edit();
    edit.EditTable()->field("NAVN").setValue("Halvferdig");
    const QString question = QString::fromUtf8("Vil du lagre endringene i Testregister - [Under redigering]?");
    dialogs.answer(DialogButton::Cancel);
    EXPECT_FALSE(edit.close());
    EXPECT_TRUE(edit.isVisible());
    dialogs.answer(DialogButton::No);
    EXPECT_TRUE(edit.close());
    EXPECT_EQ(dialogs.texts(), QStringList({question, question}));
    EXPECT_EQ(NameOnFile(1).trimmed(), QString::fromUtf8("Ås kommune"));
}

// A register whose save fails in its own part (a check it runs, a write of its own).
class TfrmEdtFailingSave : public TfrmEdtTest {
public:
    using TfrmEdtTest::TfrmEdtTest;
    // Every save through this window fails inside Validate with the message "Disken er full".
    bool Validate() override { throw std::runtime_error("Disken er full"); }
};

// Answering Yes to the close question runs the save, which throws. A second dialog shows the
// exception's text, the window stays open in edit with the typed name still in its buffer, and the
// file is unchanged.
TEST_F(Register, ASaveThatThrowsKeepsTheWindowOpenWithTheMessage)
{
    zv::sys::TestDialogs dialogs;
    TfrmEdtFailingSave edit(nullptr);
    edit.show();
    edit.GotoRecord(1);
    edit.EditTable()->edit();
    edit.EditTable()->field("NAVN").setValue("Halvferdig");
    dialogs.answer(DialogButton::Yes);
    EXPECT_FALSE(edit.close());
    EXPECT_TRUE(edit.isVisible());
    EXPECT_TRUE(edit.EditTable()->editing());
    EXPECT_EQ(edit.EditTable()->field("NAVN").asString(), QString("Halvferdig"));
    EXPECT_EQ(dialogs.texts(),
              QStringList({QString::fromUtf8("Vil du lagre endringene i Testregister - [Under redigering]?"),
                           QString::fromUtf8("Endringene i Testregister - [Under redigering] ble ikke lagret:\r"
                                             "Disken er full")}));
    EXPECT_EQ(NameOnFile(1).trimmed(), QString::fromUtf8("Ås kommune"));
    // The user gives the changes up: the window closes.
    dialogs.answer(DialogButton::No);
    EXPECT_TRUE(edit.close());
}

// A list set up as a sub list links new records to its host through RelationField and
// RelationValue. With field TYPE and value 3 the save writes TYPE 3 without a dialog. An empty
// value, or a field the table lacks (FINNES), makes the save refuse with a message naming the
// field and keeps the record in Insert.
TEST_F(Register, ASubRecordIsSavedOnlyWithItsLinkValue)
{
    const struct {
        const char* name;
        bool subList;
        const char* field;
        const char* value;
        bool saved;
    } cases[] = {
        {"the link field gets the host's key", true, "TYPE", "3", true},
        {"a host without a key", true, "TYPE", "", false},
        {"a link field the table lacks", false, "FINNES", "3", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        zv::sys::TestDialogs dialogs;
        auto list = OpenList();
        list->SetIsChildGrid(c.subList);
        list->RelationField = QString::fromLatin1(c.field);
        list->RelationValue = QString::fromLatin1(c.value);
        list->InsertRecord();
        ASSERT_NE(list->EditForm, nullptr);
        TfrmEdit* edit = list->EditForm;
        TableDataSet* t = edit->EditTable();
        ASSERT_EQ(t->state(), DataSetState::Insert);
        t->field("ID").setValue("     99");
        t->field("NAVN").setValue("Ny");
        EXPECT_EQ(edit->Save(), c.saved);
        if (c.saved) {
            EXPECT_EQ(t->field("TYPE").asString(), QString("3"));
            EXPECT_TRUE(dialogs.texts().isEmpty());
        } else {
            EXPECT_TRUE(t->editing());
            EXPECT_FALSE(edit->CanClose);
            EXPECT_EQ(dialogs.texts(), QStringList({QString::fromUtf8("Posten er ikke knyttet til ") +
                                                    QString::fromLatin1(c.field) +
                                                    QString::fromUtf8(" og kan ikke lagres.")}));
            t->cancel();
        }
        // The list and its record window are freed before SetUp makes the next case's tables.
        list.reset();
        SetUp();
    }
}

// A record window with no list takes its new record's default from the table filter: TYPE="3"
// gives DefaultField TYPE, DefaultValue 3, and TYPE set to 3 on insert.
TEST_F(Register, ARecordWindowWithoutAListTakesItsDefaultFromTheTableFilter)
{
    TfrmEdtTest edit(nullptr);
    edit.EditTable()->setFilterExpression("TYPE=\"3\"");
    edit.InsertRecord();
    EXPECT_EQ(edit.DefaultField, QString("TYPE"));
    EXPECT_EQ(edit.DefaultValue, QString("3"));
    EXPECT_EQ(edit.EditTable()->field("TYPE").asString(), QString("3"));
    edit.EditTable()->cancel();
}

// Opening the row that already has a window brings that window back, and EditFormNames stays
// ["edt0"]; the next row gets a new window, edt1.
TEST_F(Register, ASecondOpenOfTheSameRecordBringsTheOpenWindowForward)
{
    auto list = OpenList();
    list->OpenRow();
    TfrmEdit* first = list->EditForm;
    list->OpenRow();
    EXPECT_EQ(list->EditForm, first);
    EXPECT_EQ(list->EditFormNames, QStringList({"edt0"}));
    list->ListTable()->next();
    list->OpenRow();
    EXPECT_NE(list->EditForm, first);
    EXPECT_EQ(list->EditFormNames, QStringList({"edt0", "edt1"}));
}

// Rows 0 and 2 are marked, so the question counts 2 and has No preselected. No leaves all 3 rows;
// Yes deletes both and leaves 1.
TEST_F(Register, DeletingMarkedRowsAsksForTheirNumber)
{
    const struct {
        DialogButton answer;
        int left;
    } cases[] = {{DialogButton::No, 3}, {DialogButton::Yes, 1}};
    for (const auto& c : cases) {
        SetUp();
        zv::sys::TestDialogs dialogs;
        dialogs.answer(c.answer);
        auto list = OpenList();
        list->Model()->setMarked(0, true);
        list->Model()->setMarked(2, true);
        list->DeleteRecords();
        EXPECT_EQ(dialogs.texts(), QStringList({"Slette disse 2 postene?"}));
        EXPECT_EQ(list->ListTable()->recordCount(), c.left);
        EXPECT_EQ(dialogs.shown().front().message.preselected, DialogButton::No);
    }
}

// Speed edit starts only with the save bit 0x02 (0x01 lacks it). The ID column is refused with the
// primary-key message, an empty name is refused by SpeedEditValidate, and row 1 (record 2, key 12)
// is written and audited. Row 2, locked by another table, asks whether to try again, and No leaves
// it as it was.
TEST_F(Register, SpeedEditNeedsTheChangeRightRefusesKeysAndAuditsLikeTheRecordWindow)
{
    zv::sys::TestDialogs dialogs;
    auto list = OpenList();
    QStringList audited;
    // Collects the trimmed key of every audited write; only key 12 should arrive.
    list->SpeedEditAudit = [&](const QString& key) { audited << key.trimmed(); };
    list->SpeedEditValidate = [](TableDataSet& t, QString& error) {
        // The error text is filled in every time but is shown only when the check returns false.
        error = QString::fromUtf8("Navn må fylles ut");
        return !t.field("NAVN").asString().trimmed().isEmpty();
    };
    const int navn = list->Model()->columns().indexOf("NAVN");
    const int id = list->Model()->columns().indexOf("ID");

    // The rights are changed on the open list; SetSpeedEdit reads them when it is called.
    SetRights(0x01);
    list->SetSpeedEdit(true);
    EXPECT_FALSE(list->SpeedEditing()) << "no speed edit without the change right";

    SetRights(0x3F);
    list->SetSpeedEdit(true);
    ASSERT_TRUE(list->SpeedEditing());
    // Rows are counted from 0, so row 1 is record 2 and row 2 is record 3.
    EXPECT_FALSE(list->SpeedEditWrite(0, id, "99"));
    EXPECT_FALSE(list->SpeedEditWrite(0, navn, ""));
    EXPECT_TRUE(list->SpeedEditWrite(1, navn, "Nytt navn"));
    // A row another workstation holds asks, like the record window does.
    std::unique_ptr<TableDataSet> other(OpenTable(nullptr, folder, "TESTREG", ""));
    ASSERT_TRUE(other->lockRecord(3));
    dialogs.answer(DialogButton::No);
    EXPECT_FALSE(list->SpeedEditWrite(2, navn, "Holdt"));
    EXPECT_EQ(dialogs.texts(), QStringList({QString::fromUtf8("Kan ikke endre primærnøkkel!"),
                                            QString::fromUtf8("Navn må fylles ut"),
                                            QString::fromUtf8("Post nr. 3 i TESTREG.DBF er låst av en annen bruker!\r"
                                                              "Vil du forsøke igjen?")}));
    EXPECT_EQ(NameOnFile(2).trimmed(), QString("Nytt navn"));
    EXPECT_EQ(NameOnFile(3).trimmed(), QString::fromUtf8("Ørsta"));
    EXPECT_EQ(audited, QStringList({"12"}));
}

// Create on an empty list still opens the record window, with its table in Insert.
TEST_F(Register, CreateOnAnEmptyListOpensTheRecordWindowInInsertState)
{
    {
        std::unique_ptr<TableDataSet> t(OpenTable(nullptr, folder, "TESTREG", ""));
        for (t->first(); !t->isEmpty();) t->deleteRecord();
    }
    auto list = OpenList();
    list->InsertRecord();
    ASSERT_NE(list->EditForm, nullptr);
    EXPECT_EQ(list->EditForm->EditTable()->state(), DataSetState::Insert);
    list->EditForm->EditTable()->cancel();
}

// Each record window adds one action to the list's window menu, titled after the record, for
// example "&3 Testregister - [Bø]". Closing edt0 removes its action and its name, and moves the
// list to that window's record; the next window gets edt2, not the freed edt0.
TEST_F(Register, RecordWindowsListThemselvesInTheListsWindowMenuAndANameIsNeverReused)
{
    zv::sys::TestDialogs dialogs;
    auto list = OpenList();
    const int before = zv::test::part<QMenu>(list, "mnuVindu")->actions().size();
    list->OpenRow();
    list->ListTable()->next();
    list->OpenRow();
    EXPECT_EQ(zv::test::part<QMenu>(list, "mnuVindu")->actions().size(), before + 2);
    EXPECT_EQ(zv::test::part<QMenu>(list, "mnuVindu")->actions().last()->text(), QString("&3 Testregister - [Bø]"));
    // The first window closes; the next one opened gets a name not in use.
    list->findChild<TfrmEdit*>("edt0")->close();
    EXPECT_EQ(zv::test::part<QMenu>(list, "mnuVindu")->actions().size(), before + 1);
    EXPECT_EQ(list->EditFormNames, QStringList({"edt1"}));
    EXPECT_EQ(list->ListTable()->recNo(), 1u) << "the list follows the closed window's record";
    list->ListTable()->last();
    list->OpenRow();
    EXPECT_EQ(list->EditFormNames, QStringList({"edt1", "edt2"}));
}

// Record 1 is first saved with a date. Generate asks, then starts a new record in Insert that
// keeps NAVN; ID, BELOP, DATO and TYPE start empty or zero.
TEST_F(Register, GenerateCopiesAllButKeysAndEmptyFields)
{
    zv::sys::TestDialogs dialogs;
    // Yes is queued for the generate question; the earlier save asks nothing.
    dialogs.answer(DialogButton::Yes);
    auto list = OpenList();
    list->OpenRow();
    TfrmEdit* edit = list->EditForm;
    TableDataSet* t = edit->EditTable();
    t->edit();
    t->field("DATO").setValue(QDate(2026, 1, 2));
    ASSERT_TRUE(edit->Save());
    edit->Generate();
    EXPECT_EQ(dialogs.texts().last(), QString("Vil du generere denne posten"));
    EXPECT_EQ(t->state(), DataSetState::Insert);
    EXPECT_EQ(t->field("ID").asString().trimmed(), QString());
    EXPECT_EQ(t->field("NAVN").asString(), QString::fromUtf8("Ås kommune"));
    EXPECT_EQ(t->field("BELOP").asFloat(), 0.0);
    EXPECT_TRUE(t->field("DATO").isNull());
    EXPECT_EQ(t->field("TYPE").asString(), QString());
    t->cancel();
}

// The names of the list's rows from its current row on.
static QStringList NamesFromHere(TableDataSet& t)
{
    QStringList names;
    const uint32_t at = t.recNo();
    for (; !t.eof(); t.next()) names << t.field("NAVN").asString().trimmed();
    t.gotoRecNo(at);
    return names;
}

// The list opens on the ID index, ascending, with the label "Nummer:". Ctrl+Right moves the sort
// to NAVN at once. The drop-down offers the names from the current row on without moving the list,
// and Enter after typing "ør" opens Ørsta's record window.
TEST_F(Register, TheSearchComboMarksTheOpeningOrderOffersTheNextValuesAndEnterOpensTheRow)
{
    auto list = OpenList();
    auto* label = zv::test::part<QLabel>(list, "lblSok");
    auto* combo = zv::test::part<QComboBox>(list, "cbSok");
    auto* grid = zv::test::part<QTableView>(list, "dbgBrowse");
    // The list opened in the order of its first column: that column is the
    // sort column, and the order is not turned round by marking it.
    EXPECT_EQ(label->text(), QString("Nummer:"));
    EXPECT_EQ(list->ListTable()->indexName(), QString("ID"));
    EXPECT_FALSE(list->ListTable()->descending());
    // So Ctrl+Right sorts by the next column at once.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(label->text(), QString("Navn:"));
    list->ListTable()->first();
    list->ListTable()->next();
    const QStringList next = NamesFromHere(*list->ListTable());
    ASSERT_EQ(next.size(), 2);
    // The drop-down offers the names from the current row on; the list stays on its row.
    const uint32_t row = list->ListTable()->recNo();
    combo->showPopup();
    QStringList offered;
    for (int i = 0; i < combo->count(); ++i) offered << combo->itemText(i);
    combo->hidePopup();
    EXPECT_EQ(offered, next);
    EXPECT_EQ(list->ListTable()->recNo(), row);
    // Enter right after typing: the typed row opens in its record window.
    combo->lineEdit()->clear();
    QTest::keyClicks(combo->lineEdit(), QString::fromUtf8("ør"));
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    ASSERT_NE(list->EditForm, nullptr);
    EXPECT_TRUE(list->EditForm->isVisible());
    EXPECT_EQ(list->EditForm->EditTable()->field("NAVN").asString().trimmed(), QString::fromUtf8("Ørsta"));
    // The typed text is not added, so the combo still holds the two offered names.
    EXPECT_EQ(combo->count(), 2) << "typed text is no item of the list";
}

// In speed edit, Enter moves the current cell down one row in the same column and opens no record
// window. After typing in the cell editor, Enter writes the value (record 2 here) and moves on; on
// the last row Enter stays put, and Escape ends speed edit.
TEST_F(Register, EnterInSpeedEditGoesDownAndWritesWhatWasTyped)
{
    auto list = OpenList();
    auto* grid = zv::test::part<QTableView>(list, "dbgBrowse");
    const int navn = list->Model()->columns().indexOf("NAVN");
    grid->setFocus();
    grid->setCurrentIndex(list->Model()->index(0, navn));
    zv::test::part<QAction>(list, "acSpeedEdit")->trigger();
    ASSERT_TRUE(list->SpeedEditing());
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->currentIndex().row(), 1);
    EXPECT_EQ(grid->currentIndex().column(), navn);
    EXPECT_EQ(list->EditForm, nullptr) << "Enter opens no record window during speed edit";
    // Typed into the cell, Enter writes it and goes on to the next row.
    grid->edit(grid->currentIndex());
    auto* editor = grid->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "Nytt navn");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(NameOnFile(2).trimmed(), QString("Nytt navn"));
    EXPECT_EQ(grid->currentIndex().row(), 2);
    // On the last row Enter stays there.
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->currentIndex().row(), 2);
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_FALSE(list->SpeedEditing());
}

// A cell typed on a row another workstation holds: the question whether to
// try again waits until the grid has closed the cell's editor, and the
// write is tried again from there.
TEST_F(Register, ALockedRowTypedInSpeedEditIsAskedAboutAfterTheCellEditorClosed)
{
    zv::sys::TestDialogs dialogs;
    auto list = OpenList();
    auto* grid = zv::test::part<QTableView>(list, "dbgBrowse");
    const int navn = list->Model()->columns().indexOf("NAVN");
    grid->setFocus();
    grid->setCurrentIndex(list->Model()->index(2, navn));
    zv::test::part<QAction>(list, "acSpeedEdit")->trigger();
    ASSERT_TRUE(list->SpeedEditing());
    std::unique_ptr<TableDataSet> other(OpenTable(nullptr, folder, "TESTREG", ""));
    ASSERT_TRUE(other->lockRecord(3));
    // The same locked row is typed twice. In the first pass the question is answered No. In the
    // second pass the lock is released before the write is tried again, so no question appears and
    // the value is written.
    for (const DialogButton answer : {DialogButton::No, DialogButton::Yes}) {
        grid->setCurrentIndex(list->Model()->index(2, navn));
        grid->edit(grid->currentIndex());
        // The editor the grid has open now: the one closed on the row
        // before is hidden and waits for the event loop to delete it.
        QLineEdit* editor = nullptr;
        for (QLineEdit* e : grid->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible()) editor = e;
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, "Holdt");
        QTest::keyClick(editor, Qt::Key_Return);
        // Enter only leaves the write pending; nothing is asked until the event loop runs.
        EXPECT_TRUE(dialogs.texts().isEmpty()) << "no question while the cell's editor is at work";
        if (answer == DialogButton::No) {
            dialogs.answer(DialogButton::No);
            // Processing events runs the pending write, which meets the lock and asks; No leaves
            // Ørsta on file.
            QCoreApplication::processEvents();
            EXPECT_EQ(dialogs.texts(),
                      QStringList{QString::fromUtf8("Post nr. 3 i TESTREG.DBF er låst av en annen bruker!\r"
                                                    "Vil du forsøke igjen?")});
            EXPECT_EQ(NameOnFile(3).trimmed(), QString::fromUtf8("Ørsta"));
        } else {
            // Freed before the write is tried again: it goes through unasked.
            other->unlockRecord(3);
            QCoreApplication::processEvents();
            EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
            EXPECT_EQ(NameOnFile(3).trimmed(), QString("Holdt"));
        }
        // The dialog texts are cleared so the second pass starts with none.
        dialogs.clear();
    }
}

// The list sits in a host widget, Enter opens its record window and "Endret" is typed into the
// name. Then the list is closed through bClose or freed with its host. The save question comes
// once: Yes saves, No drops the changes, and Cancel on bClose keeps the list open with the changes
// pending.
TEST_F(Register, AListThatGoesWithAnEditedRecordWindowAsksFirst)
{
    enum How { CloseButton, Freed };
    const struct {
        const char* what;
        How how;
        DialogButton answer;
        bool saved, listOpen;
        const char* question;
    } cases[] = {
        {"closed, Yes: saved and closed", CloseButton, DialogButton::Yes, true, false, "Vil du lagre endringene i Testregister - [Under redigering]?"},
        {"closed, No: dropped and closed", CloseButton, DialogButton::No, false, false, "Vil du lagre endringene i Testregister - [Under redigering]?"},
        {"closed, Cancel: the list and the changes stay", CloseButton, DialogButton::Cancel, false, true, "Vil du lagre endringene i Testregister - [Under redigering]?"},
        {"freed with its host, Yes: saved", Freed, DialogButton::Yes, true, false, "Vil du lagre endringene i Testregister - [Under redigering]?"},
        {"freed with its host, No: dropped", Freed, DialogButton::No, false, false, "Vil du lagre endringene i Testregister - [Under redigering]?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        zv::sys::TestDialogs dialogs;
        auto host = std::make_unique<QWidget>();
        // The QPointer turns null when the list is deleted, so the visibility check works after it
        // is gone.
        QPointer<TfrmBrwTest> list = new TfrmBrwTest(host.get());
        host->show();
        QTest::keyClick(zv::test::part<QTableView>(list, "dbgBrowse"), Qt::Key_Return);
        ASSERT_NE(list->EditForm, nullptr);
        auto* name = zv::test::part<QLineEdit>(list->EditForm, "edNAVN");
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, "Endret");
        dialogs.answer(c.answer);
        if (c.how == CloseButton) zv::test::part<QAction>(list, "bClose")->trigger();
        else host.reset();
        // Deferred deletes are flushed so windows closed with deleteLater are gone before the
        // checks.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(dialogs.texts(), QStringList({QString::fromUtf8(c.question)}));
        EXPECT_EQ(NameOnFile(1).trimmed(), c.saved ? QString("Endret") : QString::fromUtf8("Ås kommune"));
        EXPECT_EQ(!list.isNull() && list->isVisible(), c.listOpen);
        // In the Cancel case the list survives with an edit pending, which is cancelled here.
        if (list && list->EditForm) list->EditForm->EditTable()->cancel();
    }
}

// A register's record window with a data source of its own on a table of
// its data module, made after the module (as the addressee window shows its
// laboratory data), and a handler of the window on it. The windows whose own
// part has gone are noted by address only: nothing of them is read.
class TfrmEdtOwnSource : public TfrmEdtTest {
public:
    // Makes a data source on the module's tNmkAudit, owned by the window. Its handler counts a
    // state change only when this window's address is already in Gone, which is so from the
    // destructor body on.
    explicit TfrmEdtOwnSource(QWidget* owner) : TfrmEdtTest(owner)
    {
        auto* own = new zv::db::DataSource(static_cast<TdmTest*>(DataModule)->tNmkAudit, this);
        connect(own, &zv::db::DataSource::stateChange, this, [this] {
            if (Gone().contains(this)) ++HandledWhileGoing;
        });
    }
    // The address is noted in the destructor body, before base destructors and child objects go,
    // so a handler run by the later teardown is counted.
    ~TfrmEdtOwnSource() override { Gone().insert(this); }
    static QSet<const void*>& Gone()
    {
        // Function-local static set of addresses shared by both window classes; it only grows.
        static QSet<const void*> gone;
        return gone;
    }
    // Counts handler calls after teardown began; each case sets it to 0 first.
    static inline int HandledWhileGoing = 0;
};

// The list window of the test register with the same kind of handler.
class TfrmBrwOwnSource : public TfrmBrwTest {
public:
    // Same data source and counting handler as the record window, with the list's own module.
    explicit TfrmBrwOwnSource(QWidget* parent) : TfrmBrwTest(parent)
    {
        auto* own = new zv::db::DataSource(Module()->tNmkAudit, this);
        connect(own, &zv::db::DataSource::stateChange, this, [this] {
            if (TfrmEdtOwnSource::Gone().contains(this)) ++TfrmEdtOwnSource::HandledWhileGoing;
        });
    }
    ~TfrmBrwOwnSource() override { TfrmEdtOwnSource::Gone().insert(this); }
};

// A list with such a handler is closed through bClose or freed with its host. Once deferred
// deletes are flushed the list must be gone and its handler must not have run.
TEST_F(Register, NoHandlerOfAListWindowRunsWhileItIsTakenDown)
{
    enum How { Lukk, HostFreed };
    const struct {
        const char* what;
        How how;
    } cases[] = {{"closed with Lukk", Lukk}, {"freed with its host", HostFreed}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        TfrmEdtOwnSource::HandledWhileGoing = 0;
        auto host = std::make_unique<QWidget>();
        QPointer<TfrmBrwOwnSource> list = new TfrmBrwOwnSource(host.get());
        host->show();
        if (c.how == Lukk) zv::test::part<QAction>(list, "bClose")->trigger();
        else host.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(list.isNull());
        EXPECT_EQ(TfrmEdtOwnSource::HandledWhileGoing, 0);
    }
}

// The list's record window is made through EditFormClass as a window with the counting handler,
// then closed through bClose or freed with the list's host. The window must be gone and its
// handler must not have run.
TEST_F(Register, NoHandlerOfARecordWindowRunsWhileItIsTakenDown)
{
    enum How { Lukk, ListFreed };
    const struct {
        const char* what;
        How how;
    } cases[] = {{"closed with Lukk", Lukk}, {"freed with its list", ListFreed}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        TfrmEdtOwnSource::HandledWhileGoing = 0;
        auto host = std::make_unique<QWidget>();
        QPointer<TfrmBrwTest> list = new TfrmBrwTest(host.get());
        // The factory lets the list open a TfrmEdtOwnSource instead of its usual record window.
        list->EditFormClass = [](TfrmBrowse* owner) -> TfrmEdit* { return new TfrmEdtOwnSource(owner); };
        host->show();
        QTest::keyClick(zv::test::part<QTableView>(list, "dbgBrowse"), Qt::Key_Return);
        QPointer<TfrmEdit> form = list->EditForm;
        ASSERT_NE(form, nullptr);
        if (c.how == Lukk) zv::test::part<QAction>(form, "bClose")->trigger();
        else host.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(form.isNull());
        EXPECT_EQ(TfrmEdtOwnSource::HandledWhileGoing, 0);
    }
}

// A record window over a standard data module writes its audit records
// through the module: ids counted under the semaphore record, the station
// letter, date and time.
#include "TestRegister.h"

#include "core/uDataModule.h"
#include "core/uGlobals.h"
#include "core/zvTableConst.h"

#include "sys/testing/PrivateEnvironment.h"
#include "sys/testing/TestDialogs.h"

#include <gtest/gtest.h>

namespace {

// Fixture for the audit test: a private environment with the station letter K, fresh data and
// local folders, the test register's tables plus NMK50, and two TESTREG rows with the keys 21 and
// 22 for the test to change and delete.
class StandardModuleAudit : public zv::sys::test::PrivateEnvironment {
protected:
    void SetUp() override
    {
        PrivateEnvironment::SetUp();
        // The program folder and the station letter are set before any table is made, so the audit
        // records written later carry station K.
        setVariable("ZORVO_PROGRAM_DIR", makeFolder(QStringLiteral("program")).toUtf8());
        WriteStation(QStringLiteral("K"));
        const QString data = makeFolder(QStringLiteral("data"));
        // DataPath and LocalPath are globals the data module reads; TearDown empties them again.
        DataPath = data;
        LocalPath = makeFolder(QStringLiteral("local"));
        ServerMode = false;
        testreg::CreateTables(data);
        testreg::CreateTable(data, "NMK50", TableStruct("NMK50.DBF"), {{"NMK50", "T+KODE"}, {"TABID", "TABID"}});
        std::unique_ptr<zv::db::TableDataSet> t(testreg::OpenTable(nullptr, data, "TESTREG", "ID"));
        // Keys are stored right-aligned in seven characters; the audit's KEYVAL is compared
        // trimmed, so "     21" is expected as "21".
        for (const char* id : {"     21", "     22"}) {
            t->append();
            t->field("ID").setValue(QString::fromLatin1(id));
            t->field("NAVN").setValue("Navn");
            t->post();
        }
    }
    void TearDown() override
    {
        // The globals are emptied before the environment is taken down, so no later test finds
        // folders of an environment that is gone.
        DataPath.clear();
        LocalPath.clear();
        PrivateEnvironment::TearDown();
    }
};

} // namespace

TEST_F(StandardModuleAudit, ChangesAndDeletesAreNumberedAndStampedByTheModule)
{
    zv::sys::TestDialogs dialogs;
    // Rights 0x3F grant change and delete; the user name callback gives "KR", which the test
    // expects in each audit record's SAKSBEH.
    TScopedFormServices services({[](TKind) { return uint8_t(0x3F); }, [] { return QString("KR"); }, {}});
    testreg::TfrmEdtAudit edit;
    ASSERT_NE(edit.AuditTable, nullptr);
    zv::db::TableDataSet* t = edit.EditTable();
    t->first();
    t->edit();
    t->field("NAVN").setValue("Nytt");
    // The change to the first record (key 21) should give audit record 1 with action E.
    ASSERT_TRUE(edit.Save());
    t->next();
    // The delete question is answered Yes, so record 22 goes and gives audit record 2 with action
    // D.
    dialogs.answer(zv::sys::DialogButton::Yes);
    edit.DeleteRecord();

    std::unique_ptr<zv::db::TableDataSet> a(testreg::OpenTable(nullptr, DataPath, "NMKAUDIT", "NMKAUDIT"));
    const struct {
        const char* id;
        const char* action;
        const char* key;
    } expected[] = {{"      1", "E", "21"}, {"      2", "D", "22"}};
    a->first();
    for (const auto& e : expected) {
        SCOPED_TRACE(e.id);
        ASSERT_FALSE(a->eof());
        EXPECT_EQ(a->field("ID").asString(), QString::fromLatin1(e.id));
        EXPECT_EQ(a->field("ACTION").asString(), QString::fromLatin1(e.action));
        EXPECT_EQ(a->field("KEYVAL").asString().trimmed(), QString::fromLatin1(e.key));
        EXPECT_EQ(a->field("STASJON").asString(), QString("K"));
        EXPECT_EQ(a->field("SAKSBEH").asString().trimmed(), QString("KR"));
        EXPECT_EQ(a->field("MODULE").asString().trimmed(), QString("testreg::TfrmEdtAudit"));
        EXPECT_FALSE(a->field("DATO").isNull());
        a->next();
    }
    // Exactly the two expected records, nothing more.
    EXPECT_TRUE(a->eof());
}


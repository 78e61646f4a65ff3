// A data module in server mode: with the start-up's server connection its
// tables open through zvserver (no hooks, no local file), new keys are
// counted on the server's files under the semaphore, and what it saves is in
// the served folder's files with every tag in step.
#include "DataModuleFixture.h"

#include "core/ServerWork.h"
#include "core/TableRules.h"
#include "core/uDataModule.h"

#include "db/Errors.h"
#include "db/ServerConnection.h"
#include "db/TableDataSet.h"
#include "sys/testing/TestDialogs.h"
#include "testsupport/ServerFixture.h"

#include "xbase/Cursor.h"
#include "xbase/testing/OutsideIndexLock.h"

#include <functional>

namespace {

using zv::db::TableDataSet;
using zv::testing::TestModule;

class ServerModeModule : public zv::testing::DataModuleTest {
protected:
    void SetUp() override
    {
        DataModuleTest::SetUp();
        ASSERT_TRUE(server.ok());
        zv::db::ServerLogin login;
        login.host = QStringLiteral("127.0.0.1");
        login.port = server.port();
        login.user = zv::test::TestServer::user();
        login.password = zv::test::TestServer::password();
        login.pinFile = server.pinFile();
        login.acceptFirst = [](const QString&) { return true; };
        zv::db::connectServer(login);
        ServerMode = true;
        ServerDataPath = zv::test::TestServer::database();
    }
    void TearDown() override
    {
        zv::db::disconnectServer();
        DataModuleTest::TearDown();
    }

    std::string servedFile(const char* name) const
    {
        return (server.dataFolder() + QLatin1Char('/') + QLatin1String(name)).toStdString();
    }

    // A lock another program keeps is waited for a second before the
    // station is told.
    zv::test::TestServer server{QStringList{QStringLiteral("--lock-seconds"), QStringLiteral("1")}};
};

TEST_F(ServerModeModule, TablesOpenThroughTheServerAndSavesReachItsFiles)
{
    zv::sys::TestDialogs dialogs;
    QString expected;
    {
        auto local = xb::Cursor::open(servedFile("NMKADR.DBF"));
        local->setOrder("VIRID");
        ASSERT_TRUE(local->last());
        const std::string last = local->table().fieldValue(local->record(), local->table().schema().find("VIRID")).str;
        expected = QString::number(QString::fromStdString(last).trimmed().toLongLong() + 1).rightJustified(7);
    }
    TestModule module;
    TableDataSet* adr = module.AddTable(QStringLiteral("tAdr"), QStringLiteral("NMKADR"), QStringLiteral("NMKADR"));
    module.DoCreate();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QStringLiteral(" | ")).toStdString();
    ASSERT_TRUE(adr->active());
    EXPECT_EQ(adr->cursor(), nullptr);
    EXPECT_EQ(adr->databaseName(), QStringLiteral("DEMO"));
    EXPECT_FALSE(adr->hasHandler(zv::db::DataSetEvent::BeforeOpen));
    EXPECT_EQ(module.GetDataPath(), QStringLiteral("DEMO"));
    EXPECT_EQ(adr->recordCount(), 105);

    QString key;
    ASSERT_TRUE(module.LockSemaphore(true));
    module.NextKey(*adr, QStringLiteral("VIRID"), key, true, QStringLiteral("VIRID"));
    EXPECT_EQ(key, expected);
    adr->append();
    adr->field(QStringLiteral("REKV")).setValue(QStringLiteral("SE0592"));
    adr->field(QStringLiteral("VIRID")).setValue(key);
    adr->field(QStringLiteral("NAVN")).setValue(QStringLiteral("Lagret via tjeneren"));
    adr->post();
    module.LockSemaphore(false);

    auto local = xb::Cursor::open(servedFile("NMKADR.DBF"));
    local->setOrder("VIRID");
    ASSERT_TRUE(local->seek(xb::Value::chars(key.toStdString())));
    EXPECT_EQ(local->table().fieldValue(local->record(), local->table().schema().find("NAVN")).str.substr(0, 19),
              "Lagret via tjeneren");
    EXPECT_TRUE(local->checkIndexes().empty());
}

// Dialogs that let another program's lock go when the question comes.
class LettingGoDialogs : public zv::sys::TestDialogs {
public:
    std::function<void()> onQuestion;

protected:
    zv::sys::DialogButton show(const zv::sys::DialogMessage& message) override
    {
        if (onQuestion) onQuestion();
        return TestDialogs::show(message);
    }
};

// A table whose index another program keeps locked longer than the server
// waits: its open asks, as in local mode, whether to try again, with the
// engine's reason; tried again once the lock is let go, it opens.
TEST_F(ServerModeModule, ATableAnotherProgramKeepsLockedIsBusyAndOpensWhenTriedAgain)
{
    xb::testing::OutsideIndexLock held(servedFile("NMKADR.CDX"));
    ASSERT_TRUE(held.held());
    LettingGoDialogs dialogs;
    dialogs.onQuestion = [&] { held.release(); };
    dialogs.answer(zv::sys::DialogButton::Yes);

    TestModule module;
    TableDataSet* adr = module.AddTable(QStringLiteral("tAdr"), QStringLiteral("NMKADR"), QStringLiteral("NMKADR"));
    module.DoCreate();
    ASSERT_EQ(dialogs.texts().size(), 1) << dialogs.texts().join(QStringLiteral(" | ")).toStdString();
    const QString asked = dialogs.texts().value(0);
    EXPECT_TRUE(asked.startsWith(QStringLiteral("DEMO/NMKADR.DBF er midlertidig opptatt!\r"))) << asked.toStdString();
    EXPECT_TRUE(asked.contains(QStringLiteral("indeksen er låst av en annen bruker"))) << asked.toStdString();
    EXPECT_TRUE(asked.endsWith(QStringLiteral("Forsøke igjen?"))) << asked.toStdString();
    ASSERT_TRUE(adr->active());
    EXPECT_EQ(adr->recordCount(), 105);
}

// A dataset no data module opened keeps the tables' rules on the station in
// server mode as in local mode: the user hears of a taken code at once, and
// the write never leaves the station.
TEST_F(ServerModeModule, ADataSetNoModuleOpenedKeepsTheRulesOnTheStationAsInLocalMode)
{
    zv::sys::TestDialogs dialogs;
    InstallTableGuards();
    QString kind, code;
    {
        auto local = xb::Cursor::open(servedFile("NMK50.DBF"));
        const xb::Table& t = local->table();
        for (bool at = local->first(); at && kind.isEmpty(); at = local->next()) {
            const QString k = QString::fromStdString(t.fieldValue(local->record(), t.schema().find("T")).str);
            const QString c = QString::fromStdString(t.fieldValue(local->record(), t.schema().find("KODE")).str).trimmed();
            if (k != QLatin1String("k") && !c.isEmpty()) {
                kind = k;
                code = c;
            }
        }
    }
    ASSERT_FALSE(code.isEmpty());
    TableDataSet codes;
    UseDataFolder(codes);
    codes.setTableName(QStringLiteral("NMK50.DBF"));
    codes.setIndexName(QStringLiteral("NMK50"));
    codes.setOemTranslate(true);
    codes.open();
    ASSERT_TRUE(codes.onServer());
    codes.append();
    codes.field(QStringLiteral("T")).setValue(kind);
    codes.field(QStringLiteral("KODE")).setValue(code);
    EXPECT_THROW(codes.post(), zv::db::Abort);
    EXPECT_TRUE(dialogs.texts().contains(TakenKeyText(code))) << dialogs.texts().join(QStringLiteral(" | ")).toStdString();
    codes.cancel();
    // One live row holds the code, as before.
    auto local = xb::Cursor::open(servedFile("NMK50.DBF"));
    const xb::Table& t = local->table();
    int holders = 0;
    for (uint32_t r = 1; r <= t.recordCount(); ++r) {
        const xb::Record rec = t.read(r);
        holders += !rec.deleted() && QString::fromStdString(t.fieldValue(rec, t.schema().find("T")).str) == kind
                   && QString::fromStdString(t.fieldValue(rec, t.schema().find("KODE")).str).trimmed() == code;
    }
    EXPECT_EQ(holders, 1);
}

} // namespace

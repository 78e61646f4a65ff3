// The program in server mode: the start-up's connection to zvserver serving
// the data folder, the addressee list and record window opening their tables
// through it, values typed and saved through the window and read back from
// the table files; a connection that breaks during a save says so and keeps
// the record in its window.
#include "DemoProgram.h"

#include "registers/zvEditAdrMain.h"

#include "db/ServerConnection.h"
#include "testsupport/ServerFixture.h"

namespace {

using zv::test::StoredRecord;

class ServerModeWindows : public zv::test::DemoProgram {
protected:
    void SetUp() override
    {
        DemoProgram::SetUp();
        server = std::make_unique<zv::test::TestServer>(demo->path());
        ASSERT_TRUE(server->ok());
        zv::db::ServerLogin login;
        login.host = QStringLiteral("127.0.0.1");
        login.port = server->port();
        login.user = zv::test::TestServer::user();
        login.password = zv::test::TestServer::password();
        login.pinFile = server->pinFile();
        login.acceptFirst = [](const QString&) { return true; };
        zv::db::connectServer(login);
        ServerMode = true;
        ServerDataPath = server->servedDatabase();
    }
    void TearDown() override
    {
        main.reset();
        zv::db::disconnectServer();
        ServerMode = false;
        ServerDataPath.clear();
        server.reset();
        DemoProgram::TearDown();
    }

    std::unique_ptr<zv::test::TestServer> server;
};

TEST_F(ServerModeWindows, AnAddresseeEditedAndOneAddedThroughTheServerReachTheFiles)
{
    logIn();
    click("acAdr");
    auto* list = shownList<TfrmBrowseAdrMain>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->ListTable()->cursor(), nullptr) << "the list's table is not on the server";
    EXPECT_EQ(list->ListTable()->databaseName(), ServerDataPath);
    goTo(list, "REKV", QStringLiteral("100101"));
    auto* form = openRecordWindow<TfrmAdrEditMain>(list, false);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->EditTable()->cursor(), nullptr);
    typeInto(form, "dbeNavn", QStringLiteral("Hønefoss vannverk og rense"), Qt::Key_Return);
    ASSERT_TRUE(save(form)) << shownTexts().toStdString();
    form->close();
    EXPECT_EQ(storedWhere(QStringLiteral("NMKADR"), QStringLiteral("REKV"), QStringLiteral("100101")).value("NAVN").trimmed(),
              QStringLiteral("Hønefoss vannverk og rense"));

    form = openRecordWindow<TfrmAdrEditMain>(list, true);
    ASSERT_NE(form, nullptr);
    typeInto(form, "dbeKode", QStringLiteral("SE0591"));
    typeInto(form, "dbeNavn", QStringLiteral("Kafé på tjeneren"));
    ASSERT_TRUE(save(form)) << shownTexts().toStdString();
    form->close();
    const StoredRecord adr = storedWhere(QStringLiteral("NMKADR"), QStringLiteral("REKV"), QStringLiteral("SE0591"));
    EXPECT_EQ(adr.value("NAVN").trimmed(), QStringLiteral("Kafé på tjeneren"));
    auto check = xb::Cursor::open(demo->filePath(QStringLiteral("NMKADR.DBF")).toStdString());
    EXPECT_TRUE(check->checkIndexes().empty());
}

TEST_F(ServerModeWindows, ABrokenConnectionDuringASaveSaysSoAndKeepsTheRecordInItsWindow)
{
    logIn();
    click("acAdr");
    auto* list = shownList<TfrmBrowseAdrMain>();
    ASSERT_NE(list, nullptr);
    goTo(list, "REKV", QStringLiteral("100101"));
    auto* form = openRecordWindow<TfrmAdrEditMain>(list, false);
    ASSERT_NE(form, nullptr);
    typeInto(form, "dbeNavn", QStringLiteral("Ikke lagret ennå"), Qt::Key_Return);
    server->stop();
    dialogs->answer(zv::sys::DialogButton::No);  // "Vil du forsøke igjen?"
    EXPECT_FALSE(save(form));
    EXPECT_TRUE(shownTexts().contains(QStringLiteral("Forbindelsen til databaseserveren er brutt")))
        << shownTexts().toStdString();
    EXPECT_TRUE(form->EditTable()->editing());
    EXPECT_EQ(form->EditTable()->field(QStringLiteral("NAVN")).asString(), QStringLiteral("Ikke lagret ennå"));
    EXPECT_NE(storedWhere(QStringLiteral("NMKADR"), QStringLiteral("REKV"), QStringLiteral("100101")).value("NAVN").trimmed(),
              QStringLiteral("Ikke lagret ennå"));
}

} // namespace

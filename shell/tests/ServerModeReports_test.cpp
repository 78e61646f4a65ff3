// "Rapporter" in server mode: a stored report chosen and run with Ctrl+K
// runs on zvserver over its files, gives the rows the folder holds, and a
// report the server stops at its limits says so in the provider's words.
#include "DemoProgram.h"

#include "registers/eKovRapport.h"

#include "db/ServerConnection.h"
#include "db/SqlDataSet.h"
#include "sql/Connection.h"
#include "testsupport/ServerFixture.h"

#include <QComboBox>

namespace {

// Fixture for the report tests: each test starts a server over the demo folder with a one-second
// SQL limit, connects this station to it and switches the program into server mode.
class ServerModeReports : public zv::test::DemoProgram {
protected:
    void SetUp() override
    {
        DemoProgram::SetUp();
        // "--sql-seconds 1" sets the time limit whose wording the second test expects, "1 sekund".
        server = std::make_unique<zv::test::TestServer>(
            demo->path(), QStringList{QStringLiteral("--sql-seconds"), QStringLiteral("1")});
        ASSERT_TRUE(server->ok());
        zv::db::ServerLogin login;
        login.host = QStringLiteral("127.0.0.1");
        login.port = server->port();
        login.user = zv::test::TestServer::user();
        login.password = zv::test::TestServer::password();
        login.pinFile = server->pinFile();
        // Any certificate fingerprint is accepted the first time, so the connection to the freshly
        // made test server proceeds without a question.
        login.acceptFirst = [](const QString&) { return true; };
        zv::db::connectServer(login);
        ServerMode = true;
        ServerDataPath = server->servedDatabase();
        // As the start-up makes it in server mode.
        ASSERT_TRUE(zv::db::useServerDatabase(ServerDataPath));
        // Built only after useServerDatabase succeeded, so the connection string names the served
        // database rather than the station's folder.
        ConnectionString = TdmSysDatasettings::BuildConnectionString(ServerDataPath);
    }
    void TearDown() override
    {
        // The main window and its tables are released first, while the connection still exists;
        // the server is stopped last, after the station has disconnected.
        main.reset();
        zv::db::disconnectServer();
        ServerMode = false;
        ServerDataPath.clear();
        server.reset();
        DemoProgram::TearDown();
    }

    // A report added to NMKSQL of the folder.
    void addReport(const char* sqlid, const char* navn, const char* sql)
    {
        // The server serves demo->path(), so a record appended here is seen through the server;
        // tests call this before logIn so the report list already holds it.
        auto cursor = xb::Cursor::open(demo->filePath(QStringLiteral("NMKSQL.DBF")).toStdString());
        xb::Table& t = cursor->table();
        const xb::Schema& s = t.schema();
        xb::Record rec = t.blank();
        // SQLID is stored right-justified to seven characters, e.g. "9001" becomes "   9001".
        t.setValue(rec, s.find("SQLID"), xb::Value::chars(QString::fromLatin1(sqlid).rightJustified(7).toStdString()));
        t.setValue(rec, s.find("NAVN"), xb::Value::chars(navn));
        t.setMemo(rec, s.find("SSQL"), sql);
        cursor->append(rec);
    }

    TfrmRapporter* openReports()
    {
        click("acRapport");
        return main->findChild<TfrmRapporter*>();
    }

    // The report chosen in "  Rapport:  " with the arrow keys and run with Ctrl+K.
    static void runReport(TfrmRapporter* w, const QString& navn)
    {
        QComboBox* box = w->ReportBox();
        const int index = box->findText(navn);
        ASSERT_GE(index, 0) << navn.toStdString();
        box->setFocus();
        // The Down presses can only move forward, so a combo standing past the target is reset
        // first and then stepped up to the target index.
        if (box->currentIndex() > index) box->setCurrentIndex(-1);
        while (box->currentIndex() < index) QTest::keyClick(box, Qt::Key_Down);
        ASSERT_EQ(box->currentText(), navn);
        ASSERT_TRUE(zv::test::Activate(w->window()));
        QWidget* focus = QApplication::focusWidget();
        // Ctrl+K goes to the focused widget when it lies inside the report window, otherwise to
        // the window itself, so the shortcut reaches the report window.
        QTest::keyClick(focus && w->isAncestorOf(focus) ? focus : w, Qt::Key_K, Qt::ControlModifier);
    }

    std::unique_ptr<zv::test::TestServer> server;
};

TEST_F(ServerModeReports, AStoredReportRunsOnTheServerAndGivesTheRowsOfTheFolder)
{
    addReport("9001", "Antall pr. bransje", "SELECT bransje, COUNT(*) AS antall FROM nmkadr GROUP BY bransje");
    logIn();
    TfrmRapporter* w = openReports();
    ASSERT_NE(w, nullptr);
    runReport(w, QStringLiteral("Antall pr. bransje"));
    zv::db::SqlDataSet* q = w->Result();
    ASSERT_TRUE(q->active()) << shownTexts().toStdString();
    ASSERT_NE(q->connection(), nullptr);
    EXPECT_TRUE(q->connection()->served());
    // The counts are those of the table's records.
    QMap<QString, int> expected;
    // Stored DBF character fields are padded, so both sides are trimmed before being used as map
    // keys.
    for (const zv::test::StoredRecord& r : stored(QStringLiteral("NMKADR"))) ++expected[r.value("BRANSJE").trimmed()];
    ASSERT_GE(expected.size(), 2) << "the demo rows are missing";
    QMap<QString, int> got;
    for (q->first(); !q->eof(); q->next())
        got[q->field(QStringLiteral("bransje")).asString().trimmed()] = int(q->field(QStringLiteral("antall")).asInteger());
    EXPECT_EQ(got, expected);
    // One result row per distinct BRANSJE value.
    EXPECT_EQ(w->RowCount(), expected.size());
    EXPECT_TRUE(dialogs->texts().isEmpty()) << shownTexts().toStdString();
}

TEST_F(ServerModeReports, AReportTheServerStopsAtItsTimeLimitSaysSoAndLeavesNoRows)
{
    // A four-way cross join of NMK50 runs long enough to pass the one-second limit set in SetUp.
    addReport("9002", "Alt mot alt", "SELECT COUNT(*) AS n FROM nmk50 a, nmk50 b, nmk50 c, nmk50 d");
    logIn();
    TfrmRapporter* w = openReports();
    ASSERT_NE(w, nullptr);
    runReport(w, QStringLiteral("Alt mot alt"));
    EXPECT_TRUE(shownTexts().contains(QStringLiteral("Spørringen tok mer enn 1 sekund og ble stoppet.")))
        << shownTexts().toStdString();
    // The stopped query leaves the result grid empty.
    EXPECT_EQ(w->RowCount(), 0);
}

} // namespace

// Queries of a station in server mode: a stored report of "Rapporter"
// chosen and run with Ctrl+K runs on zvserver over its files and gives the
// rows the folder holds, a report the server stops at its limits says so in
// the provider's words, and a list's search that no index answers is
// filtered on the server.
#include "DemoProgram.h"
#include "ReportChoice.h"

#include "registers/eKovRapport.h"

#include "db/ServerConnection.h"
#include "db/TableDataSet.h"
#include "framework/uSearchFrame.h"
#include "db/SqlDataSet.h"
#include "sql/Connection.h"
#include "testsupport/ServerStation.h"

#include <QComboBox>
#include <QPushButton>

namespace {

class ServerModeQueries : public zv::test::DemoProgram {
protected:
    void SetUp() override
    {
        DemoProgram::SetUp();
        server = std::make_unique<zv::test::TestServer>(
            demo->path(), QStringList{QStringLiteral("--sql-seconds"), QStringLiteral("1")});
        ASSERT_TRUE(server->ok());
        zv::db::connectServer(zv::test::stationLogin(*server));
        ServerMode = true;
        ServerDataPath = server->servedDatabase();
        // As the start-up makes it in server mode.
        ASSERT_TRUE(zv::db::useServerDatabase(ServerDataPath));
        ConnectionString = TdmSysDatasettings::BuildConnectionString(ServerDataPath);
    }
    void TearDown() override
    {
        main.reset();
        zv::test::ServedStation::leaveServerMode();
        server.reset();
        DemoProgram::TearDown();
    }

    // A report added to NMKSQL of the folder.
    void addReport(const char* sqlid, const char* navn, const char* sql)
    {
        auto cursor = xb::Cursor::open(demo->filePath(QStringLiteral("NMKSQL.DBF")).toStdString());
        xb::Table& t = cursor->table();
        const xb::Schema& s = t.schema();
        xb::Record rec = t.blank();
        t.setValue(rec, s.find("SQLID"), xb::Value::chars(QString::fromLatin1(sqlid).rightJustified(7).toStdString()));
        t.setValue(rec, s.find("NAVN"), xb::Value::chars(navn));
        t.setMemo(rec, s.find("SSQL"), sql);
        cursor->append(rec);
    }

    // Logged in, "Rapporter" from the outlook bar, the report `navn` added
    // to NMKSQL chosen in "  Rapport:  " with the arrow keys and run with
    // Ctrl+K; the window (null when it did not open).
    TfrmRapporter* runStored(const char* sqlid, const char* navn, const char* sql)
    {
        addReport(sqlid, navn, sql);
        logIn();
        click("acRapport");
        auto* w = main->findChild<TfrmRapporter*>();
        if (w) runReport(w, QString::fromUtf8(navn));
        return w;
    }

    static void runReport(TfrmRapporter* w, const QString& navn)
    {
        zv::test::chooseReport(w, navn);
        if (::testing::Test::HasFatalFailure()) return;
        ASSERT_TRUE(zv::test::Activate(w->window()));
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus && w->isAncestorOf(focus) ? focus : w, Qt::Key_K, Qt::ControlModifier);
    }

    std::unique_ptr<zv::test::TestServer> server;
};

TEST_F(ServerModeQueries, AStoredReportRunsOnTheServerAndGivesTheRowsOfTheFolder)
{
    TfrmRapporter* w =
        runStored("9001", "Antall pr. bransje", "SELECT bransje, COUNT(*) AS antall FROM nmkadr GROUP BY bransje");
    ASSERT_NE(w, nullptr);
    zv::db::SqlDataSet* q = w->Result();
    ASSERT_TRUE(q->active()) << shownTexts().toStdString();
    ASSERT_NE(q->connection(), nullptr);
    EXPECT_TRUE(q->connection()->served());
    // The counts are those of the table's records.
    QMap<QString, int> expected;
    for (const zv::test::StoredRecord& r : stored(QStringLiteral("NMKADR"))) ++expected[r.value("BRANSJE").trimmed()];
    ASSERT_GE(expected.size(), 2) << "the demo rows are missing";
    QMap<QString, int> got;
    for (q->first(); !q->eof(); q->next())
        got[q->field(QStringLiteral("bransje")).asString().trimmed()] = int(q->field(QStringLiteral("antall")).asInteger());
    EXPECT_EQ(got, expected);
    EXPECT_EQ(w->RowCount(), expected.size());
    EXPECT_TRUE(dialogs->texts().isEmpty()) << shownTexts().toStdString();
}

TEST_F(ServerModeQueries, AReportTheServerStopsAtItsTimeLimitSaysSoAndLeavesNoRows)
{
    TfrmRapporter* w = runStored("9002", "Alt mot alt", "SELECT COUNT(*) AS n FROM nmk50 a, nmk50 b, nmk50 c, nmk50 d");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(shownTexts().contains(QStringLiteral("Spørringen tok mer enn 1 sekund og ble stoppet.")))
        << shownTexts().toStdString();
    EXPECT_EQ(w->RowCount(), 0);
}

TEST_F(ServerModeQueries, AListsSearchThatNoIndexAnswersIsFilteredOnTheServer)
{
    logIn();
    click("acAdr");
    auto* list = shownList<TfrmBrowseAdrMain>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->ListTable()->heldByServer());
    list->findChild<QAction*>(QStringLiteral("acFind"))->trigger();
    // No tag of the table holds the post code.
    TSearchFrame* postnr = nullptr;
    for (TSearchFrame* f : list->findChildren<TSearchFrame*>())
        if (f->FieldName() == QLatin1String("POSTNR")) postnr = f;
    ASSERT_NE(postnr, nullptr);
    postnr->cboOperator->setCurrentText(QStringLiteral("$"));
    QTest::keyClicks(postnr->eText, QStringLiteral("351"));
    const quint64 before = zv::db::serverRoundTrips();
    QTest::mouseClick(list->findChild<QPushButton*>(QStringLiteral("sbOk")), Qt::LeftButton);
    // The server tested the records: the list's own round trips, not one a
    // record as the station's own test of the 100-odd records makes.
    EXPECT_LT(zv::db::serverRoundTrips() - before, 50u);
    const auto expected = stored(QStringLiteral("NMKADR"), [](const zv::test::StoredRecord& r) {
        return r.value("POSTNR").contains(QStringLiteral("351"));
    });
    ASSERT_GE(expected.size(), 2) << "the demo rows are missing";
    EXPECT_EQ(list->ListTable()->recordCount(), expected.size()) << shownTexts().toStdString();
    EXPECT_LT(list->ListTable()->recordCount(), int(stored(QStringLiteral("NMKADR")).size()));
    EXPECT_TRUE(dialogs->texts().isEmpty()) << shownTexts().toStdString();
}

} // namespace

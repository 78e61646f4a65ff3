// The program in server mode: the start-up's connection to zvserver serving
// the data folder, the addressee list and record window opening their tables
// through it, values typed and saved through the window and read back from
// the table files; a connection that breaks during a save says so and keeps
// the record in its window, and the next save after the server is back
// connects again and stores it (a new addressee once, also when the server
// had stored it before the link broke). With the server gone, every area the main
// window opens says the connection is broken instead of the click failing,
// and the next action after the server is back opens its window.
#include "DemoProgram.h"

#include "registers/frmBrwMhvMain.h"
#include "registers/frmEdtMhvMain.h"
#include "registers/zvEditAdrMain.h"
#include "shell/AreaActions.h"
#include "shell/ProgramBlock.h"
#include "shell/uAbout.h"
#include "framework/RecordWindowRegistry.h"
#include "framework/VxLookDlg.h"
#include "framework/uFrmEdit.h"
#include "framework/uFrmBrowse.h"
#include "laboratory/LabTables.h"

#include "core/zvDmLookup.h"
#include "db/GridModel.h"
#include "db/ServerConnection.h"
#include "db/TableDataSet.h"
#include "sys/CrashReport.h"
#include "testsupport/ServerFixture.h"
#include "xbase/CodePage.h"
#include "xbase/Cursor.h"
#include "xbase/Table.h"

#include "DelayedLink.h"
#include "FindDialogPick.h"
#include "WhenShown.h"

#include <QCryptographicHash>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolBox>
#include <QToolButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QDirIterator>

#include <atomic>
#include <map>
#include <chrono>
#include <thread>

namespace {

using zv::test::StoredRecord;

class ServerModeWindows : public zv::test::DemoProgram {
protected:
    void SetUp() override
    {
        DemoProgram::SetUp();
        server = std::make_unique<zv::test::TestServer>(demo->path());
        ASSERT_TRUE(server->ok());
        ServerMode = true;
        ServerDataPath = server->servedDatabase();
        connectThrough(server->port());
    }
    // The station's connection made to `port` (the server's, or a relay's).
    void connectThrough(int port)
    {
        zv::db::ServerLogin login;
        login.host = QStringLiteral("127.0.0.1");
        login.port = port;
        login.user = zv::test::TestServer::user();
        login.password = zv::test::TestServer::password();
        login.pinFile = server->pinFile();
        login.acceptFirst = [](const QString&) { return true; };
        zv::db::connectServer(login);
        ASSERT_TRUE(zv::db::useServerDatabase(ServerDataPath));
    }
    void TearDown() override
    {
        main.reset();
        zv::test::ServedStation::leaveServerMode();
        server.reset();
        DemoProgram::TearDown();
    }

    // Logged in, the addressee list at 100101, and its record window with
    // `name` typed into the name field (null when it did not open).
    TfrmAdrEditMain* addresseeNamed(TfrmBrowseAdrMain*& list, const QString& name)
    {
        logIn();
        click("acAdr");
        list = shownList<TfrmBrowseAdrMain>();
        if (!list) return nullptr;
        goTo(list, "REKV", QStringLiteral("100101"));
        auto* form = openRecordWindow<TfrmAdrEditMain>(list, false);
        if (form) typeInto(form, "dbeNavn", name, Qt::Key_Return);
        return form;
    }

    // An entry of the main window's menus.
    QAction* menuEntry(const char* name)
    {
        for (QAction* a : main->menuBar()->findChildren<QAction*>(QString::fromLatin1(name)))
            return a;
        return main->findChild<QAction*>(QString::fromLatin1(name));
    }

    // Another station's write (here the engine's, on the served folder): the
    // text field `field` of the record of `table` whose `keyField` holds `key`.
    void writtenByAnotherStation(const char* table, const char* keyField, const QString& key, const char* field,
                                 const QString& value)
    {
        ASSERT_EQ(writeStoredText(demo->path(), table, keyField, key, field, value), 1) << table << " " << key.toStdString();
    }

    // A table of the served database, opened through the server on `order`.
    std::unique_ptr<zv::db::TableDataSet> servedTable(const QString& table, const QString& order)
    {
        auto t = std::make_unique<zv::db::TableDataSet>();
        t->setDatabaseName(ServerDataPath);
        t->setOemTranslate(true);
        EXPECT_TRUE(zv::db::useServer(*t, ServerDataPath));
        t->setTableName(table);
        t->setIndexName(order);
        t->open();
        return t;
    }

    std::unique_ptr<zv::test::TestServer> server;
};

// "Rapporter" is offered when the served database holds the reports' table,
// whatever the station's own folder holds.
TEST_F(ServerModeWindows, TheReportsAreOfferedWhenTheServerHasTheirTable)
{
    logIn();
    QAction* reports = main->AreaActions()->Action(QStringLiteral("acRapport"));
    ASSERT_NE(reports, nullptr);
    QTemporaryDir own;  // the station's folder, without the table
    const QString kept = DataPath;
    DataPath = own.path();
    main->AreaActions()->UpdateVisibility();
    EXPECT_TRUE(reports->isVisible());

    for (const char* file : {"NMKSQL.DBF", "NMKSQL.CDX", "NMKSQL.FPT"})
        QFile::remove(demo->filePath(QString::fromLatin1(file)));
    QThread::msleep(1100);  // the server's answer is kept for a second
    main->AreaActions()->UpdateVisibility();
    EXPECT_FALSE(reports->isVisible());
    DataPath = kept;
}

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

// The round trips the addressee list and its record window make through
// the server, counted on the connection: opening the list (its data
// module's tables opened together, each with its order and first record,
// the list's rows with their numbers), going to a row the list holds, and
// the record window with the tables of its own data module. The bounds are
// today's counts; a change that adds round trips shows here.
TEST_F(ServerModeWindows, TheAddresseeListAndItsRecordWindowKeepTheirRoundTripsFew)
{
    logIn();
    quint64 before = zv::db::serverRoundTrips();
    click("acAdr");
    auto* list = shownList<TfrmBrowseAdrMain>();
    ASSERT_NE(list, nullptr);
    const quint64 listed = zv::db::serverRoundTrips() - before;
    before = zv::db::serverRoundTrips();
    goTo(list, "REKV", QStringLiteral("100101"));
    const quint64 went = zv::db::serverRoundTrips() - before;
    before = zv::db::serverRoundTrips();
    auto* form = openRecordWindow<TfrmAdrEditMain>(list, false);
    ASSERT_NE(form, nullptr);
    const quint64 opened = zv::db::serverRoundTrips() - before;
    std::printf("round trips: list %llu, a row it holds %llu, record window %llu\n", (unsigned long long)listed,
                (unsigned long long)went, (unsigned long long)opened);
    EXPECT_LE(listed, 2u);
    EXPECT_EQ(went, 0u) << "the row came with the list, and its memo is empty";
    EXPECT_LE(opened, 6u);
    form->close();
}

// The same for the inspections: their list and the record window of its
// first row.
TEST_F(ServerModeWindows, TheInspectionsListAndItsRecordWindowKeepTheirRoundTripsFew)
{
    logIn();
    quint64 before = zv::db::serverRoundTrips();
    click("acBefaring");
    auto* list = shownList<TfrmBrwMhvMain>();
    ASSERT_NE(list, nullptr);
    const quint64 listed = zv::db::serverRoundTrips() - before;
    before = zv::db::serverRoundTrips();
    auto* form = openRecordWindow<TfrmEdtMhvMain>(list, false);
    ASSERT_NE(form, nullptr);
    const quint64 opened = zv::db::serverRoundTrips() - before;
    std::printf("round trips: inspections %llu, record window %llu\n", (unsigned long long)listed,
                (unsigned long long)opened);
    EXPECT_LE(listed, 4u);
    EXPECT_LE(opened, 5u);
    form->close();
}

// Every list the main window's areas open, counted the same way: the round
// trips from the click until the list is shown, each list opened with what
// was kept from the one before forgotten.
// Lists that need more than three say why. The click is one user action:
// what the list got while it opened is not asked again however long the
// open takes, so a loaded machine counts what a quick one does.
TEST_F(ServerModeWindows, EveryAreaListOpensInFewRoundTrips)
{
    const struct {
        const char* action;
        quint64 bound;
    } bounds[] = {
        {"acAdr", 2},
        {"acAdrBransje", 15},  // the trade picked in the trade table's find dialog first (5), then the list filtered by the station's own test, which reads every addressee
        {"acStatus", 7},  // opened in NMK122, then moved to the newest approval, whose look-ups go in two trips (its trade follows its addressee) before the rows' two
        {"acMhvAdr", 5},  // filtered by an expression on the server after the open, its list brought with the first move
        {"acBefaring", 4},  // the officer's settings memos read apart from the open
        {"acMhvProver", 13},  // the first row looked up at the open, then the last; the analyses tab cleared and scoped again once shown, each of its screens looking up analyses, then their samples' materials; the officer's settings memos read apart
        {"acListOrdre", 11},  // the first and then the newest order, each looking up its links and then its addressee's details
        {"acFakt", 5},  // moved to the newest after the open; its addressee sought apart from the rows drawn
        {"acArkiv", 5},  // the shared settings listed again after the list's open, a long one's memo read
        {"acSak", 6},  // moved to the newest after the open; its company sought apart from the rows drawn
        {"acSeries", 11},  // the samples' tab opens tables of its own, is listed, then cleared and scoped once shown; first and last rows' requesters looked up apart, the memo read; the officer's settings memos read apart
        {"abArbList", 2},
        {"acOnline", 5},  // the addressee of the record opened on sought apart from the rows drawn, its memo read
        {"Brukerbehandling1", 4},  // the users' rights listed, then scoped and listed again
    };
    logIn();
    // The laboratory's page shows with the extended menu on.
    dialogs->answerInput(QStringLiteral("torgh"));
    main->UtvidetMeny1->trigger();
    // The trade pick of "Adressat bransjer": a trade the demo has.
    WhenShown pick(QStringLiteral("frmLookDlg"), PickInFindDialog(QStringLiteral("NMK50"), QStringLiteral("SE02")));
    const QStringList lists = AreaListActions();
    ASSERT_GE(lists.size(), 10);
    for (const QString& action : lists) {
        SCOPED_TRACE(action.toStdString());
        const auto* bound = std::find_if(std::begin(bounds), std::end(bounds),
                                         [&](const auto& b) { return action == QLatin1String(b.action); });
        ASSERT_NE(bound, std::end(bounds)) << "a list without its bound";
        dialogs->clear();
        // The page of its outlook item is open already: opening a page is
        // a step of its own (it shows the items the user may use).
        QToolButton* item = main->vsOutlookMain->findChild<QToolButton*>(QStringLiteral("item") + action);
        if (item) main->vsOutlookMain->setCurrentWidget(item->parentWidget());
        QApplication::processEvents();
        // Nothing kept from the list before helps this one.
        zv::db::forgetServerAnswers();
        const quint64 before = zv::db::serverRoundTrips();
        // Its outlook item, or for an entry of the menus only, the entry.
        if (item)
            click(action.toLatin1().constData());
        else
            menuEntry(action.toLatin1().constData())->trigger();
        auto* list = qobject_cast<TfrmBrowse*>(GridManager->ActiveForm());
        const quint64 trips = zv::db::serverRoundTrips() - before;
        std::printf("round trips: %-18s %llu\n", action.toLatin1().constData(), (unsigned long long)trips);
        ASSERT_NE(list, nullptr) << shownTexts().toStdString();
        EXPECT_TRUE(list->ListTable()->active());
        EXPECT_TRUE(dialogs->texts().isEmpty()) << shownTexts().toStdString();
        EXPECT_LE(trips, bound->bound);
        list->close();
        QApplication::processEvents();
    }
}

// A move of a served table lands on a record its filters show: whether it
// shows is not asked of the server again. Once this station writes it
// through another table so that the filter leaves it out, the question goes
// to the server, and the answer is that it no longer shows.
TEST_F(ServerModeWindows, TheRecordAServedTableLandedOnShowsWithoutAskingUntilThisStationWritesThere)
{
    auto list = servedTable(QStringLiteral("NMK52"), QStringLiteral("NMK52"));
    list->setFilterExpression(QStringLiteral("POSTSTED <> 'UTENFOR'"));
    list->next();
    const uint32_t landed = list->recNo();
    ASSERT_NE(landed, 0u);
    quint64 before = zv::db::serverRoundTrips();
    EXPECT_TRUE(list->shows(landed));
    EXPECT_EQ(zv::db::serverRoundTrips() - before, 0u);

    auto other = servedTable(QStringLiteral("NMK52"), QStringLiteral("NMK52"));
    other->gotoRecNo(landed);
    other->edit();
    other->field(QStringLiteral("POSTSTED")).setValue(QStringLiteral("UTENFOR"));
    other->post();
    before = zv::db::serverRoundTrips();
    EXPECT_FALSE(list->shows(landed));
    EXPECT_GE(zv::db::serverRoundTrips() - before, 1u);
}

// Every registered record window, opened through the server as the lookup
// module opens it (on its table's first record) and shown: the round trips
// from the open until it shows, each window opened with what was kept from
// the one before forgotten. Windows that need more than three say why.
TEST_F(ServerModeWindows, EveryRecordWindowOpensInFewRoundTrips)
{
    const std::map<QString, quint64> above = {
        {QStringLiteral("TfrmAdrEditMain"), 4},  // its contacts scoped on the record, the record read again, the attached addressees sought
        {QStringLiteral("TfrmEditStatus"), 5},  // the addressee put in another order and sought again for its sub-units, which are scoped
        {QStringLiteral("TfrmEdtArbList"), 8},  // the work list file looked for before its open, the settings sought apart
        {QStringLiteral("TfrmEdtArkiv"), 8},  // the card's addressee sought by the module, its links scoped one by one, its case and journal read
        {QStringLiteral("TfrmEdtFakt"), 9},  // the goods lines' tab opens its own tables, is listed before it is scoped, then put on its last line
        {QStringLiteral("TfrmEdtLabSerie"), 12},  // the series' samples and their look-ups read as it opens
        {QStringLiteral("TfrmEdtOrdre"), 4},  // the order's link and officer, then its addressee's place and officer, each sought together; its kind's query set after the open
        {QStringLiteral("TfrmEdtSaksbeh"), 4},  // the user's rights listed again and its memos read apart
        {QStringLiteral("TfrmEdtTsnLab"), 9},  // its analyses tab opens on a row of no sample, is ordered, scoped and listed again, its rows' codes sought for each listing
        {QStringLiteral("TfrmEdtUnderenhet"), 7},  // the sub-unit's addressee sought by the module, its linked tables scoped one by one
    };
    logIn();
    const QStringList classes = TRecordWindowRegistry::Instance().ClassNames();
    ASSERT_GT(classes.size(), 20);
    for (const QString& className : classes) {
        SCOPED_TRACE(className.toStdString());
        dialogs->clear();
        zv::db::forgetServerAnswers();
        const quint64 before = zv::db::serverRoundTrips();
        std::unique_ptr<TLookupRecordWindow> window;
        TfrmEdit* form = nullptr;
        {
            // Made and shown in one user action, as the lookup module's
            // click opens it.
            const zv::db::UserAction opening;
            window = CreateRecordWindow(className);
            auto* holder = dynamic_cast<TEditFormWindow*>(window.get());
            form = holder ? holder->Form() : nullptr;
            ASSERT_NE(form, nullptr);
            form->show();
            QApplication::processEvents();
        }
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
        QApplication::processEvents();
        const quint64 trips = zv::db::serverRoundTrips() - before;
        std::printf("round trips: %-22s %llu\n", className.toLatin1().constData(), (unsigned long long)trips);
        EXPECT_TRUE(form->EditTable() && form->EditTable()->active());
        EXPECT_TRUE(dialogs->texts().isEmpty()) << shownTexts().toStdString();
        const auto bound = above.find(className);
        EXPECT_LE(trips, bound == above.end() ? 3u : bound->second);
        form->close();
        window.reset();
        QApplication::processEvents();
    }
}

// Lists whose rows show their addressees' names sought ahead for the rows
// drawn: through the server each row shows its addressee's name as stored,
// and another station's new name once the list is read again a second later.
TEST_F(ServerModeWindows, ListsShowTheirRowsAddresseesAsStoredAndAnotherStationsNameASecondLater)
{
    const struct {
        const char* action;
        const char* key;     // the addressee's key in the list's table and in NMKADR
        const char* column;  // the name's column
    } cases[] = {
        {"acStatus", "REKV", "Navn"},
        {"acMhvProver", "VIRID", "Adressat"},
        {"acSeries", "REKV", "Rekvirent"},
        {"acFakt", "VIRID", "Virksomhet"},
        {"acSak", "VIRID", "VIRKSOMHET"},
    };
    logIn();
    // The laboratory's page shows with the extended menu on.
    dialogs->answerInput(QStringLiteral("torgh"));
    main->UtvidetMeny1->trigger();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        click(c.action);
        auto* list = qobject_cast<TfrmBrowse*>(GridManager->ActiveForm());
        ASSERT_NE(list, nullptr);
        zv::db::GridModel* model = list->Model();
        const int column = int(model->columns().indexOf(QString::fromLatin1(c.column)));
        ASSERT_GE(column, 0);
        const auto shown = [&](int row) { return model->data(model->index(row, column)).toString().trimmed(); };
        const auto keyOf = [&](int row) {
            QString key;
            list->ListTable()->visitRow(model->bookmarkAt(row),
                                        [&] { key = list->ListTable()->field(QString::fromLatin1(c.key)).asString(); });
            return key;
        };
        const int rows = std::min(model->rowCount(), 12);
        int named = 0, first = -1;
        for (int row = 0; row < rows; ++row) {
            const QString key = keyOf(row);
            if (key.trimmed().isEmpty()) continue;
            const StoredRecord adr = storedWhere(QStringLiteral("NMKADR"), QString::fromLatin1(c.key), key);
            const QString name = (adr.value("NAVN").trimmed() + QLatin1Char(' ') + adr.value("NAVN2").trimmed()).trimmed();
            // The column may be narrower than the name.
            EXPECT_FALSE(shown(row).isEmpty()) << key.toStdString();
            EXPECT_EQ(shown(row), name.left(shown(row).size())) << key.toStdString();
            ++named;
            if (first < 0) first = row;
        }
        ASSERT_GE(named, 2) << "the demo's rows with addressees";

        const QString rekv = storedWhere(QStringLiteral("NMKADR"), QString::fromLatin1(c.key), keyOf(first)).value("REKV");
        writtenByAnotherStation("NMKADR", "REKV", rekv.trimmed(), "NAVN", QStringLiteral("Annen stasjon"));
        std::this_thread::sleep_for(std::chrono::milliseconds(1100));
        model->rebuild();
        EXPECT_TRUE(shown(first).startsWith(QStringLiteral("Annen stasjon"))) << shown(first).toStdString();
        list->close();
        QApplication::processEvents();
    }
}

// The status, invoice and case lists open standing on their newest row and
// show its calculated name on the record they stand on as its drawn row
// shows it, though the row the open lands on first is passed unsought.
TEST_F(ServerModeWindows, ListsOpenOnTheirNewestRowWithItsNameCalculated)
{
    const struct {
        const char* action;
        const char* column;
    } cases[] = {
        {"acStatus", "Navn"},
        {"acFakt", "Virksomhet"},
        {"acSak", "VIRKSOMHET"},
    };
    logIn();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        click(c.action);
        auto* list = qobject_cast<TfrmBrowse*>(GridManager->ActiveForm());
        ASSERT_NE(list, nullptr);
        zv::db::TableDataSet* t = list->ListTable();
        zv::db::GridModel* model = list->Model();
        const int column = int(model->columns().indexOf(QString::fromLatin1(c.column)));
        ASSERT_GE(column, 0);
        EXPECT_EQ(model->rowOf(t->bookmark()), model->rowCount() - 1);
        const QString standing = t->field(QString::fromLatin1(c.column)).asString().trimmed();
        EXPECT_FALSE(standing.isEmpty());
        // Read again on the row as the list draws it, nothing kept.
        const zv::db::Bookmark at = t->bookmark();
        zv::db::forgetServerAnswers();
        t->first();
        t->gotoBookmark(at);
        EXPECT_EQ(t->field(QString::fromLatin1(c.column)).asString().trimmed(), standing);
        list->close();
        QApplication::processEvents();
    }
}

// The trade filter's header names the trade picked with its text as the
// pick found it in the served trade table.
TEST_F(ServerModeWindows, TheTradeFilteredListsHeaderNamesThePickedTradesText)
{
    logIn();
    WhenShown pick(QStringLiteral("frmLookDlg"), PickInFindDialog(QStringLiteral("NMK50"), QStringLiteral("SEPI")));
    click("acAdrBransje");
    EXPECT_EQ(pick.shown(), 1);
    const QList<StoredRecord> trade = stored(QStringLiteral("NMK50"), [](const StoredRecord& r) {
        return r.value("T") == QLatin1String("B") && r.value("KODE").trimmed() == QLatin1String("SEPI");
    });
    ASSERT_EQ(trade.size(), 1);
    ASSERT_FALSE(trade.first().value("TEKST").trimmed().isEmpty());
    EXPECT_EQ(main->pnlHeaderMain->text(), QStringLiteral("Bransje SEPI ") + trade.first().value("TEKST").trimmed());
}

// The user list shows the users and only them, each with the telephone of
// its contact under the own office, the one it stands on as well.
TEST_F(ServerModeWindows, TheUserListShowsEveryUserWithItsOwnOfficesContact)
{
    logIn();
    menuEntry("Brukerbehandling1")->trigger();
    auto* list = qobject_cast<TfrmBrowse*>(GridManager->ActiveForm());
    ASSERT_NE(list, nullptr);
    zv::db::TableDataSet* t = list->ListTable();
    QString office;
    dmLookup->GetKontor(office);
    const auto contactPhone = [&](const QString& kode) {
        const QList<StoredRecord> contacts = stored(QStringLiteral("NMK54"), [&](const StoredRecord& r) {
            return r.value("REKV").trimmed() == office.trimmed() && r.value("INITIAL").trimmed() == kode.trimmed().left(3);
        });
        return contacts.isEmpty() ? QString() : contacts.first().value("TELEFON").trimmed();
    };
    EXPECT_EQ(t->field(QStringLiteral("TELEFON")).asString().trimmed(), contactPhone(t->field(QStringLiteral("KODE")).asString()));
    QStringList shown, wanted;
    for (t->first(); !t->eof(); t->next())
        shown << t->field(QStringLiteral("KODE")).asString().trimmed() + QLatin1Char('=')
                     + t->field(QStringLiteral("TELEFON")).asString().trimmed();
    bool anyPhone = false;
    for (const StoredRecord& r : stored(QStringLiteral("NMK50"), [](const StoredRecord& r) { return r.value("T") == QLatin1String("I"); })) {
        wanted << r.value("KODE").trimmed() + QLatin1Char('=') + contactPhone(r.value("KODE"));
        anyPhone = anyPhone || !contactPhone(r.value("KODE")).isEmpty();
    }
    wanted.sort();
    EXPECT_EQ(shown.join(','), wanted.join(','));
    EXPECT_TRUE(anyPhone) << "the demo's users have telephones under the own office";
    list->close();
}

// The shared settings a station in server mode reads together and keeps
// for a moment: read again at once they cost no round trip, yet they follow
// this station's own writes at once (through the lookup module and through
// any other table of the station) and another station's within a second.
TEST_F(ServerModeWindows, TheKeptSharedSettingsFollowThisStationsWritesAtOnceAndAnotherStationsWithinASecond)
{
    logIn();
    ASSERT_NE(dmLookup, nullptr);
    const QString star = QStringLiteral("*");
    const QString kode = QStringLiteral("SMTPAD");
    ASSERT_TRUE(dmLookup->WriteCodeText(star, kode, QStringLiteral("post.eget-kontor.no")));
    EXPECT_EQ(dmLookup->CodeText(star, kode), QStringLiteral("post.eget-kontor.no"));
    // A long setting's whole text (its memo) is read the first time it is asked for.
    const QString labdat = dmLookup->CodeText(star, QStringLiteral("LABDAT"));
    const QString ident = dmLookup->CodeText(star, QStringLiteral("IDENT"));

    const quint64 before = zv::db::serverRoundTrips();
    EXPECT_EQ(dmLookup->CodeText(star, kode), QStringLiteral("post.eget-kontor.no"));
    EXPECT_EQ(dmLookup->CodeText(star, QStringLiteral("LABDAT")), labdat);
    EXPECT_EQ(dmLookup->CodeText(star, QStringLiteral("IDENT")), ident);
    EXPECT_EQ(zv::db::serverRoundTrips(), before) << "the settings read a moment ago are kept";

    // Another table of this station writes the record.
    {
        auto codes = servedTable(QStringLiteral("NMK50.DBF"), QStringLiteral("NMK50"));
        ASSERT_TRUE(codes->findKey(star + kode, true));
        codes->edit();
        codes->field(QStringLiteral("TEKST")).setValue(QStringLiteral("post.annen-tabell.no"));
        codes->post();
    }
    EXPECT_EQ(dmLookup->CodeText(star, kode), QStringLiteral("post.annen-tabell.no"));

    // Another station (here the engine on the served folder) writes it.
    writtenByAnotherStation("NMK50", "KODE", kode, "TEKST", QStringLiteral("post.annen-stasjon.no"));
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_EQ(dmLookup->CodeText(star, kode), QStringLiteral("post.annen-stasjon.no"));
}

// An addressee's name the lists' columns ask for row by row is sought once
// for the columns of a row, and still follows this station's own write at
// once and another station's within a second.
TEST_F(ServerModeWindows, AnAddresseeNameSoughtAgainAtOnceFollowsThisStationsWriteAtOnceAndAnotherStationsWithinASecond)
{
    logIn();
    ASSERT_NE(dmLookup, nullptr);
    const QString virid = storedWhere(QStringLiteral("NMKADR"), QStringLiteral("REKV"), QStringLiteral("100101")).value("VIRID");
    ASSERT_FALSE(virid.trimmed().isEmpty());
    const auto name = [&] {
        QString n;
        AdrName(virid, true, n);
        return n;
    };
    ASSERT_FALSE(name().isEmpty());
    const quint64 before = zv::db::serverRoundTrips();
    name();
    EXPECT_EQ(zv::db::serverRoundTrips(), before) << "the addressee found a moment ago is not sought again";

    {
        auto adr = servedTable(QStringLiteral("NMKADR.DBF"), QStringLiteral("NMKADR"));
        ASSERT_TRUE(adr->findKey(QStringLiteral("100101"), true));
        adr->edit();
        adr->field(QStringLiteral("NAVN")).setValue(QStringLiteral("Eget navn"));
        adr->field(QStringLiteral("NAVN2")).setValue(QString());
        adr->post();
    }
    EXPECT_EQ(name().trimmed(), QStringLiteral("Eget navn"));

    writtenByAnotherStation("NMKADR", "REKV", QStringLiteral("100101"), "NAVN", QStringLiteral("Annen stasjons navn"));
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    EXPECT_EQ(name().trimmed(), QStringLiteral("Annen stasjons navn"));
}

TEST_F(ServerModeWindows, ABrokenConnectionDuringASaveSaysSoAndKeepsTheRecordInItsWindow)
{
    TfrmBrowseAdrMain* list = nullptr;
    auto* form = addresseeNamed(list, QStringLiteral("Ikke lagret ennå"));
    ASSERT_NE(form, nullptr);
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

TEST_F(ServerModeWindows, TheNextSaveAfterTheServerIsBackConnectsAgainAndStoresTheRecordStillInItsWindow)
{
    TfrmBrowseAdrMain* list = nullptr;
    auto* form = addresseeNamed(list, QStringLiteral("Lagret etter brudd"));
    ASSERT_NE(form, nullptr);
    server->stop();
    // While the server is down every save says so and keeps the record.
    for (int attempt = 0; attempt < 2; ++attempt) {
        dialogs->clear();
        dialogs->answer(zv::sys::DialogButton::No);  // "Vil du forsøke igjen?"
        EXPECT_FALSE(save(form)) << attempt;
        EXPECT_TRUE(shownTexts().contains(QStringLiteral("Forbindelsen til databaseserveren er brutt")))
            << attempt << ": " << shownTexts().toStdString();
        EXPECT_TRUE(form->EditTable()->editing());
    }
    server->restart();
    ASSERT_TRUE(server->ok());
    dialogs->clear();
    ASSERT_TRUE(save(form)) << shownTexts().toStdString();
    EXPECT_EQ(storedWhere(QStringLiteral("NMKADR"), QStringLiteral("REKV"), QStringLiteral("100101")).value("NAVN").trimmed(),
              QStringLiteral("Lagret etter brudd"));
    form->close();

    // The list's table opens again on its order and current record: the
    // record window opened from it shows the stored record and saves again.
    form = openRecordWindow<TfrmAdrEditMain>(list, false);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->EditTable()->field(QStringLiteral("REKV")).asString().trimmed(), QStringLiteral("100101"));
    EXPECT_EQ(form->EditTable()->field(QStringLiteral("NAVN")).asString().trimmed(), QStringLiteral("Lagret etter brudd"));
    typeInto(form, "dbeNavn", QStringLiteral("Lagret på ny forbindelse"), Qt::Key_Return);
    ASSERT_TRUE(save(form)) << shownTexts().toStdString();
    form->close();
    EXPECT_EQ(storedWhere(QStringLiteral("NMKADR"), QStringLiteral("REKV"), QStringLiteral("100101")).value("NAVN").trimmed(),
              QStringLiteral("Lagret på ny forbindelse"));
    auto check = xb::Cursor::open(demo->filePath(QStringLiteral("NMKADR.DBF")).toStdString());
    EXPECT_TRUE(check->checkIndexes().empty());
}

// A new addressee whose answer the link lost after the server had stored
// it (the link cut while the answer was on its way): the window says the
// connection broke and keeps the record; the addressee is stored once.
TEST_F(ServerModeWindows, ANewAddresseeWhoseAnswerTheCutLinkLostIsStoredOnce)
{
    // Through a relay that holds every byte 30 ms each way and can be cut.
    bench::DelayedLink link(server->port(), std::chrono::milliseconds(30));
    connectThrough(link.port());
    logIn();
    click("acAdr");
    auto* list = shownList<TfrmBrowseAdrMain>();
    ASSERT_NE(list, nullptr);
    auto* form = openRecordWindow<TfrmAdrEditMain>(list, true);
    ASSERT_NE(form, nullptr);
    typeInto(form, "dbeKode", QStringLiteral("SE0592"));
    typeInto(form, "dbeNavn", QStringLiteral("Lagret én gang"));

    const std::string path = demo->filePath(QStringLiteral("NMKADR.DBF")).toStdString();
    auto count = [&path] { return xb::Table::open(path, xb::OpenMode::Shared, true)->countInFile(); };
    const uint32_t before = count();
    std::atomic<bool> cut{false};
    std::thread cutter([&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < until && count() == before)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (count() == before) return;
        link.cut();
        cut = true;
    });
    dialogs->answer(zv::sys::DialogButton::No);  // "Vil du forsøke igjen?"
    const bool savedAtOnce = save(form);
    cutter.join();
    ASSERT_TRUE(cut) << "the record did not reach the file";
    EXPECT_FALSE(savedAtOnce);
    EXPECT_TRUE(shownTexts().contains(QStringLiteral("Forbindelsen til databaseserveren er brutt")))
        << shownTexts().toStdString();
    EXPECT_TRUE(form->EditTable()->editing());
    // Saved again, the save ends with the record the first attempt stored:
    // the window does not find the record's own code taken, and nothing is
    // appended a second time.
    dialogs->clear();
    EXPECT_TRUE(save(form)) << shownTexts().toStdString();
    EXPECT_FALSE(shownTexts().contains(QStringLiteral("finnes fra før"))) << shownTexts().toStdString();
    EXPECT_FALSE(form->EditTable()->editing());
    EXPECT_EQ(form->EditTable()->field(QStringLiteral("REKV")).asString().trimmed(), QStringLiteral("SE0592"));
    form->close();

    auto check = xb::Cursor::open(path);
    int copies = 0;
    for (uint32_t r = 1; r <= check->table().recordCount(); ++r)
        if (check->table().fieldValue(check->table().read(r), check->table().schema().find("REKV")).str.find("SE0592")
            != std::string::npos)
            ++copies;
    EXPECT_EQ(copies, 1);
    EXPECT_EQ(check->table().recordCount(), before + 1);
    EXPECT_EQ(storedWhere(QStringLiteral("NMKADR"), QStringLiteral("REKV"), QStringLiteral("SE0592")).value("NAVN").trimmed(),
              QStringLiteral("Lagret én gang"));
    EXPECT_TRUE(check->checkIndexes().empty());
}

// The outlook items (each also a menu entry) that open a window or a
// report over the tables, with the questions they ask first.
struct Opening {
    const char* action;
    int questions;  // answered No: "Vil du ha liste for alle saksbehandlere?"
};
const Opening kOpenings[] = {
    {"acAdr", 0},       {"acAdrBransje", 0}, {"acStatus", 0},  {"acMhvAdr", 0},   {"acRapport", 0},
    {"acBefaring", 0},  {"acMhvProver", 0},  {"acListOrdre", 0}, {"acFakt", 0},   {"acKontover", 0},
    {"acZorRapp", 1},   {"acFrister", 0},    {"acArkiv", 0},   {"acSak", 0},      {"acSeries", 0},
    {"abArbList", 0},   {"acOnline", 0},     {"acUsers", 0},   {"Brukerbehandling1", 0},
};

TEST_F(ServerModeWindows, EveryAreaWithTheServerGoneSaysTheConnectionIsBrokenAndTheProgramGoesOn)
{
    logIn();
    // The laboratory's page shows with the extended menu on.
    dialogs->answerInput(QStringLiteral("torgh"));
    main->UtvidetMeny1->trigger();
    server->stop();
    for (const Opening& o : kOpenings) {
        SCOPED_TRACE(o.action);
        dialogs->clear();
        for (int i = 0; i < o.questions; ++i) dialogs->answer(zv::sys::DialogButton::No);
        // Its outlook item, or for an entry of the menus only, the entry.
        if (main->vsOutlookMain->findChild<QToolButton*>(QStringLiteral("item") + QLatin1String(o.action)))
            EXPECT_NO_THROW(click(o.action));
        else
            EXPECT_NO_THROW(menuEntry(o.action)->trigger());
        EXPECT_TRUE(shownTexts().contains(QStringLiteral("Forbindelsen til databaseserveren er brutt")))
            << shownTexts().toStdString();
    }

    server->restart();
    ASSERT_TRUE(server->ok());
    dialogs->clear();
    click("acAdr");
    auto* list = shownList<TfrmBrowseAdrMain>();
    ASSERT_NE(list, nullptr) << shownTexts().toStdString();
    goTo(list, "REKV", QStringLiteral("100101"));
    EXPECT_EQ(list->ListTable()->field(QStringLiteral("REKV")).asString().trimmed(), QStringLiteral("100101"));
    EXPECT_TRUE(dialogs->texts().isEmpty()) << shownTexts().toStdString();
}

// A server whose certificate changed while the station ran (its key made
// anew and the service started again): each action says so in the words the
// start-up uses, with the certificate's new fingerprint, and never goes on
// with that server.
TEST_F(ServerModeWindows, AServerThatShowsAnotherCertificateWhileTheStationRunsIsToldAsAtStart)
{
    logIn();
    const QString before = server->fingerprint();
    server->stop();
    ASSERT_TRUE(QFile::remove(server->state() + QStringLiteral("/server.crt")));
    ASSERT_TRUE(QFile::remove(server->state() + QStringLiteral("/server.key")));
    server->restart();
    ASSERT_TRUE(server->ok());
    ASSERT_NE(server->fingerprint(), before);
    zv::db::ServerLogin login;
    login.host = QStringLiteral("127.0.0.1");
    login.port = server->port();
    login.user = zv::test::TestServer::user();
    login.password = zv::test::TestServer::password();
    login.pinFile = server->pinFile();
    QString atStart;
    try {
        zv::db::serverDatabases(login);
    } catch (const std::exception& e) {
        atStart = QString::fromUtf8(e.what());
    }
    ASSERT_TRUE(atStart.contains(server->fingerprint())) << atStart.toStdString();
    for (const char* action : {"acAdr", "acAdr", "acMhvProver"}) {
        SCOPED_TRACE(action);
        dialogs->clear();
        EXPECT_NO_THROW(click(action));
        EXPECT_TRUE(shownTexts().contains(atStart)) << shownTexts().toStdString();
        EXPECT_EQ(GridManager->ActiveForm(), nullptr);
    }
}

// A key in a list that reaches its table while the server is gone, with the
// event loop set up as the program sets it up: the broken connection's
// message, and the program goes on.
TEST_F(ServerModeWindows, AKeyThatReachesATableWhileTheServerIsGoneShowsTheMessage)
{
    InstallBrokenConnectionMessage();
    logIn();
    click("acAdr");
    auto* list = shownList<TfrmBrowseAdrMain>();
    ASSERT_NE(list, nullptr);
    server->stop();
    dialogs->clear();
    QWidget* grid = list->findChild<QTableView*>();
    ASSERT_NE(grid, nullptr);
    grid->setFocus();
    EXPECT_NO_THROW(QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier));
    EXPECT_TRUE(shownTexts().contains(QStringLiteral("Forbindelsen til databaseserveren er brutt")))
        << shownTexts().toStdString();
    zv::sys::Application::setKnownFailure({});
}

TEST_F(ServerModeWindows, ARecordWindowOpenedWhileTheServerIsGoneSaysTheConnectionIsBrokenNotThatATableIsBusy)
{
    InstallBrokenConnectionMessage();
    logIn();
    click("acAdr");
    auto* list = shownList<TfrmBrowseAdrMain>();
    ASSERT_NE(list, nullptr);
    goTo(list, "REKV", QStringLiteral("100101"));
    server->stop();
    dialogs->clear();
    QWidget* grid = list->findChild<QTableView*>();
    ASSERT_NE(grid, nullptr);
    grid->setFocus();
    EXPECT_NO_THROW(QTest::keyClick(grid, Qt::Key_Return));
    EXPECT_TRUE(shownTexts().contains(QStringLiteral("Forbindelsen til databaseserveren er brutt")))
        << shownTexts().toStdString();
    EXPECT_FALSE(shownTexts().contains(QStringLiteral("midlertidig opptatt"))) << shownTexts().toStdString();
    zv::sys::Application::setKnownFailure({});
}

// Every file under the folders, with a digest of its bytes: what work on
// files left behind.
QMap<QString, QByteArray> filesUnder(const QStringList& folders)
{
    QMap<QString, QByteArray> out;
    for (const QString& folder : folders) {
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile f(it.next());
            if (f.open(QIODevice::ReadOnly))
                out.insert(f.fileName(), QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256));
        }
    }
    return out;
}

TEST_F(ServerModeWindows, MenuWorkOnTheDataFolderFilesSaysItIsDoneOnTheServer)
{
    logIn();
    const struct {
        const char* action;
        const char* says;
    } cases[] = {
        {"Filfornyer1", "Tabellene kontrolleres og fornyes"},
        {"AngreLab1", "Labdata legges tilbake"},
    };
    const QStringList folders{demo->path(), LocalPath};
    const QMap<QString, QByteArray> before = filesUnder(folders);
    for (const auto& c : cases) {
        dialogs->clear();
        auto* action = main->findChild<QAction*>(QLatin1String(c.action));
        ASSERT_NE(action, nullptr) << c.action;
        for (QMenu* menu : main->findChildren<QMenu*>())
            if (menu->actions().contains(action)) Q_EMIT menu->aboutToShow();
        EXPECT_TRUE(action->isEnabled()) << c.action;
        action->trigger();
        const QString shown = shownTexts();
        EXPECT_TRUE(shown.startsWith(QStringLiteral("Dette gjøres på databaseserveren: ") + QString::fromUtf8(c.says)))
            << c.action << ": " << shown.toStdString();
        EXPECT_EQ(dialogs->texts().size(), 1) << c.action << ": " << shown.toStdString();
    }
    EXPECT_FALSE(RenewTables);
    EXPECT_EQ(filesUnder(folders), before);
    // Nothing made under the database's name in the current folder either.
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(ServerDataPath)));
}

TEST_F(ServerModeWindows, AYearTableIsUsedWhenTheServerHasItAndOtherwiseMadeThere)
{
    logIn();
    const struct {
        const char* table;
        bool served;
    } cases[] = {
        {"NMKADR.DBF", true},
        {"NMK2099.DBF", false},
    };
    const QStringList folders{demo->path(), LocalPath};
    const QMap<QString, QByteArray> before = filesUnder(folders);
    for (const auto& c : cases) {
        dialogs->clear();
        EXPECT_EQ(EnsureLabTable(ServerDataPath, QString::fromLatin1(c.table)), c.served) << c.table;
        if (c.served) {
            EXPECT_TRUE(dialogs->texts().isEmpty()) << c.table << ": " << shownTexts().toStdString();
        } else {
            EXPECT_TRUE(shownTexts().startsWith(QStringLiteral("Dette gjøres på databaseserveren: Tabellen NMK2099.DBF")))
                << shownTexts().toStdString();
        }
    }
    EXPECT_EQ(filesUnder(folders), before);
    // Nothing made under the database's name in the current folder either.
    EXPECT_FALSE(QFileInfo::exists(QDir::current().filePath(ServerDataPath)));
}

TEST_F(ServerModeWindows, TheAboutBoxSaysTheProgramRunsAsClientOfTheServer)
{
    logIn();
    const QString version = QCoreApplication::applicationVersion();
    QCoreApplication::setApplicationVersion(QStringLiteral("7.3.0.0"));
    QString shown;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<TAboutBox*>(w); box && box->isVisible()) {
                shown = box->Version->text();
                box->close();
            }
    });
    main->findChild<QAction*>(QStringLiteral("Omprogrammet1"))->trigger();
    QCoreApplication::setApplicationVersion(version);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Versjon: ")) && shown.endsWith(QStringLiteral(" [Klient/Server]")))
        << shown.toStdString();
}

} // namespace

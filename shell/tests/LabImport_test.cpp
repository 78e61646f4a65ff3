// The laboratory import as a user of the office reaches it, on a copy of the
// demo folder: "&Les inn labdata" under "&Verktøy" while exchange files wait
// in the laboratory data folder, the sample list's "Å&pne labdatafil" with
// the mapping dialogs answered by typing into them, and the map registers of
// the sample list, where a changed tie is carried over to the samples.
#include "DemoMainWindow.h"
#include "WhenShown.h"

#include "laboratory/LabDataImport.h"
#include "laboratory/zvBrwTsnLab.h"
#include "laboratory/zvBrwTsnLabTilordne.h"
#include "laboratory/zvEdtTsnLabTilordne.h"
#include "laboratory/zvTilordne.h"
#include "laboratory/zvTilordneTabell.h"
#include "shell/AreaActions.h"

#include "framework/uHTML.h"
#include "testsupport/StoredRecords.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QTableView>
#include <QTreeWidget>

#include <map>
#include <set>

using zv::db::TableDataSet;
using zv::sys::DialogButton;
using Stored = zv::test::StoredRecord;

namespace {

class LabImportInMainWindow : public zv::test::DemoMainWindow {
protected:
    void TearDown() override
    {
        SetShowHTMLRunner({});
        SetLabFileChooser({});
        DemoMainWindow::TearDown();
    }

    // The folder of the setting LABDAT of this copy: its own "Labdata".
    QString useOwnLabDataFolder()
    {
        const QString folder = demo->filePath(QStringLiteral("Labdata")) + QLatin1Char('/');
        TableDataSet codes;
        codes.setDatabaseName(demo->path());
        codes.setTableName(QStringLiteral("NMK50.DBF"));
        codes.setIndexName(QStringLiteral("NMK50"));
        codes.open();
        EXPECT_TRUE(codes.findKey(QStringLiteral("*LABDAT"), false));
        codes.edit();
        codes.field(QStringLiteral("TEKST")).setValue(folder.left(30));
        codes.field(QStringLiteral("MERKNAD")).setValue(folder);
        codes.post();
        return demo->filePath(QStringLiteral("Labdata"));
    }

    std::vector<Stored> records(const char* table, const char* field = nullptr, const QString& value = {}) const
    {
        return zv::test::StoredRecords(demo->path(), table, field, value);
    }

    QAction* labImportAction() const
    {
        main->Verkty1->aboutToShow();
        return main->AreaActions()->Action(QStringLiteral("acLabImport"));
    }

    // A laboratory's exchange file of one of its series, written by mklabzip.
    QString exchangeFile(const QString& labFolder, const QString& labId, const QString& series)
    {
        const QString zip = path(QStringLiteral("ZOR_DATA.LAB"));
        QProcess tool;
        tool.start(QStringLiteral(ZV_BIN_DIR "/mklabzip"),
                   {labFolder, zip, QStringLiteral("--lab"), labId, QStringLiteral("--serie"), series});
        EXPECT_TRUE(tool.waitForFinished(30000));
        EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
        return zip;
    }

    static void setText(const QString& folder, const char* table, const char* index, const QString& key,
                        const char* field, const QString& value)
    {
        TableDataSet t;
        t.setDatabaseName(folder);
        t.setTableName(QString::fromLatin1(table) + QStringLiteral(".DBF"));
        t.setIndexName(QString::fromLatin1(index));
        t.open();
        ASSERT_TRUE(t.findKey(key, true)) << key.toStdString();
        t.edit();
        t.field(QString::fromLatin1(field)).setValue(value);
        t.post();
    }

    template <class W>
    static W* windowOf(QWidget* owner, const char* name)
    {
        auto* w = owner->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
};

TEST_F(LabImportInMainWindow, LesInnLabdataImportsEveryWaitingFileOnceAndLeavesAFailedOne)
{
    const QString folder = useOwnLabDataFolder();
    ASSERT_TRUE(QFile::copy(QDir(folder).filePath(QStringLiteral("ZOR_DATA.001")),
                            QDir(folder).filePath(QStringLiteral("ZOR_DATA.002"))));
    QFile damaged(QDir(folder).filePath(QStringLiteral("ZOR_DATA.003")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("no zip at all");
    damaged.close();
    QString page;
    SetShowHTMLRunner([&](TfrmHTML& preview) {
        page = preview.windowTitle();
        return 0;
    });
    logIn();
    QAction* action = labImportAction();
    ASSERT_NE(action, nullptr);
    ASSERT_TRUE(action->isVisible()) << "exchange files wait";
    EXPECT_TRUE(main->Verkty1->actions().contains(action));

    dialogs->answer(DialogButton::Yes);
    action->trigger();
    const QStringList texts = dialogs->texts();
    EXPECT_EQ(texts.value(0), QStringLiteral("Vil du importere labprøver nå?"));
    EXPECT_TRUE(texts.join(QLatin1Char('|')).contains(QStringLiteral("Kunne ikke pakke ut importfiler")));
    EXPECT_TRUE(texts.last().startsWith(QStringLiteral("Importen er ikke fullført."))) << texts.last().toStdString();
    EXPECT_TRUE(texts.last().contains(QStringLiteral("ZOR_DATA.003")));

    // Both good files are kept under names of their own; the damaged one waits.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("ZOR_DATA.003")});
    const QStringList kept = QDir(QDir(folder).filePath(QStringLiteral("Imported"))).entryList(QDir::Files);
    EXPECT_EQ(kept.size(), 2) << kept.join(QLatin1Char(' ')).toStdString();
    for (const QString& name : kept)
        EXPECT_TRUE(name.endsWith(QStringLiteral(".zip"))) << name.toStdString();

    // The same file twice: every sample once, every analysis once.
    const std::vector<Stored> samples = records("NMK24", "LABID", QStringLiteral("3305"));
    ASSERT_FALSE(samples.empty());
    std::set<QString> keys, rows;
    for (const Stored& s : samples) {
        EXPECT_TRUE(keys.insert(s.at("AAR") + s.at("JRNLNR") + s.at("PRONR")).second) << s.at("JRNLNR").toStdString();
        for (const Stored& a : records("NMK241", "PRVID", s.at("PRVID")))
            EXPECT_TRUE(rows.insert(a.at("PRVID") + a.at("ANALYSE")).second);
    }
    EXPECT_FALSE(rows.empty());

    // The damaged file still waits; without it nothing does.
    EXPECT_TRUE(labImportAction()->isVisible());
    ASSERT_TRUE(QFile::remove(QDir(folder).filePath(QStringLiteral("ZOR_DATA.003"))));
    EXPECT_FALSE(labImportAction()->isVisible());
}

TEST_F(LabImportInMainWindow, LesInnLabdataNeedsTheStatusRightOfMhv)
{
    useOwnLabDataFolder();
    logIn();
    EXPECT_TRUE(labImportAction()->isVisible());
    main->Sec()->Rights[size_t(akMhv)] = rtRead | rtChange | rtCreate | rtDelete;
    EXPECT_FALSE(labImportAction()->isVisible());
    // Its shortcut or a stray trigger imports nothing either.
    labImportAction()->trigger();
    EXPECT_TRUE(dialogs->texts().isEmpty());
}

TEST_F(LabImportInMainWindow, AnotherLaboratorysFileIsTiedInTheMappingDialogsAsTheUserTypes)
{
    // The laboratory runs the same system; its drinking water is named otherwise.
    zv::test::DemoFolder lab(path(QStringLiteral("lab")));
    ASSERT_TRUE(lab.ok());
    setText(lab.path(), "NMK50", "NMK50", QStringLiteral("DDV    "), "TEKST", QStringLiteral("Vann fra ledningsnett"));
    const QString yy = QDate::currentDate().toString(QStringLiteral("yy"));
    const QString zip = exchangeFile(lab.path(), QStringLiteral("VLAB"), yy + QStringLiteral("/108"));
    SetLabFileChooser([&](QWidget*) { return zip; });
    SetShowHTMLRunner([](TfrmHTML&) { return 0; });

    QString codeStatus, adrStatus;
    QStringList samplesListed;
    WhenShown codeDialog(QStringLiteral("frmTilordneTabell"), [&](QWidget* w) {
        auto* dialog = static_cast<TfrmTilordneTabell*>(w);
        EXPECT_EQ(windowOf<QLabel>(dialog, "lblTekst")->text(), QStringLiteral("Vann fra ledningsnett"));
        auto* search = windowOf<QLineEdit>(dialog, "edSok");
        search->selectAll();
        QTest::keyClicks(search, QStringLiteral("drikkev"));
        codeStatus = dialog->StatusText();
        // A found code takes the focus to the grid, where Enter ties it.
        auto* grid = windowOf<QTableView>(dialog, "dgRegister");
        EXPECT_EQ(dialog->focusWidget(), grid);
        QTest::keyClick(grid, Qt::Key_Return);
    });
    WhenShown adrDialog(QStringLiteral("frmTilordne"), [&](QWidget* w) {
        auto* dialog = static_cast<TfrmTilordne*>(w);
        EXPECT_EQ(windowOf<QLabel>(dialog, "lblNavn")->text(), QStringLiteral("Hønefoss vannverk"));
        EXPECT_TRUE(dialog->SamplesShown());
        auto* listed = windowOf<QTreeWidget>(dialog, "lvProver");
        for (int i = 0; i < listed->topLevelItemCount(); ++i)
            samplesListed << listed->topLevelItem(i)->text(1);
        auto* search = windowOf<QLineEdit>(dialog, "edSok");
        search->selectAll();
        QTest::keyClicks(search, QStringLiteral("hønefoss vann"));
        adrStatus = dialog->StatusText();
        QTest::keyClick(search, Qt::Key_Return);   // the grid takes the focus
        auto* grid = windowOf<QTableView>(dialog, "dgRegister");
        EXPECT_EQ(dialog->focusWidget(), grid);
        QTest::keyClick(grid, Qt::Key_Return);
    });

    logIn();
    auto* list = openList<TfrmBrwTsnLab>("acMhvProver");
    ASSERT_NE(list, nullptr);
    trigger(list, "acOpenImport");
    EXPECT_EQ(codeDialog.shown(), 1);
    EXPECT_EQ(adrDialog.shown(), 1);
    EXPECT_EQ(codeStatus, QStringLiteral("Tilsvarende post funnet. Trykk [enter] for å tilordne!"));
    EXPECT_EQ(adrStatus, QStringLiteral("Tilsvarende post funnet. Trykk [enter] for å tilordne!"));
    EXPECT_EQ(samplesListed.size(), 2) << samplesListed.join(QLatin1Char('|')).toStdString();

    const QString dv = zv::test::StoredTabId(demo->path(), "D", "DV");
    bool tiedCode = false;
    for (const Stored& t : records("NMKK50", "LABID", QStringLiteral("VLAB")))
        if (t.at("KODE").trimmed() == QLatin1String("DV")) {
            EXPECT_EQ(t.at("TILID"), dv);
            EXPECT_EQ(t.at("TEKST").trimmed(), QStringLiteral("Vann fra ledningsnett"));
            tiedCode = true;
        }
    EXPECT_TRUE(tiedCode);
    const auto ties = records("NMKK51", "LABID", QStringLiteral("VLAB"));
    ASSERT_EQ(ties.size(), 1u);
    EXPECT_EQ(ties[0].at("TILID"), QStringLiteral(" 100101"));
    const auto samples = records("NMK24", "LABID", QStringLiteral("VLAB"));
    ASSERT_EQ(samples.size(), 2u);
    for (const Stored& s : samples) {
        EXPECT_EQ(s.at("VIRID"), QStringLiteral(" 100101"));
        EXPECT_EQ(s.at("ORG_VIRID"), QStringLiteral(" 100101"));
    }
    // The file stays where the user keeps it.
    EXPECT_TRUE(QFile::exists(zip));
}

TEST_F(LabImportInMainWindow, AChangedAddresseeTieIsCarriedOverToTheImportedSamples)
{
    std::map<QString, QString> othersBefore;   // PRVID -> VIRID of the other laboratory addressee's samples
    for (const Stored& s : records("NMK24", "ORG_VIRID", QStringLiteral("   5502")))
        othersBefore[s.at("PRVID")] = s.at("VIRID");
    ASSERT_FALSE(othersBefore.empty());
    logIn();
    auto* list = openList<TfrmBrwTsnLab>("acMhvProver");
    ASSERT_NE(list, nullptr);
    trigger(list, "acTilordnede");
    auto* ties = windowOf<TfrmBrwTsnLabTilordne>(list, "frmBrwTsnLabTilordne");
    ASSERT_NE(ties, nullptr);
    EXPECT_EQ(ties->windowTitle(), QStringLiteral("Tilordnede adressater"));
    EXPECT_FALSE(ties->findChild<QAction*>(QStringLiteral("DataSetInsert1"))->isVisible());
    goToRow(*ties, "FRAID", QStringLiteral("   5501"));
    EXPECT_TRUE(ties->OurText().contains(QStringLiteral("Bakeriet på Torget AS")));
    EXPECT_TRUE(ties->LabText().contains(QStringLiteral("BAKERIET PÅ TORGET")));

    // A tie whose addressee has samples is not deleted.
    dialogs->answer(DialogButton::Yes);
    trigger(ties, "DataSetDelete1");
    EXPECT_TRUE(dialogs->texts().join(QLatin1Char('|')).contains(QStringLiteral("NMK24"))) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(records("NMKK51", "FRAID", QStringLiteral("   5501")).size(), 1u);
    dialogs->clear();

    ties->OpenRow();
    auto* window = recordWindow<TfrmEdtTsnLabTilordne>(*ties);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->findChild<QAction*>(QStringLiteral("DataSetInsert1"))->isVisible());
    type(window, "Inplace", QStringLiteral("100106"));
    dialogs->answer(DialogButton::Yes);
    trigger(window, "DataSetPost1");
    EXPECT_EQ(dialogs->texts(), (QStringList{QStringLiteral("Vil du oppdatere alle prøveregistreringene nå?"),
                                             QStringLiteral("2 poster er oppdatert!")}));
    EXPECT_EQ(records("NMKK51", "FRAID", QStringLiteral("   5501")).at(0).at("TILID"), QStringLiteral(" 100106"));
    const auto moved = records("NMK24", "ORG_VIRID", QStringLiteral("   5501"));
    ASSERT_EQ(moved.size(), 2u);
    for (const Stored& s : moved)
        EXPECT_EQ(s.at("VIRID"), QStringLiteral(" 100106"));
    // The other laboratory addressee's samples stay where they were.
    std::map<QString, QString> othersAfter;
    for (const Stored& s : records("NMK24", "ORG_VIRID", QStringLiteral("   5502")))
        othersAfter[s.at("PRVID")] = s.at("VIRID");
    EXPECT_EQ(othersAfter, othersBefore);
}

TEST_F(LabImportInMainWindow, AChangedCodeTieIsCarriedOverToTheImportedSamplesMaterial)
{
    logIn();
    auto* list = openList<TfrmBrwTsnLab>("acMhvProver");
    ASSERT_NE(list, nullptr);
    trigger(list, "acTilordnedeTab");
    auto* ties = windowOf<TfrmBrwTsnLabTilordneTab>(list, "frmBrwTsnLabTilordneTab");
    ASSERT_NE(ties, nullptr);
    goToRow(*ties, "FRAID", QStringLiteral("    301"));
    EXPECT_TRUE(ties->OurText().contains(QStringLiteral("Næringsmiddel"))) << ties->OurText().toStdString();
    ties->OpenRow();
    auto* window = recordWindow<TfrmEdtTsnLabTilordneTab>(*ties);
    ASSERT_NE(window, nullptr);
    type(window, "Inplace", QStringLiteral("bake"), true);
    dialogs->answer(DialogButton::Yes);
    trigger(window, "DataSetPost1");
    const QString bake = zv::test::StoredTabId(demo->path(), "D", "BAKE");
    EXPECT_EQ(records("NMKK50", "FRAID", QStringLiteral("    301")).at(0).at("TILID"), bake);
    const auto moved = records("NMK24", "ORG_MATID", QStringLiteral("    301"));
    ASSERT_FALSE(moved.empty());
    for (const Stored& s : moved)
        EXPECT_EQ(s.at("MATERIALE"), bake);
    EXPECT_EQ(dialogs->texts().value(1), QString::number(moved.size()) + QStringLiteral(" poster er oppdatert!"));
}

} // namespace

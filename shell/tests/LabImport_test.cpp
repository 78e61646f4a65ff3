// The laboratory import as a user of the office reaches it, on a copy of the
// demo folder: "&Les inn labdata" under "&Verktøy" while exchange files wait
// in the laboratory data folder, the sample list's "Å&pne labdatafil" with
// the mapping dialogs answered by typing into them, and the map registers of
// the sample list, where a changed tie is carried over to the samples.
#include "DemoProgram.h"
#include "WhenShown.h"

#include "laboratory/LabDataImport.h"
#include "laboratory/zvBrwTsnLab.h"
#include "laboratory/zvBrwTsnLabTilordne.h"
#include "laboratory/zvEdtTsnLabTilordne.h"
#include "laboratory/zvTilordne.h"
#include "laboratory/zvTilordneTabell.h"
#include "shell/AreaActions.h"

#include "core/TableRules.h"
#include "core/uGlobals.h"
#include "core/zvTableConst.h"
#include "framework/uGauge.h"
#include "framework/uHTML.h"
#include "office/ZipPackage.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTextBrowser>
#include <QTreeWidget>

#include <map>
#include <set>

using zv::db::TableDataSet;
using zv::sys::DialogButton;
using Stored = zv::test::StoredRecord;

namespace {

class LabImportInMainWindow : public zv::test::DemoProgram {
protected:
    void TearDown() override
    {
        SetShowHTMLRunner({});
        SetLabFileChooser({});
        DemoProgram::TearDown();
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

    // The list an outlook item opens in the main window's list panel.
    template <class List>
    List* openList(const char* action)
    {
        click(action);
        return shownList<List>();
    }

    // The row of the list whose field holds the value as stored, with its
    // sub-lists on it (as they are once the user pauses there).
    static void goToRow(TfrmBrowse& list, const char* field, const QString& value)
    {
        goTo(&list, field, value);
        list.FollowCurrentRow();
    }

    // An action of a window, triggered as its menu item or shortcut does.
    static void trigger(QWidget* window, const char* action)
    {
        auto* a = window->findChild<QAction*>(QString::fromLatin1(action));
        ASSERT_NE(a, nullptr) << action;
        ASSERT_TRUE(a->isEnabled()) << action;
        a->trigger();
    }

    // The record window a list opened, with the keyboard.
    template <class Form>
    static Form* recordWindow(TfrmBrowse& list)
    {
        auto* form = qobject_cast<Form*>(list.EditForm.data());
        EXPECT_NE(form, nullptr);
        if (form) {
            EXPECT_TRUE(zv::test::Activate(form));
        }
        return form;
    }

    // Types into the named edit of a window over what it holds, key by key,
    // and leaves it with Tab (or Return).
    static void type(QWidget* window, const char* name, const QString& text, bool byReturn = false)
    {
        auto* edit = window->findChild<QLineEdit*>(QString::fromLatin1(name));
        ASSERT_NE(edit, nullptr) << name;
        ASSERT_TRUE(edit->isEnabled()) << name;
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(QApplication::focusWidget(), byReturn ? Qt::Key_Return : Qt::Key_Tab);
    }

    QList<Stored> records(const char* table, const char* field = nullptr, const QString& value = {}) const
    {
        return stored(QString::fromLatin1(table),
                      [&](const Stored& r) { return !field || r.value(QString::fromLatin1(field)) == value; });
    }

    // The TABID of our code record T + KODE, as stored.
    QString tabIdOf(const char* t, const char* kode) const
    {
        const QList<Stored> codes = stored(QStringLiteral("NMK50"), [&](const Stored& r) {
            return r.value(QStringLiteral("T")) == QLatin1String(t) && r.value(QStringLiteral("KODE")).trimmed() == QLatin1String(kode);
        });
        EXPECT_EQ(codes.size(), 1) << t << kode;
        return codes.value(0).value(QStringLiteral("TABID"));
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
    // Each run that has messages opens its page of them.
    int pages = 0;
    QStringList pageTexts;
    SetShowHTMLRunner([&](TfrmHTML& preview) {
        pageTexts << preview.WebBrowser->toPlainText();
        ++pages;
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
    EXPECT_TRUE(texts.join(QLatin1Char('|')).contains(QStringLiteral("Kunne ikke pakke ut importfiler"))) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts.last().startsWith(QStringLiteral("Importen er ikke fullført."))) << texts.last().toStdString();
    EXPECT_TRUE(texts.last().contains(QStringLiteral("ZOR_DATA.003 ble ikke importert og ligger fortsatt i ")
                                      + QDir::toNativeSeparators(folder)))
        << texts.last().toStdString();
    EXPECT_TRUE(texts.last().contains(QStringLiteral("Ikke en zip-fil"))) << texts.last().toStdString();
    // The demo's series quote the customers' own references where an order
    // number of ours would stand: each good file's run asks for them to be
    // tied by hand.
    EXPECT_EQ(pages, 2);
    for (const QString& text : pageTexts) {
        EXPECT_TRUE(text.contains(QStringLiteral("Meldinger mottatt under import!")));
        EXPECT_TRUE(text.contains(QStringLiteral("Kontroller følgende data:")));
        EXPECT_TRUE(text.contains(QStringLiteral("Feil ved lesing av kontrollsiffer for ordre VV-2611!")))
            << text.toStdString();
    }

    // Both good files are kept under names of their own; the damaged one waits.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("ZOR_DATA.003")});
    const QStringList kept = QDir(QDir(folder).filePath(QStringLiteral("Imported"))).entryList(QDir::Files);
    EXPECT_EQ(kept.size(), 2) << kept.join(QLatin1Char(' ')).toStdString();
    for (const QString& name : kept)
        EXPECT_TRUE(name.endsWith(QStringLiteral(".zip"))) << name.toStdString();

    // The same file twice: every sample once, every analysis once.
    const QList<Stored> samples = records("NMK24", "LABID", QStringLiteral("3305"));
    ASSERT_FALSE(samples.empty());
    std::set<QString> keys, rows;
    for (const Stored& s : samples) {
        EXPECT_TRUE(keys.insert(s.value(QStringLiteral("AAR")) + s.value(QStringLiteral("JRNLNR")) + s.value(QStringLiteral("PRONR"))).second) << s.value(QStringLiteral("JRNLNR")).toStdString();
        for (const Stored& a : records("NMK241", "PRVID", s.value(QStringLiteral("PRVID"))))
            EXPECT_TRUE(rows.insert(a.value(QStringLiteral("PRVID")) + a.value(QStringLiteral("ANALYSE"))).second);
    }
    EXPECT_FALSE(rows.empty());

    // The damaged file still waits; without it nothing does.
    EXPECT_TRUE(labImportAction()->isVisible());
    ASSERT_TRUE(QFile::remove(QDir(folder).filePath(QStringLiteral("ZOR_DATA.003"))));
    EXPECT_FALSE(labImportAction()->isVisible());
}

// A file whose year table is missing stored nothing: it waits where it was.
// A file whose code table has a record without its id is put aside as
// Imported/LastErr.zip, and the closing message says it lies there. A file
// that is no zip gets its reason in Norwegian. Nothing is called done.
TEST_F(LabImportInMainWindow, LesInnLabdataTellsWhatWasNotImportedAndWhereEachFileLies)
{
    const QString folder = useOwnLabDataFolder();
    const QDir dir(folder);
    {
        const zv::office::ZipPackage demo = zv::office::ZipPackage::read(dir.filePath(QStringLiteral("ZOR_DATA.001")));
        zv::office::ZipPackage withoutYear;
        for (const QString& name : demo.names())
            if (!name.startsWith(QStringLiteral("ZOR20"), Qt::CaseInsensitive))
                withoutYear.setEntry(name, demo.entry(name));
        ASSERT_NE(withoutYear.names().size(), demo.names().size()) << "the demo file has a year table";
        ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("ZOR_DATA.001"))));
        withoutYear.write(dir.filePath(QStringLiteral("ZOR_DATA.002")));
    }
    {
        zv::test::DemoFolder lab(path(QStringLiteral("lab")));
        ASSERT_TRUE(lab.ok());
        setText(lab.path(), "NMK50", "NMK50", QStringLiteral("DDV    "), "TABID", QString());
        const QString yy = QDate::currentDate().toString(QStringLiteral("yy"));
        ASSERT_TRUE(QFile::rename(exchangeFile(lab.path(), QStringLiteral("VLAB"), yy + QStringLiteral("/108")),
                                  dir.filePath(QStringLiteral("ZOR_DATA.003"))));
    }
    QFile damaged(dir.filePath(QStringLiteral("ZOR_DATA.004")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("PK but no zip at all");
    damaged.close();
    QStringList pageTexts;
    SetShowHTMLRunner([&](TfrmHTML& preview) {
        pageTexts << preview.WebBrowser->toPlainText();
        return 0;
    });
    const int samplesBefore = int(records("NMK24").size());
    logIn();
    dialogs->answer(DialogButton::Yes);
    labImportAction()->trigger();

    const QStringList texts = dialogs->texts();
    const QString closing = texts.last();
    EXPECT_FALSE(texts.contains(QStringLiteral("Importen er fullført!")));
    EXPECT_TRUE(closing.startsWith(QStringLiteral("Importen er ikke fullført."))) << closing.toStdString();
    const QString native = QDir::toNativeSeparators(folder);
    EXPECT_TRUE(closing.contains(QStringLiteral("ZOR_DATA.002 ble ikke importert og ligger fortsatt i ") + native))
        << closing.toStdString();
    EXPECT_TRUE(closing.contains(QStringLiteral("Fant ikke årsfilen ZOR20"))) << closing.toStdString();
    EXPECT_TRUE(closing.contains(QStringLiteral("ZOR_DATA.003 ble ikke importert og er flyttet til ")
                                 + QDir::toNativeSeparators(dir.filePath(QStringLiteral("Imported/LastErr.zip")))))
        << closing.toStdString();
    EXPECT_TRUE(closing.contains(QStringLiteral("ZOR_DATA.004 ble ikke importert og ligger fortsatt i ") + native));
    EXPECT_TRUE(closing.contains(QStringLiteral("Ikke en zip-fil"))) << closing.toStdString();
    EXPECT_FALSE(texts.join(QLatin1Char('|')).contains(QStringLiteral("Not a zip")));
    // The message page of the run without the year table lists it too.
    EXPECT_TRUE(pageTexts.join(QLatin1Char('|')).contains(QStringLiteral("Fant ikke årsfilen ZOR20")))
        << pageTexts.join(QLatin1Char('|')).toStdString();

    // The files are where the message says; nothing was stored.
    EXPECT_EQ(dir.entryList(QDir::Files), (QStringList{QStringLiteral("ZOR_DATA.002"), QStringLiteral("ZOR_DATA.004")}));
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("Imported"))).entryList(QDir::Files),
              QStringList{QStringLiteral("LastErr.zip")});
    EXPECT_EQ(int(records("NMK24").size()), samplesBefore);
    EXPECT_TRUE(labImportAction()->isVisible()) << "the two files still wait";
}

// A file whose one sample's first answer names a code the laboratory's
// tables lack: the sample is stored with its other answers, the other sample
// whole, and the closing message says how much of the file was stored and
// what was not, in the numbers the tables and the report hold; the file
// waits. The report's failure line keeps the file name apart from the reason.
TEST_F(LabImportInMainWindow, APartlyImportedFileIsToldWithWhatWasStoredAndWhatWasNot)
{
    const QString folder = useOwnLabDataFolder();
    const QDir dir(folder);
    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("ZOR_DATA.001"))));
    const QString yy = QDate::currentDate().toString(QStringLiteral("yy"));
    {
        zv::test::DemoFolder lab(path(QStringLiteral("lab")));
        ASSERT_TRUE(lab.ok());
        TableDataSet work;
        work.setDatabaseName(lab.path());
        work.setTableName(QStringLiteral("NMK21.DBF"));
        work.open();
        ASSERT_TRUE(work.locate({QStringLiteral("PAAR"), QStringLiteral("JRNLNR"), QStringLiteral("PRVNR")},
                                {yy, QStringLiteral(" 108"), QStringLiteral("  1")}));
        work.edit();
        work.field(QStringLiteral("AN11")).setValue(QStringLiteral("9999"));
        work.post();
        work.close();
        ASSERT_TRUE(QFile::rename(exchangeFile(lab.path(), QStringLiteral("3305"), yy + QStringLiteral("/108")),
                                  dir.filePath(QStringLiteral("ZOR_DATA.005"))));
    }
    SetShowHTMLRunner([](TfrmHTML&) { return 0; });
    const auto ofSeries = [&] {
        return stored(QStringLiteral("NMK24"), [&](const Stored& r) {
            return r.value(QStringLiteral("LABID")) == QLatin1String("3305")
                   && r.value(QStringLiteral("JRNLNR")).trimmed() == QLatin1String("108");
        });
    };
    const auto answersOf = [&](const QList<Stored>& samples) {
        int answers = 0;
        for (const Stored& sample : samples)
            answers += int(records("NMK241", "PRVID", sample.value(QStringLiteral("PRVID"))).size());
        return answers;
    };
    const auto lastReport = [&] {
        QFile report(QDir(LocalPath).filePath(QStringLiteral("tsnlab.xml")));
        return report.open(QIODevice::ReadOnly) ? QString::fromLatin1(report.readAll()) : QString();
    };
    ASSERT_TRUE(ofSeries().isEmpty());
    logIn();
    const QString native = QDir::toNativeSeparators(folder);
    const QString partly = QStringLiteral("ZOR_DATA.005 ble bare delvis importert: 2 prøver og 7 svar ble lagret. "
                                          "Filen ligger fortsatt i ")
                           + native + QStringLiteral(". Dette ble ikke lagret:\r- Prøve ");

    dialogs->answer(DialogButton::Yes);
    labImportAction()->trigger();
    // The tables, the message and the report say the same.
    ASSERT_EQ(ofSeries().size(), 2);
    EXPECT_EQ(answersOf(ofSeries()), 7);
    QString closing = dialogs->texts().last();
    EXPECT_TRUE(closing.startsWith(QStringLiteral("Importen er ikke fullført."))) << closing.toStdString();
    EXPECT_TRUE(closing.contains(partly)) << closing.toStdString();
    EXPECT_TRUE(closing.contains(QStringLiteral(": 1 av 4 svar ble ikke lagret."))) << closing.toStdString();
    EXPECT_FALSE(closing.contains(QStringLiteral("ble ikke importert"))) << closing.toStdString();
    QString xml = lastReport();
    EXPECT_EQ(xml.count(QStringLiteral("<Prove ")), 2) << xml.toStdString();
    EXPECT_EQ(xml.count(QStringLiteral("<Analyse ")), 7) << xml.toStdString();
    EXPECT_EQ(xml.count(QStringLiteral("<Feil>")), 1) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral(": 1 av 4 svar ble ikke lagret.</Feil>"))) << xml.toStdString();
    EXPECT_TRUE(dir.exists(QStringLiteral("ZOR_DATA.005")));

    // Again, with a file that is no zip behind it: nothing stored twice,
    // each file told apart, and the report's failure line keeps the file's
    // name apart from the reason.
    QFile damaged(dir.filePath(QStringLiteral("ZOR_DATA.006")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("PK but no zip at all");
    damaged.close();
    dialogs->clear();
    dialogs->answer(DialogButton::Yes);
    labImportAction()->trigger();
    ASSERT_EQ(ofSeries().size(), 2);
    EXPECT_EQ(answersOf(ofSeries()), 7);
    closing = dialogs->texts().last();
    EXPECT_TRUE(closing.contains(partly)) << closing.toStdString();
    EXPECT_TRUE(closing.contains(QStringLiteral("ZOR_DATA.006 ble ikke importert og ligger fortsatt i ") + native
                                 + QStringLiteral(":\r- Kunne ikke pakke ut importfiler ")))
        << closing.toStdString();
    // The run's report tells of both files: ZOR_DATA.005's samples and its
    // failure, then ZOR_DATA.006's.
    xml = lastReport();
    EXPECT_EQ(xml.count(QStringLiteral("<Virksomhet ")), 1) << xml.toStdString();
    EXPECT_EQ(xml.count(QStringLiteral("<Prove ")), 2) << xml.toStdString();
    EXPECT_EQ(xml.count(QStringLiteral("<Analyse ")), 7) << xml.toStdString();
    EXPECT_EQ(xml.count(QStringLiteral("<Feil>")), 2) << xml.toStdString();
    EXPECT_LT(xml.indexOf(QStringLiteral(": 1 av 4 svar ble ikke lagret.</Feil>")),
              xml.indexOf(QStringLiteral("<Feil>Kunne ikke pakke ut importfiler ")))
        << xml.toStdString();
    EXPECT_TRUE(xml.endsWith(QStringLiteral("</Virksomhet>\n")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<Feil>Kunne ikke pakke ut importfiler ")
                             + QDir::toNativeSeparators(dir.filePath(QStringLiteral("ZOR_DATA.006")))
                             + QStringLiteral(": Ikke en zip-fil</Feil>\n")))
        << xml.toStdString();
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

// "Avbryt" in the progress window stops the run: nothing of the file is
// taken as done, so it waits in the folder for the next run.
TEST_F(LabImportInMainWindow, AvbrytInTheProgressWindowStopsTheRunAndTheFileWaits)
{
    const QString folder = useOwnLabDataFolder();
    SetShowHTMLRunner([](TfrmHTML&) { return 0; });
    logIn();
    QString caption;
    WhenShown progress(QStringLiteral("frmGauge"), [&](QWidget* w) {
        caption = w->windowTitle();
        auto* cancel = static_cast<TfrmGauge*>(w)->bCancel;
        EXPECT_TRUE(cancel->isVisible());
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    dialogs->answer(DialogButton::Yes);
    labImportAction()->trigger();
    EXPECT_EQ(progress.shown(), 1);
    EXPECT_EQ(caption, QStringLiteral("Importerer prøver..."));
    const QStringList texts = dialogs->texts();
    EXPECT_TRUE(texts.last().startsWith(QStringLiteral("Importen er ikke fullført."))) << texts.last().toStdString();
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath(QStringLiteral("ZOR_DATA.001"))));
    EXPECT_TRUE(QDir(QDir(folder).filePath(QStringLiteral("Imported"))).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(labImportAction()->isVisible());
    // The report of the run says it was stopped.
    QFile report(QDir(LocalPath).filePath(QStringLiteral("tsnlab.xml")));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    EXPECT_TRUE(report.readAll().contains("<Feil>Importen ble avbrutt.</Feil>"));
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

    const QString dv = tabIdOf("D", "DV");
    bool tiedCode = false;
    for (const Stored& t : records("NMKK50", "LABID", QStringLiteral("VLAB")))
        if (t.value(QStringLiteral("KODE")).trimmed() == QLatin1String("DV")) {
            EXPECT_EQ(t.value(QStringLiteral("TILID")), dv);
            EXPECT_EQ(t.value(QStringLiteral("TEKST")).trimmed(), QStringLiteral("Vann fra ledningsnett"));
            tiedCode = true;
        }
    EXPECT_TRUE(tiedCode);
    const auto ties = records("NMKK51", "LABID", QStringLiteral("VLAB"));
    ASSERT_EQ(ties.size(), 1);
    EXPECT_EQ(ties[0].value(QStringLiteral("TILID")), QStringLiteral(" 100101"));
    const auto samples = records("NMK24", "LABID", QStringLiteral("VLAB"));
    ASSERT_EQ(samples.size(), 2);
    for (const Stored& s : samples) {
        EXPECT_EQ(s.value(QStringLiteral("VIRID")), QStringLiteral(" 100101"));
        EXPECT_EQ(s.value(QStringLiteral("ORG_VIRID")), QStringLiteral(" 100101"));
    }
    // The file stays where the user keeps it.
    EXPECT_TRUE(QFile::exists(zip));
}

// A laboratory addressee without its id gives a tie without a key: the tie
// the user makes in the mapping dialog is refused with the key's message
// (the rules of the tie table, whatever writes it), no tie row is written,
// and the import says no more than that about it.
TEST_F(LabImportInMainWindow, ATieWithoutTheLaboratorysIdIsRefusedAndNoTieIsStored)
{
    zv::test::DemoFolder lab(path(QStringLiteral("lab")));
    ASSERT_TRUE(lab.ok());
    setText(lab.path(), "NMKADR", "VIRID", QStringLiteral(" 100101"), "VIRID", QString());
    const QString yy = QDate::currentDate().toString(QStringLiteral("yy"));
    const QString zip = exchangeFile(lab.path(), QStringLiteral("VLAB"), yy + QStringLiteral("/108"));
    SetLabFileChooser([&](QWidget*) { return zip; });
    SetShowHTMLRunner([](TfrmHTML&) { return 0; });
    WhenShown adrDialog(QStringLiteral("frmTilordne"), [&](QWidget* w) {
        auto* dialog = static_cast<TfrmTilordne*>(w);
        auto* search = windowOf<QLineEdit>(dialog, "edSok");
        search->selectAll();
        QTest::keyClicks(search, QStringLiteral("hønefoss vann"));
        QTest::keyClick(search, Qt::Key_Return);
        QTest::keyClick(windowOf<QTableView>(dialog, "dgRegister"), Qt::Key_Return);
    });
    ASSERT_TRUE(records("NMKK51", "LABID", QStringLiteral("VLAB")).isEmpty());

    logIn();
    auto* list = openList<TfrmBrwTsnLab>("acMhvProver");
    ASSERT_NE(list, nullptr);
    dialogs->clear();
    trigger(list, "acOpenImport");
    ASSERT_GE(adrDialog.shown(), 1);
    const QString title = FieldTitle("NMKK51.DBF", QStringLiteral("FRAID"));
    EXPECT_TRUE(dialogs->texts().contains(EmptyKeyText(title.isEmpty() ? QStringLiteral("FRAID") : title)))
        << shownTexts().toStdString();
    for (const QString& text : dialogs->texts())
        EXPECT_FALSE(text.contains(QStringLiteral("Kunne ikke låse posten"))) << text.toStdString();
    EXPECT_TRUE(records("NMKK51", "LABID", QStringLiteral("VLAB")).isEmpty());
}

// "&Avbryt og lukk" in a mapping dialog stops the whole import once the user
// confirms it: nothing of the file is stored, and the user is told why.
TEST_F(LabImportInMainWindow, AvbrytOgLukkInTheCodeDialogStopsTheImport)
{
    zv::test::DemoFolder lab(path(QStringLiteral("lab")));
    ASSERT_TRUE(lab.ok());
    setText(lab.path(), "NMK50", "NMK50", QStringLiteral("DDV    "), "TEKST", QStringLiteral("Vann fra ledningsnett"));
    const QString yy = QDate::currentDate().toString(QStringLiteral("yy"));
    const QString zip = exchangeFile(lab.path(), QStringLiteral("VLAB"), yy + QStringLiteral("/108"));
    SetLabFileChooser([&](QWidget*) { return zip; });
    SetShowHTMLRunner([](TfrmHTML&) { return 0; });
    WhenShown codeDialog(QStringLiteral("frmTilordneTabell"), [&](QWidget* w) {
        dialogs->answer(DialogButton::Yes);   // "Er du sikker på at du vil avbryte importen?"
        QTest::mouseClick(windowOf<QPushButton>(w, "btnAvbryt"), Qt::LeftButton);
    });
    WhenShown adrDialog(QStringLiteral("frmTilordne"), [](QWidget* w) { static_cast<QDialog*>(w)->reject(); });

    logIn();
    auto* list = openList<TfrmBrwTsnLab>("acMhvProver");
    ASSERT_NE(list, nullptr);
    trigger(list, "acOpenImport");
    EXPECT_EQ(codeDialog.shown(), 1);
    EXPECT_EQ(adrDialog.shown(), 0);
    const QString texts = dialogs->texts().join(QLatin1Char('|'));
    EXPECT_TRUE(texts.contains(QStringLiteral("Er du sikker på at du vil avbryte importen?"))) << texts.toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Tabeller er ikke korrekt importert!"))) << texts.toStdString();
    EXPECT_TRUE(records("NMK24", "LABID", QStringLiteral("VLAB")).isEmpty());
    EXPECT_TRUE(records("NMKK51", "LABID", QStringLiteral("VLAB")).isEmpty());
}

TEST_F(LabImportInMainWindow, AChangedAddresseeTieIsCarriedOverToTheImportedSamples)
{
    std::map<QString, QString> othersBefore;   // PRVID -> VIRID of the other laboratory addressee's samples
    for (const Stored& s : records("NMK24", "ORG_VIRID", QStringLiteral("   5502")))
        othersBefore[s.value(QStringLiteral("PRVID"))] = s.value(QStringLiteral("VIRID"));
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
    EXPECT_EQ(records("NMKK51", "FRAID", QStringLiteral("   5501")).size(), 1);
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
    EXPECT_EQ(records("NMKK51", "FRAID", QStringLiteral("   5501")).at(0).value(QStringLiteral("TILID")), QStringLiteral(" 100106"));
    const auto moved = records("NMK24", "ORG_VIRID", QStringLiteral("   5501"));
    ASSERT_EQ(moved.size(), 2);
    for (const Stored& s : moved)
        EXPECT_EQ(s.value(QStringLiteral("VIRID")), QStringLiteral(" 100106"));
    // The other laboratory addressee's samples stay where they were.
    std::map<QString, QString> othersAfter;
    for (const Stored& s : records("NMK24", "ORG_VIRID", QStringLiteral("   5502")))
        othersAfter[s.value(QStringLiteral("PRVID"))] = s.value(QStringLiteral("VIRID"));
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
    const QString bake = tabIdOf("D", "BAKE");
    EXPECT_EQ(records("NMKK50", "FRAID", QStringLiteral("    301")).at(0).value(QStringLiteral("TILID")), bake);
    const auto moved = records("NMK24", "ORG_MATID", QStringLiteral("    301"));
    ASSERT_FALSE(moved.empty());
    for (const Stored& s : moved)
        EXPECT_EQ(s.value(QStringLiteral("MATERIALE")), bake);
    EXPECT_EQ(dialogs->texts().value(1), QString::number(moved.size()) + QStringLiteral(" poster er oppdatert!"));
}

} // namespace

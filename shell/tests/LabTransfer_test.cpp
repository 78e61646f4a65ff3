// The transfer of answered series as the laboratory runs it on a copy of the
// demo folder: "Overføring av besvarte" on the main window's laboratory page
// opens "Lab-rapporter", "Start" runs it. The demo's series stand in every
// status: an approved answered one goes with its reply letter filed in the
// archive as a PDF, one transferred last run leaves the samples in work, a
// temporary answer gets its letter, the written one moves without a letter.
// When the letter's PDF cannot be made or filed, that series is left as it
// was and the log says why; a later run transfers it without doubling a
// row. The paper copy goes through the print dialog apart from the archive.
#include "DemoProgram.h"
#include "WhenShown.h"

#include "laboratory/zvBrwLab.h"
#include "laboratory/zvDlgOverforing.h"

#include "core/ArchiveDocumentPath.h"
#include "core/zvTableConst.h"
#include "framework/PrintLibraries.h"
#include "framework/uPrintDlg.h"
#include "db/GridModel.h"
#include "db/TableDataSet.h"
#include "sys/testing/RecordingShell.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

#include <algorithm>

namespace {

using zv::test::StoredRecord;

class LabTransfer : public zv::test::DemoProgram {
protected:
    void SetUp() override
    {
        DemoProgram::SetUp();
        // A year's first transfer makes its table through the table-check library.
        ASSERT_TRUE(LoadCheckDll(QStringLiteral(ZV_BIN_DIR "/zvcheck")));
        // The reply-letter library of the build makes the letters.
        setVariable("ZORVO_SYSTEM_DIR", QByteArray(ZV_BIN_DIR));
        SetPrintDialogRunner([this](TfrmPrintDlg&) {
            ++paperDialogs;
            return int(QDialog::Rejected);
        });
        yy = QDate::currentDate().toString(QStringLiteral("yy"));
    }

    void TearDown() override
    {
        SetPrintDialogRunner({});
        FreeSvarDll();
        DemoProgram::TearDown();
    }

    void start()
    {
        logIn();
        DocPath = demo->filePath(QStringLiteral("Dokumenter"));
        dialogs->answerInput(QStringLiteral("torgh"));
        main->UtvidetMeny1->trigger();
        dialogs->clear();
    }

    // "Overføring av besvarte", "Start" (with "Ta med svar som ble skrevet
    // sist på nytt" ticked when asked), then "Lukk": the run's log.
    QStringList run(bool writeLastAgain = false)
    {
        QStringList log;
        WhenShown dialog(QStringLiteral("frmDlgOverforing"), [&](QWidget* w) {
            auto* dlg = static_cast<TfrmDlgOverforing*>(w);
            counted = w->findChild<QLabel*>(QStringLiteral("lblAntall"))->text();
            if (writeLastAgain) w->findChild<QCheckBox*>(QStringLiteral("cbTaMedSiste"))->setChecked(true);
            QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("BitBtn1")), Qt::LeftButton);
            log = dlg->LogLines();
            finished = w->findChild<QLabel*>(QStringLiteral("lblAntall"))->text();
            QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("BitBtn2")), Qt::LeftButton);
        });
        click("acSvarbrev");
        EXPECT_EQ(dialog.shown(), 1);
        return log;
    }

    // A row of this year's series `jrnlnr` (as stored: " 108").
    std::function<bool(const StoredRecord&)> ofSeries(const char* jrnlnr) const
    {
        return [this, jrnlnr](const StoredRecord& r) {
            return r.value(QStringLiteral("PAAR")) == yy && r.value(QStringLiteral("JRNLNR")) == QLatin1String(jrnlnr);
        };
    }
    StoredRecord series(const char* jrnlnr) const
    {
        const QList<StoredRecord> rows = stored(QStringLiteral("NMKJR"), ofSeries(jrnlnr));
        EXPECT_EQ(rows.size(), 1) << jrnlnr;
        return rows.value(0);
    }
    int samplesInWork(const char* jrnlnr) const { return int(stored(QStringLiteral("NMK21"), ofSeries(jrnlnr)).size()); }
    QList<StoredRecord> samplesOfYear(const char* jrnlnr) const
    {
        return stored(QStringLiteral("NMK20") + yy, ofSeries(jrnlnr));
    }
    QList<StoredRecord> invoiceLines(const char* faktnr) const
    {
        return stored(QStringLiteral("NMK85"), [&](const StoredRecord& r) {
            return r.value(QStringLiteral("FAKTNR")) == QLatin1String(faktnr) && r.value(QStringLiteral("AAR")) == QLatin1String("//")
                   && r.value(QStringLiteral("PAAR")) == yy;
        });
    }
    QList<StoredRecord> letterCards(const char* jrnlnr) const
    {
        return stored(QStringLiteral("NMK01"), [&](const StoredRecord& r) {
            return r.value(QStringLiteral("TIDLNR")).trimmed() == QString::fromLatin1(jrnlnr).trimmed()
                   && r.value(QStringLiteral("TIDLAAR")) == yy && r.value(QStringLiteral("ARKTYP")) == QLatin1String("L");
        });
    }
    QString pdfOf(const StoredRecord& card) const
    {
        return ArchiveDocumentPath(DocPath, card.value(QStringLiteral("AAR")), card.value(QStringLiteral("JRNLNR")),
                                   QDate::fromString(card.value(QStringLiteral("REGDATO")), QStringLiteral("yyyyMMdd")),
                                   ArchiveExt::Pdf);
    }
    // The archive PDF of the next card the journal numbers today.
    QString nextLetterPdf()
    {
        int last = 0;
        for (const StoredRecord& card : stored(QStringLiteral("NMK01"), [this](const StoredRecord& r) {
                 return r.value(QStringLiteral("AAR")) == yy;
             }))
            last = std::max(last, card.value(QStringLiteral("JRNLNR")).trimmed().toInt());
        blockedPdf = ArchiveDocumentPath(DocPath, yy, QString::number(last + 1), QDate::currentDate(), ArchiveExt::Pdf);
        return blockedPdf;
    }
    static bool logHas(const QStringList& log, const QString& text)
    {
        for (const QString& line : log)
            if (line.contains(text)) return true;
        return false;
    }

    QString yy, counted, finished, blockedPdf;
    int paperDialogs = 0;
    zv::sys::RecordingShell shell;
    zv::sys::ScopedShell shellInstalled{shell};
};

TEST_F(LabTransfer, ARunTransfersTheApprovedSeriesWithItsArchivedLetterAndFinishesLastRunsSeries)
{
    start();
    const int yearSamplesOf108 = int(samplesOfYear(" 108").size());
    ASSERT_EQ(yearSamplesOf108, 0);
    const QStringList log = run();
    const QString all = log.join(QLatin1Char('\n'));
    EXPECT_TRUE(counted.startsWith(QStringLiteral("Det er "))) << counted.toStdString();
    EXPECT_EQ(finished, QStringLiteral("Ferdig!"));
    EXPECT_TRUE(log.value(0).startsWith(QStringLiteral("Overføring av besvarte "))) << all.toStdString();

    // The approved series: its samples copied, still in work until the next run.
    EXPECT_EQ(series(" 108").value(QStringLiteral("BESVART")), QStringLiteral("O")) << all.toStdString();
    EXPECT_EQ(samplesOfYear(" 108").size(), 2);
    EXPECT_EQ(samplesInWork(" 108"), 2);
    const QList<StoredRecord> lines = invoiceLines("0108");
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].value(QStringLiteral("REKV")), QStringLiteral("100101"));
    EXPECT_EQ(lines[0].value(QStringLiteral("LEVERAND")), QStringLiteral("100101"));
    EXPECT_EQ(lines[0].value(QStringLiteral("TYPE")), QStringLiteral("F"));
    EXPECT_EQ(lines[0].value(QStringLiteral("PAAR")), yy);
    EXPECT_TRUE(lines[0].value(QStringLiteral("TEKST")).startsWith(QStringLiteral("BESVARTE ANALYSER ")));
    const QList<StoredRecord> cards = letterCards(" 108");
    ASSERT_EQ(cards.size(), 1);
    EXPECT_EQ(cards[0].value(QStringLiteral("OVERSKRIFT")).trimmed(), QStringLiteral("ANALYSERAPPORT"));
    EXPECT_EQ(cards[0].value(QStringLiteral("INNUT")), QStringLiteral("U"));
    EXPECT_EQ(cards[0].value(QStringLiteral("REKV")), QStringLiteral("100101"));
    EXPECT_EQ(cards[0].value(QStringLiteral("SAKSBEH")), zv::test::DemoFolder::userCode());
    EXPECT_EQ(cards[0].value(QStringLiteral("JRNLNR")).size(), 5);
    QFile pdf(pdfOf(cards[0]));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly)) << pdf.fileName().toStdString();
    EXPECT_TRUE(pdf.read(5).startsWith("%PDF-"));

    // Written earlier: moved without a letter, invoiced by its own type.
    EXPECT_EQ(series(" 113").value(QStringLiteral("BESVART")), QStringLiteral("O")) << all.toStdString();
    EXPECT_TRUE(letterCards(" 113").isEmpty());
    ASSERT_EQ(invoiceLines("0113").size(), 1);
    EXPECT_EQ(invoiceLines("0113")[0].value(QStringLiteral("TYPE")), QStringLiteral("K"));
    // Transferred last run: out of the samples in work, kept in the year's table.
    EXPECT_EQ(series(" 111").value(QStringLiteral("BESVART")), QStringLiteral("F"));
    EXPECT_EQ(samplesInWork(" 111"), 0);
    EXPECT_EQ(samplesOfYear(" 111").size(), 2);
    EXPECT_TRUE(logHas(log, QStringLiteral("Overført sist. Fjernes fra prøver under arbeid.")));
    // A temporary answer: its letter filed; the one sent last run back under work.
    EXPECT_EQ(series(" 109").value(QStringLiteral("BESVART")), QStringLiteral("m"));
    ASSERT_EQ(letterCards(" 109").size(), 1);
    EXPECT_EQ(letterCards(" 109")[0].value(QStringLiteral("OVERSKRIFT")).trimmed(), QStringLiteral("MIDL. ANALYSERAPPORT"));
    EXPECT_EQ(series(" 110").value(QStringLiteral("BESVART")), QStringLiteral("U"));
    EXPECT_EQ(series(" 110").value(QStringLiteral("SVARDATO")), QString());
    // Invoicing type "I" gets no line; unanswered series stay as they were.
    EXPECT_TRUE(invoiceLines("0110").isEmpty());
    EXPECT_EQ(series(" 114").value(QStringLiteral("BESVART")), QStringLiteral("U"));

    // The paper copies were offered apart (and cancelled here); the log was
    // saved and opened.
    EXPECT_EQ(paperDialogs, 2);
    ASSERT_EQ(shell.opened.size(), 1u);
    QFile saved(shell.opened[0].toLocalFile());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // Its name is this workstation's and this process's: never one shared name.
    const QRegularExpression name(QStringLiteral("^overf-[A-Za-z0-9_-]+-") + QString::number(QCoreApplication::applicationPid())
                                  + QStringLiteral("\\.txt$"));
    EXPECT_TRUE(name.match(QFileInfo(saved).fileName()).hasMatch()) << QFileInfo(saved).fileName().toStdString();
    EXPECT_TRUE(QString::fromUtf8(saved.readAll()).contains(QStringLiteral("svarbrev. Overføres til \"Besvarte hittil i år\"")));
}

// Why the letter could not be had, and how it is mended for the next run.
struct TLetterFailure {
    const char* name;
    std::function<void()> breakIt;
    std::function<void()> mendIt;
    const char* logged;
};

TEST_F(LabTransfer, ASeriesWhoseLetterFailsIsLeftAsItWasAndGoesWholeInTheNextRun)
{
    const TLetterFailure failures[] = {
        {"the reply-letter library is missing",
         [this] { setVariable("ZORVO_SYSTEM_DIR", makeFolder(QStringLiteral("tom")).toUtf8()); },
         [this] { setVariable("ZORVO_SYSTEM_DIR", QByteArray(ZV_BIN_DIR)); },
         "svarbrevet kunne ikke lages som PDF"},
        {"the letter's folder cannot be made",
         [] {
             // A file where this month's document folder goes; the folder the
             // demo has there is put aside.
             const QString month = QDir(DocPath).filePath(QDate::currentDate().toString(QStringLiteral("yyyy/MM")));
             QDir().mkpath(QFileInfo(month).path());
             QDir().rename(month, month + QStringLiteral(".bak"));
             QFile block(month);
             ASSERT_TRUE(block.open(QIODevice::WriteOnly));
         },
         [] {
             const QString month = QDir(DocPath).filePath(QDate::currentDate().toString(QStringLiteral("yyyy/MM")));
             QFile::remove(month);
             QDir().rename(month + QStringLiteral(".bak"), month);
         },
         "Kunne ikke lagre svarbrev"},
        {"the letter's archive PDF cannot be written",
         // A folder where the next card's PDF goes: found only when the
         // card has its number, after the samples and the invoice line.
         [this] { ASSERT_TRUE(QDir().mkpath(nextLetterPdf())); }, [this] { ASSERT_TRUE(QDir().rmdir(blockedPdf)); },
         "Kunne ikke lagre svarbrev"},
    };
    for (const TLetterFailure& f : failures) {
        SCOPED_TRACE(f.name);
        start();
        f.breakIt();
        const QStringList log = run();
        EXPECT_TRUE(logHas(log, QStringLiteral(" 108 Ikke overført: ")) && logHas(log, QString::fromUtf8(f.logged)))
            << log.join(QLatin1Char('\n')).toStdString();
        // Nothing marked, nothing removed, nothing of it written, no card
        // without its letter; the dialog's last words say so.
        EXPECT_EQ(series(" 108").value(QStringLiteral("BESVART")), QStringLiteral("B"));
        EXPECT_EQ(samplesInWork(" 108"), 2);
        EXPECT_TRUE(letterCards(" 108").isEmpty());
        EXPECT_TRUE(samplesOfYear(" 108").isEmpty());
        EXPECT_TRUE(invoiceLines("0108").isEmpty());
        EXPECT_EQ(finished, QStringLiteral("2 serier ble ikke overført. Se årsaken i loggen."));
        EXPECT_EQ(series(" 109").value(QStringLiteral("BESVART")), QStringLiteral("M"));
        EXPECT_TRUE(letterCards(" 109").isEmpty());
        // A series that needs no letter went its way.
        EXPECT_EQ(series(" 113").value(QStringLiteral("BESVART")), QStringLiteral("O"));
        ASSERT_EQ(shell.opened.size(), 1u) << "the log is saved whatever happened";

        f.mendIt();
        FreeSvarDll();
        const QStringList again = run();
        EXPECT_EQ(finished, QStringLiteral("Ferdig!"));
        EXPECT_EQ(series(" 108").value(QStringLiteral("BESVART")), QStringLiteral("O")) << again.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(letterCards(" 108").size(), 1);
        EXPECT_EQ(invoiceLines("0108").size(), 1);
        EXPECT_EQ(invoiceLines("0113").size(), 1);
        EXPECT_EQ(samplesOfYear(" 108").size(), 2);
        EXPECT_EQ(series(" 113").value(QStringLiteral("BESVART")), QStringLiteral("F"));
        EXPECT_EQ(samplesInWork(" 113"), 0);

        // Written again with the tick: the same invoice line, a new letter.
        run(true);
        EXPECT_EQ(invoiceLines("0108").size(), 1);
        EXPECT_EQ(samplesOfYear(" 108").size(), 2);
        EXPECT_EQ(letterCards(" 108").size(), 2);
        EXPECT_EQ(samplesInWork(" 108"), 2);

        main.reset();
        shell.opened.clear();
        useFreshDemoFolder(path(QStringLiteral("data") + QString::number(&f - failures)));
    }
}

// A series whose row another station holds is not begun: nothing of it is
// written, the log names the lock, and the dialog's last words count it.
// Once the row is free the next run transfers it whole, each row once.
TEST_F(LabTransfer, ASeriesHeldByAnotherStationIsNotBegunAndGoesWholeOnceFree)
{
    start();
    auto other = xb::Cursor::open(demo->filePath(QStringLiteral("NMKJR.DBF")).toStdString());
    xb::Table& t = other->table();
    uint32_t held = 0;
    for (bool ok = other->first(); ok && !held; ok = other->next())
        if (QString::fromStdString(t.fieldValue(other->record(), t.schema().find("PAAR")).str) == yy
            && t.fieldValue(other->record(), t.schema().find("JRNLNR")).str == " 108")
            held = other->recno();
    ASSERT_NE(held, 0u);
    ASSERT_TRUE(t.lockRecord(held));

    const QStringList log = run();
    t.unlockRecord(held);
    EXPECT_TRUE(logHas(log, QStringLiteral(" 108 Ikke overført: ")) && logHas(log, QStringLiteral("er låst av en annen bruker")))
        << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(finished, QStringLiteral("1 serie ble ikke overført. Se årsaken i loggen."));
    EXPECT_EQ(series(" 108").value(QStringLiteral("BESVART")), QStringLiteral("B"));
    EXPECT_TRUE(samplesOfYear(" 108").isEmpty());
    EXPECT_TRUE(invoiceLines("0108").isEmpty());
    EXPECT_TRUE(letterCards(" 108").isEmpty());
    EXPECT_EQ(paperDialogs, 1) << "only the temporary answer's paper copy";
    // The other series went their way.
    EXPECT_EQ(series(" 109").value(QStringLiteral("BESVART")), QStringLiteral("m"));
    EXPECT_EQ(series(" 113").value(QStringLiteral("BESVART")), QStringLiteral("O"));

    run();
    EXPECT_EQ(finished, QStringLiteral("Ferdig!"));
    EXPECT_EQ(series(" 108").value(QStringLiteral("BESVART")), QStringLiteral("O"));
    EXPECT_EQ(samplesOfYear(" 108").size(), 2);
    EXPECT_EQ(invoiceLines("0108").size(), 1);
    EXPECT_EQ(letterCards(" 108").size(), 1);
}

// The series list open behind the run shows every series' new status as
// soon as the dialog closes, without a record window opened in between.
TEST_F(LabTransfer, TheSeriesListShowsTheNewStatusesRightAfterTheRun)
{
    start();
    click("acSeries");
    auto* list = shownList<TfrmBrwLab>();
    ASSERT_NE(list, nullptr);
    zv::db::TableDataSet& t = *list->ListTable();
    ASSERT_TRUE(t.locate({QStringLiteral("PAAR"), QStringLiteral("JRNLNR")}, {yy, QStringLiteral(" 108")}));
    zv::db::GridModel& model = *list->Model();
    const int status = int(model.columns().indexOf(QStringLiteral("BESVART")));
    ASSERT_GE(status, 0);
    const auto shown = [&] { return model.index(model.rowOf(t.bookmark()), status).data().toString(); };
    const QString before = shown();
    EXPECT_EQ(t.field(QStringLiteral("BESVART")).asString(), QStringLiteral("B"));

    run();
    EXPECT_EQ(series(" 108").value(QStringLiteral("BESVART")), QStringLiteral("O"));
    EXPECT_EQ(t.field(QStringLiteral("BESVART")).asString(), QStringLiteral("O"));
    EXPECT_NE(shown(), before);
    EXPECT_EQ(shown(), t.field(QStringLiteral("BESVART")).displayText());
    EXPECT_EQ(list->EditForm.data(), nullptr) << "no record window opened";
}

// In server mode the year's table is made on the server's machine: a run in a
// year whose table the database lacks writes nothing of the series, and says
// why in its log, once for each series, without a message on top.
TEST_F(LabTransfer, OnTheServerARunWithoutTheYearsTableSaysInItsLogThatTheTableIsMadeThere)
{
    std::unique_ptr<zv::test::ServedStation> own;
    if (!station) {
        own = std::make_unique<zv::test::ServedStation>(demo->path());
        ASSERT_TRUE(own->ok());
    }
    const QString year = QStringLiteral("NMK20") + yy;
    for (const char* ext : {".DBF", ".CDX", ".FPT"})
        ASSERT_TRUE(QFile::remove(demo->filePath(year + QLatin1String(ext))));
    start();
    const QStringList log = run();
    const QString told = QStringLiteral(" 108 Ikke overført: Dette gjøres på databaseserveren: Tabellen %1.DBF finnes ikke i "
                                        "databasen på serveren, og den lages i datamappen der.")
                             .arg(year);
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [&](const QString& line) { return line.contains(told); }), 1)
        << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(shownTexts().contains(QStringLiteral("databaseserveren"))) << shownTexts().toStdString();
    EXPECT_EQ(series(" 108").value(QStringLiteral("BESVART")), QStringLiteral("B"));
    EXPECT_EQ(samplesInWork(" 108"), 2);
    EXPECT_TRUE(letterCards(" 108").isEmpty());
    EXPECT_FALSE(QFileInfo::exists(demo->filePath(year + QStringLiteral(".DBF"))));
}

// A year's table left read-only stops the run before it writes anything:
// one message in the log, no question of the table checks, every table as
// it was and the table still read-only; once writable, the run goes whole.
TEST_F(LabTransfer, AReadOnlyYearTableStopsTheRunBeforeAnythingIsWritten)
{
    // A served table's file modes are the server's: the tests' server runs
    // as root, which writes whatever the modes say.
    if (qEnvironmentVariableIntValue("ZV_TEST_SERVER") == 1)
        GTEST_SKIP() << "the server writes as root here; file modes are checked in the local run";
    const QString year = QStringLiteral("NMK20") + yy;
    const QStringList tables = {QStringLiteral("NMKJR"), QStringLiteral("NMK21"), year, QStringLiteral("NMK01"),
                                QStringLiteral("NMK85")};
    auto everything = [&] {
        QList<QList<StoredRecord>> rows;
        for (const QString& t : tables) rows << stored(t);
        return rows;
    };
    const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    start();
    for (const char* ext : {".DBF", ".CDX"})
        ASSERT_TRUE(QFile::setPermissions(demo->filePath(year + QLatin1String(ext)), readOnly));
    const auto before = everything();
    const QStringList log = run();
    const QString told = QStringLiteral("Overføringen stoppet: Årets prøvetabell ") + year
                         + QStringLiteral(".DBF er skrivebeskyttet (") + year
                         + QStringLiteral(".DBF), så prøvene kan ikke overføres dit. Ingenting er overført eller endret.");
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [&](const QString& line) { return line.startsWith(told); }), 1)
        << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(finished, QStringLiteral("Overføringen stoppet. Se årsaken i loggen."));
    EXPECT_TRUE(dialogs->texts().isEmpty()) << shownTexts().toStdString();
    EXPECT_EQ(paperDialogs, 0);
    EXPECT_TRUE(everything() == before);
    for (const char* ext : {".DBF", ".CDX"})
        EXPECT_EQ(QFileInfo(demo->filePath(year + QLatin1String(ext))).permissions() & QFileDevice::WriteOwner, 0)
            << ext;

    for (const char* ext : {".DBF", ".CDX"})
        ASSERT_TRUE(QFile::setPermissions(demo->filePath(year + QLatin1String(ext)), readOnly | QFileDevice::WriteOwner));
    run();
    EXPECT_EQ(series(" 108").value(QStringLiteral("BESVART")), QStringLiteral("O")) << finished.toStdString();
    EXPECT_EQ(samplesOfYear(" 108").size(), 2);
}

TEST_F(LabTransfer, NoSeriesInWorkLeavesStartDisabled)
{
    start();
    // Every sample in work removed, as another program might have done.
    {
        auto cursor = xb::Cursor::open(demo->filePath(QStringLiteral("NMK21.DBF")).toStdString());
        for (bool ok = cursor->first(); ok; ok = cursor->next()) cursor->setDeleted(cursor->recno(), true);
    }
    bool startEnabled = true;
    WhenShown dialog(QStringLiteral("frmDlgOverforing"), [&](QWidget* w) {
        counted = w->findChild<QLabel*>(QStringLiteral("lblAntall"))->text();
        startEnabled = w->findChild<QPushButton*>(QStringLiteral("BitBtn1"))->isEnabled();
        static_cast<QDialog*>(w)->reject();
    });
    click("acSvarbrev");
    ASSERT_EQ(dialog.shown(), 1);
    EXPECT_EQ(counted, QStringLiteral("Det er 0 prøver under arbeid som skal gjennomgås."));
    EXPECT_FALSE(startEnabled);
}

// The dialog before and after a run, for a look by eye. Run on a display
// with ZV_SCREENSHOT_DIR set; skipped otherwise.
TEST_F(LabTransfer, ScreensOfTheTransferDialog)
{
    const QString out = qEnvironmentVariable("ZV_SCREENSHOT_DIR");
    if (out.isEmpty())
        GTEST_SKIP() << "ZV_SCREENSHOT_DIR not set";
    start();
    WhenShown dialog(QStringLiteral("frmDlgOverforing"), [&](QWidget* w) {
        w->grab().save(QDir(out).filePath(QStringLiteral("transfer-before.png")));
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("BitBtn1")), Qt::LeftButton);
        w->grab().save(QDir(out).filePath(QStringLiteral("transfer-after.png")));
        static_cast<QDialog*>(w)->reject();
    });
    click("acSvarbrev");
    ASSERT_EQ(dialog.shown(), 1);
    QFile log(shell.opened.at(0).toLocalFile());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    QFile copy(QDir(out).filePath(QStringLiteral("overf.txt")));
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write(log.readAll());
    const QList<StoredRecord> cards = letterCards(" 108");
    ASSERT_EQ(cards.size(), 1);
    QFile::copy(pdfOf(cards[0]), QDir(out).filePath(QStringLiteral("letter-108.pdf")));
}

} // namespace

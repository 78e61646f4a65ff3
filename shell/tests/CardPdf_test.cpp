// The archive card's PDF and scanned documents as a user of the office works
// them from the main window, on a copy of the demo folder: the PDF of a
// card's letter made by LibreOffice, opened and deleted; a failing
// conversion that says so; a letter scanned page by page into the card's PDF
// and into its attachment archive (from SANE's own test scanner, skipped
// where that is not installed); a main document taken from a file; the
// commands offered by what the card holds.
#include "JournalCards.h"
#include "WhenShown.h"

#include "archive/zvBrwArkivMain.h"
#include "archive/zvEdtArkiv.h"
#include "core/ArchiveDocumentPath.h"

#include "db/GridModel.h"
#include "office/ZipArchive.h"
#include "office/testing/RecordingWordProcessor.h"
#include "scan/testing/SaneTestDevice.h"
#include "testsupport/PdfPrinters.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>

using zv::db::TableDataSet;
using zv::sys::DialogButton;

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

class CardPdf : public zv::test::JournalCards {
protected:
    void start()
    {
        logIn();
        DocPath = demo->filePath(q("Dokumenter"));
    }

    // A command of the card window itself (the attachment list docked in it
    // has commands of its own).
    static QAction* command(QWidget* window, const char* name)
    {
        auto* a = window->findChild<QAction*>(q(name), Qt::FindDirectChildrenOnly);
        EXPECT_NE(a, nullptr) << name;
        return a;
    }

    static QString path(TfrmEdtArkiv& card, const QString& ext)
    {
        return ArchiveDocumentPath(DocPath, *card.EditTable(), ext);
    }

    // What the card offers: the visible PDF commands and the enabled ones
    // that make a main document, as "name" words.
    static QString offered(TfrmEdtArkiv& card)
    {
        QStringList on;
        for (const char* name : {"acMakePdf", "acOpenPdf", "acDelPdf"})
            if (command(&card, name)->isVisible()) on << q(name);
        for (const char* name : {"acScan", "acOpenMain"})
            if (command(&card, name)->isEnabled()) on << q(name);
        return on.join(QLatin1Char(' '));
    }

    // The scan dialog as a user works it: "Skann" `scans` times, then "Ferdig"
    // (or "Avbryt" when `finish` is false).
    static WhenShown::Action scanPages(int scans, bool finish = true)
    {
        return [scans, finish](QWidget* w) {
            auto* skann = w->findChild<QPushButton*>(q("btnSkann"));
            ASSERT_NE(skann, nullptr);
            EXPECT_EQ(w->findChild<QComboBox*>(q("cbSkanner"))->currentData().toString(),
                      zv::scan::testing::SaneTestDevice::name());
            for (int i = 0; i < scans; ++i) QTest::mouseClick(skann, Qt::LeftButton);
            QTest::mouseClick(w->findChild<QPushButton*>(finish ? q("btnFerdig") : q("btnAvbryt")), Qt::LeftButton);
        };
    }

    // Pages of 80 by 100 mm (the test scanner's paper), in points.
    static void expectScannedPages(const QString& pdf, size_t count)
    {
        const auto pages = zv::test::pdfWords(pdf);
        ASSERT_EQ(pages.size(), count) << pdf.toStdString();
        for (const auto& page : pages) {
            EXPECT_NEAR(page.size.width(), 80 / 25.4 * 72, 1.0);
            EXPECT_NEAR(page.size.height(), 100 / 25.4 * 72, 1.0);
        }
    }

    void closeCard(TfrmEdtArkiv* card)
    {
        card->close();
        QApplication::processEvents();
    }

    zv::office::RecordingWordProcessor word;   // nothing opens on the desktop
};

// ---------------------------------------------------------------- Lag PDF

TEST_F(CardPdf, TheLettersPdfIsMadeByLibreOfficeOpenedAndDeletedOnTheUsersWord)
{
    start();
    TfrmEdtArkiv* card = openCard("Varsel om tilsyn ved Hønefoss vannverk");
    ASSERT_NE(card, nullptr);
    const QString pdf = path(*card, ArchiveExt::Pdf);
    ASSERT_TRUE(QFile::exists(path(*card, ArchiveExt::Doc)));
    EXPECT_EQ(offered(*card), q("acMakePdf"));

    command(card, "acMakePdf")->trigger();
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_TRUE(zv::test::pdfText(pdf).contains(q("Hønefoss vannverk")));
    // A card with its PDF makes no second one and takes no other main document.
    EXPECT_EQ(offered(*card), q("acOpenPdf acDelPdf"));

    command(card, "acOpenPdf")->trigger();
    EXPECT_EQ(word.edited, QStringList{pdf});

    dialogs->answer(DialogButton::No);
    command(card, "acDelPdf")->trigger();
    EXPECT_EQ(dialogs->texts().last(), q("Vil du slette PDF-dokumentet?"));
    EXPECT_TRUE(QFile::exists(pdf));
    dialogs->answer(DialogButton::Yes);
    command(card, "acDelPdf")->trigger();
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_TRUE(QFile::exists(path(*card, ArchiveExt::Doc)));
    EXPECT_EQ(offered(*card), q("acMakePdf"));
    closeCard(card);
}

TEST_F(CardPdf, AConversionThatFailsSaysSoAndLeavesNoPdf)
{
    start();
    word.pdfFails = true;
    TfrmEdtArkiv* card = openCard("Varsel om tilsyn ved Hønefoss vannverk");
    ASSERT_NE(card, nullptr);
    command(card, "acMakePdf")->trigger();
    ASSERT_EQ(dialogs->texts().size(), 1);
    EXPECT_TRUE(dialogs->texts()[0].startsWith(q("PDF-dokumentet ble ikke laget.\rLibreOffice kunne ikke lage PDF av")))
        << dialogs->texts()[0].toStdString();
    EXPECT_FALSE(QFile::exists(path(*card, ArchiveExt::Pdf)));
    EXPECT_EQ(offered(*card), q("acMakePdf"));
    closeCard(card);
}

// ---------------------------------------------------------------- scanning

class CardScan : public CardPdf {
protected:
    void SetUp() override
    {
        CardPdf::SetUp();
        scanner = std::make_unique<zv::scan::testing::SaneTestDevice>();
        if (!scanner->available())
            GTEST_SKIP() << scanner->reason().toStdString();
    }
    void TearDown() override
    {
        scanner.reset();
        CardPdf::TearDown();
    }
    std::unique_ptr<zv::scan::testing::SaneTestDevice> scanner;
};

TEST_F(CardScan, TwoScannedPagesBecomeTheCardsPdf)
{
    start();
    TfrmEdtArkiv* card = openCard("Melding om nytt eierskap, Bakeriet på Torget");
    ASSERT_NE(card, nullptr);
    const QString pdf = path(*card, ArchiveExt::Pdf);
    EXPECT_EQ(offered(*card), q("acScan acOpenMain"));

    // Cancelled: nothing is written.
    {
        WhenShown dialog(q("frmScan"), scanPages(1, false));
        QTest::keyClick(card, Qt::Key_H, Qt::ControlModifier | Qt::AltModifier);
        EXPECT_EQ(dialog.shown(), 1);
    }
    EXPECT_FALSE(QFile::exists(pdf));

    ASSERT_TRUE(zv::test::Activate(card));
    WhenShown dialog(q("frmScan"), scanPages(2));
    QTest::keyClick(card, Qt::Key_H, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(dialog.shown(), 1);
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    expectScannedPages(pdf, 2);
    EXPECT_EQ(offered(*card), q("acOpenPdf acDelPdf"));
    closeCard(card);
}

TEST_F(CardScan, ScannedPagesBecomeOneAttachmentOfTheCard)
{
    start();
    TfrmEdtArkiv* card = openCard("Søknad om skjenkebevilling");
    ASSERT_NE(card, nullptr);
    const QString key = card->EditTable()->field(q("JRNLNR")).asString();
    zv::test::ClickTab(card->Pages(), q("Vedlegg"));
    TfrmBrowse* list = card->AttachmentList();
    ASSERT_NE(list, nullptr);
    const int before = list->Model()->rowCount();

    WhenShown dialog(q("frmScan"), scanPages(2));
    dialogs->answerInput(q("Brev fra Mattilsynet, skannet"));
    QWidget* grid = list->findChild<QWidget*>(q("dbgBrowse"));
    ASSERT_NE(grid, nullptr);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(dialog.shown(), 1);
    ASSERT_EQ(list->Model()->rowCount(), before + 1) << dialogs->texts().join(QLatin1Char('|')).toStdString();

    // The row as stored, named by the time of the scan.
    TableDataSet rows;
    rows.setDatabaseName(demo->path());
    rows.setTableName(q("NMKVEDL.DBF"));
    rows.open();
    ASSERT_TRUE(rows.locate({q("JRNLNR"), q("MERKNAD")}, {key, q("Brev fra Mattilsynet, skannet")}));
    const QString entry = rows.field(q("FILNAVN")).asString().trimmed();
    EXPECT_TRUE(QRegularExpression(q("^\\d{12}\\.PDF$")).match(entry).hasMatch()) << entry.toStdString();

    // In the card's archive: one PDF of both pages; nothing left in the work folder.
    QTemporaryDir out;
    const QString unpacked =
        zv::office::ZipArchive::open(path(*card, ArchiveExt::Zip)).extract(entry, out.path());
    expectScannedPages(unpacked, 2);
    EXPECT_TRUE(QDir(LocalPath).entryList({q("*.PDF")}, QDir::Files).isEmpty());
    closeCard(card);
}

// Without a scanner the user is told so, and nothing is written.
TEST_F(CardPdf, WithoutAScannerTheUserIsToldAndNothingIsWritten)
{
    const zv::scan::testing::SaneTestDevice noScanner(false);
    start();
    TfrmEdtArkiv* card = openCard("Melding om nytt eierskap, Bakeriet på Torget");
    ASSERT_NE(card, nullptr);
    command(card, "acScan")->trigger();
    EXPECT_EQ(dialogs->texts(), QStringList{q("Fant ingen skanner.\rKontroller at skanneren er koblet til og slått på.")});
    EXPECT_FALSE(QFile::exists(path(*card, ArchiveExt::Pdf)));
    closeCard(card);
}

// ---------------------------------------------------------------- a main document from a file

TEST_F(CardPdf, AMainDocumentIsTakenFromAFileUnderTheCardsNameAndNeverReplacesOne)
{
    start();
    const struct {
        const char* file;
        const char* ext;
        const char* offeredAfter;
        bool asksHandledOnClose;   // a card with its letter asks whether it is handled
    } cases[] = {{"Innkommende brev.pdf", ".PDF", "acOpenPdf acDelPdf", false},
                 {"Svar fra kommunen.DOC", ".DOC", "acMakePdf", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TfrmEdtArkiv* card = openCard("Melding om nytt eierskap, Bakeriet på Torget");
        ASSERT_NE(card, nullptr);
        const QString chosen = DemoProgram::path(q(c.file));
        QFile f(chosen);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("innhold");
        f.close();
        QFile::setPermissions(chosen, QFileDevice::ReadOwner);   // a read-only original

        WhenShown files(q("OpenDialog2"), [&](QWidget* w) {
            // The user types the name once the dialog has read its folder.
            QTest::qWait(300);
            auto* name = w->findChild<QLineEdit*>(q("fileNameEdit"));
            ASSERT_NE(name, nullptr);
            name->setText(chosen);
            QTest::keyClick(name, Qt::Key_Return);
            if (w->isVisible()) {
                ADD_FAILURE() << "the file dialog did not take the name";
                qobject_cast<QDialog*>(w)->reject();
            }
        });
        QTest::keyClick(card, Qt::Key_O, Qt::ControlModifier | Qt::AltModifier);
        EXPECT_EQ(files.shown(), 1);
        const QString target = path(*card, q(c.ext));
        QFile copy(target);
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << target.toStdString();
        EXPECT_EQ(copy.readAll(), QByteArray("innhold"));
        EXPECT_TRUE(QFileInfo(target).isWritable());
        EXPECT_EQ(offered(*card), q(c.offeredAfter));
        // "Dokument" opens it, as it opens a letter.
        QTest::mouseClick(card->findChild<QToolButton*>(q("bDokument")), Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_EQ(word.edited.value(word.edited.size() - 1), target);
        if (c.asksHandledOnClose) dialogs->answer(DialogButton::No);
        closeCard(card);
        QFile::remove(target);
    }
    EXPECT_EQ(dialogs->texts(), QStringList{q("Vil du endre status til Behandlet?")});
}

// A card being edited takes no main document; the commands come back once
// it is saved.
TEST_F(CardPdf, ACardBeingEditedTakesNoMainDocument)
{
    start();
    TfrmEdtArkiv* card = openCard("Melding om nytt eierskap, Bakeriet på Torget");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(offered(*card), q("acScan acOpenMain"));
    auto* title = card->findChild<QLineEdit*>(q("edOverskrift"));
    ASSERT_NE(title, nullptr);
    title->setFocus();
    QTest::keyClicks(title, q(" (ny eier)"));
    ASSERT_TRUE(card->EditTable()->editing());
    EXPECT_EQ(offered(*card), QString());
    QTest::keyClick(card, Qt::Key_S, Qt::ControlModifier);
    ASSERT_FALSE(card->EditTable()->editing()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(offered(*card), q("acScan acOpenMain"));
    closeCard(card);
}

} // namespace

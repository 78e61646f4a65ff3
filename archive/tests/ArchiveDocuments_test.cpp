// The archive card's main document on the demo folder, as the user works it
// from the card window's "Dokument" menu: made from a template chosen in the
// template chooser, opened in the word processor, printed, and kept while a
// word processor has it open.
#include "DemoArchiveFixture.h"

#include "archive/ArchiveDocuments.h"
#include "archive/frmMailMerge.h"
#include "archive/zvEdtArkiv.h"
#include "core/ArchiveDocumentPath.h"
#include "framework/FormClassRegistry.h"
#include "framework/tests/WindowParts.h"
#include "office/TextDocument.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

using zv::sys::DialogButton;
using zv::test::part;

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

class CardDocuments : public archivetest::DemoArchiveTest {
protected:
    void TearDown() override
    {
        SetArchiveCardMerge({});
        DemoArchiveTest::TearDown();
    }
    // The card window on the demo card of that title.
    std::unique_ptr<TfrmEdtArkiv> OpenCard(const char* title)
    {
        auto w = std::make_unique<TfrmEdtArkiv>();
        w->show();
        EXPECT_TRUE(w->EditTable()->locate({q("OVERSKRIFT")}, {q(title)}, {false, true})) << title;
        return w;
    }
    // The user opens the "&Dokument" menu.
    static void OpenMenu(TfrmEdtArkiv& card) { emit part<QMenu>(&card, "mnuDokument")->aboutToShow(); }
    QString MainDocument(TfrmEdtArkiv& card) const { return ArchiveDocumentPath(DocPath, *card.EditTable()); }
    // Chooses the row `row` of the template chooser and clicks `button`.
    static std::function<void(TfrmMailMerge&)> Choose(int row, QPushButton* (TfrmMailMerge::*button)() const)
    {
        return [row, button](TfrmMailMerge& chooser) {
            EXPECT_EQ(chooser.windowTitle(), q("Velg dokumentmal"));
            chooser.Grid()->setFocus();
            for (int i = 0; i < row; ++i)
                QTest::keyClick(chooser.Grid(), Qt::Key_Down);
            (chooser.*button)()->click();
        };
    }
};

TEST_F(CardDocuments, TheMainDocumentIsMadeFromTheTemplateChosen)
{
    auto card = OpenCard("Krav om prøvetaking av drikkevann");
    const QString path = MainDocument(*card);
    ASSERT_TRUE(path.endsWith(q(".DOC")));
    ASSERT_FALSE(QFile::exists(path));
    QAction* merge = part<QAction>(card, "acMerge");
    ASSERT_TRUE(merge->isEnabled());

    // Until the document merge is there, a chosen template gets no further.
    InModal<TfrmMailMerge>([&] { merge->trigger(); }, Choose(2, &TfrmMailMerge::OkButton));
    EXPECT_EQ(dialogs->texts(), QStringList{NotYetAvailableText()});
    EXPECT_FALSE(QFile::exists(path));

    // With it, the card's document is made from "Varsel om tilsyn".
    dialogs->clear();
    QStringList asked;
    SetArchiveCardMerge([&](QWidget*, uint32_t recNo, const QString& templatePath, const QString& documentPath) {
        asked << QString::number(recNo) << templatePath << documentPath;
        zv::office::TextDocument::open(templatePath).save(documentPath, zv::office::TextDocument::SaveMode::NewFileOnly);
        return true;
    });
    InModal<TfrmMailMerge>([&] { merge->trigger(); }, Choose(2, &TfrmMailMerge::OkButton));
    EXPECT_EQ(asked, (QStringList{QString::number(card->EditTable()->recNo()), document(q("brev3.DOT")), path}));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(dialogs->texts().isEmpty());
    // Now the card has its document: the menu opens it, and offers no merge.
    OpenMenu(*card);
    EXPECT_FALSE(merge->isEnabled());
    part<QAction>(card, "miOpen")->trigger();
    EXPECT_EQ(word.edited, QStringList{path});
}

TEST_F(CardDocuments, OnlyTheCardOrCancelMakesNoDocument)
{
    auto card = OpenCard("Krav om prøvetaking av drikkevann");
    bool merged = false;
    SetArchiveCardMerge([&](QWidget*, uint32_t, const QString&, const QString&) { return merged = true; });
    InModal<TfrmMailMerge>([&] { part<QAction>(card, "acMerge")->trigger(); },
                           Choose(1, &TfrmMailMerge::OnlyCardButton));
    InModal<TfrmMailMerge>([&] { part<QAction>(card, "miOpen")->trigger(); }, [](TfrmMailMerge& chooser) {
        QTest::keyClick(&chooser, Qt::Key_Escape);
    });
    EXPECT_FALSE(merged);
    EXPECT_FALSE(QFile::exists(MainDocument(*card)));
    EXPECT_TRUE(dialogs->texts().isEmpty());
}

TEST_F(CardDocuments, TheDocumentIsOpenedPrintedAndKeptWhileInUse)
{
    auto card = OpenCard("Tilsynsrapport, Hønefoss vannverk");
    const QString path = MainDocument(*card);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    zv::office::TextDocument::open(document(q("brevH1.DOT"))).save(path, zv::office::TextDocument::SaveMode::NewFileOnly);

    OpenMenu(*card);
    part<QAction>(card, "acOpenDoc")->trigger();
    EXPECT_EQ(word.edited, QStringList{path});
    part<QAction>(card, "miPrintDoc")->trigger();
    EXPECT_EQ(word.printed, QStringList{path + q("|")});

    // A word processor has it open: it is not deleted.
    const QString lock = QFileInfo(path).dir().filePath(q(".~lock.") + QFileInfo(path).fileName() + q("#"));
    QFile(lock).open(QIODevice::WriteOnly);
    dialogs->answer(DialogButton::Yes);
    part<QAction>(card, "acDeleteDoc")->trigger();
    EXPECT_EQ(dialogs->texts(), (QStringList{q("Vil du slette dokumentet: %1 ?").arg(path),
                                             q("Kan ikke slette filen da den er i bruk!")}));
    EXPECT_TRUE(QFile::exists(path));

    // Closed there, it is.
    QFile::remove(lock);
    dialogs->clear();
    dialogs->answer(DialogButton::Yes);
    part<QAction>(card, "acDeleteDoc")->trigger();
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(CardDocuments, WithoutADocumentFolderNoDocumentIsMade)
{
    DocPath.clear();
    auto card = OpenCard("Krav om prøvetaking av drikkevann");
    part<QAction>(card, "acMerge")->trigger();
    EXPECT_EQ(dialogs->texts(), QStringList{TArchiveDocuments::DocumentFolderMissingText()});
}

TEST_F(CardDocuments, ADocumentThatCannotBeShownIsTold)
{
    zv::office::RecordingWordProcessor failing;
    failing.editFails = true;
    auto card = OpenCard("Tilsynsrapport, Hønefoss vannverk");
    const QString path = MainDocument(*card);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile(path).open(QIODevice::WriteOnly);
    OpenMenu(*card);
    part<QAction>(card, "acOpenDoc")->trigger();
    EXPECT_EQ(dialogs->texts(), QStringList{q("Fant ikke noe program som kan åpne %1.").arg(path)});
}

} // namespace

// The archive card window as the user works it: a new card from the journal,
// filed in a case chosen in the case picker, found with the search panel; the
// answer to an incoming letter; the rules of handled cards, deleting and
// voiding; the document commands.
#include "ArchiveFixture.h"

#include "archive/ArchiveDocuments.h"
#include "archive/zvBrwArkivMain.h"
#include "archive/zvEdtArkiv.h"
#include "archive/zvSakDlgAdo.h"
#include "archive/frmInfoArkivMain.h"

#include "db/DataSource.h"
#include "db/GridModel.h"
#include "db/TableDataSet.h"
#include "framework/VlxEdit.h"
#include "framework/VxDbLookUp.h"
#include "framework/uSearchFrame.h"
#include "framework/tests/WindowParts.h"
#include "office/testing/RecordingWordProcessor.h"
#include "sys/testing/TestDialogs.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using archivetest::Row;
using zv::db::TableDataSet;
using zv::sys::DialogButton;
using zv::sys::TestDialogs;
using archivetest::Press;
using zv::test::part;

namespace {

// Picks the row of a case in the picker by its number and closes it with OK.
std::function<int(TfrmSakDlgAdo&)> PickCase(const QString& saknr)
{
    // Meant for a card window's RunCasePicker. It types the case number into the picker's search
    // field, checks that the picker's chosen case follows, and returns Accepted as the picker's
    // result.
    return [saknr](TfrmSakDlgAdo& picker) {
        QTest::keyClicks(picker.SearchEdit(), saknr);
        EXPECT_EQ(picker.Chosen().SakNr, saknr);
        return int(QDialog::Accepted);
    };
}

// Helpers to reach the card's data set, read a field as text, and open the window on one card.
class CardWindow : public archivetest::ArchiveWindowTest {
protected:
    static TableDataSet& Card(TfrmEdtArkiv& w) { return *w.EditTable(); }
    static QString Field(TfrmEdtArkiv& w, const char* f) { return Card(w).field(QString::fromLatin1(f)).asString(); }
    // The card window on card 26/`jrnlnr`.
    static std::unique_ptr<TfrmEdtArkiv> OpenCard(const char* jrnlnr)
    {
        // The window is shown before the key search. Keys are year plus journal number, so "00001"
        // gives "202600001".
        auto w = std::make_unique<TfrmEdtArkiv>();
        w->show();
        EXPECT_TRUE(Card(*w).findKey(QStringLiteral("2026") + QString::fromLatin1(jrnlnr), true));
        return w;
    }
};

TEST_F(CardWindow, ANewCardIsFiledInTheChosenCaseAndFoundInTheJournal)
{
    TestDialogs dialogs;
    TfrmBrwArkivMain list;
    list.show();
    part<QAction>(&list, "DataSetInsert1")->trigger();
    // Inserting from the list opens the card window as its EditForm. The defaults checked below
    // are incoming, status U, and REGDATO 6 May 2026.
    auto* card = qobject_cast<TfrmEdtArkiv*>(list.EditForm.data());
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->windowTitle(), QStringLiteral("Arkivkort: Ny..."));
    EXPECT_EQ(Field(*card, "INNUT"), QStringLiteral("I"));
    EXPECT_EQ(Field(*card, "STATUS"), QStringLiteral("U"));
    EXPECT_EQ(Card(*card).field(QStringLiteral("REGDATO")).asDate(), QDate(2026, 5, 6));

    QTest::keyClicks(part<QLineEdit>(card, "edOverskrift"), QStringLiteral("Uttalelse fra politiet om skjenketider"));
    card->RunCasePicker = PickCase(QStringLiteral("00001"));
    // F5 runs the case picker, and the chosen case 00001 fills in the fields checked next.
    Press(card, Qt::Key_F5);
    EXPECT_EQ(part<QLabel>(card, "lbSak")->text(), QStringLiteral("Skjenkebevilling Pizzeria Roma"));
    // The case's officer, exemption, years to keep, K-codes and addressee
    // come along; its archive key and its company fill what the card lacks.
    EXPECT_EQ(Field(*card, "SAKSBEH"), QStringLiteral("OLS"));
    EXPECT_EQ(Field(*card, "UNNTATT"), QStringLiteral("O13"));
    EXPECT_EQ(Field(*card, "KFAG"), QStringLiteral("U63"));
    EXPECT_EQ(Field(*card, "REKV"), QStringLiteral("100112"));
    EXPECT_EQ(Field(*card, "ARKSTED"), QStringLiteral("100112"));
    EXPECT_EQ(Field(*card, "ARKSAK"), QStringLiteral("440"));

    // One queued Yes answers the single question asked on saving.
    dialogs.answer(DialogButton::Yes);   // "Skal dokumentet arkiveres i bedriftsarkivet?"
    Press(card, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Skal dokumentet arkiveres i bedriftsarkivet?")});
    ASSERT_EQ(Card(*card).state(), zv::db::DataSetState::Browse);
    // Three cards exist already, so the new card gets 00004/26. DOK is right-aligned to three
    // characters, and its 2 matches the "-2" of the case reference "2026/1-2" shown below.
    EXPECT_EQ(Field(*card, "HeltJnr"), QStringLiteral("00004/26"));
    EXPECT_EQ(Field(*card, "DOK"), QStringLiteral("  2"));
    EXPECT_EQ(Field(*card, "PRIMARK"), QStringLiteral("B"));
    EXPECT_EQ(Field(*card, "VIRID"), QStringLiteral("0100112"));
    EXPECT_EQ(card->windowTitle(),
              QStringLiteral("Arkivkort: Pizzeria Roma Hønefoss / Uttalelse fra politiet om skjenketider"));

    // The journal stands on the new card, and its search panel finds it.
    EXPECT_EQ(list.Info()->Text(QStringLiteral("Jrnlnr:")), QStringLiteral("4/26"));
    EXPECT_EQ(list.Info()->Text(QStringLiteral("Sak:")), QStringLiteral("2026/1-2"));
    part<QAction>(&list, "acFind")->trigger();
    // Finds the search frame bound to OVERSKRIFT among the panel's frames. Typing part of the
    // heading and pressing OK leaves only the new card in the list.
    TSearchFrame* title = nullptr;
    for (TSearchFrame* f : list.findChildren<TSearchFrame*>())
        if (f->FieldName() == QLatin1String("OVERSKRIFT"))
            title = f;
    ASSERT_NE(title, nullptr);
    QTest::keyClicks(title->eText, QStringLiteral("Uttalelse"));
    QTest::mouseClick(part<QPushButton>(&list, "sbOk"), Qt::LeftButton);
    EXPECT_EQ(list.Model()->rowCount(), 1);
    EXPECT_EQ(list.ListTable()->field(QStringLiteral("JRNLNR")).asString(), QStringLiteral("00004"));
    card->close();
}

TEST_F(CardWindow, AnAnswerToAnIncomingLetterRefersToItAndClosesItWhenHandled)
{
    TestDialogs dialogs;
    auto card = OpenCard("00001");
    // Insert on an incoming card first asks whether to answer it. With Yes, the new card is "M",
    // refers to the letter by year 26 and number 00001, and takes over its heading and case.
    dialogs.answer(DialogButton::Yes);   // "Svare på inngående brev?"
    part<QAction>(card, "DataSetInsert1")->trigger();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Svare på inngående brev?")});
    ASSERT_EQ(Card(*card).state(), zv::db::DataSetState::Insert);
    EXPECT_EQ(Field(*card, "INNUT"), QStringLiteral("M"));
    EXPECT_EQ(Field(*card, "ARKTYP"), QStringLiteral("P"));
    EXPECT_EQ(Field(*card, "TIDLAAR") + Field(*card, "TIDLNR"), QStringLiteral("2600001"));
    EXPECT_EQ(Field(*card, "OVERSKRIFT").trimmed(), QStringLiteral("Søknad om skjenkebevilling"));
    EXPECT_EQ(Field(*card, "SAKNR"), QStringLiteral("00001"));

    // Stored as handled, the answer closes the letter it answers.
    auto* status = part<TDBVlxComboBox>(card, "dbcStatus");
    // setCurrentIndex alone does not emit activated, so the test emits it to run the window's
    // handling of a chosen status, which sets FRIST.
    status->setCurrentIndex(status->Values().indexOf(QStringLiteral("B")));
    emit status->activated(status->currentIndex());
    EXPECT_EQ(Card(*card).field(QStringLiteral("FRIST")).asDate(), QDate(2026, 5, 6));
    dialogs.clear();
    Press(card.get(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(Card(*card).state(), zv::db::DataSetState::Browse);
    EXPECT_EQ(Field(*card, "DOK"), QStringLiteral("  2"));
    // The answered letter is read back from the lookup's tNMK01Check table, refreshed first so it
    // sees what the save wrote.
    TableDataSet& check = *lookup->tNMK01Check;
    check.refresh();
    ASSERT_TRUE(check.findKey(QStringLiteral("202600001"), true));
    EXPECT_EQ(check.field(QStringLiteral("STATUS")).asString(), QStringLiteral("B"));
    // A handled card cannot be changed.
    EXPECT_FALSE(part<QLineEdit>(card, "edOverskrift")->isEnabled());
}

// One rights case: the archive rights byte, the user code, and whether the status box should be
// enabled on card 00002.
struct RightCase {
    const char* what;
    uint8_t rights;
    const char* user;
    bool statusBoxEnabled;
};

TEST_F(CardWindow, OnlyTheCaseOfficerOrTheSystemRightTakesAHandledCardBack)
{
    // The status box opens for the case officer KBH with the status right, or for anyone with the
    // system right. Another officer with the status right, or KBH without it, finds it disabled.
    const std::vector<RightCase> cases = {
        {"the case officer with the status right", rtRead | rtChange | rtStatus, "KBH", true},
        {"another officer with the status right", rtRead | rtChange | rtStatus, "OLS", false},
        {"the system right alone", rtRead | rtChange | rtSystem, "OLS", true},
        {"the case officer without the status right", rtRead | rtChange, "KBH", false},
    };
    const QString document = makeDocument("A2600002.DOC", 4);
    // The document is made read-only so the end of the test can see that taking the card back
    // makes it writable again.
    ASSERT_TRUE(ArchiveFiles::SetReadOnly(document, true));
    for (const RightCase& c : cases) {
        SCOPED_TRACE(c.what);
        user.Rights.fill(0);
        user.Rights[akArkiv] = c.rights;
        user.UserCode = QString::fromLatin1(c.user);
        TestDialogs dialogs;
        auto card = OpenCard("00002");
        EXPECT_FALSE(part<QLineEdit>(card, "edOverskrift")->isEnabled());
        // Disabled, the card still names its addressee and case officer.
        EXPECT_EQ(part<TVxDbLookUp>(card, "edTilFra")->LabelText().section(QLatin1Char('\n'), 0, 0),
                  QStringLiteral("Krøderen Camping"));
        EXPECT_EQ(part<TVxDbLookUp>(card, "edSaksbeh")->LabelText(), QStringLiteral("Kari Bakken Holm"));
        EXPECT_EQ(part<TDBVlxComboBox>(card, "dbcStatus")->isEnabled(), c.statusBoxEnabled);
        card->close();
    }
    // Taken back to "Under arbeid", the card and its document can be changed again.
    user.Rights[akArkiv] = 0xFF;
    user.UserCode = QStringLiteral("KBH");
    TestDialogs dialogs;
    auto card = OpenCard("00002");
    Card(*card).edit();
    auto* status = part<TDBVlxComboBox>(card, "dbcStatus");
    // Setting the status back to "U" reopens the heading field and makes the document writable.
    // Cancel then leaves the stored card unchanged.
    status->setCurrentIndex(status->Values().indexOf(QStringLiteral("U")));
    emit status->activated(status->currentIndex());
    EXPECT_TRUE(part<QLineEdit>(card, "edOverskrift")->isEnabled());
    EXPECT_TRUE(QFile(document).permissions() & QFileDevice::WriteOwner);
    Card(*card).cancel();
    card->close();
}

struct DeleteCase {
    const char* what;
    const char* jrnlnr;
    const char* document;    // a document the card has, or nullptr
    QString refusal;         // "" when the card is deleted
};

TEST_F(CardWindow, OnlyTheLastCardWithoutItsDocumentCanBeDeleted)
{
    {
        // Of the cards before the last one the window offers no delete at all.
        TestDialogs dialogs;
        auto card = OpenCard("00002");
        EXPECT_FALSE(part<QAction>(card, "DataSetDelete1")->isEnabled());
        card->close();
    }
    // Both cases run on the same card, in order. The first is refused because a document exists,
    // so card 00003 is still there for the second, which has no document and is deleted after Yes.
    const std::vector<DeleteCase> cases = {
        {"the last card with its document", "00003", "A2600003.DOC",
         QStringLiteral("Du kan ikke slette et arkivkort \rfør du har slettet dokumentet.")},
        {"the last card without a document", "00003", nullptr, QString()},
    };
    for (const DeleteCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QString document = c.document ? makeDocument(c.document, 5) : QString();
        TestDialogs dialogs;
        auto card = OpenCard(c.jrnlnr);
        if (c.refusal.isEmpty())
            dialogs.answer(DialogButton::Yes);   // "Slette arkivkortet 00003/26 «Internt notat om prøveplan»?"
        part<QAction>(card, "DataSetDelete1")->trigger();
        ASSERT_FALSE(dialogs.texts().isEmpty());
        EXPECT_EQ(dialogs.texts().first(), c.refusal.isEmpty() ? QStringLiteral("Slette arkivkortet 00003/26 «Internt notat om prøveplan»?") : c.refusal);
        const auto numbers = column(dataFile("NMK01.DBF"), "JRNLNR");
        // Counts cards numbered 00003 on file: one after a refusal, none after a delete.
        EXPECT_EQ(std::count(numbers.begin(), numbers.end(), std::string(c.jrnlnr)), c.refusal.isEmpty() ? 0 : 1);
        // Removing the document keeps it out of the next case.
        if (!document.isEmpty())
            QFile::remove(document);
        card->close();
    }
}

TEST_F(CardWindow, AVoidedCardKeepsItsTitleInTheRemarks)
{
    TestDialogs dialogs;
    auto card = OpenCard("00003");
    dialogs.answer(DialogButton::Yes);   // "Vil du merke dette arkivkortet som Makulert?!"
    // After Yes, the card is saved with its heading replaced by a marker holding the date and the
    // user's name. The old heading moves to MERKNAD after a CR LF.
    part<QAction>(card, "acMakuler")->trigger();
    EXPECT_EQ(Field(*card, "OVERSKRIFT").trimmed(), QStringLiteral("****** Makulert 06.05.2026 av Kari B. Hansen ******"));
    EXPECT_EQ(Field(*card, "MERKNAD"), QStringLiteral("\r\nOriginal overskrift: Internt notat om prøveplan"));
    EXPECT_EQ(Card(*card).state(), zv::db::DataSetState::Browse);
}

TEST_F(CardWindow, TheDocumentCommandsOpenAndPrintTheDocumentAndChangeNothing)
{
    const QString document = makeDocument("A2600003.DOC", 5, "innhold");
    zv::office::RecordingWordProcessor word;
    TestDialogs dialogs;
    auto card = OpenCard("00003");
    // Opening and printing both go through the recorder; neither shows a message or changes the
    // file.
    part<QAction>(card, "acOpenDoc")->trigger();
    part<QAction>(card, "miPrintDoc")->trigger();
    EXPECT_EQ(word.edited, QStringList{document});
    EXPECT_EQ(word.printed, QStringList{document + QStringLiteral("|")});
    EXPECT_TRUE(dialogs.texts().isEmpty());
    QFile f(document);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("innhold"));
}

TEST_F(CardWindow, ADocumentStoredAsTextIsRenamedOnlyWithTheUsersAnswer)
{
    const QString txt = makeDocument("A2600003.TXT", 5, "tekst");
    const QString doc = makeDocument("A2600003.DOC", 5, "word");
    TestDialogs dialogs;
    auto card = OpenCard("00003");
    // Yes to the new name, No to replacing the document of that name.
    dialogs.answer(DialogButton::Yes).answer(DialogButton::No);
    EXPECT_EQ(card->DocumentPath(), txt);
    EXPECT_EQ(dialogs.texts(), (QStringList{txt + QStringLiteral(" er ikke et .DOC dokument. Skal det gis nytt navn?"),
                                            doc + QStringLiteral(" finnes fra før. Vil du erstatte det med ") + txt
                                                + QStringLiteral("?")}));
    for (const auto& [path, content] : {std::pair{txt, QByteArray("tekst")}, std::pair{doc, QByteArray("word")}}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), content);
    }
    // Without a document of that name the text document is renamed.
    QFile::remove(doc);
    dialogs.clear();
    dialogs.answer(DialogButton::Yes);
    EXPECT_EQ(card->DocumentPath(), doc);
    EXPECT_TRUE(QFileInfo::exists(doc));
    EXPECT_FALSE(QFileInfo::exists(txt));
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Konverteringen var vellykket!"));
}

} // namespace

/*
 * Tests the dialog service: turning carriage returns into line breaks, which button sets are
 * questions, and how the shorthand calls fill in a DialogMessage. ScriptedDialogs answers
 * questions from a queue in order and either reports or throws on script mistakes. TestDialogs
 * installs itself as the current service while it lives, and boxes that merely inform are deferred
 * to the event loop while HeldDialogs is active. The Qt implementation builds boxes and input
 * dialogs with Norwegian labels, chosen default and escape buttons, and modality.
 */
#include "sys/Dialogs.h"
#include "sys/QtDialogs.h"
#include "sys/ScriptedDialogs.h"
#include "sys/testing/TestDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace zv::sys;

namespace {

// Sets the application title for one test.
class DialogsTest : public ::testing::Test {
protected:
    // The message shorthand takes its caption from the application name, so each test sets it to
    // "Zorvo" and restores the old name afterwards.
    void SetUp() override
    {
        saved_ = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName("Zorvo");
    }
    void TearDown() override { QCoreApplication::setApplicationName(saved_); }

private:
    QString saved_;
};

} // namespace

// Each carriage return, or carriage return plus line feed, becomes one line break. So "\r\r" gives
// two breaks, while existing line feeds are kept.
TEST(DisplayText, CarriageReturnsBecomeLineBreaks)
{
    const struct {
        const char* given;
        const char* shown;
    } cases[] = {
        {"Du må fylle ut:\rKode \rog Tekst", "Du må fylle ut:\nKode \nog Tekst"},
        {"a\r\nb", "a\nb"},
        {"a\r\rb", "a\n\nb"},
        {"a\nb", "a\nb"},
        {"ingen", "ingen"},
        {"\r", "\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(displayText(QString::fromUtf8(c.given)), QString::fromUtf8(c.shown)) << c.given;
}

// Help is never an offered answer, not even in the sets that show it, and None is never offered. A
// set counts as a question when it offers more than one answer.
TEST(DialogButtonSets, WhichAreQuestionsAndWhatTheyOffer)
{
    const struct {
        DialogButtons set;
        bool question;
        std::vector<DialogButton> offered;
    } cases[] = {
        {DialogButtons::Ok, false, {DialogButton::Ok}},
        {DialogButtons::OkHelp, false, {DialogButton::Ok}},
        {DialogButtons::OkCancel, true, {DialogButton::Ok, DialogButton::Cancel}},
        {DialogButtons::YesNo, true, {DialogButton::Yes, DialogButton::No}},
        {DialogButtons::YesNoHelp, true, {DialogButton::Yes, DialogButton::No}},
        {DialogButtons::YesNoCancel, true, {DialogButton::Yes, DialogButton::No, DialogButton::Cancel}},
    };
    // Every button, including None and Help, is checked against every set.
    const DialogButton all[] = {DialogButton::None, DialogButton::Ok,  DialogButton::Cancel,
                                DialogButton::Yes,  DialogButton::No,  DialogButton::Help};
    for (const auto& c : cases) {
        EXPECT_EQ(isQuestion(c.set), c.question) << int(c.set);
        for (DialogButton b : all) {
            const bool expected = std::find(c.offered.begin(), c.offered.end(), b) != c.offered.end();
            EXPECT_EQ(offers(c.set, b), expected) << int(c.set) << " button " << int(b);
        }
    }
}

// Shorthands without a caption fall back to "Informasjon", "Advarsel" or "Feil"; message uses the
// application name and no icon.
TEST_F(DialogsTest, ShorthandsBuildTheirBoxes)
{
    struct Case {
        const char* name;
        std::function<void(Dialogs&)> call;
        // Brace order follows DialogMessage: text, caption, icon, buttons, preselected answer,
        // help context. Omitted fields keep their defaults.
        DialogMessage expected;
    };
    const Case cases[] = {
        {"message", [](Dialogs& d) { d.message("Ferdig"); },
         {"Ferdig", "Zorvo", DialogIcon::None, DialogButtons::Ok}},
        {"information", [](Dialogs& d) { d.information("Programmet må startes på nytt.", "Database-stien er endret..."); },
         {"Programmet må startes på nytt.", "Database-stien er endret...", DialogIcon::Information}},
        {"information without caption", [](Dialogs& d) { d.information("i"); },
         {"i", "Informasjon", DialogIcon::Information}},
        {"warning", [](Dialogs& d) { d.warning("Stien til Databasen er ikke riktig.", "Database-stien er feil..."); },
         {"Stien til Databasen er ikke riktig.", "Database-stien er feil...", DialogIcon::Warning}},
        {"warning without caption", [](Dialogs& d) { d.warning("w"); }, {"w", "Advarsel", DialogIcon::Warning}},
        {"error", [](Dialogs& d) { d.error("Du mangler zor.dbc!", "Zorvo avsluttes"); },
         {"Du mangler zor.dbc!", "Zorvo avsluttes", DialogIcon::Error}},
        {"error without caption", [](Dialogs& d) { d.error("e"); }, {"e", "Feil", DialogIcon::Error}},
        {"ok and help", [](Dialogs& d) { d.okHelp("Du kan fortsette", 9999); },
         {"Du kan fortsette", "Informasjon", DialogIcon::Information, DialogButtons::OkHelp, DialogButton::Ok, 9999}},
    };
    for (const Case& c : cases) {
        // With no failure handler, non-question boxes still need no scripted answer; each one is
        // recorded with the answer Ok.
        ScriptedDialogs dialogs;
        c.call(dialogs);
        ASSERT_EQ(dialogs.shown().size(), 1u) << c.name;
        const DialogMessage& m = dialogs.shown()[0].message;
        EXPECT_EQ(m.text, c.expected.text) << c.name;
        EXPECT_EQ(m.caption, c.expected.caption) << c.name;
        EXPECT_EQ(m.icon, c.expected.icon) << c.name;
        EXPECT_EQ(m.buttons, c.expected.buttons) << c.name;
        EXPECT_EQ(m.helpContext, c.expected.helpContext) << c.name;
        EXPECT_EQ(dialogs.shown()[0].answer, DialogButton::Ok) << c.name;
    }
}

TEST_F(DialogsTest, QuestionsTakeTheirAnswersFromTheScriptInOrder)
{
    ScriptedDialogs dialogs;
    // answer returns the object, so calls chain. The five answers are consumed only by questions,
    // in the order given.
    dialogs.answer(DialogButton::No).answer(DialogButton::Cancel).answer(DialogButton::Yes).answer(DialogButton::Ok);
    dialogs.answer(DialogButton::No);
    EXPECT_FALSE(dialogs.yesNo("Slette denne posten?", {}, DialogButton::No));
    // An informing box between questions takes no answer from the queue.
    dialogs.information("mellom");
    EXPECT_EQ(dialogs.yesNoCancel("Vil du lagre endringene i Adressat?"), DialogButton::Cancel);
    EXPECT_TRUE(dialogs.yesNo("Avslutte programmet?", "Zorvo"));
    // The fourth answer, Ok, makes okCancel return true; the fifth, No, makes yesNoHelp return
    // false.
    EXPECT_TRUE(dialogs.okCancel("Vil du opprette en treliste?", "Oppdatere hjelpebilde"));
    // The second argument is the help context, which is recorded as 9999.
    EXPECT_FALSE(dialogs.yesNoHelp("Vil du fornye NMK50.DBF?", 9999));
    EXPECT_EQ(dialogs.pendingAnswers(), 0u);
    EXPECT_EQ(dialogs.texts(), QStringList({"Slette denne posten?", "mellom", "Vil du lagre endringene i Adressat?",
                                            "Avslutte programmet?", "Vil du opprette en treliste?",
                                            "Vil du fornye NMK50.DBF?"}));
    const auto& first = dialogs.shown()[0].message;
    // Questions default to the caption "Bekreft" and the question icon, and yesNo records its
    // preselected button.
    EXPECT_EQ(first.caption, "Bekreft");
    EXPECT_EQ(first.icon, DialogIcon::Question);
    EXPECT_EQ(first.buttons, DialogButtons::YesNo);
    EXPECT_EQ(first.preselected, DialogButton::No);
    EXPECT_EQ(dialogs.shown()[2].message.buttons, DialogButtons::YesNoCancel);
    EXPECT_EQ(dialogs.shown()[4].message.buttons, DialogButtons::OkCancel);
    EXPECT_EQ(dialogs.shown()[5].message.buttons, DialogButtons::YesNoHelp);
    EXPECT_EQ(dialogs.shown()[5].message.helpContext, 9999);
    EXPECT_EQ(dialogs.shown()[5].message.caption, "Bekreft");
}

// Each script mistake is reported once through the handler, naming the question, and the box gives
// back its cancelling result. That means Cancel for yesNoCancel, false for yesNo and okCancel, and
// false for inputQuery with the value left unchanged.
TEST_F(DialogsTest, ScriptMistakesAreReportedAndTheBoxIsCancelled)
{
    struct Case {
        const char* name;
        std::function<void(ScriptedDialogs&)> script;
        std::function<bool(Dialogs&)> ask; // true when the cancelling answer came back
    };
    // Button answers and text answers share one queue, so an answer of the wrong kind counts as a
    // mistake.
    const Case cases[] = {
        {"no answer left", [](ScriptedDialogs&) {},
         [](Dialogs& d) { return d.yesNoCancel("Spørsmål?") == DialogButton::Cancel; }},
        {"button not offered", [](ScriptedDialogs& s) { s.answer(DialogButton::Cancel); },
         [](Dialogs& d) { return !d.yesNo("Spørsmål?"); }},
        {"text for a box", [](ScriptedDialogs& s) { s.answerInput("x"); },
         [](Dialogs& d) { return !d.okCancel("Spørsmål?"); }},
        {"button for an input", [](ScriptedDialogs& s) { s.answer(DialogButton::Ok); },
         [](Dialogs& d) {
             QString v = "før";
             return !d.inputQuery("Stasjon", "Spørsmål?", v) && v == "før";
         }},
    };
    for (const Case& c : cases) {
        QStringList failures;
        // The handler collects failure texts instead of letting the question throw.
        ScriptedDialogs dialogs([&](const QString& what) { failures << what; });
        c.script(dialogs);
        EXPECT_TRUE(c.ask(dialogs)) << c.name;
        ASSERT_EQ(failures.size(), 1) << c.name;
        EXPECT_TRUE(failures[0].contains("Spørsmål?")) << c.name;
    }
}

// Without a handler, an unexpected question throws UnexpectedDialog. Its text is still recorded
// first.
TEST_F(DialogsTest, WithoutAHandlerAnUnexpectedQuestionThrows)
{
    ScriptedDialogs dialogs;
    dialogs.message("bare en melding");
    EXPECT_THROW(dialogs.yesNo("Vil du fornye NMK50.DBF?"), UnexpectedDialog);
    EXPECT_EQ(dialogs.texts().last(), "Vil du fornye NMK50.DBF?");
}

TEST_F(DialogsTest, InputAnswersAndCancel)
{
    ScriptedDialogs dialogs;
    // Three input answers are queued in order: a text, a cancel, then a text used by the password
    // prompt.
    dialogs.answerInput("b").cancelInput().answerInput("torgh");
    QString letter = "a";
    EXPECT_TRUE(dialogs.inputQuery("Stasjon", "Sett inn en stasjonsbokstav for denne maskinen:", letter));
    EXPECT_EQ(letter, "b");
    QString title = "/home/x/brev.eml";
    // A cancelled input returns false and leaves the caller's value as it was.
    EXPECT_FALSE(dialogs.inputQuery("Vedlegg", "Skriv inn en enkel overskrift/tittel for vedlegget:", title));
    EXPECT_EQ(title, "/home/x/brev.eml");
    QString password;
    EXPECT_TRUE(dialogs.inputPassword("Utvidet meny", "Tast inn passord:", password));
    EXPECT_EQ(password, "torgh");

    // Each input is recorded with its request, including the starting value "a", and the maximum
    // length defaults to 255.
    ASSERT_EQ(dialogs.shown().size(), 3u);
    const auto& station = dialogs.shown()[0];
    EXPECT_TRUE(station.isInput);
    EXPECT_EQ(station.request.caption, "Stasjon");
    EXPECT_EQ(station.request.value, "a");
    EXPECT_FALSE(station.request.password);
    EXPECT_EQ(station.request.maxLength, 255);
    // A cancelled input is recorded with no answer at all, not with an empty string.
    EXPECT_FALSE(dialogs.shown()[1].inputAnswer.has_value());
    EXPECT_TRUE(dialogs.shown()[2].request.password);
    EXPECT_EQ(dialogs.texts()[2], "Tast inn passord:");
}

// TestDialogs becomes the current service on construction and puts the previous one back when
// destroyed.
TEST_F(DialogsTest, TestDialogsIsTheServiceWhileItLives)
{
    Dialogs* standard = &Dialogs::current();
    {
        TestDialogs dialogs;
        EXPECT_EQ(&Dialogs::current(), &dialogs);
        dialogs.answer(DialogButton::Yes);
        EXPECT_TRUE(Dialogs::current().yesNo("Vil du importere labprøver nå?"));
    }
    EXPECT_EQ(&Dialogs::current(), standard);
    EXPECT_EQ(standard, &Dialogs::standard());
}

// Inside a grid's edit or paint handler a box that only informs waits until
// control is back in the event loop; a question is asked at once (its
// answer is needed); a box queued for a service that has gone meanwhile is
// not shown by the next one.
TEST_F(DialogsTest, HeldBoxesWaitForTheEventLoopQuestionsDoNot)
{
    TestDialogs dialogs;
    {
        const HeldDialogs held;
        // Held scopes nest; held() stays true while any of them lives.
        const HeldDialogs nested;
        EXPECT_TRUE(HeldDialogs::held());
        Dialogs::current().error("Fant ikke denne posten i NMK21");
        Dialogs::current().information("Lagret");
        // Both informing boxes are queued rather than shown, so nothing has been recorded yet.
        EXPECT_TRUE(dialogs.texts().isEmpty());
        dialogs.answer(DialogButton::No);
        // A question is asked at once even while held, so it is recorded ahead of the earlier
        // boxes.
        EXPECT_FALSE(Dialogs::current().yesNo("Vil du forsøke igjen?"));
        EXPECT_EQ(dialogs.texts(), QStringList{"Vil du forsøke igjen?"});
    }
    EXPECT_FALSE(HeldDialogs::held());
    // Once the held scopes are gone, processing events shows the queued boxes in the order they
    // were raised.
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.texts(), (QStringList{"Vil du forsøke igjen?", "Fant ikke denne posten i NMK21", "Lagret"}));
    EXPECT_EQ(dialogs.shown()[1].message.icon, DialogIcon::Error);

    {
        // The warning is queued while `gone` is current. Because `gone` is destroyed before events
        // are processed, the warning reaches neither service and the count stays at 3.
        TestDialogs gone;
        const HeldDialogs held;
        Dialogs::current().warning("Til en tjeneste som går");
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.texts().size(), 3);
}

TEST_F(DialogsTest, TestDialogsFailsTheTestOnAnUnexpectedQuestion)
{
    // The failure TestDialogs raises must contain the unexpected question's text.
    EXPECT_NONFATAL_FAILURE(
        {
            TestDialogs dialogs;
            Dialogs::current().yesNo("Uventet?");
        },
        "Uventet?");
}

// The destructor reports answers left over in the script.
TEST_F(DialogsTest, TestDialogsFailsTheTestOnAnswersNeverAskedFor)
{
    EXPECT_NONFATAL_FAILURE(
        {
            TestDialogs dialogs;
            dialogs.answer(DialogButton::Yes);
        },
        "never asked for");
}

namespace {

// The expected labels of one box, plus the texts of its default and escape buttons.
struct BoxCase {
    DialogButtons set;
    DialogButton preselected;
    std::vector<const char*> labels;
    const char* defaultLabel;
    const char* escapeLabel;
};

// Labels are read in the box's own order; the test sorts both lists, so only the set of labels is
// compared.
QStringList labelsOf(const QMessageBox& box)
{
    QStringList labels;
    for (QAbstractButton* b : box.buttons())
        labels << b->text();
    return labels;
}

} // namespace

TEST_F(DialogsTest, QtBoxesHaveNorwegianButtonsPreselectionAndEscape)
{
    // A preselected button the set does not offer falls back to the first answer, as the YesNo
    // case with Cancel shows. The escape button is Cancel when offered, otherwise No, otherwise
    // OK; it is never Help.
    const BoxCase cases[] = {
        {DialogButtons::Ok, DialogButton::None, {"OK"}, "OK", "OK"},
        {DialogButtons::OkHelp, DialogButton::Ok, {"OK", "&Hjelp"}, "OK", "OK"},
        {DialogButtons::OkCancel, DialogButton::None, {"OK", "Avbryt"}, "OK", "Avbryt"},
        {DialogButtons::YesNo, DialogButton::No, {"&Ja", "&Nei"}, "&Nei", "&Nei"},
        {DialogButtons::YesNo, DialogButton::Cancel, {"&Ja", "&Nei"}, "&Ja", "&Nei"},
        {DialogButtons::YesNoHelp, DialogButton::Yes, {"&Ja", "&Nei", "&Hjelp"}, "&Ja", "&Nei"},
        {DialogButtons::YesNoCancel, DialogButton::Cancel, {"&Ja", "&Nei", "Avbryt"}, "Avbryt", "Avbryt"},
    };
    for (const BoxCase& c : cases) {
        // The carriage return in the text must reach the box as a line break, shown as plain text.
        DialogMessage message{"Linje 1\rLinje 2", "Tittel", DialogIcon::Warning, c.set, c.preselected};
        const auto box = QtDialogs::createMessageBox(message);
        QStringList expected;
        for (const char* l : c.labels)
            expected << QString::fromUtf8(l);
        QStringList labels = labelsOf(*box);
        labels.sort();
        expected.sort();
        EXPECT_EQ(labels, expected) << int(c.set);
        ASSERT_NE(box->defaultButton(), nullptr);
        EXPECT_EQ(box->defaultButton()->text(), c.defaultLabel) << int(c.set);
        ASSERT_NE(box->escapeButton(), nullptr);
        EXPECT_EQ(box->escapeButton()->text(), c.escapeLabel) << int(c.set);
        EXPECT_EQ(box->text(), "Linje 1\nLinje 2");
        EXPECT_EQ(box->windowTitle(), "Tittel");
        EXPECT_EQ(box->icon(), QMessageBox::Warning);
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
    }
}

TEST_F(DialogsTest, QtIconsAndSystemModalBoxes)
{
    const struct {
        DialogIcon icon;
        QMessageBox::Icon qt;
    } icons[] = {
        {DialogIcon::None, QMessageBox::NoIcon},           {DialogIcon::Information, QMessageBox::Information},
        {DialogIcon::Warning, QMessageBox::Warning},       {DialogIcon::Error, QMessageBox::Critical},
        {DialogIcon::Question, QMessageBox::Question},
    };
    // Each icon maps to its Qt icon, with Error shown as Qt's critical icon.
    for (const auto& i : icons)
        EXPECT_EQ(QtDialogs::createMessageBox({"t", "c", i.icon})->icon(), i.qt) << int(i.icon);
    // A system-modal message becomes an application-modal box that stays on top of other windows.
    DialogMessage fatal{"Du mangler sde61.dll! Kontakt VORLIX AS!", "Zorvo avsluttes", DialogIcon::Error};
    fatal.systemModal = true;
    const auto box = QtDialogs::createMessageBox(fatal);
    EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(box->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(DialogsTest, QtInputDialogNeverEchoesAPassword)
{
    const struct {
        bool password;
        QLineEdit::EchoMode echo;
    } cases[] = {{false, QLineEdit::Normal}, {true, QLineEdit::Password}};
    for (const auto& c : cases) {
        // With a maximum length of 6, the starting value "forhånd" (7 characters) is cut to
        // "forhån". The whole value is selected so typing replaces it.
        InputRequest request{"Utvidet meny", "Tast inn passord:\rLinje to", "forhånd", c.password, 6};
        const auto dialog = QtDialogs::createInputDialog(request);
        // The line edit is found by its object name "value".
        auto* edit = dialog->findChild<QLineEdit*>("value");
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->echoMode(), c.echo);
        EXPECT_EQ(edit->maxLength(), 6);
        EXPECT_EQ(edit->text(), "forhån");
        EXPECT_EQ(edit->selectedText(), "forhån");
        EXPECT_EQ(dialog->windowTitle(), "Utvidet meny");
        bool promptShown = false;
        for (QLabel* label : dialog->findChildren<QLabel*>())
            promptShown = promptShown || label->text() == "Tast inn passord:\nLinje to";
        EXPECT_TRUE(promptShown);
        QStringList buttons;
        for (QPushButton* b : dialog->findChildren<QPushButton*>())
            buttons << b->text();
        buttons.sort();
        EXPECT_EQ(buttons, QStringList({"Avbryt", "OK"}));
    }
}

namespace {

// Clicks, one after the other, the buttons with these labels in the modal
// boxes as they open; gives up after many turns of the event loop.
void clickInOrder(QStringList labels, int turnsLeft = 10000)
{
    // On each turn of the event loop, if the active modal widget is a visible message box, the
    // next label is taken and the matching button clicked. The label is used up even when no
    // button matches.
    QTimer::singleShot(0, [labels, turnsLeft]() mutable {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box && box->isVisible()) {
            const QString label = labels.takeFirst();
            for (QAbstractButton* b : box->buttons()) {
                if (b->text() == label) {
                    b->click();
                    break;
                }
            }
        }
        // This schedules a fresh timer rather than recursing on the stack, and stops when labels
        // or turns run out.
        if (!labels.isEmpty() && turnsLeft > 0)
            clickInOrder(labels, turnsLeft - 1);
    });
}

// Makes the protected show callable, so the test can pass a ready-made DialogMessage.
class OpenQtDialogs : public QtDialogs {
public:
    using QtDialogs::show;
};

} // namespace

TEST_F(DialogsTest, QtHelpOpensTheContextAndKeepsTheBoxOpen)
{
    OpenQtDialogs dialogs;
    std::vector<int> helpShown;
    dialogs.setHelpHandler([&](int context) { helpShown.push_back(context); });
    // The first click, on Help, must leave the box open so that the second click, on No, decides
    // the answer.
    clickInOrder({"&Hjelp", "&Nei"});
    DialogMessage message{"Vil du oppdatere strukturen?", "Bekreft", DialogIcon::Question, DialogButtons::YesNoHelp,
                          DialogButton::Yes, 9999};
    // The help handler receives context 9999 once, and the box returns No.
    EXPECT_EQ(dialogs.show(message), DialogButton::No);
    EXPECT_EQ(helpShown, std::vector<int>{9999});
}

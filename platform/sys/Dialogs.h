// The one service through which the program shows every message box and asks
// every question. Production code calls `Dialogs::current()`; tests install a
// ScriptedDialogs (ScopedService<Dialogs>) that records each text and answers
// from a script.
//
// Texts are passed as the program writes them: "\r" (and "\r\n") mark line
// breaks and are shown as such. An empty caption becomes the application title
// for a plain message and the icon's usual caption otherwise ("Informasjon",
// "Advarsel", "Feil", "Bekreft").
#pragma once

#include "Service.h"

#include <QString>

#include <optional>

namespace zv::sys {

enum class DialogIcon { None, Information, Warning, Error, Question };

enum class DialogButton { None, Ok, Cancel, Yes, No, Help };

// The button sets a message box offers. Help never closes a box: it opens the
// help at the message's context and the box stays.
enum class DialogButtons { Ok, OkHelp, OkCancel, YesNo, YesNoHelp, YesNoCancel };

struct DialogMessage {
    QString text;
    QString caption;
    DialogIcon icon = DialogIcon::None;
    DialogButtons buttons = DialogButtons::Ok;
    // The button that has the focus; None: the first of the set.
    DialogButton preselected = DialogButton::None;
    int helpContext = 0;
    // Shown above every window of the desktop (fatal start-up messages).
    bool systemModal = false;
};

struct InputRequest {
    QString caption;
    QString prompt;
    QString value;         // shown, all selected
    bool password = false; // typed characters are never shown
    int maxLength = 255;
};

// True when the set offers a choice, so the answer matters (a question).
bool isQuestion(DialogButtons buttons);
// True when `button` is one of the set's buttons that closes the box.
bool offers(DialogButtons buttons, DialogButton button);
// The text as shown: "\r\n" and "\r" become line breaks.
QString displayText(const QString& text);

class Dialogs {
public:
    virtual ~Dialogs() = default;

    static Dialogs& current() { return ServiceSlot<Dialogs>::current(); }
    // The Qt message boxes.
    static Dialogs& standard();

    // Shows the message and returns the button that closed it (never Help).
    DialogButton ask(DialogMessage message);
    // The text typed and confirmed with OK; nothing when cancelled.
    std::optional<QString> input(InputRequest request);

    // Shorthands for the common boxes.
    void message(const QString& text);
    void information(const QString& text, const QString& caption = {});
    void warning(const QString& text, const QString& caption = {});
    void error(const QString& text, const QString& caption = {});
    void okHelp(const QString& text, int helpContext, const QString& caption = {},
                DialogIcon icon = DialogIcon::Information);
    bool yesNo(const QString& text, const QString& caption = {}, DialogButton preselected = DialogButton::Yes,
               DialogIcon icon = DialogIcon::Question);
    // A confirmation whose Help button opens the help at `helpContext`.
    bool yesNoHelp(const QString& text, int helpContext, const QString& caption = {});
    DialogButton yesNoCancel(const QString& text, const QString& caption = {},
                             DialogButton preselected = DialogButton::Yes, DialogIcon icon = DialogIcon::Question);
    bool okCancel(const QString& text, const QString& caption = {}, DialogIcon icon = DialogIcon::Question);
    // One-line input: true and the new value on OK; `value` is kept on cancel.
    bool inputQuery(const QString& caption, const QString& prompt, QString& value);
    bool inputPassword(const QString& caption, const QString& prompt, QString& value);

protected:
    // Implementations get the caption already filled in.
    virtual DialogButton show(const DialogMessage& message) = 0;
    virtual std::optional<QString> showInput(const InputRequest& request) = 0;
};

using ScopedDialogs = ScopedService<Dialogs>;

// Holds message boxes back while a grid's edit or paint handler runs. A box
// runs an event loop of its own: opened inside the handler, that loop lets
// the grid close and delete the cell editor the handler is still working on,
// and closing the box then ends the program. For as long as one of these
// lives (they nest), a box that only informs is queued and shown once
// control is back in the event loop, and the call returns OK at once. A
// question cannot wait for its answer: code that may ask queues its work
// instead and asks from there (`held()` tells it when it must).
class HeldDialogs {
public:
    HeldDialogs();
    ~HeldDialogs();
    HeldDialogs(const HeldDialogs&) = delete;
    HeldDialogs& operator=(const HeldDialogs&) = delete;

    // True inside a handler that holds its boxes.
    static bool held();
};

} // namespace zv::sys

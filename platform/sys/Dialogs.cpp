/*
 * Gives the base behaviour of the Dialogs service. Every message box goes through ask, which fills
 * in a default caption from the icon. While a HeldDialogs is alive on the user-interface thread,
 * ask queues boxes that only offer Ok and returns Ok at once; every other box goes straight to
 * show. The convenience methods each build a DialogMessage for ask, and input does the same with
 * showInput. standard returns one function-static QtDialogs.
 */
#include "Dialogs.h"

#include "ApplicationTitle.h"
#include "QtDialogs.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace zv::sys {
namespace {

QString defaultCaption(DialogIcon icon)
{
    switch (icon) {
    case DialogIcon::Information: return QStringLiteral("Informasjon");
    case DialogIcon::Warning: return QStringLiteral("Advarsel");
    case DialogIcon::Error: return QStringLiteral("Feil");
    case DialogIcon::Question: return QStringLiteral("Bekreft");
    // A box without an icon gets the application title as its caption.
    case DialogIcon::None: break;
    }
    return applicationTitle();
}

// A counter, not a flag, so nested HeldDialogs keep the boxes held until the last one is
// destroyed.
int gHeld = 0;   // handlers that hold their boxes, on the user-interface thread

} // namespace

HeldDialogs::HeldDialogs()
{
    ++gHeld;
}

HeldDialogs::~HeldDialogs()
{
    --gHeld;
}

bool HeldDialogs::held()
{
    return gHeld > 0;
}

bool isQuestion(DialogButtons buttons)
{
    // Only boxes whose one answer is Ok can be put off, since their answer is known before they
    // are shown.
    return buttons != DialogButtons::Ok && buttons != DialogButtons::OkHelp;
}

bool offers(DialogButtons buttons, DialogButton button)
{
    // For example, YesNoHelp offers Yes and No, and Help is not counted.
    switch (buttons) {
    case DialogButtons::Ok:
    case DialogButtons::OkHelp: return button == DialogButton::Ok;
    case DialogButtons::OkCancel: return button == DialogButton::Ok || button == DialogButton::Cancel;
    case DialogButtons::YesNo:
    case DialogButtons::YesNoHelp: return button == DialogButton::Yes || button == DialogButton::No;
    case DialogButtons::YesNoCancel:
        return button == DialogButton::Yes || button == DialogButton::No || button == DialogButton::Cancel;
    }
    return false;
}

QString displayText(const QString& text)
{
    QString shown = text;
    // \r\n is replaced first, so "a\r\nb" becomes "a\nb" and not "a\n\nb".
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(u'\r', u'\n');
    return shown;
}

Dialogs& Dialogs::standard()
{
    static QtDialogs dialogs;
    return dialogs;
}

DialogButton Dialogs::ask(DialogMessage message)
{
    if (message.caption.isEmpty())
        message.caption = defaultCaption(message.icon);
    QCoreApplication* app = QCoreApplication::instance();
    // Boxes are held only on the application's own thread, since the queued call runs there.
    if (HeldDialogs::held() && !isQuestion(message.buttons) && app && QThread::currentThread() == app->thread()) {
        // Shown by the service that was asked; a test's service that has
        // gone since is not replaced by the desktop's boxes.
        Dialogs* asked = this;
        QMetaObject::invokeMethod(
            app,
            [asked, message] {
                // If the service has been replaced by the time the call runs, the message is
                // dropped.
                if (&Dialogs::current() == asked)
                    asked->ask(message);
            },
            Qt::QueuedConnection);
        // The caller gets Ok before the box is shown.
        return DialogButton::Ok;
    }
    return show(message);
}

std::optional<QString> Dialogs::input(InputRequest request)
{
    if (request.caption.isEmpty())
        request.caption = applicationTitle();
    return showInput(request);
}

void Dialogs::message(const QString& text)
{
    // The empty caption with no icon becomes the application title in ask.
    ask({text, {}, DialogIcon::None});
}

void Dialogs::information(const QString& text, const QString& caption)
{
    ask({text, caption, DialogIcon::Information});
}

void Dialogs::warning(const QString& text, const QString& caption)
{
    ask({text, caption, DialogIcon::Warning});
}

void Dialogs::error(const QString& text, const QString& caption)
{
    ask({text, caption, DialogIcon::Error});
}

void Dialogs::okHelp(const QString& text, int helpContext, const QString& caption, DialogIcon icon)
{
    ask({text, caption, icon, DialogButtons::OkHelp, DialogButton::Ok, helpContext});
}

bool Dialogs::yesNo(const QString& text, const QString& caption, DialogButton preselected, DialogIcon icon)
{
    return ask({text, caption, icon, DialogButtons::YesNo, preselected}) == DialogButton::Yes;
}

bool Dialogs::yesNoHelp(const QString& text, int helpContext, const QString& caption)
{
    return ask({text, caption, DialogIcon::Question, DialogButtons::YesNoHelp, DialogButton::Yes, helpContext})
           == DialogButton::Yes;
}

DialogButton Dialogs::yesNoCancel(const QString& text, const QString& caption, DialogButton preselected,
                                  DialogIcon icon)
{
    return ask({text, caption, icon, DialogButtons::YesNoCancel, preselected});
}

bool Dialogs::okCancel(const QString& text, const QString& caption, DialogIcon icon)
{
    return ask({text, caption, icon, DialogButtons::OkCancel, DialogButton::Ok}) == DialogButton::Ok;
}

bool Dialogs::inputQuery(const QString& caption, const QString& prompt, QString& value)
{
    // The old value is the preset answer. A cancelled input leaves value unchanged and returns
    // false.
    auto answer = input({caption, prompt, value});
    if (answer)
        value = *answer;
    return answer.has_value();
}

bool Dialogs::inputPassword(const QString& caption, const QString& prompt, QString& value)
{
    InputRequest request{caption, prompt, value};
    // The same flow as inputQuery, with the answer entered as a password.
    request.password = true;
    auto answer = input(request);
    if (answer)
        value = *answer;
    return answer.has_value();
}

} // namespace zv::sys

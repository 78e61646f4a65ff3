/*
 * Shows Dialogs requests with Qt widgets. show builds a QMessageBox from a DialogMessage, runs it
 * modally and maps the clicked button back to a DialogButton; showInput builds a small line-edit
 * dialog and returns its text on OK. Each Qt button carries its DialogButton in a dynamic
 * property, which is how the answer is recovered. A Help click calls help_ with the message's
 * context and reopens the same box. Without a QApplication, messages go to stderr and return the
 * preselected button, and input counts as cancelled.
 */
#include "QtDialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>
#include <vector>

namespace zv::sys {
namespace {

// Property under which each QPushButton stores its DialogButton as an int.
const char* const kButtonProperty = "dialogButton";

// Buttons in display order; the first takes the focus when no offered button is preselected. The
// return after the switch covers values outside the enum.
std::vector<DialogButton> buttonsOf(DialogButtons set)
{
    switch (set) {
    case DialogButtons::Ok: return {DialogButton::Ok};
    case DialogButtons::OkHelp: return {DialogButton::Ok, DialogButton::Help};
    case DialogButtons::OkCancel: return {DialogButton::Ok, DialogButton::Cancel};
    case DialogButtons::YesNo: return {DialogButton::Yes, DialogButton::No};
    case DialogButtons::YesNoHelp: return {DialogButton::Yes, DialogButton::No, DialogButton::Help};
    case DialogButtons::YesNoCancel: return {DialogButton::Yes, DialogButton::No, DialogButton::Cancel};
    }
    return {DialogButton::Ok};
}

QString label(DialogButton button)
{
    switch (button) {
    case DialogButton::Ok: return QStringLiteral("OK");
    case DialogButton::Cancel: return QStringLiteral("Avbryt");
    // The "&" marks the mnemonic, so Alt+J answers Ja.
    case DialogButton::Yes: return QStringLiteral("&Ja");
    case DialogButton::No: return QStringLiteral("&Nei");
    case DialogButton::Help: return QStringLiteral("&Hjelp");
    case DialogButton::None: break;
    }
    return {};
}

QMessageBox::ButtonRole role(DialogButton button)
{
    switch (button) {
    case DialogButton::Ok: return QMessageBox::AcceptRole;
    case DialogButton::Cancel: return QMessageBox::RejectRole;
    case DialogButton::Yes: return QMessageBox::YesRole;
    case DialogButton::No: return QMessageBox::NoRole;
    case DialogButton::Help: return QMessageBox::HelpRole;
    case DialogButton::None: break;
    }
    return QMessageBox::InvalidRole;
}

QMessageBox::Icon qtIcon(DialogIcon icon)
{
    switch (icon) {
    case DialogIcon::Information: return QMessageBox::Information;
    case DialogIcon::Warning: return QMessageBox::Warning;
    case DialogIcon::Error: return QMessageBox::Critical;
    case DialogIcon::Question: return QMessageBox::Question;
    case DialogIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

// The button Esc and the close box choose: Cancel, else No, else OK.
DialogButton escapeButton(DialogButtons set)
{
    // For YesNoHelp this gives No and for OkHelp gives OK; Help is never chosen, so Esc always
    // closes the box.
    for (DialogButton b : {DialogButton::Cancel, DialogButton::No, DialogButton::Ok}) {
        if (offers(set, b))
            return b;
    }
    return DialogButton::Ok;
}

DialogButton preselectedOf(const DialogMessage& message)
{
    // A preselected button the set does not offer, such as Yes with OkCancel, falls back to the
    // set's first button.
    return offers(message.buttons, message.preselected) ? message.preselected : buttonsOf(message.buttons).front();
}

bool haveWidgets()
{
    // A bare QCoreApplication cannot show widgets, so a run without a QApplication takes the
    // console path.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace

std::unique_ptr<QMessageBox> QtDialogs::createMessageBox(const DialogMessage& message)
{
    auto box = std::make_unique<QMessageBox>(qtIcon(message.icon), message.caption, displayText(message.text),
                                             QMessageBox::NoButton, QApplication::activeWindow());
    // Plain text keeps "<" and "&" in messages from being read as markup.
    box->setTextFormat(Qt::PlainText);
    const DialogButton preselected = preselectedOf(message);
    const DialogButton escape = escapeButton(message.buttons);
    for (DialogButton b : buttonsOf(message.buttons)) {
        QPushButton* button = box->addButton(label(b), role(b));
        button->setProperty(kButtonProperty, static_cast<int>(b));
        if (b == preselected)
            box->setDefaultButton(button);
        if (b == escape)
            box->setEscapeButton(button);
    }
    if (message.systemModal) {
        // A system-modal box blocks every window of the application and stays on top of other
        // windows.
        box->setWindowModality(Qt::ApplicationModal);
        box->setWindowFlag(Qt::WindowStaysOnTopHint);
    }
    return box;
}

std::unique_ptr<QDialog> QtDialogs::createInputDialog(const InputRequest& request)
{
    auto dialog = std::make_unique<QDialog>(QApplication::activeWindow());
    dialog->setWindowTitle(request.caption);
    dialog->setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(dialog.get());
    auto* prompt = new QLabel(displayText(request.prompt), dialog.get());
    prompt->setWordWrap(true);
    prompt->setTextFormat(Qt::PlainText);
    auto* edit = new QLineEdit(dialog.get());
    // The object name lets showInput find the edit again after exec.
    edit->setObjectName(QStringLiteral("value"));
    edit->setMaxLength(request.maxLength);
    if (request.password) {
        edit->setEchoMode(QLineEdit::Password);
        edit->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
    }
    edit->setText(request.value);
    edit->selectAll();
    prompt->setBuddy(edit);
    auto* buttons = new QDialogButtonBox(dialog.get());
    // OK is the default, so Enter confirms.
    buttons->addButton(label(DialogButton::Ok), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(label(DialogButton::Cancel), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog.get(), &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog.get(), &QDialog::reject);
    layout->addWidget(prompt);
    layout->addWidget(edit);
    layout->addWidget(buttons);
    edit->setFocus();
    return dialog;
}

DialogButton QtDialogs::show(const DialogMessage& message)
{
    if (!haveWidgets()) {
        std::fprintf(stderr, "%s: %s\n", qUtf8Printable(message.caption), qUtf8Printable(displayText(message.text)));
        // A run without widgets answers as if the focused default button had been pressed.
        return preselectedOf(message);
    }
    const auto box = createMessageBox(message);
    // Help re-runs exec, so the same box comes back until a closing button is chosen.
    for (;;) {
        box->exec();
        QAbstractButton* clicked = box->clickedButton();
        // No clicked button means Esc or the close box ended it; the escape button stands in as
        // the answer.
        const auto button = clicked ? static_cast<DialogButton>(clicked->property(kButtonProperty).toInt())
                                    : escapeButton(message.buttons);
        if (button != DialogButton::Help)
            return button;
        // Without a help handler, Help only reopens the box.
        if (help_)
            help_(message.helpContext);
    }
}

std::optional<QString> QtDialogs::showInput(const InputRequest& request)
{
    if (!haveWidgets())
        return std::nullopt;
    const auto dialog = createInputDialog(request);
    if (dialog->exec() != QDialog::Accepted)
        return std::nullopt;
    // An empty text is still returned as an answer; only Cancel or closing gives nothing.
    return dialog->findChild<QLineEdit*>(QStringLiteral("value"))->text();
}

} // namespace zv::sys

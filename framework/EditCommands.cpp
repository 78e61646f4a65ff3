/*
 * Carries out the "Rediger" clipboard commands on whatever control has the focus. Focused descends
 * into an editable combo box's or a spin box's line edit; CanEditFocused judges from the control's
 * kind, selection, read-only state and the clipboard whether a command applies, for enabling menu
 * items; EditFocused acts by sending the platform's standard key press and release to that
 * control. Both read the focus anew at each call.
 */
#include "EditCommands.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

QKeySequence::StandardKey KeyOf(TEditCommand command)
{
    switch (command) {
    case TEditCommand::Copy: return QKeySequence::Copy;
    case TEditCommand::Cut: return QKeySequence::Cut;
    case TEditCommand::Paste: return QKeySequence::Paste;
    }
    // Reached only for a value outside the enum.
    return QKeySequence::Copy;
}

// The control the keys go to: a combo box's or spin box's own text field.
QWidget* Focused()
{
    QWidget* focus = QApplication::focusWidget();
    // A combo box without a line edit is returned as itself and is then refused by CanEditFocused;
    // a spin box without one gives null.
    if (auto* combo = qobject_cast<QComboBox*>(focus); combo && combo->lineEdit())
        return combo->lineEdit();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(focus))
        return spin->findChild<QLineEdit*>();
    return focus;
}

bool ClipboardHasText()
{
    const QClipboard* clipboard = QApplication::clipboard();
    return clipboard && !clipboard->text().isEmpty();
}

} // namespace

bool CanEditFocused(TEditCommand command)
{
    QWidget* w = Focused();
    if (!w || !w->isEnabled())
        return false;
    bool selected = false;
    bool writable = false;
    if (auto* line = qobject_cast<QLineEdit*>(w)) {
        // Masked echo modes never count as selected, so copy and cut stay off there while paste
        // may still apply.
        selected = line->hasSelectedText() && line->echoMode() == QLineEdit::Normal;
        writable = !line->isReadOnly();
    } else if (auto* text = qobject_cast<QTextEdit*>(w)) {
        selected = text->textCursor().hasSelection();
        writable = !text->isReadOnly();
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
        selected = plain->textCursor().hasSelection();
        writable = !plain->isReadOnly();
    } else if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
        // A grid offers only copy, and only with a current cell.
        return command == TEditCommand::Copy && view->currentIndex().isValid();
    } else {
        return false;
    }
    switch (command) {
    case TEditCommand::Copy: return selected;
    case TEditCommand::Cut: return selected && writable;
    case TEditCommand::Paste: return writable && ClipboardHasText();
    }
    return false;
}

void EditFocused(TEditCommand command)
{
    QWidget* w = Focused();
    if (!w)
        return;
    // The control's own key does the work, so it acts as the keyboard would.
    const QList<QKeySequence> keys = QKeySequence::keyBindings(KeyOf(command));
    if (keys.isEmpty())
        return;
    // The first binding of the standard key and its first combination, e.g. Ctrl+C where that is
    // the platform's copy key.
    const QKeyCombination key = keys.first()[0];
    QKeyEvent press(QEvent::KeyPress, key.key(), key.keyboardModifiers());
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key.key(), key.keyboardModifiers());
    QApplication::sendEvent(w, &release);
}

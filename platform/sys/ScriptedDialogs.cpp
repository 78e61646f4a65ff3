/*
 * Test double for the dialog service: answer, answerInput and cancelInput queue replies, and show
 * and showInput record each call in shown_ and take the front of the queue. A missing or wrong
 * reply goes through fail, which calls the handler or throws, and the call then returns a
 * cancelling answer.
 */
#include "ScriptedDialogs.h"

namespace zv::sys {
namespace {

// The answer a failed question gets: Cancel if offered, else No, else Ok; for Yes and No that is
// No.
DialogButton cancelling(DialogButtons buttons)
{
    if (offers(buttons, DialogButton::Cancel))
        return DialogButton::Cancel;
    if (offers(buttons, DialogButton::No))
        return DialogButton::No;
    return DialogButton::Ok;
}

} // namespace

ScriptedDialogs::ScriptedDialogs(FailureHandler onFailure) : onFailure_(std::move(onFailure)) {}

ScriptedDialogs& ScriptedDialogs::answer(DialogButton button)
{
    script_.emplace_back(button);
    return *this;
}

ScriptedDialogs& ScriptedDialogs::answerInput(const QString& text)
{
    script_.emplace_back(std::optional<QString>(text));
    return *this;
}

ScriptedDialogs& ScriptedDialogs::cancelInput()
{
    // An empty optional makes the next input request return nothing, as a cancelled input does.
    script_.emplace_back(std::optional<QString>());
    return *this;
}

QStringList ScriptedDialogs::texts() const
{
    QStringList list;
    for (const Shown& s : shown_)
        list << (s.isInput ? s.request.prompt : s.message.text);
    return list;
}

void ScriptedDialogs::clear()
{
    script_.clear();
    shown_.clear();
}

void ScriptedDialogs::fail(const QString& what)
{
    if (onFailure_)
        onFailure_(what);
    else
        throw UnexpectedDialog{what};
}

DialogButton ScriptedDialogs::show(const DialogMessage& message)
{
    // Recorded first, so a box that fails is still in shown(), with the fallback as its answer.
    Shown& entry = shown_.emplace_back();
    entry.message = message;
    if (!isQuestion(message.buttons)) {
        entry.answer = DialogButton::Ok;
        return entry.answer;
    }
    entry.answer = cancelling(message.buttons);
    if (script_.empty() || !std::holds_alternative<DialogButton>(script_.front())) {
        // Copied before fail: a handler that shows another box grows shown_, which may move the
        // vector and leave entry dangling.
        const DialogButton fallback = entry.answer;
        fail(QStringLiteral("unexpected question: ") + message.text);
        return fallback;
    }
    const DialogButton scripted = std::get<DialogButton>(script_.front());
    // The scripted button is consumed even when the box does not offer it, so the next question
    // gets the next answer.
    script_.pop_front();
    if (!offers(message.buttons, scripted)) {
        const DialogButton fallback = entry.answer;
        fail(QStringLiteral("the scripted button is not offered by: ") + message.text);
        return fallback;
    }
    entry.answer = scripted;
    return scripted;
}

std::optional<QString> ScriptedDialogs::showInput(const InputRequest& request)
{
    Shown& entry = shown_.emplace_back();
    entry.isInput = true;
    entry.request = request;
    // An answer of the wrong kind stays at the front of the script, and the request is treated as
    // cancelled.
    if (script_.empty() || !std::holds_alternative<std::optional<QString>>(script_.front())) {
        fail(QStringLiteral("unexpected input request: ") + request.prompt);
        return std::nullopt;
    }
    entry.inputAnswer = std::get<std::optional<QString>>(script_.front());
    script_.pop_front();
    return entry.inputAnswer;
}

} // namespace zv::sys

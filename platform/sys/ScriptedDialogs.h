// The dialog service for tests: records every box and input request and
// answers questions from a script, in order. Texts are recorded as the
// program passed them ("\r" included), captions with their default filled in.
// Boxes that only inform (OK, OK and Help) are answered OK without using the
// script. A question the script does not answer, an answer of the wrong kind,
// or a button the box does not offer is reported to the failure handler (by
// default: thrown as UnexpectedDialog), and the box then gets its cancelling
// answer.
//
// Tests normally use testing/TestDialogs.h, which installs one for a scope and
// reports failures to GoogleTest.
#pragma once

#include "Dialogs.h"

#include <QStringList>

#include <deque>
#include <functional>
#include <variant>
#include <vector>

namespace zv::sys {

struct UnexpectedDialog {
    QString what;
};

class ScriptedDialogs : public Dialogs {
public:
    using FailureHandler = std::function<void(const QString& what)>;

    struct Shown {
        bool isInput = false;
        DialogMessage message;  // a box (caption filled in)
        InputRequest request;   // an input request
        DialogButton answer = DialogButton::None;
        std::optional<QString> inputAnswer;
    };

    explicit ScriptedDialogs(FailureHandler onFailure = {});

    // The script: the answers to the coming questions, in order.
    ScriptedDialogs& answer(DialogButton button);
    ScriptedDialogs& answerInput(const QString& text);
    ScriptedDialogs& cancelInput();

    const std::vector<Shown>& shown() const { return shown_; }
    // The text of every box and the prompt of every input request, in order.
    QStringList texts() const;
    size_t pendingAnswers() const { return script_.size(); }
    void clear();

protected:
    DialogButton show(const DialogMessage& message) override;
    std::optional<QString> showInput(const InputRequest& request) override;

private:
    using Answer = std::variant<DialogButton, std::optional<QString>>;

    void fail(const QString& what);

    FailureHandler onFailure_;
    std::deque<Answer> script_;
    std::vector<Shown> shown_;
};

} // namespace zv::sys

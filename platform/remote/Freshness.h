// When an answer of the server may be used again instead of asking anew.
//
// One rule: an answer is used while it is at most about a second old, and
// its age is counted from the end of the user action in which it was got (a
// click, a key, a window opened: see UserAction). So within one action the
// station never asks the same thing twice however long the action takes,
// and when the next action starts an answer is at most about a second old.
// An answer got outside any action ages from the moment it came. A wait
// for the user inside an action (a dialog's own event loop) ends the
// action's turn there: what came before the wait ages from then. What the
// station wrote since, a refresh, or forgetAnswers() makes an answer old
// whatever its age (see Answers).
#pragma once

#include <chrono>
#include <cstdint>

namespace zv::remote {

// The clock answers are stamped and aged by (the steady clock; tests move
// it on with advanceAnswerClock instead of waiting).
using AnswerClock = std::chrono::steady_clock;
AnswerClock::time_point answerNow();
void advanceAnswerClock(std::chrono::milliseconds by);

// How long after its action an answer is used (about a second).
constexpr std::chrono::milliseconds kAnswerKeptFor{1000};

// Whether an answer got at `at` may still be used at `now`.
bool answerFresh(AnswerClock::time_point at, AnswerClock::time_point now = answerNow());
// Every answer got so far is old from now on, whatever its age.
void forgetAnswers();

// A user action of this thread's event loop: from the event (a click, a key,
// a window's open) until it has been handled. Nested ones are one action,
// the outermost's.
void beginUserAction();
void endUserAction();
// The event loop waits for the user inside the running action (a modal
// dialog): the action's turn ends here and a new one begins.
void userActionWaits();
bool userActionRunning();

class UserAction {
public:
    UserAction() { beginUserAction(); }
    ~UserAction() { endUserAction(); }
    UserAction(const UserAction&) = delete;
    UserAction& operator=(const UserAction&) = delete;
};

} // namespace zv::remote

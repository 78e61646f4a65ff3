// The one rule by which a station uses what the server answered a moment
// ago: fresh, older than none of the station's writes and no refresh, and,
// for what the cursor's order, scope and filters decide, made while they
// stood as they stand.
#include "remote/Answers.h"
#include "remote/Freshness.h"
#include "remote/RemoteCursor.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using zv::remote::Answers;

struct Kept {
    bool row, memo, list, first, seek, run;
};

// Answers of every kind, kept just now.
void keepOneOfEach(Answers& answers)
{
    answers.keepRow(7, "  record 7");
    answers.keepMemo(3, "  record 7", "a memo");
    answers.keepList({7, 9, 4});
    answers.keepFirst({true, 7, "  record 7"});
    answers.keepSeek("key", {true, 9, "  record 9"});
    answers.keepRun({7, 9});
}

Kept usable(const Answers& answers)
{
    return {answers.row(7) != nullptr, answers.memo(3, "  record 7") != nullptr, answers.list() != nullptr,
            answers.first() != nullptr, answers.seek("key") != nullptr, answers.run() != nullptr};
}

TEST(RemoteAnswers, AnAnswerIsUsedWhileFreshAndOlderThanNoWriteRefreshOrChangeOfWhatItDependsOn)
{
    struct Case {
        const char* what;
        std::function<void(Answers&, std::atomic<uint64_t>&)> then;
        Kept kept;
    };
    const Case cases[] = {
        {"nothing happened since", [](Answers&, std::atomic<uint64_t>&) {}, {true, true, true, true, true, true}},
        {"the station wrote through another table", [](Answers&, std::atomic<uint64_t>& w) { ++w; },
         {false, false, false, false, false, false}},
        {"the order, scope or filters changed", [](Answers& a, std::atomic<uint64_t>&) { a.viewChanged(); },
         {true, true, false, false, false, false}},
        {"the table was refreshed", [](Answers& a, std::atomic<uint64_t>&) { a.forget(); },
         {false, false, false, false, false, false}},
        {"every answer forgotten", [](Answers&, std::atomic<uint64_t>&) { zv::remote::forgetAnswers(); },
         {false, false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::atomic<uint64_t> writes{5};
        Answers answers(writes);
        keepOneOfEach(answers);
        c.then(answers, writes);
        const Kept got = usable(answers);
        EXPECT_EQ(got.row, c.kept.row);
        EXPECT_EQ(got.memo, c.kept.memo);
        EXPECT_EQ(got.list, c.kept.list);
        EXPECT_EQ(got.first, c.kept.first);
        EXPECT_EQ(got.seek, c.kept.seek);
        EXPECT_EQ(got.run, c.kept.run);
        // What is read again after it is used again, and says what came now.
        keepOneOfEach(answers);
        answers.keepRow(7, "  again  7");
        const Kept again = usable(answers);
        EXPECT_TRUE(again.row && again.memo && again.list && again.first && again.seek && again.run);
        EXPECT_EQ(*answers.row(7), "  again  7");
    }
}

// An answer's age counts from the end of the user action it was got in:
// within the action it is used however long the action takes, after it for
// about a second; a wait for the user inside an action ends its turn, and
// one got outside any action ages from its own moment. The station's own
// write makes it old at once. The answer clock is moved on, never waited for.
TEST(RemoteAnswers, AnAnswerAgesFromTheEndOfTheUserActionItWasGotIn)
{
    using namespace std::chrono_literals;
    using zv::remote::advanceAnswerClock;
    struct Case {
        const char* what;
        // Keeps an answer (`keep`) and lets time and actions go by.
        std::function<void(const std::function<void()>& keep, std::atomic<uint64_t>& writes)> run;
        bool used;
    };
    const Case cases[] = {
        {"got in an action that took five seconds, asked at its end",
         [](const auto& keep, auto&) {
             zv::remote::UserAction action;
             keep();
             advanceAnswerClock(5000ms);
         },
         true},
        {"got in a long action, asked in the next one 0.9 s after its end",
         [](const auto& keep, auto&) {
             {
                 zv::remote::UserAction action;
                 keep();
                 advanceAnswerClock(3000ms);
             }
             advanceAnswerClock(900ms);
             zv::remote::UserAction next;
         },
         true},
        {"got in an action, asked 1.1 s after its end",
         [](const auto& keep, auto&) {
             {
                 zv::remote::UserAction action;
                 keep();
             }
             advanceAnswerClock(1100ms);
         },
         false},
        {"got in an action, asked after the next one ran 1.1 s",
         [](const auto& keep, auto&) {
             {
                 zv::remote::UserAction action;
                 keep();
             }
             zv::remote::UserAction next;
             advanceAnswerClock(1100ms);
         },
         false},
        {"got in a nested action, asked when the outer one ends three seconds later",
         [](const auto& keep, auto&) {
             zv::remote::UserAction outer;
             {
                 zv::remote::UserAction inner;
                 keep();
             }
             advanceAnswerClock(3000ms);
         },
         true},
        {"got in an action before it waited 1.1 s for the user",
         [](const auto& keep, auto&) {
             zv::remote::UserAction action;
             keep();
             zv::remote::userActionWaits();
             advanceAnswerClock(1100ms);
         },
         false},
        {"got outside any action, asked 0.9 s later",
         [](const auto& keep, auto&) {
             keep();
             advanceAnswerClock(900ms);
         },
         true},
        {"got outside any action, asked 1.1 s later in an action",
         [](const auto& keep, auto&) {
             keep();
             advanceAnswerClock(1100ms);
             zv::remote::UserAction action;
         },
         false},
        {"got in an action in which the station then wrote",
         [](const auto& keep, auto& writes) {
             zv::remote::UserAction action;
             keep();
             ++writes;
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::atomic<uint64_t> writes{0};
        Answers answers(writes);
        c.run([&] { keepOneOfEach(answers); }, writes);
        const Kept got = usable(answers);
        const bool used = got.row && got.memo && got.list && got.first && got.seek && got.run;
        EXPECT_EQ(used, c.used);
        EXPECT_EQ(got.row, got.seek) << "one rule for every kind of answer";
        EXPECT_FALSE(zv::remote::userActionRunning());
        advanceAnswerClock(2000ms);  // the next case's answers are not in this one's actions
    }
}

// The list last read stays a hint of which rows to read ahead together, and
// says where each record stands in it; it is never shown once old.
TEST(RemoteAnswers, TheLastListIsAHintOfWhatToReadAheadOnly)
{
    std::atomic<uint64_t> writes{0};
    Answers answers(writes);
    answers.keepList({12, 3, 40});
    ASSERT_NE(answers.list(), nullptr);
    EXPECT_EQ(answers.list()->at.at(40), 2u);
    ++writes;
    EXPECT_EQ(answers.list(), nullptr);
    ASSERT_NE(answers.lastList(), nullptr);
    EXPECT_EQ(answers.lastList()->recnos, (std::vector<uint32_t>{12, 3, 40}));
}

} // namespace

// For tests: scripted dialogs installed as the program's dialog service while
// the object lives. An unexpected question fails the running test, and so do
// scripted answers that were never asked for.
//
//   zv::sys::TestDialogs dialogs;
//   dialogs.answer(zv::sys::DialogButton::Yes);
//   ...code under test...
//   EXPECT_EQ(dialogs.texts(), QStringList{"Vil du fornye X?"});
#pragma once

#include "sys/ScriptedDialogs.h"

#include <gtest/gtest.h>

namespace zv::sys {

class TestDialogs : public ScriptedDialogs {
public:
    TestDialogs()
        : ScriptedDialogs([](const QString& what) { ADD_FAILURE() << what.toStdString(); }), scope_(*this)
    {
    }
    ~TestDialogs() override
    {
        if (pendingAnswers() > 0)
            ADD_FAILURE() << pendingAnswers() << " scripted answer(s) never asked for";
    }

private:
    ScopedDialogs scope_;
};

} // namespace zv::sys

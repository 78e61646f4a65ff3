// Several workstations at work on one data folder at the same moment: each
// body runs in a process of its own, and all of them start together, so
// their record locks meet as those of separate machines do.
#pragma once

#include "sys/Dialogs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <exception>
#include <functional>
#include <vector>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zv::testing {

// A dialog service that keeps trying while another workstation holds the
// semaphore.
class KeepTrying : public zv::sys::Dialogs {
protected:
    zv::sys::DialogButton show(const zv::sys::DialogMessage&) override
    {
        sched_yield();
        return zv::sys::DialogButton::Yes;
    }
    std::optional<QString> showInput(const zv::sys::InputRequest&) override { return std::nullopt; }
};

// Runs every body in its own process, all released at once, and expects each
// to end with exit code 0 (a body that throws ends with 4).
inline void RunAsWorkstations(const std::vector<std::function<int()>>& bodies)
{
    int start[2];
    ASSERT_EQ(pipe(start), 0);
    std::vector<pid_t> children;
    for (const auto& body : bodies) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(start[1]);
            char go = 0;
            int code = 3;
            if (read(start[0], &go, 1) == 0) {   // all begin when the parent closes the pipe
                try {
                    KeepTrying answers;
                    zv::sys::ScopedDialogs useAnswers(answers);
                    code = body();
                } catch (const std::exception& e) {
                    std::fprintf(stderr, "workstation %d: %s\n", int(getpid()), e.what());
                    code = 4;
                } catch (...) {
                    code = 4;
                }
            }
            _exit(code);
        }
        children.push_back(pid);
    }
    close(start[0]);
    close(start[1]);
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

} // namespace zv::testing

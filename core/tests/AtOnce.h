// Runs work in several processes that begin at the same moment, as several
// workstations would: each run is a child process that waits until all are
// made, and its return value is the child's exit code (4 when it throws).
#pragma once

#include "sys/Dialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zv::testing {

// A dialog service that keeps trying while another workstation holds what
// the run waits for (the semaphore, a record).
class KeepTrying : public zv::sys::Dialogs {
protected:
    zv::sys::DialogButton show(const zv::sys::DialogMessage&) override
    {
        sched_yield();
        return zv::sys::DialogButton::Yes;
    }
    std::optional<QString> showInput(const zv::sys::InputRequest&) override { return std::nullopt; }
};

// The exit code of each run, in order; -1 for a child that did not end normally.
inline std::vector<int> RunAtOnce(const std::vector<std::function<int()>>& runs)
{
    int start[2];
    if (pipe(start) != 0) {
        ADD_FAILURE() << "pipe";
        return {};
    }
    std::vector<pid_t> children;
    for (const auto& run : runs) {
        const pid_t pid = fork();
        if (pid < 0) {
            ADD_FAILURE() << "fork";
            break;
        }
        if (pid == 0) {
            close(start[1]);
            char go = 0;
            int code = 3;
            if (read(start[0], &go, 1) == 0) {   // all begin when the parent closes the pipe
                try {
                    code = run();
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
    std::vector<int> codes;
    for (pid_t pid : children) {
        int status = 0;
        const bool ended = waitpid(pid, &status, 0) == pid && WIFEXITED(status);
        codes.push_back(ended ? WEXITSTATUS(status) : -1);
    }
    return codes;
}

} // namespace zv::testing

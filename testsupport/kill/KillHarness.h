// Runs programs of the build as separate processes (runProgram), and runs them with the
// killafter library (killafter.c) in front, so that a test can end an
// operation as kill -9 would at every step of its file work and then look at
// what was left behind:
//
//   const int steps = kill::countSteps("xbtool", {"pack", table}, folder);
//   for (int n = 1; n <= steps; ++n) {
//       restore the folder;
//       const kill::Run run = kill::runUntilStep(n, "xbtool", {"pack", table}, folder);
//       EXPECT_TRUE(run.killed);
//       open the table, check it, repair it, compare it with before and after
//   }
#pragma once

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zv::testing::kill {

struct Run {
    int exitCode = -1;     // when the program ended on its own
    bool killed = false;   // ended by SIGKILL
    std::string out;       // standard output and error together
};

// A program of the build started with its output going to a pipe.
struct Child {
    pid_t pid = -1;
    int output = -1;
};

// Starts ZV_BIN_DIR/`program` with `args`, with `environment` ("NAME=value")
// added to this process's own.
inline Child startProgram(const std::string& program, const std::vector<std::string>& args,
                          const std::vector<std::string>& environment = {})
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {};
    const std::string path = std::string(ZV_BIN_DIR "/") + program;
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) envText.emplace_back(*e);
    for (const std::string& e : environment) envText.push_back(e);
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipeFds[1], 1);
        ::dup2(pipeFds[1], 2);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        ::execve(path.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    return {child, pipeFds[0]};
}

// Reads the program's output until it ends, and how it ended.
inline Run finishProgram(const Child& child)
{
    Run run;
    if (child.pid < 0) return run;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(child.output, buf, sizeof buf);
        if (n > 0) run.out.append(buf, size_t(n));
        else if (n == 0 || errno != EINTR) break;
    }
    ::close(child.output);
    int status = 0;
    while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {}
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    return run;
}

// Runs the program to its end.
inline Run runProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::vector<std::string>& environment = {})
{
    return finishProgram(startProgram(program, args, environment));
}

// Runs the program and kills it after `after` of wall-clock time (when it
// has not ended by then): a kill at a moment no step decides.
inline Run runForAWhile(std::chrono::microseconds after, const std::string& program,
                        const std::vector<std::string>& args)
{
    const Child child = startProgram(program, args);
    std::this_thread::sleep_for(after);
    if (child.pid > 0) ::kill(child.pid, SIGKILL);
    return finishProgram(child);
}

// The last number the program printed after `word` and a blank ("done 12"):
// how far it says it got before it was killed; 0 when it said nothing.
inline int lastReported(const std::string& out, const std::string& word)
{
    int last = 0;
    for (size_t at = out.find(word + ' '); at != std::string::npos; at = out.find(word + ' ', at + 1)) {
        const char* digits = out.c_str() + at + word.size() + 1;
        if (*digits >= '0' && *digits <= '9') last = std::atoi(digits);
    }
    return last;
}

inline std::vector<std::string> killEnvironment(const std::string& folder, int step, const std::string& countFile)
{
    std::vector<std::string> env{"LD_PRELOAD=" ZV_BIN_DIR "/libzvkillafter.so",
                                 "ZV_KILL_FOLDER=" + std::filesystem::absolute(folder).lexically_normal().string(),
                                 "ZV_KILL_AFTER=" + std::to_string(step)};
    if (!countFile.empty()) env.push_back("ZV_KILL_COUNT=" + countFile);
    return env;
}

// The environment of a program that sees the folder as another workstation
// of a shared folder does: every file under another device number
// (otherdevice.c).
inline std::vector<std::string> otherWorkstation()
{
    return {"LD_PRELOAD=" ZV_BIN_DIR "/libzvotherdevice.so", "ZV_OTHER_DEVICE=40961"};
}

// The number of steps (writes, renames, links, unlinks, syncs, truncations
// of files below `folder`) the program takes when nothing stops it; -1 when
// it failed.
inline int countSteps(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
                      Run* result = nullptr)
{
    const std::string countFile =
        (std::filesystem::temp_directory_path() / ("zvkill_count_" + std::to_string(::getpid()))).string();
    const Run run = runProgram(program, args, killEnvironment(folder, 0, countFile));
    if (result) *result = run;
    std::ifstream in(countFile);
    int steps = -1;
    if (!(in >> steps) || run.exitCode != 0) steps = -1;
    std::filesystem::remove(countFile);
    return steps;
}

// Runs the program on a disk that is full from its `step`th step on: that
// write and every later one fail with ENOSPC (killafter.c).
inline Run runWithFullDisk(int step, const std::string& program, const std::vector<std::string>& args,
                           const std::string& folder)
{
    std::vector<std::string> env{"LD_PRELOAD=" ZV_BIN_DIR "/libzvkillafter.so",
                                 "ZV_KILL_FOLDER=" + std::filesystem::absolute(folder).lexically_normal().string(),
                                 "ZV_FULL_AFTER=" + std::to_string(step)};
    return runProgram(program, args, env);
}

// The kill points a test visits out of `steps`: every one when the
// environment says ZV_KILL_EVERY_STEP=1 (the whole sweep, for bench/ and by
// hand), else at most `sample` of them spread over the whole operation,
// the first and the last among them.
inline std::vector<int> killPoints(int steps, int sample)
{
    std::vector<int> points;
    const char* every = std::getenv("ZV_KILL_EVERY_STEP");
    if ((every && std::string(every) == "1") || steps <= sample || sample < 2) {
        for (int n = 1; n <= steps; ++n) points.push_back(n);
        return points;
    }
    for (int i = 0; i < sample; ++i) {
        const int n = 1 + int((long(steps - 1) * i) / (sample - 1));
        if (points.empty() || points.back() != n) points.push_back(n);
    }
    return points;
}

// Runs the program and kills it right after its `step`th step.
inline Run runUntilStep(int step, const std::string& program, const std::vector<std::string>& args,
                        const std::string& folder)
{
    return runProgram(program, args, killEnvironment(folder, step, {}));
}

} // namespace zv::testing::kill

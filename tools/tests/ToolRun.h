// Runs a tool of the build as a separate program and gives its exit code and
// what it printed (standard output and error together).
#pragma once

#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace zv::tools::testing {

struct ToolRun {
    int exitCode = -1;
    std::string out;
};

inline std::string shellQuoted(const std::string& s)
{
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// `environment` is put before the command ("LD_PRELOAD=... NAME=value").
inline ToolRun runTool(const std::string& tool, const std::vector<std::string>& args,
                       const std::string& environment = {})
{
    std::string command = environment + (environment.empty() ? "" : " ") + shellQuoted(std::string(ZV_BIN_DIR "/") + tool);
    for (const std::string& a : args) command += " " + shellQuoted(a);
    command += " 2>&1";
    ToolRun run;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p) return run;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) run.out.append(buf, n);
    const int status = ::pclose(p);
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) run.exitCode = 128 + WTERMSIG(status);
    return run;
}

} // namespace zv::tools::testing

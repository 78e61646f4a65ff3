// Another program of the Clipper family on a table, as a child process
// (zvclipperlike, see clipperlike.cpp): started on a table in shared or
// exclusive use, it holds the table open until it is told to quit or the
// object goes; each command is one line and gets one line back.
//
//   zv::testing::ForeignProgram other(table, "shared");
//   ASSERT_TRUE(other.opened());
//   ... our exclusive operations are refused ...
//   EXPECT_EQ(other.command("append 50 ANDRE"), "appended 7 56");
#pragma once

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace zv::testing {

class ForeignProgram {
public:
    ForeignProgram(const std::string& table, const std::string& mode)
    {
        int toChild[2], fromChild[2];
        // Close-on-exec: another child started meanwhile must not hold our ends.
        if (::pipe2(toChild, O_CLOEXEC) != 0) return;
        if (::pipe2(fromChild, O_CLOEXEC) != 0) {
            ::close(toChild[0]);
            ::close(toChild[1]);
            return;
        }
        const std::string program = std::string(ZV_BIN_DIR) + "/zvclipperlike";
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(toChild[0], 0);
            ::dup2(fromChild[1], 1);
            ::close(toChild[0]);
            ::close(toChild[1]);
            ::close(fromChild[0]);
            ::close(fromChild[1]);
            ::execl(program.c_str(), program.c_str(), table.c_str(), mode.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        in_ = toChild[1];
        out_ = fromChild[0];
        first_ = readLine();
    }
    ~ForeignProgram() { quit(); }
    ForeignProgram(const ForeignProgram&) = delete;
    ForeignProgram& operator=(const ForeignProgram&) = delete;

    // "open", "refused", or "error ..." as the program said when it started.
    const std::string& greeting() const { return first_; }
    bool opened() const { return first_ == "open"; }

    // Sends one command and returns the program's answer ("" once it has ended).
    std::string command(const std::string& line)
    {
        const std::string text = line + "\n";
        size_t done = 0;
        while (in_ >= 0 && done < text.size()) {
            const ssize_t n = ::write(in_, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return {};
            done += size_t(n);
        }
        return readLine();
    }

    // Ends the program (its open goes with it); its exit code.
    int quit()
    {
        if (pid_ <= 0) return exit_;
        if (in_ >= 0) ::close(in_);
        in_ = -1;
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        if (out_ >= 0) ::close(out_);
        out_ = -1;
        pid_ = -1;
        exit_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return exit_;
    }

private:
    std::string readLine()
    {
        std::string line;
        char c = 0;
        while (out_ >= 0) {
            const ssize_t n = ::read(out_, &c, 1);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0 || c == '\n') break;
            line += c;
        }
        return line;
    }

    pid_t pid_ = -1;
    int in_ = -1, out_ = -1;
    int exit_ = -1;
    std::string first_;
};

} // namespace zv::testing

// For tests: a one-session FTP server on 127.0.0.1 in its own thread. It
// refuses TLS (so a client that only tries TLS goes on in plain), accepts one
// user and password, follows CWD, and keeps what STOR receives.
#pragma once

#include "LineSocket.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

class TinyFtpServer {
public:
    // The listening socket exists before the session thread starts, so a client may connect as
    // soon as the constructor returns.
    TinyFtpServer(std::string user, std::string password) : user_(std::move(user)), password_(std::move(password))
    {
        control_ = linesocket::listenOn(port_);
        thread_ = std::thread([this] { run(); });
    }
    ~TinyFtpServer()
    {
        // Shutdown lets an accept() that is still waiting return, so wait() can join. Closing only
        // after the join keeps run() off a closed descriptor.
        if (control_ >= 0) ::shutdown(control_, SHUT_RDWR);
        wait();
        if (control_ >= 0) ::close(control_);
    }
    int port() const { return port_; }
    // Waits for the end of the session (the client's QUIT or hang-up).
    void wait()
    {
        if (thread_.joinable()) thread_.join();
    }
    // Valid after wait().
    std::vector<std::string> commands;
    std::string folder = "/";
    std::string storedName;
    std::string storedData;

private:
    void run()
    {
        // Only one connection is taken; a failed accept, as after the destructor's shutdown, ends
        // the thread without a session.
        const int c = ::accept(control_, nullptr, nullptr);
        if (c < 0) return;
        linesocket::send(c, "220 klar");
        int dataListen = -1;
        bool loggedIn = false;
        std::string line;
        while (linesocket::readLine(c, line)) {
            // "STOR a b.txt" gives the verb STOR and the argument "a b.txt"; a line without a
            // space has an empty argument.
            const std::string verb = line.substr(0, line.find(' '));
            const std::string arg = line.find(' ') == std::string::npos ? "" : line.substr(line.find(' ') + 1);
            commands.push_back(verb == "PASS" ? "PASS ***" : line);
            if (verb == "AUTH") linesocket::send(c, "502 ikke tilbudt");
            else if (verb == "USER") linesocket::send(c, "331 passord");
            else if (verb == "PASS") {
                // PASS is already in commands, so the entry before it is the previous command.
                // Login needs that entry to be exactly "USER <user>", with nothing in between.
                loggedIn = arg == password_ && commands.size() >= 2 && commands[commands.size() - 2] == "USER " + user_;
                linesocket::send(c, loggedIn ? "230 inne" : "530 feil");
            } else if (!loggedIn) linesocket::send(c, "530 logg inn");
            else if (verb == "PWD") linesocket::send(c, "257 \"" + folder + "\"");
            else if (verb == "CWD") {
                // A leading '/' replaces the folder and anything else is appended: "/" then CWD a
                // gives "/a", then CWD b gives "/a/b".
                folder = arg.front() == '/' ? arg : (folder == "/" ? "/" : folder + "/") + arg;
                linesocket::send(c, "250 ok");
            } else if (verb == "EPSV") {
                int port = 0;
                dataListen = linesocket::listenOn(port);
                linesocket::send(c, "229 passiv (|||" + std::to_string(port) + "|)");
            } else if (verb == "TYPE") linesocket::send(c, "200 ok");
            else if (verb == "STOR" && dataListen >= 0) {
                // Reached only after an EPSV opened a data listener, otherwise STOR gets the 502
                // below. The listener is closed after use, so each upload needs its own EPSV.
                linesocket::send(c, "150 send");
                const int d = ::accept(dataListen, nullptr, nullptr);
                char buf[4096];
                // Reads until the client closes the data connection; several uploads append to
                // storedData, while storedName keeps the last.
                ssize_t n;
                while ((n = ::read(d, buf, sizeof buf)) > 0) storedData.append(buf, size_t(n));
                ::close(d);
                ::close(dataListen);
                dataListen = -1;
                storedName = (folder == "/" ? "/" : folder + "/") + arg;
                linesocket::send(c, "226 mottatt");
            } else if (verb == "QUIT") {
                linesocket::send(c, "221 ha det");
                break;
            } else linesocket::send(c, "502 ukjent");
        }
        ::close(c);
    }

    std::string user_;
    std::string password_;
    int port_ = 0;
    int control_ = -1;
    std::thread thread_;
};

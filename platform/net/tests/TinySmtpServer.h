// For tests: a one-session SMTP server on 127.0.0.1 in its own thread. It
// offers no TLS, takes one mail and keeps its envelope and text.
#pragma once

#include "LineSocket.h"

#include <string>
#include <thread>
#include <vector>

class TinySmtpServer {
public:
    TinySmtpServer()
    {
        listen_ = linesocket::listenOn(port_);
        thread_ = std::thread([this] { run(); });
    }
    // Shutting the listener down lets an accept() that is still waiting return, so wait() can join
    // before the socket is closed.
    ~TinySmtpServer()
    {
        ::shutdown(listen_, SHUT_RDWR);
        wait();
        ::close(listen_);
    }
    int port() const { return port_; }
    void wait()
    {
        if (thread_.joinable()) thread_.join();
    }
    // Valid after wait().
    std::vector<std::string> commands;
    std::string data;

private:
    void run()
    {
        // Only one connection is taken; a failed accept ends the thread at once.
        const int c = ::accept(listen_, nullptr, nullptr);
        if (c < 0) return;
        linesocket::send(c, "220 klar");
        std::string line;
        while (linesocket::readLine(c, line)) {
            commands.push_back(line);
            // The verb is the first four characters, compared case-sensitively: "MAIL FROM:<a>"
            // gives MAIL.
            const std::string verb = line.substr(0, 4);
            if (verb == "EHLO" || verb == "HELO") linesocket::send(c, "250 hei");
            else if (verb == "MAIL" || verb == "RCPT") linesocket::send(c, "250 ok");
            else if (verb == "DATA") {
                // The mail text is every line up to a lone ".", each ending in "\n". These lines
                // go into data, not into commands.
                linesocket::send(c, "354 send");
                while (linesocket::readLine(c, line) && line != ".") data += line + "\n";
                linesocket::send(c, "250 mottatt");
            } else if (verb == "QUIT") {
                linesocket::send(c, "221 ha det");
                // A hang-up ends the loop too, since readLine then fails.
                break;
            } else linesocket::send(c, "502 ukjent");
        }
        ::close(c);
    }

    int listen_ = -1;
    int port_ = 0;
    std::thread thread_;
};

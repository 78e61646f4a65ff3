// For tests: an SMTP server on 127.0.0.1 that takes every mail sent to it,
// in as many sessions and messages as come, and keeps each mail's envelope
// and text until it is destroyed. It offers no TLS and no login. Point the
// program's mail setting at server() ("127.0.0.1:port").
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QString>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zv::net::test {

// One message as the server recorded it; `to` grows by one entry per RCPT command, duplicates
// included.
struct ReceivedMail {
    std::string from;                 // MAIL FROM:<...>
    std::vector<std::string> to;      // RCPT TO:<...>
    std::string data;                 // the text, lines ending in "\n", dots undoubled
};

class SmtpTestServer {
public:
    SmtpTestServer()
    {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        // The port stays 0 in the zero-initialised address, so the system picks a free loopback
        // port, which getsockname() then reports.
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listen_, 8);
        socklen_t len = sizeof a;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        // The thread starts only after port_ is set, so server() is usable as soon as the
        // constructor returns.
        thread_ = std::thread([this] { run(); });
    }
    ~SmtpTestServer()
    {
        // run() checks stop_ between connections, at the latest after each 50 ms poll. join()
        // therefore returns once any open session has ended.
        stop_ = true;
        thread_.join();
        ::close(listen_);
    }
    SmtpTestServer(const SmtpTestServer&) = delete;
    SmtpTestServer& operator=(const SmtpTestServer&) = delete;

    QString server() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }

    // The mails received so far.
    std::vector<ReceivedMail> mails() const
    {
        // Returns a copy under the lock, since the server thread appends to mails_ at the same
        // time.
        std::lock_guard<std::mutex> lock(mutex_);
        return mails_;
    }
    // Waits (at most `seconds`) until `count` mails have come; the mails then.
    std::vector<ReceivedMail> waitFor(size_t count, int seconds = 10) const
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        // Polls every 10 ms. When time runs out it returns whatever has come, which may be fewer
        // than `count` mails, so callers must check the size.
        while (mails().size() < count && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return mails();
    }

private:
    // Serves one connection at a time on the server thread; a second client waits in the listen
    // backlog of 8 until the current session ends.
    void run()
    {
        while (!stop_) {
            pollfd p{listen_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0)
                continue;
            const int c = ::accept(listen_, nullptr, nullptr);
            if (c >= 0) {
                session(c);
                ::close(c);
            }
        }
    }

    void session(int c)
    {
        send(c, "220 klar");
        ReceivedMail mail;
        std::string line;
        while (readLine(c, line)) {
            // Commands are matched by their first four characters, case-sensitively; any other
            // command gets 502 and the session goes on.
            const std::string verb = line.substr(0, 4);
            if (verb == "EHLO" || verb == "HELO") {
                send(c, "250 hei");
            } else if (verb == "MAIL") {
                // A MAIL command starts a fresh envelope, so the recipients of an earlier message
                // in the same session do not carry over.
                mail = {};
                mail.from = address(line);
                send(c, "250 ok");
            } else if (verb == "RCPT") {
                mail.to.push_back(address(line));
                send(c, "250 ok");
            } else if (verb == "DATA") {
                send(c, "354 send");
                // Reads until the lone "." line and undoubles a leading dot: the wire line
                // "..punktum" is stored as ".punktum\n".
                while (readLine(c, line) && line != ".")
                    mail.data += (line.rfind("..", 0) == 0 ? line.substr(1) : line) + "\n";
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    // Only the append is locked; the mail itself is built by this thread alone.
                    mails_.push_back(mail);
                }
                send(c, "250 mottatt");
            } else if (verb == "RSET" || verb == "NOOP") {
                send(c, "250 ok");
            } else if (verb == "QUIT") {
                send(c, "221 ha det");
                // Returning ends the session, and run() then closes the connection.
                return;
            } else {
                send(c, "502 ukjent");
            }
        }
    }

    static std::string address(const std::string& line)
    {
        const size_t open = line.find('<');
        const size_t close = line.find('>', open);
        return open == std::string::npos || close == std::string::npos ? std::string()
                                                                        : line.substr(open + 1, close - open - 1);
    }
    static void send(int s, const std::string& line)
    {
        const std::string l = line + "\r\n";
        (void)!::write(s, l.data(), l.size());
    }
    // Reads one byte per call until LF and drops a trailing CR. Returns false at end of stream or
    // on error, even after a partial line.
    static bool readLine(int s, std::string& line)
    {
        line.clear();
        char ch;
        while (::read(s, &ch, 1) == 1) {
            if (ch == '\n') {
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                return true;
            }
            line += ch;
        }
        return false;
    }

    int listen_ = -1;
    int port_ = 0;
    // Atomic because the destructor sets it on the test's thread while run() reads it on the
    // server thread.
    std::atomic<bool> stop_{false};
    std::thread thread_;
    // mutable so that the const mails() can lock it.
    mutable std::mutex mutex_;
    std::vector<ReceivedMail> mails_;
};

} // namespace zv::net::test

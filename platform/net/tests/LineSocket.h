// For the tiny test servers: a listening socket on 127.0.0.1 and the line
// protocol of FTP and SMTP (lines ending in CR LF).
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace linesocket {

// A socket listening on 127.0.0.1 at a free port, which `port` receives.
inline int listenOn(int& port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(s, 1);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return s;
}

inline void send(int s, const std::string& line)
{
    const std::string l = line + "\r\n";
    (void)!::write(s, l.data(), l.size());
}

inline bool readLine(int s, std::string& line)
{
    line.clear();
    char c;
    while (::read(s, &c, 1) == 1) {
        if (c == '\n') {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return true;
        }
        line += c;
    }
    return false;
}

} // namespace linesocket

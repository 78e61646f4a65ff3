#include "Log.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

namespace zv::server::log {

namespace {

std::mutex& lineMutex()
{
    static std::mutex m;
    return m;
}

// systemd tells a service whose standard error is the journal so.
bool toJournal()
{
    static const bool journal = std::getenv("JOURNAL_STREAM") != nullptr;
    return journal;
}

} // namespace

void write(const std::string& line)
{
    std::string out;
    if (!toJournal()) {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        ::localtime_r(&now, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S ", &local);
        out = stamp;
    }
    out += clean(line, 4000);
    out += '\n';
    std::lock_guard lock(lineMutex());
    std::fwrite(out.data(), 1, out.size(), stderr);
    std::fflush(stderr);
}

std::string clean(std::string_view text, size_t most)
{
    std::string out;
    out.reserve(std::min(text.size(), most));
    for (const char ch : text.substr(0, most)) {
        if (ch == '\r' || ch == '\n' || ch == '\t') out += ' ';
        else out += (unsigned char)ch < 0x20 || ch == 0x7f ? '?' : ch;
    }
    if (text.size() > most) out += "...";
    return out;
}

std::string address(std::string_view peer)
{
    for (const std::string_view transport : {"ipv4:", "ipv6:"})
        if (peer.substr(0, transport.size()) == transport) peer.remove_prefix(transport.size());
    const size_t colon = peer.rfind(':');
    if (colon != std::string_view::npos && peer.find(']') == std::string_view::npos
        && peer.find(':') == colon)
        peer = peer.substr(0, colon);  // a.b.c.d:port
    else if (colon != std::string_view::npos && !peer.empty() && peer.front() == '[')
        peer = peer.substr(1, peer.find(']') - 1);  // [v6]:port
    return std::string(peer);
}

} // namespace zv::server::log

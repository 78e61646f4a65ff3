#include "AppendNotes.h"

#include <sodium.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

namespace zv::server {

namespace {

constexpr size_t kHashBytes = 16;

int64_t now()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string toHex(const std::string& bytes)
{
    std::string out(bytes.size() * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    out.pop_back();
    return out;
}

// Hex of an exact number of bytes (or of 8 to 64 for an id: expected 0).
std::optional<std::string> fromHex(const std::string& hex, size_t expected)
{
    if (hex.size() % 2 != 0 || hex.size() > 128) return std::nullopt;
    std::string out(hex.size() / 2, '\0');
    size_t length = 0;
    if (sodium_hex2bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), hex.data(), hex.size(), nullptr,
                       &length, nullptr)
            != 0
        || length != out.size())
        return std::nullopt;
    if (expected != 0 && out.size() != expected) return std::nullopt;
    return out;
}

// An empty hash is written as "-".
std::string hexOrDash(const std::string& bytes)
{
    return bytes.empty() ? std::string("-") : toHex(bytes);
}

std::string lineOf(const std::string& id, const AppendNotes::Note& n)
{
    return "A " + toHex(id) + " " + toHex(n.table) + " " + std::to_string(n.recno) + " " + toHex(n.recordHash) + " "
        + toHex(n.requestHash) + " " + std::to_string(n.at) + " " + hexOrDash(n.earlierRecordHash) + " "
        + hexOrDash(n.earlierRequestHash) + "\n";
}

} // namespace

AppendNotes::AppendNotes(std::string file, size_t most, int64_t keepSeconds)
    : file_(std::move(file)), most_(std::max<size_t>(most, 1)), keepSeconds_(keepSeconds)
{
    load();
    // A file with lines that no longer count (old, replaced or unreadable)
    // is written anew; otherwise new notes are added at its end.
    if (lines_ != notes_.size()) compact();
    else openForAppending();
}

AppendNotes::~AppendNotes()
{
    if (fd_ >= 0) ::close(fd_);
}

std::string AppendNotes::hash(const std::string& bytes)
{
    std::string out(kHashBytes, '\0');
    crypto_generichash(reinterpret_cast<unsigned char*>(out.data()), out.size(),
                       reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), nullptr, 0);
    return out;
}

void AppendNotes::load()
{
    std::ifstream in(file_, std::ios::binary);
    std::string line;
    const int64_t oldest = now() - keepSeconds_;
    while (in && std::getline(in, line)) {
        ++lines_;
        // A last line without its end is no note (and is written anew, so
        // that the next note begins a line of its own).
        if (in.eof()) {
            ++lines_;
            continue;
        }
        std::istringstream words(line);
        std::string kind, id, table, record, request, earlierRecord, earlierRequest, extra;
        uint64_t recno = 0;
        int64_t at = 0;
        if (!(words >> kind >> id >> table >> recno >> record >> request >> at >> earlierRecord >> earlierRequest)
            || (words >> extra) || kind != "A" || recno > UINT32_MAX)
            continue;
        const auto rawId = fromHex(id, 0);
        const auto rawTable = fromHex(table, kHashBytes);
        const auto rawRecord = fromHex(record, kHashBytes);
        const auto rawRequest = fromHex(request, kHashBytes);
        const bool noEarlier = earlierRecord == "-" && earlierRequest == "-";
        const auto rawEarlierRecord = noEarlier ? std::optional<std::string>("") : fromHex(earlierRecord, kHashBytes);
        const auto rawEarlierRequest = noEarlier ? std::optional<std::string>("") : fromHex(earlierRequest, kHashBytes);
        if (!rawId || !validId(*rawId) || !rawTable || !rawRecord || !rawRequest || !rawEarlierRecord
            || !rawEarlierRequest)
            continue;
        if (recno == 0 || at < oldest) {
            notes_.erase(*rawId);
            continue;
        }
        notes_[*rawId] = Note{*rawTable,         uint32_t(recno),    *rawRecord, *rawRequest, at,
                              *rawEarlierRecord, *rawEarlierRequest, ++order_};
    }
}

void AppendNotes::openForAppending()
{
    if (fd_ >= 0) ::close(fd_);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(file_).parent_path(), ec);
    fd_ = ::open(file_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) complain(std::strerror(errno));
}

// Writes the notes that count into a new file that takes the old one's place:
// those of the last day, at most `most_` of the newest.
void AppendNotes::compact()
{
    const int64_t oldest = now() - keepSeconds_;
    std::erase_if(notes_, [&](const auto& n) { return n.second.at < oldest; });
    if (notes_.size() > most_) {
        std::vector<std::pair<uint64_t, std::string>> byAge;
        byAge.reserve(notes_.size());
        for (const auto& [id, n] : notes_) byAge.emplace_back(n.order, id);
        std::sort(byAge.begin(), byAge.end());
        for (size_t i = 0; i + most_ < byAge.size(); ++i) notes_.erase(byAge[i].second);
    }
    // Oldest first, so that a reload keeps their order.
    std::vector<const std::pair<const std::string, Note>*> ordered;
    ordered.reserve(notes_.size());
    for (const auto& entry : notes_) ordered.push_back(&entry);
    std::sort(ordered.begin(), ordered.end(), [](auto a, auto b) { return a->second.order < b->second.order; });
    std::string text;
    for (const auto* entry : ordered) text += lineOf(entry->first, entry->second);
    const std::string fresh = file_ + ".ny";
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(file_).parent_path(), ec);
    const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool ok = fd >= 0;
    for (size_t done = 0; ok && done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) ok = false;
        else done += size_t(n);
    }
    if (fd >= 0) {
        ok = ::fsync(fd) == 0 && ok;
        ::close(fd);
    }
    if (ok) {
        std::filesystem::rename(fresh, file_, ec);
        ok = !ec;
    }
    if (!ok) {
        std::filesystem::remove(fresh, ec);
        complain("kunne ikke skrives på nytt");
    }
    lines_ = ok ? notes_.size() : lines_;
    openForAppending();
}

bool AppendNotes::writeLine(const std::string& line)
{
    if (fd_ < 0) return false;
    // One write: a killed server leaves the line whole or not at all.
    const ssize_t n = ::write(fd_, line.data(), line.size());
    if (n != ssize_t(line.size())) {
        complain(n < 0 ? std::strerror(errno) : "skrevet bare delvis");
        return false;
    }
    ++lines_;
    return true;
}

void AppendNotes::complain(const std::string& what)
{
    if (complained_) return;
    complained_ = true;
    std::cerr << "zvserver: notatfilen over tillagte poster (" << file_ << "): " << what
              << ". En post som lagres på nytt etter et brudd kan da bli lagt til to ganger." << std::endl;
}

std::optional<AppendNotes::Note> AppendNotes::find(const std::string& id) const
{
    std::lock_guard lock(mutex_);
    const auto it = notes_.find(id);
    if (it == notes_.end() || it->second.recno == 0) return std::nullopt;
    return it->second;
}

bool AppendNotes::note(const std::string& id, Note n)
{
    std::lock_guard lock(mutex_);
    n.at = now();
    n.order = ++order_;
    notes_[id] = n;
    const bool written = writeLine(lineOf(id, n));
    if (lines_ > 2 * most_) compact();
    return written;
}

void AppendNotes::forget(const std::string& id)
{
    std::lock_guard lock(mutex_);
    const auto it = notes_.find(id);
    if (it == notes_.end()) return;
    Note gone = it->second;
    notes_.erase(it);
    gone.recno = 0;
    gone.at = now();
    writeLine(lineOf(id, gone));
}

} // namespace zv::server

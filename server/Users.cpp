#include "Users.h"

#include <sodium.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace zv::server {

void initialiseCrypto()
{
    if (sodium_init() < 0) throw std::runtime_error("Kunne ikke starte krypteringsbiblioteket (libsodium).");
}

namespace {

bool validName(const std::string& name)
{
    if (name.empty() || name.size() > 64) return false;
    return std::all_of(name.begin(), name.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '_' || c == '-' || c == '.' || c == '@';
    });
}

std::string hash(const std::string& password)
{
    if (password.empty()) throw std::runtime_error("Passordet kan ikke være tomt.");
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw std::runtime_error("Kunne ikke lage passordets hash (for lite minne).");
    return out;
}

} // namespace

Users::Users(std::string file) : file_(std::move(file)) {}

std::vector<std::pair<std::string, std::string>> Users::load() const
{
    std::vector<std::pair<std::string, std::string>> out;
    std::ifstream in(file_);
    std::string line;
    while (std::getline(in, line)) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos || colon == 0) continue;
        out.emplace_back(line.substr(0, colon), line.substr(colon + 1));
    }
    return out;
}

void Users::save(const std::vector<std::pair<std::string, std::string>>& users) const
{
    const std::string tmp = file_ + ".ny";
    const mode_t old = ::umask(077);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(file_).parent_path(), ec);
    {
        std::ofstream out(tmp, std::ios::trunc);
        for (const auto& [name, h] : users) out << name << ':' << h << '\n';
        out.flush();
        if (!out) {
            ::umask(old);
            throw std::runtime_error("Kunne ikke skrive brukerfilen " + tmp + ".");
        }
    }
    ::umask(old);
    ::chmod(tmp.c_str(), 0600);
    std::filesystem::rename(tmp, file_);
}

void Users::add(const std::string& name, const std::string& password)
{
    if (!validName(name)) throw std::runtime_error("Ugyldig brukernavn: " + name);
    auto users = load();
    for (const auto& u : users)
        if (u.first == name) throw std::runtime_error("Brukeren " + name + " finnes fra før.");
    users.emplace_back(name, hash(password));
    save(users);
}

void Users::setPassword(const std::string& name, const std::string& password)
{
    auto users = load();
    for (auto& u : users)
        if (u.first == name) {
            u.second = hash(password);
            save(users);
            return;
        }
    throw std::runtime_error("Brukeren " + name + " finnes ikke.");
}

void Users::remove(const std::string& name)
{
    auto users = load();
    const auto before = users.size();
    std::erase_if(users, [&](const auto& u) { return u.first == name; });
    if (users.size() == before) throw std::runtime_error("Brukeren " + name + " finnes ikke.");
    save(users);
}

std::vector<std::string> Users::names() const
{
    std::vector<std::string> out;
    for (const auto& u : load()) out.push_back(u.first);
    return out;
}

bool Users::verify(const std::string& name, const std::string& password) const
{
    // A missing user costs the same time as a wrong password.
    static const std::string dummy = hash("zv-ingen-bruker");
    std::string h = dummy;
    bool known = false;
    for (const auto& u : load())
        if (u.first == name) {
            h = u.second;
            known = true;
        }
    const bool ok = crypto_pwhash_str_verify(h.c_str(), password.data(), password.size()) == 0;
    return known && ok;
}

} // namespace zv::server

// The server's users: one "name:hash" a line in a file only the server's
// account reads, each hash a salted slow hash made by libsodium. Managed by
// the local zvserver commands only; nothing changes it over the network.
#pragma once

#include <string>
#include <vector>

namespace zv::server {

class Users {
public:
    explicit Users(std::string file);
    const std::string& file() const { return file_; }

    // Throws std::runtime_error (a Norwegian text) on a bad name or an
    // existing user (add) / a missing one (passwd, remove).
    void add(const std::string& name, const std::string& password);
    void setPassword(const std::string& name, const std::string& password);
    void remove(const std::string& name);
    std::vector<std::string> names() const;
    // True when the user exists and the password is theirs. Reads the file
    // each time, so changes apply without a restart.
    bool verify(const std::string& name, const std::string& password) const;

private:
    std::vector<std::pair<std::string, std::string>> load() const;
    void save(const std::vector<std::pair<std::string, std::string>>& users) const;
    std::string file_;
};

// Initialises libsodium; throws when it cannot.
void initialiseCrypto();

} // namespace zv::server

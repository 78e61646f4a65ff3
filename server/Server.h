// zvserver's service: logins, sessions kept by their beats, and the table
// cursors each session holds, on the engine's own files and locks. A session
// ends (its cursors closed, so their locks are freed) when its connection
// closes or its beats stop.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace zv::server {

struct ServerOptions {
    std::string root;          // the folder whose subfolders are the databases
    std::string stateFolder;   // users, certificate and key
    std::string listen = "0.0.0.0";
    int port = 5000;           // 0: any free port (see Server::port)
    std::string host;          // the name put in a new certificate
    // Seconds a failed login is held at the least.
    int failedLoginDelayMs = 1000;
    // The SQL provider's limits of one statement a station runs here: its
    // time from first step to last row, and the rows it sends (by the
    // provider's estimate of their size).
    int sqlSeconds = 30;
    uint64_t sqlBytes = uint64_t(128) << 20;
    // Seconds a request waits for a lock held outside the server (another
    // program, a station in local mode) before the station is told the
    // table is busy; a request waits at most three times that for its
    // table's turn behind other stations' requests.
    int lockSeconds = 5;
};

class Server {
public:
    // Starts listening; throws std::runtime_error (a Norwegian text).
    explicit Server(const ServerOptions& options);
    ~Server();
    int port() const;
    const std::string& fingerprint() const;
    // Blocks until shutdown().
    void wait();
    void shutdown();
    // Sessions open now.
    size_t sessions() const;

    struct Impl;

private:
    std::unique_ptr<Impl> d_;
};

} // namespace zv::server

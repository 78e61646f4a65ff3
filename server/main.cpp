// zvserver: the database server of Zorvo's tables.
//
//   zvserver serve --root FOLDER [--state FOLDER] [--port 5000] [--listen ADDRESS] [--host NAME]
//                  [--sql-seconds 30] [--sql-megabytes 128]   the limits of one SQL statement
//                  [--lock-seconds 5]   the wait for a lock another program holds
//   zvserver cert [--state FOLDER] [--host NAME]      makes the certificate when missing, shows its fingerprint
//   zvserver user add|passwd NAME [--state FOLDER]    the password is read from standard input
//   zvserver user remove NAME [--state FOLDER]
//   zvserver user list [--state FOLDER]
//
// Users and the server's shutdown are managed here, on the server's own
// machine, never over the network.
#include "Certificate.h"
#include "Server.h"
#include "Users.h"

#include "remote/Connection.h"

#include <algorithm>
#include <csignal>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kDefaultState = "/var/lib/zvserver";

int usage()
{
    std::cerr << "Bruk:\n"
                 "  zvserver serve --root MAPPE [--state MAPPE] [--port 5000] [--listen ADRESSE] [--host NAVN]\n"
                 "                 [--sql-seconds 30] [--sql-megabytes 128] [--lock-seconds 5]\n"
                 "  zvserver cert [--state MAPPE] [--host NAVN]\n"
                 "  zvserver user add|passwd|remove NAVN [--state MAPPE]\n"
                 "  zvserver user list [--state MAPPE]\n";
    return 2;
}

std::string hostName()
{
    char buf[256] = {};
    if (::gethostname(buf, sizeof buf - 1) != 0) return "localhost";
    return buf;
}

std::string readPassword()
{
    std::string line;
    if (::isatty(0)) std::cerr << "Passord: " << std::flush;
    std::getline(std::cin, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

zv::server::Server* running = nullptr;
volatile std::sig_atomic_t stopSignal = 0;

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> words;
    std::map<std::string, std::string> opts;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--", 0) == 0) {
            if (i + 1 >= argc) return usage();
            opts[a.substr(2)] = argv[++i];
        } else {
            words.push_back(a);
        }
    }
    if (words.empty()) return usage();
    const std::string state = opts.count("state") ? opts["state"] : kDefaultState;
    const std::string host = opts.count("host") ? opts["host"] : hostName();
    try {
        zv::server::initialiseCrypto();
        if (words[0] == "cert") {
            const auto id = zv::server::loadOrCreateIdentity(state, host);
            std::cout << "Sertifikat: " << state << "/server.crt\nFingeravtrykk (SHA-256): "
                      << zv::remote::certificateFingerprint(id.certificatePem) << "\n";
            return 0;
        }
        if (words[0] == "user") {
            if (words.size() < 2) return usage();
            zv::server::Users users(state + "/users");
            if (words[1] == "list") {
                for (const std::string& n : users.names()) std::cout << n << "\n";
                return 0;
            }
            if (words.size() < 3) return usage();
            if (words[1] == "add") users.add(words[2], readPassword());
            else if (words[1] == "passwd") users.setPassword(words[2], readPassword());
            else if (words[1] == "remove") users.remove(words[2]);
            else return usage();
            return 0;
        }
        if (words[0] == "serve") {
            if (!opts.count("root")) return usage();
            zv::server::ServerOptions o;
            o.root = opts["root"];
            o.stateFolder = state;
            o.host = host;
            if (opts.count("listen")) o.listen = opts["listen"];
            if (opts.count("port")) o.port = std::stoi(opts["port"]);
            if (opts.count("sql-seconds")) o.sqlSeconds = std::max(1, std::stoi(opts["sql-seconds"]));
            if (opts.count("lock-seconds")) o.lockSeconds = std::max(1, std::stoi(opts["lock-seconds"]));
            if (opts.count("sql-megabytes"))
                o.sqlBytes = uint64_t(std::max(1, std::stoi(opts["sql-megabytes"]))) << 20;
            // Signals only set a flag; a thread of ours ends the server.
            sigset_t set;
            sigemptyset(&set);
            sigaddset(&set, SIGTERM);
            sigaddset(&set, SIGINT);
            pthread_sigmask(SIG_BLOCK, &set, nullptr);
            zv::server::Server server(o);
            running = &server;
            std::cout << "zvserver lytter på " << o.listen << ":" << server.port() << " (TLS)\n"
                      << "Fingeravtrykk (SHA-256): " << server.fingerprint() << "\n"
                      << "Rot: " << o.root << std::endl;
            std::thread signals([&set, &server] {
                int sig = 0;
                sigwait(&set, &sig);
                stopSignal = sig;
                server.shutdown();
            });
            signals.detach();
            server.wait();
            return 0;
        }
    } catch (const std::exception& e) {
        std::cerr << "zvserver: " << e.what() << "\n";
        return 1;
    }
    return usage();
}

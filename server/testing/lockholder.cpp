// A station for the server's tests: connects to zvserver, opens a table of a
// database, locks one record, says "låst" and waits to be killed.
//   zvlockholder PORT PINFILE USER PASSWORD DATABASE TABLE RECNO
#include "remote/Connection.h"

#include <chrono>
#include <iostream>
#include <thread>

int main(int argc, char** argv)
{
    if (argc != 8) return 2;
    try {
        zv::remote::ConnectOptions o;
        o.host = "127.0.0.1";
        o.port = std::stoi(argv[1]);
        o.pinFile = argv[2];
        o.user = argv[3];
        o.password = argv[4];
        o.acceptFirst = [](const std::string&) { return true; };
        auto connection = zv::remote::Connection::connect(o);
        auto cursor = connection->open(argv[5], argv[6], xb::OpenMode::Shared, false);
        if (!cursor->lockRecord(uint32_t(std::stoul(argv[7])))) {
            std::cout << "opptatt" << std::endl;
            return 1;
        }
        std::cout << "låst" << std::endl;
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    } catch (const std::exception& e) {
        std::cout << "feil: " << e.what() << std::endl;
        return 1;
    }
}

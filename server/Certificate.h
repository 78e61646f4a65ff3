// The server's TLS identity: a key and a self-signed certificate in the
// server's state folder, made on first start (or by "zvserver cert") when
// they are missing. Stations pin the certificate's fingerprint.
#pragma once

#include <string>

namespace zv::server {

struct Identity {
    std::string certificatePem;
    std::string keyPem;
};

// Reads server.crt and server.key from `folder`, making them first when
// missing (the key readable by the server's account only). `host` is put in
// the certificate's name. Throws std::runtime_error.
Identity loadOrCreateIdentity(const std::string& folder, const std::string& host);

} // namespace zv::server

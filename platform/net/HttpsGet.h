// zv::net::httpsGet: fetches one web page over HTTPS (libcurl). Only https
// addresses are fetched, redirects only to https, with the system's
// certificate store (or `caFile`) and the server's name checked; the answer
// is capped in size and time, so a server that stalls or floods never holds
// the program.
#pragma once

#include <QByteArray>
#include <QString>

namespace zv::net {

struct HttpsOptions {
    int timeoutSeconds = 20;
    qint64 maxBytes = 8 * 1024 * 1024;
    QString caFile;   // trusted certificates instead of the system's (empty: the system's)
};

struct HttpsResult {
    bool ok = false;         // a 2xx answer was read in full
    long status = 0;         // the HTTP status, 0 without an answer
    QByteArray body;
    QString contentType;
    QString effectiveUrl;    // after redirects
    QString error;           // Norwegian, when not ok
};

HttpsResult httpsGet(const QString& url, const HttpsOptions& options = {});

} // namespace zv::net

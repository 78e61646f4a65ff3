// zv::net::FtpUpload: puts one local file on an FTP server (libcurl), into a
// folder and under a name of the caller's choosing, replacing a file of that
// name. The connection is upgraded to TLS when the server offers it. The
// password travels only to libcurl: it is never part of the address, of a
// message or of anything written.
#pragma once

#include <QString>

namespace zv::net {

struct FtpTarget {
    QString host;        // "ftp.example.no" or "ftp.example.no:2121"
    QString user;
    QString password;
    QString folder;      // "/deploy"; empty: the login folder
    QString fileName;    // the name on the server
    int connectTimeoutSeconds = 30;
};

struct FtpResult {
    bool ok = false;
    QString error;       // Norwegian; never holds the password
};

// "ftp://host/folder/name" (a folder from the root as "%2Ffolder") with path parts percent-encoded; no credentials.
QString ftpAddress(const FtpTarget& target);

FtpResult uploadFile(const QString& localPath, const FtpTarget& target);

} // namespace zv::net

// How this workstation logs in to the database server: the settings' host,
// port and user, the password from the key store, the fingerprints of the
// servers it trusts in the user's config folder, and the question shown on
// first contact with a server.
#pragma once

#include "db/ServerConnection.h"

zv::db::ServerLogin StationServerLogin(const QString& host, int port, const QString& user, const QString& password);
// The question shown before a server's certificate is trusted the first time.
QString FirstContactQuestion(const QString& host, int port, const QString& fingerprint);

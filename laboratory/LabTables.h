// The laboratory's tables that no record window creates (the limits, the
// sampling places, the yearly sample and result tables): each is made from
// the table dictionary when it is missing, and its index is checked while no
// other workstation has it open. The table-check library reports its own
// failures to the user.
#pragma once

#include <QString>
#include <QStringList>

// Makes `fileName` in `folder` when missing; checks an existing one's index
// against `indexes` (the dictionary's own when null) when it is alone. False
// when a missing table could not be made or the library is not loaded.
// In server mode the tables lie on the server's machine and are made there:
// shows MissingOnServerText when the served database lacks `fileName`.
bool EnsureLabTable(const QString& folder, const QString& fileName, const char* indexes = nullptr);

// In server mode: what tells the user which of `fileNames` the served
// database lacks and how they are made on the server; empty when it holds
// them all, and outside server mode.
QString MissingOnServerText(const QStringList& fileNames);

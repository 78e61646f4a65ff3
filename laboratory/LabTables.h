// The laboratory's tables that no record window creates (the limits, the
// sampling places, the yearly sample and result tables): each is made from
// the table dictionary when it is missing, and its index is checked while no
// other workstation has it open. The table-check library reports its own
// failures to the user.
#pragma once

#include <QString>

// Makes `fileName` in `folder` when missing; checks an existing one's index
// against `indexes` (the dictionary's own when null) when it is alone. False
// when a missing table could not be made or the library is not loaded.
bool EnsureLabTable(const QString& folder, const QString& fileName, const char* indexes = nullptr);

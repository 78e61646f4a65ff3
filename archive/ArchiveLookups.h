// The lookup edits of the archive's windows, set up the one way each kind is
// looked up: codes of the code table by kind, the addressees (active ones,
// by name), the users (case officers) and contact persons.
#pragma once

#include <QString>

class TVxDbLookUp;
class TVxLookUp;

namespace ArchiveLookups {

// A code of kind `kind` ("M", "a", "D" ...); "Rediger" opens the code table
// under `lookupName` ("MKoder", "aKoder").
void Code(TVxLookUp& edit, const QString& kind, const QString& lookupName);
// An addressee code (REKV), sought by name; `withTrade` adds trade and
// municipality to the shown text.
void Addressee(TVxLookUp& edit, bool withTrade = false);
// An addressee by internal id (VIRID), showing its code in place.
void AddresseeById(TVxLookUp& edit);
// A user code (code kind "I").
void User(TVxLookUp& edit);

} // namespace ArchiveLookups

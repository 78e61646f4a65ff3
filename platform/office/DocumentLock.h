// Whether a document is open in a word processor somewhere. LibreOffice
// keeps a lock file ".~lock.<name>#" beside a document it has open (on this
// machine or on another station of the shared folder) and writes who holds
// it into the file. A document that is open elsewhere is never written,
// replaced or deleted by this program: the user is told who has it.
#pragma once

#include <QString>

#include <optional>

namespace zv::office {

struct DocumentLock {
    QString lockFile;   // the lock file's path
    QString user;       // as the word processor wrote it; may be empty
    QString host;
};

// The lock on `path`, or nothing when no word processor has it open.
std::optional<DocumentLock> documentLock(const QString& path);

// "Dokumentet ... er åpent hos ... Lukk det der først." with the lock file
// named, so a lock left behind by a program that stopped can be removed.
QString openElsewhereText(const QString& path, const DocumentLock& lock);

// Throws OfficeError with openElsewhereText() when the document is open.
void refuseWhenOpenElsewhere(const QString& path);

} // namespace zv::office

// ArchiveDocumentPath: where the documents of an archive card lie. Every
// document of a card is a file in the document folder, under the card's
// four-digit journal year and the month of its registration date, named "A",
// the two-digit journal year and the five-digit journal number, followed by
// the kind's extension:
//
//   <DocPath>/2026/05/A2600012.DOC   (.PDF, .ZIP, .MSG, .TIFF beside it)
//
// The inspection documents, the laboratory's transfer and the archive use
// the same names. A card that is not stored yet (no journal number) has no
// documents: its path is the document folder followed by "/", which no
// caller mistakes for a file. Without a document folder (the setting
// "Dokumentområde" is empty) no card has a path: it is empty, never a path
// under the file system's root, and the document commands say why.
#pragma once

#include <QDate>
#include <QString>

namespace zv::db {
class DataSet;
}

// The extensions of a card's documents.
namespace ArchiveExt {
inline const QString Doc = QStringLiteral(".DOC");
inline const QString Pdf = QStringLiteral(".PDF");
inline const QString Zip = QStringLiteral(".ZIP");
inline const QString Msg = QStringLiteral(".MSG");
inline const QString Tiff = QStringLiteral(".TIFF");
inline const QString Txt = QStringLiteral(".TXT");
}

// The path of the card AAR/JRNLNR registered on RegDato, with `extension`.
// Existing folders and the file are taken with their spelling on disk (a
// folder written by another program in other letter case is found). An empty
// journal number or an invalid date gives `docPath` + "/".
QString ArchiveDocumentPath(const QString& docPath, const QString& aar, const QString& jrnlnr,
                            const QDate& regDato, const QString& extension = ArchiveExt::Doc);

// The same for the current record of an NMK01 dataset; a closed dataset or a
// card being inserted gives `docPath` + "/".
QString ArchiveDocumentPath(const QString& docPath, const zv::db::DataSet& card,
                            const QString& extension = ArchiveExt::Doc);

// `path` with another extension (".DOC" -> ".PDF").
QString WithExtension(const QString& path, const QString& extension);

// Whether the office has a document folder (the shared setting TEKSTR).
bool DocumentAreaSet(const QString& docPath);
// What the document commands say when it has none.
QString DocumentAreaMissingText();

// Whether the document folder can be reached now: it is set and is an
// existing folder. A share that is not mounted is not reachable, and nothing
// is then written below the place where it should be.
bool DocumentAreaReachable(const QString& docPath);
// What the document commands say when it cannot be reached; `deleting`:
// said by a command that deletes ("Ingenting er slettet.").
QString DocumentAreaUnreachableText(const QString& docPath, bool deleting = false);
// Makes the folder of `documentPath`, a file under the document folder, when
// it is missing. Refuses, with the text to show in `message`, when the
// document folder is not set or cannot be reached, or the folder cannot be
// made: a second document tree is never started where the area should be.
bool MakeDocumentFolder(const QString& docPath, const QString& documentPath, QString& message);
// The same for a file that may lie anywhere: one under the document folder
// is held to that folder's rules, any other only needs its folder made.
bool MakeFolderOf(const QString& docPath, const QString& path, QString& message);

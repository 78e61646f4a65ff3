// The attachments of an archive card as files: one zip archive per card
// beside its main document (the document path with ".ZIP"), each attachment
// an entry known by its file name, and the folder where an attachment is
// unpacked to be shown.
//
// An attachment's name is what the card's attachment row keeps (FILNAVN, 30
// characters): a file name that would not fit is shortened before it goes
// into the archive, keeping its extension, so the row always finds its entry.
//
// Attachments are unpacked only into the folder "zip" of the local work
// folder, readable by this user alone, under their file names; it is emptied
// when the card window closes.
#pragma once

#include <QString>

namespace CardAttachments {

// The width of FILNAVN.
constexpr int kNameWidth = 30;

// The card's attachment archive for its main document path.
QString ZipPath(const QString& documentPath);
// The entry name of a file: its file name without folders, shortened to
// kNameWidth characters before its extension when longer.
QString EntryName(const QString& filePath);

// The folder attachments are unpacked into (made, owner-only, when missing).
QString ExtractionFolder();
// Deletes every file of that folder.
void ClearExtractionFolder();

} // namespace CardAttachments

// The attachments of an archive card as files: one zip archive per card
// beside its main document (the document path with ".ZIP"), each attachment
// an entry known by its file name, and the folder where an attachment is
// unpacked to be shown.
//
// An attachment's name is what the card's attachment row keeps (FILNAVN, 30
// characters, in the tables' code page): a file name is made storable in
// the code page (a dash Word put in becomes "-", a character without a
// nearest "_") and, when it would not fit, shortened before its extension;
// the archive and the row take that one name, so the row always finds its
// entry. Shortened names of different files can meet: the later one gets a
// mark of its own ("~2", "~3" before the extension, still within the
// width), and its entry keeps the whole name as its comment, so the same
// file added again is known as the entry it would replace.
//
// Attachments are unpacked only into the folder "zip" of the local work
// folder, readable by this user alone, under their file names; it is emptied
// when the card window closes.
#pragma once

#include "db/TableText.h"

#include <QString>
#include <QStringList>

namespace zv::office {
class ZipArchive;
}

namespace CardAttachments {

// The width of FILNAVN.
constexpr int kNameWidth = 30;

// The card's attachment archive for its main document path.
QString ZipPath(const QString& documentPath);
// A file's name without folders, made storable in the code page.
QString StorableFileName(const QString& filePath, zv::db::CodePage cp = zv::db::CodePage::Cp850);
// The entry name of a file: its storable name, shortened to kNameWidth
// characters before its extension when longer.
QString EntryName(const QString& filePath, zv::db::CodePage cp = zv::db::CodePage::Cp850);
// Whether the entry name of the file is shorter than its storable name.
bool IsShortened(const QString& filePath, zv::db::CodePage cp = zv::db::CodePage::Cp850);

// Where a file goes in a card's archive.
struct TPlace {
    QString Entry;        // the entry name (and the row's FILNAVN)
    QString Comment;      // the whole storable name of a shortened one, else empty
    bool Replaces = false;   // an entry of the same file is there: it is replaced
};
// The place of a file among the names `archive` and the card's rows
// (`rowNames`) have taken: a name that fits replaces the entry of that name;
// a shortened one replaces the entry that came from the same whole name,
// and otherwise gets a name no entry or row has.
TPlace PlaceOf(const QString& filePath, const zv::office::ZipArchive* archive, const QStringList& rowNames,
               zv::db::CodePage cp = zv::db::CodePage::Cp850);
// The archive's entry of a row's file name: the entry of that name, or one
// an older program stored under a name the row could not hold, found by
// the name the row holds (a Word dash kept as "-", a long name cut at the
// width); -1 when there is none.
int FindEntry(const zv::office::ZipArchive& archive, const QString& rowName,
              zv::db::CodePage cp = zv::db::CodePage::Cp850);

// The folder attachments are unpacked into (made, owner-only, when missing).
QString ExtractionFolder();
// Deletes every file of that folder.
void ClearExtractionFolder();

} // namespace CardAttachments

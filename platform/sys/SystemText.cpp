/*
 * Turns errno codes and English error texts into Norwegian. systemReason looks a code up in
 * kErrnoTexts and falls back to strerror. norwegianReason rewrites a whole message by replacing
 * known library phrases, then this platform's strerror text for every code in the table.
 */
#include "SystemText.h"

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <utility>
#include <vector>

namespace zv::sys {

namespace {

// Maps an errno code to its Norwegian text; several codes share one text.
struct ErrnoText {
    int err;
    const char* text;
};

// Searched in order, so the first entry with a code wins.
const ErrnoText kErrnoTexts[] = {
    {EACCES, "ingen tilgang"},
    {EPERM, "ikke tillatt"},
    {ENOENT, "finnes ikke"},
    {ENOSPC, "disken er full"},
    {EDQUOT, "diskkvoten er brukt opp"},
    {EROFS, "filsystemet er skrivebeskyttet"},
    {EBUSY, "filen er i bruk"},
    {ETXTBSY, "filen er i bruk"},
    {EAGAIN, "filen er i bruk"},
    {EEXIST, "finnes fra før"},
    {EISDIR, "er en mappe"},
    {ENOTDIR, "er ikke en mappe"},
    {ENOTEMPTY, "mappen er ikke tom"},
    {ENAMETOOLONG, "navnet er for langt"},
    {EIO, "lese- eller skrivefeil"},
    {EMFILE, "for mange åpne filer"},
    {ENFILE, "for mange åpne filer"},
    {EXDEV, "kan ikke flyttes til en annen disk"},
    {ECONNREFUSED, "tilkoblingen ble avvist"},
    {ETIMEDOUT, "tidsavbrudd"},
    {EHOSTUNREACH, "maskinen kan ikke nås"},
    {ENETUNREACH, "nettverket kan ikke nås"},
    {ECONNRESET, "forbindelsen ble brutt"},
};

// Phrases of the libraries the program uses (libzip, libxlsxwriter), put
// before the system reason they come with.
const std::pair<const char*, const char*> kLibraryPhrases[] = {
    {"Renaming temporary file failed", "Kunne ikke gi den midlertidige filen sitt navn"},
    {"Failure to create temporary file", "Kunne ikke lage en midlertidig fil"},
    {"Can't open file", "Kan ikke åpne filen"},
    {"Can't remove file", "Kan ikke slette filen"},
    {"Closing zip archive failed", "Kunne ikke lukke zip-filen"},
    {"Read error", "Lesefeil"},
    {"Write error", "Skrivefeil"},
    {"Malloc failure", "Ikke nok minne"},
    {"Not a zip archive", "Ikke en zip-fil"},
    {"Zip archive inconsistent", "Zip-filen er skadet"},
    {"Error creating output xlsx file. Usually a permissions error.",
     "Kunne ikke lage regnearket (som regel mangler det skrivetilgang)"},
};

} // namespace

QString systemReason(int err)
{
    for (const ErrnoText& t : kErrnoTexts)
        if (t.err == err)
            return QString::fromUtf8(t.text);
    // Codes missing from the table fall back to strerror, decoded from the local 8-bit encoding.
    return QString::fromLocal8Bit(std::strerror(err));
}

QString norwegianReason(const QString& reason)
{
    QString text = reason;
    // Library phrases are replaced exactly as written, letter case included.
    for (const auto& [english, norwegian] : kLibraryPhrases)
        text.replace(QString::fromLatin1(english), QString::fromUtf8(norwegian));
    // The longest first: one reason's words may begin another's.
    std::vector<std::pair<QString, QString>> reasons;
    for (const ErrnoText& t : kErrnoTexts)
        reasons.emplace_back(QString::fromLocal8Bit(std::strerror(t.err)), QString::fromUtf8(t.text));
    // stable_sort keeps table order among texts of equal length; a 20-character text is replaced
    // before a 10-character one it begins with.
    std::stable_sort(reasons.begin(), reasons.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    for (const auto& [english, norwegian] : reasons)
        if (!english.isEmpty())
            text.replace(english, norwegian, Qt::CaseInsensitive);
    return text;
}

} // namespace zv::sys

// zv::office::ZipArchive: a zip file of whole files on disk (an archive
// card's attachments), read and changed entry by entry through libzip.
//
// Opening reads the directory and checks every entry, since the file may
// come from anywhere: a name that is absolute, names a drive, climbs with
// "..", or an entry larger than the limit refuses the whole archive, and
// nothing of it is read. Folder names inside the archive are allowed
// ("/" or "\"); an entry is known by its file name without them.
//
// Changes (add, remove) are written when the archive is committed: libzip
// writes a new file beside the old one and puts it in place by one rename,
// so a reader never sees half an archive. An archive left without entries
// is removed by the commit.
//
// Extracting writes one entry, under its file name only, into a folder the
// caller names; an existing file of that name is replaced (never followed
// through a link), and nothing is written anywhere else.
//
// Everything that fails throws OfficeError with a Norwegian text.
#pragma once

#include <QString>
#include <QVector>

#include <memory>

struct zip;

namespace zv::office {

struct ZipEntry {
    QString name;        // as stored, folders included
    QString fileName;    // the name without its folders
    qint64 size = 0;     // unpacked
    QString comment;     // the entry's own comment (empty when none)
};

class ZipArchive {
public:
    // The largest entry an archive may hold once unpacked.
    static constexpr qint64 kEntryLimit = qint64(1) << 30;

    // Opens an archive. `create`: a missing file is a new, empty archive
    // (made by the first commit that adds something). Throws OfficeError
    // when the file is missing (without create), is no zip, or holds an
    // entry the checks refuse.
    static ZipArchive open(const QString& path, bool create = false, qint64 entryLimit = kEntryLimit);

    ZipArchive(ZipArchive&&) noexcept;
    ZipArchive& operator=(ZipArchive&&) noexcept;
    ~ZipArchive();   // uncommitted changes are dropped

    const QString& path() const { return path_; }
    const QVector<ZipEntry>& entries() const { return entries_; }
    // The entry whose file name is `fileName` (letter case ignored, folders
    // ignored); -1 when there is none.
    int find(const QString& fileName) const;

    // Adds the file under `entryName` (compressed at level 9), replacing an
    // entry of the same file name, with `comment` as the entry's comment.
    // Throws when the file cannot be read or is larger than the limit.
    void addFile(const QString& filePath, const QString& entryName, const QString& comment = {});
    // Removes the entry of that file name; false when there is none.
    bool remove(const QString& fileName);
    // Writes the changes. Throws OfficeError when it cannot; the archive on
    // disk is then as it was.
    void commit();

    // Unpacks the entry of that file name into `folder` under its file name
    // and returns the path written. Throws when there is no such entry, it
    // unpacks to more than it declared, or it cannot be written.
    QString extract(const QString& fileName, const QString& folder) const;

private:
    ZipArchive() = default;
    void readDirectory();

    struct Closer {
        void operator()(zip* z) const;
    };
    std::unique_ptr<zip, Closer> zip_;
    QString path_;
    qint64 limit_ = kEntryLimit;
    QVector<ZipEntry> entries_;
    QVector<qint64> indices_;   // libzip's index of each entry
};

// Whether a name read from an archive of files may be taken: relative, no
// drive, no "..", not empty. Folders may be written with "/" or "\".
bool isSafeArchiveName(const QString& name);
// The file name of an entry name, without its folders.
QString archiveFileName(const QString& name);
// libzip's reason for a failure (its ZIP_ER_ code, and the system's error
// number where it gives one) in Norwegian.
QString zipReason(int libzipCode, int systemError = 0);

} // namespace zv::office

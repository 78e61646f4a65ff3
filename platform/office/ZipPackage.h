// zv::office::ZipPackage: the zip container of an office document (an
// OpenDocument text, an .xlsx workbook), held whole in memory.
//
// Reading checks every entry's name, since documents come from outside: a
// name that is absolute, climbs with "..", holds a backslash or a drive
// letter, or an entry larger than the limit refuses the file. Nothing is
// ever unpacked to disk.
//
// Writing keeps the entries in their order (an OpenDocument's "mimetype"
// first and stored), writes a new file beside the target and puts it in
// place by one rename, so a reader never sees half a document.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace zv::office {

class ZipPackage {
public:
    // The largest entry a document may hold once unpacked.
    static constexpr qint64 kEntryLimit = qint64(512) * 1024 * 1024;

    // Throws OfficeError (in Norwegian, naming the file) when the file is
    // missing, is no zip, or holds an entry the checks refuse.
    static ZipPackage read(const QString& path);

    QStringList names() const;
    bool contains(const QString& name) const;
    // Throws OfficeError when the entry is missing.
    QByteArray entry(const QString& name) const;
    // Replaces the entry in place or appends it; `stored` writes it without
    // compression.
    void setEntry(const QString& name, const QByteArray& data, bool stored = false);
    void removeEntry(const QString& name);

    // Writes the package to `path`, replacing a file of that name. Throws
    // OfficeError when it cannot; the old file is then left as it was.
    void write(const QString& path) const;

private:
    struct Entry {
        QString name;
        QByteArray data;
        bool stored = false;
    };
    const Entry* find(const QString& name) const;

    QString source_;
    std::vector<Entry> entries_;
};

// Whether a name read from a zip may be taken as an entry of a document.
bool isSafeEntryName(const QString& name);

} // namespace zv::office

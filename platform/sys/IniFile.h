// An INI file by path, read and written the way Windows programs do: section
// and key names are compared without regard to letter case, the first of
// duplicate sections or keys wins, a value in matching quotes loses them, and
// lines the file holds besides (comments, unknown lines) are kept on writing.
//
// Every call reads the file afresh and every write replaces the file at once
// (atomically), so several objects and programs on one file see each other's
// changes. A file that is not valid UTF-8 is read as Windows-1252 and written
// back in that code page; new files are UTF-8. Line endings are kept.
#pragma once

#include <QString>
#include <QStringList>

namespace zv::sys {

class IniFile {
public:
    explicit IniFile(QString path);

    const QString& path() const { return path_; }

    // Private files are written readable and writable by their owner only.
    void setPrivate(bool isPrivate) { private_ = isPrivate; }

    QString readString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    // Decimal, or hexadecimal with "$" or "0x"; the default when the value is
    // missing or not a whole number.
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    // Any whole number other than 0 is true, as are "true" and "J"; "false" and
    // "N" are false; anything else gives the default.
    bool readBool(const QString& section, const QString& key, bool defaultValue) const;

    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;
    QStringList sections() const;
    QStringList keys(const QString& section) const;

    // Writes return false when the file cannot be written or the name cannot be
    // stored (empty, holding "=", "]" or a line break). Line breaks inside a
    // value become blanks. Booleans are written as "1" and "0".
    bool writeString(const QString& section, const QString& key, const QString& value);
    bool writeInteger(const QString& section, const QString& key, int value);
    bool writeBool(const QString& section, const QString& key, bool value);
    bool deleteKey(const QString& section, const QString& key);
    bool eraseSection(const QString& section);

private:
    class Content;

    QString path_;
    bool private_ = false;
};

// Parses a whole number the way the INI and registry readers do.
bool parseInteger(const QString& text, int& value);
// Parses a Boolean the way the INI and registry readers do.
bool parseBool(const QString& text, bool& value);

} // namespace zv::sys

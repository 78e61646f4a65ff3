// A key of the current user's registry, in the Windows sense
// ("Software\Vorlix\Zorvo", "Software\Vorlix PDF"), kept in INI files under
// the user's config folder (Folders::configFolder() + "/registry").
//
// A key is stored in the INI file named by its first three components
// ("Software/Vorlix/Zorvo.ini"); deeper components are groups inside that
// file, so one product's settings are one file. Keys of fewer than three
// components keep their values in a file of their own ("Software/Vorlix PDF.ini").
//
// As in the registry, key and value names are found without regard to letter
// case; new ones are stored as given. A section is a sub-key path relative to
// the key ("Settings\Server"); an empty section is the key itself.
#pragma once

#include <QString>
#include <QStringList>

namespace zv::sys {

class Registry {
public:
    explicit Registry(const QString& keyPath);

    // The program's own key: "Software\Vorlix\" + the application title.
    static Registry application();
    // Where the INI files live.
    static QString rootFolder();

    const QString& keyPath() const { return keyPath_; }

    QString readString(const QString& section, const QString& name, const QString& defaultValue = {}) const;
    // The default when the value is missing or not a whole number.
    int readInteger(const QString& section, const QString& name, int defaultValue) const;
    // Whole numbers (0 false, others true) and "true"/"false"; else the default.
    bool readBool(const QString& section, const QString& name, bool defaultValue) const;

    // Writes return false when the value could not be stored. Booleans are
    // stored as "1" and "0".
    bool writeString(const QString& section, const QString& name, const QString& value);
    bool writeInteger(const QString& section, const QString& name, int value);
    bool writeBool(const QString& section, const QString& name, bool value);

    bool valueExists(const QString& section, const QString& name) const;
    bool deleteValue(const QString& section, const QString& name);

    // False when the key's values are stored but cannot be read (a missing
    // key is readable: it has no values yet).
    bool readable(const QString& section = {}) const;

    // A key exists while it or a key below it holds a value.
    bool keyExists(const QString& section = {}) const;
    // Deletes the sub-key with its values and every key below it.
    bool deleteKey(const QString& section = {});

    QStringList subKeys(const QString& section = {}) const;
    QStringList valueNames(const QString& section = {}) const;

private:
    class Location;

    QString keyPath_;
};

} // namespace zv::sys

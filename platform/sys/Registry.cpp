/*
 * Stores registry keys as INI files. Each public method builds a Location from the key path and
 * section. The Location maps the first components to a file, and for shallower keys a folder, and
 * the rest to nested groups; open then gives a QSettings positioned in that group. Names are
 * matched ignoring case through findName, so existing spellings are reused and new ones are stored
 * as given. Reads fall back to defaults when the file, group or value is missing, while writes
 * create folders, narrow permissions and sync. Keys above file depth are listed and deleted as
 * folders and files rather than groups.
 */
#include "Registry.h"

#include "ApplicationTitle.h"
#include "Folders.h"
#include "IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <memory>
#include <optional>

namespace zv::sys {
namespace {

// The number of leading key components that choose the INI file; components past it become groups
// inside that file.
constexpr qsizetype kFileDepth = 3;

// Splits on either slash, trims each component and drops empty ones, then drops a leading
// HKEY_CURRENT_USER or HKCU; for example " HKCU\Software/ Vorlix \\Zorvo" gives Software, Vorlix,
// Zorvo.
QStringList keyComponents(const QString& path)
{
    QStringList parts = QString(path).replace(u'/', u'\\').split(u'\\', Qt::SkipEmptyParts);
    for (QString& part : parts)
        part = part.trimmed();
    // Components made only of blanks are empty only after trimming, which SkipEmptyParts could not
    // see, so they are removed here.
    parts.removeAll(QString());
    if (!parts.isEmpty() && (parts.front().compare(QStringLiteral("HKEY_CURRENT_USER"), Qt::CaseInsensitive) == 0
                             || parts.front().compare(QStringLiteral("HKCU"), Qt::CaseInsensitive) == 0))
        parts.removeFirst();
    return parts;
}

// A value name must not be blank and must not hold a slash or backslash, which QSettings reads as
// group separators.
bool storableValueName(const QString& name)
{
    return !name.trimmed().isEmpty() && !name.contains(u'/') && !name.contains(u'\\');
}

// Returns the stored spelling of the first name equal to `name` ignoring case, so lookups and
// writes reuse it instead of adding a second entry that differs only in case.
std::optional<QString> findName(const QStringList& names, const QString& name)
{
    for (const QString& n : names) {
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return n;
    }
    return std::nullopt;
}

// Keeps one entry per name ignoring case, under the spelling seen first, so a folder "Sub" and a
// file "sub.ini" are listed once.
void appendUnique(QStringList& names, const QString& name)
{
    if (!findName(names, name))
        names << name;
}

} // namespace

// Where a key (the registry key plus a section) is stored: its INI file and
// the groups inside it; for keys shallower than a file, also the folder that
// holds the files of the keys below.
class Registry::Location {
public:
    Location(const QString& keyPath, const QString& section)
    {
        // Example: key "Software\Vorlix\Zorvo" with section "Settings\Server" gives five parts;
        // fileParts is 3, the file is Software/Vorlix/Zorvo.ini and groups_ is Settings, Server.
        // Key "Software\Vorlix PDF" gives two parts: the file is Software/Vorlix PDF.ini, shallow_
        // is set, and folder Software/Vorlix PDF holds the keys below.
        QStringList parts = keyComponents(keyPath) + keyComponents(section);
        const QString root = Registry::rootFolder();
        const qsizetype fileParts = std::min(parts.size(), kFileDepth);
        shallow_ = parts.size() < kFileDepth;
        empty_ = parts.isEmpty();
        // The components before the file's own name form its folder path; with no parts fileParts
        // is 0 and the list stays empty.
        const QStringList dirParts = parts.mid(0, fileParts - 1);
        const QString dir = Folders::resolve(root, dirParts.join(u'/'));
        if (!empty_) {
            const QString fileName = parts[fileParts - 1] + QStringLiteral(".ini");
            const QString found = Folders::findFile(dir, fileName);
            // A file Folders::findFile reports is used as found; an empty result means none, and
            // the name is then used as built.
            file_ = found.isEmpty() ? dir + u'/' + fileName : found;
            folder_ = Folders::resolve(dir, parts[fileParts - 1]);
        } else {
            // With no components there is no file: file_ stays empty and the key's folder is the
            // root itself.
            folder_ = root;
        }
        groups_ = parts.mid(fileParts);
    }

    bool isEmpty() const { return empty_; }
    bool isShallow() const { return shallow_; }
    const QString& file() const { return file_; }
    const QString& folder() const { return folder_; }
    bool fileExists() const { return !empty_ && QFileInfo::exists(file_); }

    // Settings positioned in the key's group; `exists` tells whether every
    // group on the way was there (missing ones are entered as given).
    std::unique_ptr<QSettings> open(bool* exists = nullptr) const
    {
        auto settings = std::make_unique<QSettings>(file_, QSettings::IniFormat);
        bool found = true;
        for (const QString& group : groups_) {
            // Once a group is missing the ones under it cannot exist, so lookup stops and the
            // remaining names are entered as given; this is where writeString creates new groups.
            const auto actual = found ? findName(settings->childGroups(), group) : std::nullopt;
            found = actual.has_value();
            settings->beginGroup(actual.value_or(group));
        }
        if (exists)
            *exists = found;
        return settings;
    }

    // Writes the settings out and keeps the file private to the user, as the
    // user's registry is.
    bool commit(QSettings& settings) const
    {
        settings.sync();
        // A failed sync shows in the status; the permissions are then left as they were.
        if (settings.status() != QSettings::NoError)
            return false;
        QFile::setPermissions(file_, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return true;
    }

private:
    QString file_;
    QString folder_;
    QStringList groups_;
    bool shallow_ = false;
    bool empty_ = false;
};

// Normalises the path as keyComponents does, joined by backslashes: "HKCU/Software/Vorlix" becomes
// "Software\Vorlix".
Registry::Registry(const QString& keyPath) : keyPath_(keyComponents(keyPath).join(u'\\')) {}

Registry Registry::application()
{
    return Registry(QStringLiteral("Software\\Vorlix\\") + applicationTitle());
}

QString Registry::rootFolder()
{
    return Folders::configFolder() + QStringLiteral("/registry");
}

QString Registry::readString(const QString& section, const QString& name, const QString& defaultValue) const
{
    const Location location(keyPath_, section);
    // A missing file or a name that cannot be stored reads as the default without creating
    // anything.
    if (!location.fileExists() || !storableValueName(name))
        return defaultValue;
    bool exists = false;
    const auto settings = location.open(&exists);
    // The value is looked up only when every group was found; a missing group has no values.
    const auto actual = exists ? findName(settings->childKeys(), name) : std::nullopt;
    if (!actual)
        return defaultValue;
    const QVariant value = settings->value(*actual);
    // QSettings returns an INI value holding commas as a list; it is joined back with commas so
    // the caller gets one string.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(u',');
    return value.toString();
}

int Registry::readInteger(const QString& section, const QString& name, int defaultValue) const
{
    int value = defaultValue;
    // valueExists is asked first, so a missing value returns the default without parsing; the file
    // is then opened a second time by readString.
    if (valueExists(section, name))
        parseInteger(readString(section, name), value);
    return value;
}

bool Registry::readBool(const QString& section, const QString& name, bool defaultValue) const
{
    bool value = defaultValue;
    if (valueExists(section, name))
        parseBool(readString(section, name), value);
    return value;
}

bool Registry::writeString(const QString& section, const QString& name, const QString& value)
{
    const Location location(keyPath_, section);
    // A key with no components has no file to write to, so the write fails.
    if (location.isEmpty() || !storableValueName(name))
        return false;
    if (!QDir().mkpath(QFileInfo(location.file()).path()))
        return false;
    // The registry root is narrowed to owner-only access on every write, not only when it is first
    // made.
    QFile::setPermissions(rootFolder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    bool exists = false;
    const auto settings = location.open(&exists);
    const auto actual = exists ? findName(settings->childKeys(), name) : std::nullopt;
    // An existing value is overwritten under its stored spelling; a new one is stored with the
    // name trimmed.
    settings->setValue(actual.value_or(name.trimmed()), value);
    return location.commit(*settings);
}

bool Registry::writeInteger(const QString& section, const QString& name, int value)
{
    return writeString(section, name, QString::number(value));
}

bool Registry::writeBool(const QString& section, const QString& name, bool value)
{
    // Stored as the strings "1" and "0", which both readBool and readInteger read back.
    return writeString(section, name, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool Registry::valueExists(const QString& section, const QString& name) const
{
    // The name is trimmed and compared ignoring case against the values directly in the key's
    // group.
    return valueNames(section).contains(name.trimmed(), Qt::CaseInsensitive);
}

bool Registry::deleteValue(const QString& section, const QString& name)
{
    const Location location(keyPath_, section);
    // A missing file or value counts as success, since the value is already gone.
    if (!location.fileExists())
        return true;
    bool exists = false;
    const auto settings = location.open(&exists);
    const auto actual = exists ? findName(settings->childKeys(), name) : std::nullopt;
    if (!actual)
        return true;
    settings->remove(*actual);
    return location.commit(*settings);
}

bool Registry::readable(const QString& section) const
{
    const Location location(keyPath_, section);
    // A key whose file does not exist has nothing to fail on and counts as readable.
    if (!location.fileExists())
        return true;
    const QFileInfo file(location.file());
    if (!file.isFile() || !file.isReadable())
        return false;
    // The INI file is parsed on open, so a file that is not valid INI shows in the status.
    return location.open()->status() == QSettings::NoError;
}

bool Registry::keyExists(const QString& section) const
{
    const Location location(keyPath_, section);
    // With no components the key is the root, which exists while the root folder does.
    if (location.isEmpty())
        return QFileInfo::exists(location.folder());
    // A shallow key exists while its folder of lower keys does, even without values of its own.
    if (location.isShallow() && QFileInfo(location.folder()).isDir())
        return true;
    if (!location.fileExists())
        return false;
    bool exists = false;
    const auto settings = location.open(&exists);
    // allKeys also counts the values of groups below, so a key exists when it or a sub-key holds a
    // value.
    return exists && !settings->allKeys().isEmpty();
}

bool Registry::deleteKey(const QString& section)
{
    const Location location(keyPath_, section);
    // Deleting the root is refused.
    if (location.isEmpty())
        return false;
    // For a shallow key the folder of lower keys goes first; if that fails, the key's own file is
    // left untouched.
    if (location.isShallow() && QFileInfo(location.folder()).isDir() && !QDir(location.folder()).removeRecursively())
        return false;
    if (!location.fileExists())
        return true;
    bool exists = false;
    auto settings = location.open(&exists);
    // An empty group means the key is the whole file; the QSettings object is released before the
    // file is removed.
    if (settings->group().isEmpty()) {
        settings.reset();
        return QFile::remove(location.file());
    }
    if (!exists)
        return true;
    // Removing the empty key clears every value and group inside the current group, deleting the
    // key and its sub-keys from the file.
    settings->remove(QString());
    return location.commit(*settings);
}

QStringList Registry::subKeys(const QString& section) const
{
    const Location location(keyPath_, section);
    QStringList names;
    // For the root and shallow keys, the sub-keys are the folders and .ini files in the key's
    // folder, sorted by name and merged ignoring case.
    if (location.isShallow() || location.isEmpty()) {
        const QDir dir(location.folder());
        for (const QFileInfo& entry : dir.entryInfoList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name)) {
            if (entry.isDir())
                appendUnique(names, entry.fileName());
            else if (entry.suffix().compare(QStringLiteral("ini"), Qt::CaseInsensitive) == 0)
                appendUnique(names, entry.completeBaseName());
        }
        return names;
    }
    // Deeper keys list the groups directly inside the key's group; a missing file or group gives
    // none.
    if (!location.fileExists())
        return names;
    bool exists = false;
    const auto settings = location.open(&exists);
    if (exists)
        names = settings->childGroups();
    return names;
}

QStringList Registry::valueNames(const QString& section) const
{
    const Location location(keyPath_, section);
    // No file or a missing group gives no names.
    if (!location.fileExists())
        return {};
    bool exists = false;
    const auto settings = location.open(&exists);
    return exists ? settings->childKeys() : QStringList();
}

} // namespace zv::sys

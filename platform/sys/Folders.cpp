/*
 * Maps the program's folders onto this system. Each folder first takes a non-blank environment
 * variable, else a fallback from the executable, Qt's standard locations or another folder here,
 * and results pass through clean so they use "/" with no trailing slash. privateTempFolder builds
 * on tempFolder, checks ownership with lstat before use and caches a fallback folder per run.
 * fromWindowsPath and resolve rebuild paths one component at a time through findFile, which
 * matches names against the disk without regard to letter case.
 */
#include "Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace zv::sys {
namespace {

// The root "/" keeps its slash because only paths longer than one character lose a trailing one.
QString clean(const QString& path)
{
    QString p = QDir::cleanPath(QDir::fromNativeSeparators(path));
    if (p.size() > 1 && p.endsWith(u'/'))
        p.chop(1);
    return p;
}

// A variable that is unset or holds only blanks counts as absent, so the caller falls back to its
// default.
std::optional<QString> fromEnvironment(const char* name)
{
    const QString value = qEnvironmentVariable(name);
    if (value.trimmed().isEmpty())
        return std::nullopt;
    return clean(value);
}

// Without a Qt application object, the folder comes from the link /proc/self/exe, resolved, with
// its last component cut off.
QString executableFolder()
{
    if (QCoreApplication::instance())
        return clean(QCoreApplication::applicationDirPath());
    return clean(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2));
}

// Both separators are accepted and empty parts dropped, so "a//b\c/" gives a, b and c.
QStringList components(const QString& path)
{
    return QString(path).replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts);
}

} // namespace

QString Folders::programFolder()
{
    return fromEnvironment("ZORVO_PROGRAM_DIR").value_or(executableFolder());
}

QString Folders::systemFolder()
{
    return fromEnvironment("ZORVO_SYSTEM_DIR").value_or(programFolder());
}

QString Folders::windowsFolder()
{
    if (auto dir = fromEnvironment("ZORVO_WINDOWS_DIR"))
        return *dir;
    const QString dir = configFolder() + QStringLiteral("/windows");
    QDir().mkpath(dir);
    return dir;
}

QString Folders::tempFolder()
{
    return fromEnvironment("ZORVO_TEMP_DIR").value_or(clean(QDir::tempPath()));
}

namespace {

// A folder this user alone owns and reads: not a link, owned by the user,
// mode 0700 (set again when it was wider).
bool ownPrivateFolder(const QByteArray& path)
{
    // lstat does not follow links, so a symbolic link at the path fails the S_ISDIR test and is
    // refused.
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
    // Wider or other permission bits are tightened in place; the folder counts as private only
    // when that chmod succeeds.
    return (st.st_mode & 07777) == 0700 || ::chmod(path.constData(), 0700) == 0;
}

} // namespace

QString Folders::privateTempFolder()
{
    const QString base = tempFolder();
    const QString named = base + QStringLiteral("/zorvo-") + QString::number(::getuid());
    const QByteArray path = QFile::encodeName(named);
    // EEXIST means something already holds the name; it is used only after ownPrivateFolder
    // confirms it is this user's real directory.
    if (::mkdir(path.constData(), 0700) == 0 || errno == EEXIST) {
        if (ownPrivateFolder(path)) return named;
    }
    // The name is taken by something that is not ours: a folder of this run's
    // own, made once.
    static QHash<QString, QString> made;
    // The cache is keyed by the temporary base, so a different ZORVO_TEMP_DIR gets its own
    // fallback; a cached folder is checked again before reuse.
    const QString earlier = made.value(base);
    if (!earlier.isEmpty() && ownPrivateFolder(QFile::encodeName(earlier))) return earlier;
    // mkdtemp replaces the six X's in place and creates the folder with mode 0700, so afterwards
    // pattern holds the final name.
    QByteArray pattern = QFile::encodeName(named + QStringLiteral("-XXXXXX"));
    if (!::mkdtemp(pattern.data()) || !ownPrivateFolder(pattern)) return {};
    made.insert(base, QFile::decodeName(pattern));
    return made.value(base);
}

bool Folders::makePrivate(const QString& path)
{
    return ::chmod(QFile::encodeName(path).constData(), 0600) == 0;
}

QString Folders::homeFolder()
{
    return fromEnvironment("ZORVO_HOME_DIR").value_or(clean(QDir::homePath()));
}

QString Folders::configFolder()
{
    if (auto dir = fromEnvironment("ZORVO_CONFIG_DIR"))
        return *dir;
    return clean(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)) + QStringLiteral("/Vorlix");
}

std::optional<QString> Folders::specialFolder(int shellFolderId)
{
    switch (shellFolderId) {
    case 36: return windowsFolder();
    case 37: return systemFolder();
    default: return std::nullopt;
    }
}

QString Folders::fromWindowsPath(const QString& windowsPath)
{
    const QString path = windowsPath.trimmed();
    // A drive is a letter followed by ":" at the start; anything else only has its backslashes
    // changed.
    const bool hasDrive = path.size() >= 2 && path[1] == u':' && path[0].isLetter();
    if (!hasDrive)
        return QString(path).replace(u'\\', u'/');
    const QChar drive = path[0].toLower();
    QString base = homeFolder();
    // Example: "D:\Data\x.ini" first resolves "d" under home (taking its spelling on disk), then
    // "\Data\x.ini" below that.
    if (drive != u'c')
        base = resolve(base, QString(drive));
    return resolve(base, path.mid(2));
}

QString Folders::findFile(const QString& folder, const QString& name)
{
    if (name.isEmpty())
        return {};
    const QDir dir(folder);
    // The exact name is tried first so the common case avoids listing the folder; after that the
    // first listed entry equal without regard to case wins.
    if (QFileInfo::exists(dir.filePath(name)))
        return clean(dir.filePath(name));
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return clean(dir.filePath(entry));
    }
    return {};
}

QString Folders::resolve(const QString& base, const QString& relative)
{
    QString path = clean(base);
    // Once a component is missing on disk nothing below it can exist, so lookups stop and the rest
    // keep their given spelling: with "data" on disk, "DATA/new/x" under /h gives /h/data/new/x.
    bool existing = true;
    for (const QString& part : components(relative)) {
        const QString found = existing ? findFile(path, part) : QString();
        existing = !found.isEmpty();
        path = existing ? found : path + u'/' + part;
    }
    return path;
}

} // namespace zv::sys

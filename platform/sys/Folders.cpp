#include "Folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace zv::sys {
namespace {

QString clean(const QString& path)
{
    QString p = QDir::cleanPath(QDir::fromNativeSeparators(path));
    if (p.size() > 1 && p.endsWith(u'/'))
        p.chop(1);
    return p;
}

std::optional<QString> fromEnvironment(const char* name)
{
    const QString value = qEnvironmentVariable(name);
    if (value.trimmed().isEmpty())
        return std::nullopt;
    return clean(value);
}

QString executableFolder()
{
    if (QCoreApplication::instance())
        return clean(QCoreApplication::applicationDirPath());
    return clean(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -2));
}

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
    const bool hasDrive = path.size() >= 2 && path[1] == u':' && path[0].isLetter();
    if (!hasDrive)
        return QString(path).replace(u'\\', u'/');
    const QChar drive = path[0].toLower();
    QString base = homeFolder();
    if (drive != u'c')
        base = resolve(base, QString(drive));
    return resolve(base, path.mid(2));
}

QString Folders::findFile(const QString& folder, const QString& name)
{
    if (name.isEmpty())
        return {};
    const QDir dir(folder);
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
    bool existing = true;
    for (const QString& part : components(relative)) {
        const QString found = existing ? findFile(path, part) : QString();
        existing = !found.isEmpty();
        path = existing ? found : path + u'/' + part;
    }
    return path;
}

} // namespace zv::sys

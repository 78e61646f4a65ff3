/*
 * Keeps secrets through an IniFile marked private, at the config folder's secrets.ini unless a
 * path is given. Reads and checks go straight to the file; writes first create the folder and
 * quote the value, and removal passes scope and name to deleteKey.
 */
#include "SecretStore.h"

#include "Folders.h"

#include <QDir>
#include <QFileInfo>

namespace zv::sys {

SecretStore::SecretStore() : SecretStore(defaultPath()) {}

SecretStore::SecretStore(const QString& filePath) : file_(filePath)
{
    file_.setPrivate(true);
}

QString SecretStore::defaultPath()
{
    return Folders::configFolder() + QStringLiteral("/secrets.ini");
}

QString SecretStore::read(const QString& scope, const QString& name) const
{
    return file_.readString(scope, name);
}

bool SecretStore::contains(const QString& scope, const QString& name) const
{
    return file_.valueExists(scope, name);
}

bool SecretStore::write(const QString& scope, const QString& name, const QString& secret)
{
    // The folder is created first; if that fails, nothing is written.
    if (!QDir().mkpath(QFileInfo(file_.path()).path()))
        return false;
    // Quoted, so that blanks at either end and quotes inside survive the INI reader.
    return file_.writeString(scope, name, u'"' + secret + u'"');
}

bool SecretStore::remove(const QString& scope, const QString& name)
{
    return file_.deleteKey(scope, name);
}

} // namespace zv::sys

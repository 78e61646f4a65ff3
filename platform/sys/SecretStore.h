// Stored credentials (the database server's password and the like), kept out
// of the ordinary settings: in an INI file that only the user can read or
// write (permissions 0600), under the user's config folder. A file found with
// wider permissions is narrowed at the next write.
//
// Values are never logged or traced by this class; callers must not either.
#pragma once

#include "IniFile.h"

#include <QString>

namespace zv::sys {

class SecretStore {
public:
    // The user's store: Folders::configFolder() + "/secrets.ini".
    SecretStore();
    explicit SecretStore(const QString& filePath);

    static QString defaultPath();

    const QString& path() const { return file_.path(); }

    // Secrets are grouped by scope ("Server", "Ftp", ...); empty when missing.
    QString read(const QString& scope, const QString& name) const;
    bool contains(const QString& scope, const QString& name) const;
    bool write(const QString& scope, const QString& name, const QString& secret);
    bool remove(const QString& scope, const QString& name);

private:
    IniFile file_;
};

} // namespace zv::sys

// The folders the program works with, in place of the Windows special folders.
// Each is overridable by an environment variable, so that tests and special
// installations run in a private place:
//   program   ZORVO_PROGRAM_DIR  else the executable's folder
//   system    ZORVO_SYSTEM_DIR   else the folder of the program's libraries (the program folder)
//   windows   ZORVO_WINDOWS_DIR  else <config>/windows, created when missing
//   temporary ZORVO_TEMP_DIR     else QDir::tempPath()
//   private   <temporary>/zorvo-<user id>, the program's own temporary files
//   home      ZORVO_HOME_DIR     else the user's home; fixed drive paths map under it
//   config    ZORVO_CONFIG_DIR   else <user config folder>/Vorlix (registry, secrets)
// Returned paths use "/" and carry no trailing separator.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace zv::sys {

class Folders {
public:
    static QString programFolder();
    static QString systemFolder();
    static QString windowsFolder();
    static QString tempFolder();
    // The folder of the program's own temporary files (trace list, crash
    // reports, list exports): <temporary>/zorvo-<user id>, made when missing,
    // readable by this user only (0700). A folder of that name that is not
    // the user's own (another owner, a link) is never used; a fresh private
    // one beside it is made instead. Empty when none can be made.
    static QString privateTempFolder();
    // Makes the file at `path` readable and writable by its owner only (0600).
    static bool makePrivate(const QString& path);
    static QString homeFolder();
    static QString configFolder();

    // A shell special folder by its number: 36 the Windows folder, 37 the system
    // folder; every other folder has no counterpart here and gives nothing.
    static std::optional<QString> specialFolder(int shellFolderId);

    // A fixed Windows path ("c:\pelnis", "C:\Data\x.ini") as a local path: the
    // C: drive maps to the home folder, another drive to the folder of its
    // letter under home ("d:\x" -> <home>/d/x); backslashes become "/".
    // Existing components are matched without regard to letter case. A path
    // without a drive letter only gets its separators changed.
    static QString fromWindowsPath(const QString& windowsPath);

    // The entry of `folder` whose name equals `name` without regard to letter
    // case (an exact match wins); empty when there is none.
    static QString findFile(const QString& folder, const QString& name);

    // `relative` ("a/b/c" or "a\b\c") below `base`, each existing component
    // taken with its spelling on disk; missing components keep the given one.
    static QString resolve(const QString& base, const QString& relative);
};

} // namespace zv::sys

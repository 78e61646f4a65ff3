// CommonFolders: the folders of the shell the program asks for by number, and
// the Windows, system and temporary folders, as this platform places them.
#pragma once

#include <QString>

// Shell folder numbers in use.
constexpr int CSIDL_WINDOWS = 36;
constexpr int CSIDL_SYSTEM = 37;
constexpr int CSIDL_PROGRAM_FILES_COMMON = 43;

// The path of a shell special folder by its number; false when this platform
// has no such folder (path left unchanged).
bool GetSpecialFolder(int folderId, QString& path);

QString WindowsFolder();
QString SystemFolder();
QString TempFolder();

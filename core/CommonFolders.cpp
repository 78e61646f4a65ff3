/*
 * Thin wrappers that pass on the platform's folders from zv::sys::Folders; GetSpecialFolder turns
 * an empty optional into false and leaves path as it was.
 */
#include "CommonFolders.h"

#include "sys/Folders.h"

bool GetSpecialFolder(int folderId, QString& path)
{
    const std::optional<QString> folder = zv::sys::Folders::specialFolder(folderId);
    if (!folder)
        return false;
    path = *folder;
    return true;
}

QString WindowsFolder()
{
    return zv::sys::Folders::windowsFolder();
}

QString SystemFolder()
{
    return zv::sys::Folders::systemFolder();
}

QString TempFolder()
{
    return zv::sys::Folders::tempFolder();
}

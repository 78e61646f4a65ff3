#include "SingleInstance.h"

#include "Machine.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

namespace zv::sys {
namespace {

// A file name made of the title and the user, without characters a file name
// cannot hold.
QString lockName(const QString& title, const QString& user)
{
    QString name = title + u'-' + user;
    for (QChar& c : name) {
        if (c == u'/' || c == u'\\' || c.isSpace() || c.unicode() < 0x20)
            c = u'_';
    }
    return name + QStringLiteral(".lock");
}

QString lockFolder(const QString& folder)
{
    if (!folder.isEmpty())
        return folder;
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

} // namespace

SingleInstance::SingleInstance(const QString& applicationTitle, const QString& folder)
    : path_(QDir(lockFolder(folder)).filePath(lockName(applicationTitle, Machine::current().userName())))
{
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::acquire()
{
    if (isHeld())
        return true;
    auto lock = std::make_unique<QLockFile>(path_);
    // Only a lock whose program is gone is stale, however old it is.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return false;
    lock_ = std::move(lock);
    return true;
}

bool SingleInstance::isHeld() const
{
    return lock_ && lock_->isLocked();
}

void SingleInstance::release()
{
    lock_.reset();
}

} // namespace zv::sys

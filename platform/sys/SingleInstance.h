// One running program per application title and user. The first program
// holds a lock file in the user's runtime folder (or `folder`) while it runs;
// a second start finds it held. A lock left behind by a program that died is
// taken over.
#pragma once

#include <QString>

#include <memory>

class QLockFile;

namespace zv::sys {

class SingleInstance {
public:
    explicit SingleInstance(const QString& applicationTitle, const QString& folder = {});
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this object now holds the lock (or already did); false when
    // another running program holds it or the lock file cannot be made.
    bool acquire();
    bool isHeld() const;
    void release();

    const QString& lockFilePath() const { return path_; }

private:
    QString path_;
    std::unique_ptr<QLockFile> lock_;
};

} // namespace zv::sys

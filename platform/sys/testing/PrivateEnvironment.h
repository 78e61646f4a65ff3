// For tests: a fixture that gives each test its own home, config and runtime
// folders (HOME, XDG_CONFIG_HOME, XDG_RUNTIME_DIR) and clears the folder
// overrides, so nothing the tests write reaches the real user's files.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <optional>
#include <utility>
#include <vector>

namespace zv::sys::test {

class PrivateEnvironment : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        for (const char* name : {"ZORVO_PROGRAM_DIR", "ZORVO_SYSTEM_DIR", "ZORVO_WINDOWS_DIR", "ZORVO_TEMP_DIR",
                                 "ZORVO_HOME_DIR", "ZORVO_CONFIG_DIR"})
            setVariable(name, std::nullopt);
        setFolderVariable("HOME", "home");
        setFolderVariable("XDG_CONFIG_HOME", "config");
        setFolderVariable("XDG_RUNTIME_DIR", "run");
        QFile::setPermissions(path("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    void TearDown() override
    {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                qputenv(it->first, *it->second);
            else
                qunsetenv(it->first);
        }
    }

    QString path(const QString& relative = {}) const
    {
        return relative.isEmpty() ? dir_.path() : dir_.filePath(relative);
    }

    // Makes a folder below the private folder and returns its path.
    QString makeFolder(const QString& relative) const
    {
        QDir().mkpath(path(relative));
        return path(relative);
    }

    void setVariable(const char* name, std::optional<QByteArray> value)
    {
        saved_.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }

private:
    void setFolderVariable(const char* name, const QString& relative)
    {
        setVariable(name, makeFolder(relative).toLocal8Bit());
    }

    QTemporaryDir dir_;
    std::vector<std::pair<const char*, std::optional<QByteArray>>> saved_;
};

// The permission bits of a file (0600 and the like); -1 when it is missing.
inline int permissionBits(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace zv::sys::test

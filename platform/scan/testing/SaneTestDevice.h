// For tests: SANE's own test scanner ("test:0", the backend "test" that
// Debian's libsane1 ships), reached through a SANE configuration folder of
// the test program's own, so no real scanner and no network scanner is
// asked. `available()` says whether the test backend is installed;
// `reason()` says why not.
//
// SANE reads the folder's name once a process, and its files at every
// start: so there is one folder for the whole test program, and each object
// writes the files it needs into it. Without the test scanner the folder
// names no scanner at all.
//
// The device scans a grid of 80 by 100 mm in grey at 50 dpi (157 by 196
// pixels); its source "Automatic Document Feeder" holds 10 sheets.
#pragma once

#include "scan/Scanner.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdlib>

namespace zv::scan::testing {

class SaneTestDevice {
public:
    static QString name() { return QStringLiteral("test:0"); }

    // The folder SANE reads its configuration from in this test program.
    static QString configFolder()
    {
        static QTemporaryDir folder;
        static const bool pointed =
            ::setenv("SANE_CONFIG_DIR", QFile::encodeName(folder.path()).constData(), 1) == 0;
        Q_UNUSED(pointed);
        return folder.path();
    }

    // `withTestScanner` false: SANE finds no scanner.
    explicit SaneTestDevice(bool withTestScanner = true)
    {
        write("dll.conf", withTestScanner ? "test\n" : "");
        write("test.conf",
              "number_of_devices 1\n"
              "mode Gray\n"
              "depth 8\n"
              "resolution 50.0\n"
              "test-picture \"Grid\"\n"
              "br_x 80.0\n"
              "br_y 100.0\n");
        if (!withTestScanner)
            return;
        try {
            Sane sane;
            for (const ScanDeviceInfo& device : sane.devices())
                available_ = available_ || device.name == name();
        } catch (const ScanError& e) {
            reason_ = e.message();
        }
        if (!available_ && reason_.isEmpty())
            reason_ = QStringLiteral("SANE's test scanner (backend \"test\" of libsane1) is not installed");
    }

    SaneTestDevice(const SaneTestDevice&) = delete;
    SaneTestDevice& operator=(const SaneTestDevice&) = delete;

    bool available() const { return available_; }
    QString reason() const { return reason_; }

    // One more line of the test scanner's settings.
    void configure(const char* line) const
    {
        QFile f(QDir(configFolder()).filePath(QStringLiteral("test.conf")));
        if (f.open(QIODevice::Append))
            f.write(QByteArray(line) + '\n');
    }

    // Makes a scanner of a test backend built with the tests reachable too:
    // `backend` names the library libsane-<backend>.so.1 in `folder`. Call it
    // before the first `Sane` of the test.
    static void addBackend(const char* backend, const char* folder)
    {
        QFile f(QDir(configFolder()).filePath(QStringLiteral("dll.conf")));
        if (f.open(QIODevice::Append))
            f.write(QByteArray(backend) + '\n');
        QByteArray path(folder);
        if (const char* old = std::getenv("LD_LIBRARY_PATH"); old && *old)
            path += ':' + QByteArray(old);
        ::setenv("LD_LIBRARY_PATH", path.constData(), 1);
    }

private:
    static void write(const char* file, const char* text)
    {
        QFile f(QDir(configFolder()).filePath(QString::fromLatin1(file)));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(text);
    }

    bool available_ = false;
    QString reason_;
};

} // namespace zv::scan::testing

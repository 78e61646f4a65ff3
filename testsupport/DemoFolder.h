// For tests: a fresh copy of the demo data folder, so register tests run on
// data shaped as the office's folders store it (the dictionary's widths,
// right-aligned ids with their leading blanks, code page 850, every tag).
//
// The build makes the folder once with tools/mkdemo (the target
// demo_template, in <build>/demo-template); each test copies it into a folder
// of its own, so tests never see each other's writes.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

namespace zv::test {

class DemoFolder {
public:
    // The folder the build made; empty when the test program was built
    // without it.
    static QString templateFolder()
    {
#ifdef ZV_DEMO_TEMPLATE_DIR
        return QStringLiteral(ZV_DEMO_TEMPLATE_DIR "/data");
#else
        return {};
#endif
    }

    // Copies the demo folder into `into` (made when missing). A failure is a
    // test failure: check with ok().
    explicit DemoFolder(const QString& into) : path_(QDir(into).absolutePath())
    {
        const QString from = templateFolder();
        if (from.isEmpty() || !QFileInfo::exists(QDir(from).filePath(QStringLiteral("NMK50.DBF")))) {
            ADD_FAILURE() << "the demo folder is not built (target demo_template)";
            return;
        }
        QDir().mkpath(path_);
        QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString source = it.next();
            const QString target = QDir(path_).filePath(QDir(from).relativeFilePath(source));
            if (it.fileInfo().isDir()) {
                QDir().mkpath(target);
            } else if (!QFile::copy(source, target)) {
                ADD_FAILURE() << "could not copy " << source.toStdString();
                return;
            }
        }
        ok_ = true;
    }

    bool ok() const { return ok_; }
    QString path() const { return path_; }
    QString filePath(const QString& name) const { return QDir(path_).filePath(name); }

    // The day mkdemo made the folder: its dates count from that day.
    static QDate madeOn()
    {
#ifdef ZV_DEMO_TEMPLATE_DIR
        return QFileInfo(QStringLiteral(ZV_DEMO_TEMPLATE_DIR "/mkdemo.txt")).lastModified().date();
#else
        return QDate::currentDate();
#endif
    }

    // The demo user and the passwords mkdemo printed when it made the folder.
    static QString userCode() { return QStringLiteral("ADM"); }
    static QString password() { return printed(QStringLiteral("Passord: (\\S+)")); }
    static QString masterPassword() { return printed(QStringLiteral("Hovedpassord[^:]*: (\\S+)")); }

private:
    static QString printed(const QString& pattern)
    {
#ifdef ZV_DEMO_TEMPLATE_DIR
        QFile out(QStringLiteral(ZV_DEMO_TEMPLATE_DIR "/mkdemo.txt"));
        if (out.open(QIODevice::ReadOnly)) {
            const auto m = QRegularExpression(pattern).match(QString::fromUtf8(out.readAll()));
            if (m.hasMatch())
                return m.captured(1);
        }
#endif
        Q_UNUSED(pattern);
        return {};
    }

    QString path_;
    bool ok_ = false;
};

} // namespace zv::test

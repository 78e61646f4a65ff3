// A scripted start-up platform for the tests of the start-up module and the
// data-folder test dialog.
#pragma once

#include "core/StartupPlatform.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QStringList>

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>

// A scripted world for the start-up module: folders in a private temporary
// folder, settings in maps, and table checks that record their calls.
class FakePlatform : public TStartupPlatform {
public:
    // Lays out the fake world under root: the folders the overrides return, the DataPath entry in
    // the ini map, three versioned libraries, and empty code-table files for the start-up checks
    // to find.
    explicit FakePlatform(const QString& root) : root_(root)
    {
        for (const char* sub : {"prog", "windows", "temp", "home", "data", "server"})
            QDir(root_).mkpath(QString::fromLatin1(sub));
        // iniString looks keys up as section/key, so this is what the Data section's DataPath
        // entry reads back as, ending in a slash.
        ini[QStringLiteral("Data/DataPath")] = dataFolder() + QStringLiteral("/");
        setLibrary(QStringLiteral("zvcheck"), QStringLiteral("7.3.0.0"));
        setLibrary(QStringLiteral("ZorvRapp"), QStringLiteral("1.7.0.1"));
        setLibrary(QStringLiteral("textfold"), QStringLiteral("1.0.0.1"));
        touch(dataFolder() + QStringLiteral("/ZOR.DBC"));
        touch(dataFolder() + QStringLiteral("/NMK50.DBF"));
        touch(dataFolder() + QStringLiteral("/NMK50.CDX"));
    }

    QString dataFolder() const { return root_ + QStringLiteral("/data"); }
    // The data folder of the database server, holding a code table of its own.
    QString serverFolder() const
    {
        // Made on each call; since touch opens for append, an existing file stays unchanged.
        touch(root_ + QStringLiteral("/server/NMK50.DBF"));
        return root_ + QStringLiteral("/server");
    }
    static void touch(const QString& path)
    {
        // Opening for append creates a missing file empty and leaves an existing one untouched;
        // the file closes when f goes out of scope.
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Append);
    }
    // A library of the program folder with the given version ("" = none).
    void setLibrary(const QString& name, const QString& version)
    {
        QDir prog(programFolder());
        const QString link = QStringLiteral("lib") + name + QStringLiteral(".so");
        // Removes every file named lib<name>.so or starting with it, so a changed version leaves
        // no stale file behind.
        for (const QString& f : prog.entryList({link + QStringLiteral("*")}, QDir::Files | QDir::System))
            prog.remove(f);
        // With no version, lib<name>.so is a plain empty file rather than a link, so no version
        // number can be read from it.
        if (version.isEmpty()) {
            touch(prog.filePath(link));
            return;
        }
        const QString real = link + QLatin1Char('.') + version;
        touch(prog.filePath(real));
        QFile::link(real, prog.filePath(link));
    }

    void showMessage(const QString& text) override { log << QStringLiteral("message: ") + text; }
    void informationBox(const QString& text, const QString& caption) override
    {
        log << QStringLiteral("information: ") + caption + QStringLiteral(": ") + text;
    }
    void warningBox(const QString& text, const QString& caption) override
    {
        log << QStringLiteral("warning: ") + caption + QStringLiteral(": ") + text;
    }
    bool confirmYesNoHelp(const QString& text, int helpContext) override
    {
        log << QStringLiteral("question %1: ").arg(helpContext) + text;
        // Answers are used front to back; a question with none queued fails the test and is
        // answered no.
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected question: " << text.toStdString();
            return false;
        }
        const bool a = answers.front();
        answers.pop_front();
        return a;
    }
    // Throwing lets the start-up code unwind back into the test instead of ending the process.
    [[noreturn]] void halt() override { throw TStartupHalted{}; }

    QString programFolder() override { return root_ + QStringLiteral("/prog"); }
    QString windowsFolder() override { return root_ + QStringLiteral("/windows"); }
    QString tempFolder() override { return root_ + QStringLiteral("/temp"); }
    QString localFixedPath(const QString& windowsPath) override
    {
        QString p = windowsPath;
        // A drive-letter path moves under root's home folder, dropping the drive and its
        // backslash: C:\Zorvo\data becomes <root>/home/Zorvo/data.
        if (p.size() > 2 && p.at(1) == QLatin1Char(':'))
            p = root_ + QStringLiteral("/home/") + p.mid(3);
        return p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    }
    QString findFile(const QString& folder, const QString& name) override
    {
        // Compares names case-insensitively and returns the spelling found on disk, or an empty
        // string when nothing matches.
        for (const QString& e : QDir(folder).entryList(QDir::Files | QDir::System))
            if (e.compare(name, Qt::CaseInsensitive) == 0)
                return QDir(folder).filePath(e);
        return {};
    }

    QVariant registryValue(const QString& section, const QString& name, const QVariant& def) override
    {
        // Keys are section/name; a missing key gives the caller's default.
        return registry.value(section + QLatin1Char('/') + name, def);
    }
    QString iniString(const QString& iniPath, const QString& section, const QString& key) override
    {
        // Every ini read must name ekovdata.ini in the program folder; writeIniString ignores the
        // path it is given.
        EXPECT_EQ(iniPath, programFolder() + QStringLiteral("/ekovdata.ini"));
        return ini.value(section + QLatin1Char('/') + key);
    }
    bool writeIniString(const QString&, const QString& section, const QString& key, const QString& value) override
    {
        ini[section + QLatin1Char('/') + key] = value;
        return true;
    }
    QStringList arguments() override { return args; }

    bool loadUpperDll() override { return upperLoads; }
    void bindUserFunctions(const QString& udfPath) override
    {
        // Recorded before the failure, so a test can check the path even when binding throws.
        boundFrom = udfPath;
        if (!bindFails.isEmpty())
            throw std::runtime_error(bindFails.toStdString());
    }
    void reportCrashesTo(const QString& address) override { crashAddress = address; }
    void connectServer(const QString& host, int port, const QString& user) override
    {
        log << QStringLiteral("connect %1:%2 %3").arg(host).arg(port).arg(user);
        // With serverAnswers false, its default, every connection attempt throws after being
        // logged.
        if (!serverAnswers)
            throw std::runtime_error("Tjeneren svarer ikke");
    }
    void testConnection(const QString& cs) override
    {
        testedConnection = cs;
        if (!connectionOpens)
            throw std::runtime_error("Finner ikke ZOR.DBC");
    }
    QString missingSqlProviderPackage() override { return missingPackage; }

    bool amAlone(const QString& path) override
    {
        calls << QStringLiteral("AmAlone ") + path;
        return alone;
    }
    int tabReindex(const QString& path, const QString& indexes) override
    {
        calls << QStringLiteral("TabReindex ") + path + QLatin1Char(' ') + indexes;
        // A non-negative result counts as a successful rebuild and recreates the index file, so a
        // test that removed it sees it again only after success.
        if (reindexResult >= 0)
            touch(dataFolder() + QStringLiteral("/NMK50.CDX"));
        return reindexResult;
    }
    bool checkIndex(const QString& path, const QString& indexes) override
    {
        calls << QStringLiteral("CheckIndex ") + path + QLatin1Char(' ') + indexes;
        return true;
    }
    int tabForny(const QString& path, const QString& fields, const QString& indexes) override
    {
        calls << QStringLiteral("TabForny ") + path + QLatin1Char(' ') + fields + QLatin1Char(' ') + indexes;
        return 1;
    }
    QString tableStruct(const QString&) override { return QStringLiteral("T,C,1,0"); }
    QString tableIndexes(const QString&) override { return QStringLiteral("NMK50,T+KODE"); }
    void openCodeTable(const QString& dbfPath, const QString& tag) override
    {
        // The existence check comes first, so a missing table throws and leaves no open entry in
        // calls.
        if (!QFile::exists(dbfPath))
            throw std::runtime_error("Filen finnes ikke");
        calls << QStringLiteral("open ") + dbfPath + QLatin1Char(' ') + tag;
    }
    void showTestData() override { log << QStringLiteral("test dialog"); }

    // Messages, boxes, questions and connection attempts, in the order they happened.
    QStringList log;
    // Table-library calls and code-table opens, in order.
    QStringList calls;
    // Queued answers to confirmYesNoHelp.
    std::deque<bool> answers;
    QMap<QString, QVariant> registry;
    QMap<QString, QString> ini;
    // The command line, holding only the program name unless a test adds arguments.
    QStringList args{QStringLiteral("zorvo")};
    bool upperLoads = true;
    QString boundFrom;
    QString bindFails;
    bool serverAnswers = false;
    bool connectionOpens = true;
    QString missingPackage;
    bool alone = true;
    // The value tabReindex returns; negative means failure.
    int reindexResult = 1;
    QString testedConnection;
    QString crashAddress;

private:
    QString root_;
};

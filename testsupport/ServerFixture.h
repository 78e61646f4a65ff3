// A database server for tests: zvserver started on 127.0.0.1 at a free port
// over a copy of the demo folder (served as the database "DEMO"), or over a
// folder the test has (served under its name, upper case), with one user.
// Stations connect with connect(); the server ends with the object.
#pragma once

#include "DemoFolder.h"

// Test programs that reach the protocol themselves get connect(); the others
// connect through the program's own server connection.
#if __has_include("remote/Connection.h")
#include "remote/Connection.h"
#define ZV_TEST_SERVER_PROTOCOL 1
#endif

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <optional>

#include <csignal>
#include <sys/prctl.h>

#include <gtest/gtest.h>

namespace zv::test {

class TestServer {
public:
    static QString program() { return QStringLiteral(ZV_BIN_DIR "/zvserver"); }
    static QString user() { return QStringLiteral("stasjon"); }
    static QString password() { return QStringLiteral("Hemmelig-Passord-1"); }
    static QString database() { return QStringLiteral("DEMO"); }

    // `serveArguments` go to zvserver serve as well (its limits, say).
    explicit TestServer(const QStringList& serveArguments = {}) : serveArguments_(serveArguments)
    {
        demo_.emplace(dir_.filePath(QStringLiteral("root/DEMO")));
        if (!demo_->ok()) return;
        served_ = demo_->path();
        root_ = dir_.filePath(QStringLiteral("root"));
        if (!addUser(user(), password())) return;
        start();
    }
    // Serves `folder` (its parent is the root).
    explicit TestServer(const QString& folder, const QStringList& serveArguments = {})
        : serveArguments_(serveArguments), served_(QDir(folder).absolutePath()), root_(QFileInfo(served_).absolutePath())
    {
        if (!addUser(user(), password())) return;
        start();
    }
    // The database name of the served folder.
    QString servedDatabase() const { return QFileInfo(served_).fileName().toUpper(); }
    ~TestServer() { stop(); }

    bool ok() const { return port_ != 0; }
    int port() const { return port_; }
    QString root() const { return root_; }
    QString state() const { return dir_.filePath(QStringLiteral("state")); }
    QString dataFolder() const { return served_; }
    QString pinFile() const { return dir_.filePath(QStringLiteral("station/pins")); }
    QString fingerprint() const { return fingerprint_; }

    // Runs a local zvserver command with `input` on its standard input.
    bool command(const QStringList& args, const QByteArray& input = {}, QString* out = nullptr) const
    {
        QProcess p;
        p.start(program(), args + QStringList{QStringLiteral("--state"), state()});
        if (!p.waitForStarted(10000)) return false;
        p.write(input);
        p.closeWriteChannel();
        if (!p.waitForFinished(30000)) {
            p.kill();
            return false;
        }
        if (out) *out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    bool addUser(const QString& name, const QString& pw) const
    {
        const bool ok = command({QStringLiteral("user"), QStringLiteral("add"), name}, pw.toUtf8() + "\n");
        EXPECT_TRUE(ok) << "zvserver user add failed";
        return ok;
    }

    // Starts the server again after stop(), on the port it had.
    void restart() { start(lastPort_); }
    // Variables ("NAME=value") the server gets from the next start on (a
    // library put in front of it, say); none again when empty.
    void setEnvironment(const QStringList& variables) { environment_ = variables; }

    // The server's log (its standard error) so far; it goes to a file of the
    // test's, so that a long test never fills a pipe nobody reads.
    QString logged() const
    {
        QFile file(logFile());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    QString logFile() const { return dir_.filePath(QStringLiteral("server.log")); }

    void start(int port = 0)
    {
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.setStandardErrorFile(logFile(), QIODevice::Append);
        // A test that crashes leaves no server behind.
        process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& v : environment_) {
            const qsizetype eq = v.indexOf(QLatin1Char('='));
            if (eq > 0) env.insert(v.left(eq), v.mid(eq + 1));
        }
        process_.setProcessEnvironment(env);
        process_.start(program(), QStringList{QStringLiteral("serve"), QStringLiteral("--root"), root(), QStringLiteral("--state"),
                                   state(), QStringLiteral("--listen"), QStringLiteral("127.0.0.1"),
                                   QStringLiteral("--port"), QString::number(port), QStringLiteral("--host"),
                                   QStringLiteral("localhost")} + serveArguments_);
        QString out;
        const QRegularExpression listening(QStringLiteral("lytter på 127\\.0\\.0\\.1:(\\d+)"));
        const QRegularExpression print(QStringLiteral("Fingeravtrykk \\(SHA-256\\): (\\S+)"));
        QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired() && process_.state() != QProcess::NotRunning) {
            process_.waitForReadyRead(200);
            out += QString::fromUtf8(process_.readAll());
            const auto m = listening.match(out);
            const auto f = print.match(out);
            if (m.hasMatch() && f.hasMatch()) {
                port_ = lastPort_ = m.captured(1).toInt();
                fingerprint_ = f.captured(1);
                return;
            }
        }
        ADD_FAILURE() << "zvserver did not start: " << out.toStdString() << logged().toStdString();
    }
    // The server's process (for a test that kills it from another thread).
    qint64 processId() const { return process_.processId(); }
    // Kills the server at once (SIGKILL), as a crash or a power cut would.
    void kill()
    {
        if (process_.state() == QProcess::NotRunning) return;
        process_.kill();
        process_.waitForFinished(10000);
        port_ = 0;
    }
    void stop()
    {
        if (process_.state() == QProcess::NotRunning) return;
        process_.terminate();
        if (!process_.waitForFinished(10000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
        port_ = 0;
    }

#ifdef ZV_TEST_SERVER_PROTOCOL
    remote::ConnectOptions options() const
    {
        remote::ConnectOptions o;
        o.host = "127.0.0.1";
        o.port = port_;
        o.user = user().toStdString();
        o.password = password().toStdString();
        o.pinFile = pinFile().toStdString();
        o.acceptFirst = [](const std::string&) { return true; };
        return o;
    }
    std::shared_ptr<remote::Connection> connect() const { return remote::Connection::connect(options()); }
#endif

private:
    QStringList serveArguments_;
    QStringList environment_;
    QTemporaryDir dir_;
    std::optional<DemoFolder> demo_;
    QString served_, root_;
    QProcess process_;
    int port_ = 0;
    int lastPort_ = 0;
    QString fingerprint_;
};

} // namespace zv::test

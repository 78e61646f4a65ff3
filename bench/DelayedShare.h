// A network file share of a folder on this machine, behind the same delay as
// DelayedLink: an SSH server of its own on 127.0.0.1 (keys made for the run),
// reached through a DelayedLink, and the folder mounted with sshfs. Local mode
// over it is a station reading the folder through a slow file share. Needs
// openssh-server, sshfs and FUSE; when one is missing, reason() says which and
// mountPoint() is empty.
#pragma once

#include "DelayedLink.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <pwd.h>
#include <sys/stat.h>

#include <memory>

namespace bench {

class DelayedShare {
public:
    DelayedShare(const QString& folder, const QString& work, std::chrono::microseconds delay)
    {
        const QString sshd = QStringLiteral("/usr/sbin/sshd");
        const QString sshfs = QStandardPaths::findExecutable(QStringLiteral("sshfs"));
        const QString keygen = QStandardPaths::findExecutable(QStringLiteral("ssh-keygen"));
        if (!QFileInfo(sshd).isExecutable() || sshfs.isEmpty() || keygen.isEmpty()) {
            reason_ = QStringLiteral("needs openssh-server and sshfs (apt-get install openssh-server sshfs)");
            return;
        }
        if (!QFileInfo::exists(QStringLiteral("/dev/fuse"))) {
            reason_ = QStringLiteral("no /dev/fuse");
            return;
        }
        QDir(work).mkpath(QStringLiteral("mnt"));
        mount_ = QDir(work).filePath(QStringLiteral("mnt"));
        const QString host = QDir(work).filePath(QStringLiteral("host"));
        const QString user = QDir(work).filePath(QStringLiteral("user"));
        for (const QString& key : {host, user})
            if (QProcess::execute(keygen, {"-q", "-t", "ed25519", "-N", "", "-f", key}) != 0) {
                reason_ = QStringLiteral("ssh-keygen failed");
                mount_.clear();
                return;
            }
        QFile::copy(user + ".pub", QDir(work).filePath(QStringLiteral("authorized_keys")));
        const int sshPort = freePort();
        QFile config(QDir(work).filePath(QStringLiteral("sshd_config")));
        config.open(QIODevice::WriteOnly);
        config.write(QStringLiteral("Port %1\nListenAddress 127.0.0.1\nHostKey %2\nAuthorizedKeysFile %3\n"
                                    "PermitRootLogin prohibit-password\nPasswordAuthentication no\n"
                                    "Subsystem sftp internal-sftp\nStrictModes no\nPidFile %4\n")
                         .arg(sshPort)
                         .arg(host, QDir(work).filePath(QStringLiteral("authorized_keys")),
                              QDir(work).filePath(QStringLiteral("sshd.pid")))
                         .toUtf8());
        config.close();
        if (::geteuid() == 0) ::mkdir("/run/sshd", 0755);
        sshd_.start(sshd, {"-D", "-e", "-f", config.fileName()});
        if (!sshd_.waitForStarted()) {
            reason_ = QStringLiteral("sshd did not start");
            mount_.clear();
            return;
        }
        link_ = std::make_unique<DelayedLink>(sshPort, delay);
        const passwd* pw = ::getpwuid(::geteuid());
        const QString login = QString::fromLocal8Bit(pw ? pw->pw_name : "root");
        // Each read goes to the share, as on a share without client caching,
        // the way stations that write the same tables must use it.
        int rc = -1;
        for (int attempt = 0; attempt < 20 && rc != 0; ++attempt) {
            if (attempt) QThread::msleep(100);
            rc = QProcess::execute(sshfs, {"-p", QString::number(link_->port()), "-o",
                                           "IdentityFile=" + user +
                                               ",StrictHostKeyChecking=no,UserKnownHostsFile=/dev/null,direct_io",
                                           login + "@127.0.0.1:" + folder, mount_});
        }
        if (rc != 0) {
            reason_ = QStringLiteral("sshfs could not mount the folder (%1)").arg(QString::fromUtf8(sshd_.readAllStandardError()));
            mount_.clear();
        }
    }
    ~DelayedShare()
    {
        if (!mount_.isEmpty()) QProcess::execute(QStringLiteral("fusermount3"), {"-u", mount_});
        link_.reset();
        if (sshd_.state() != QProcess::NotRunning) {
            sshd_.terminate();
            sshd_.waitForFinished(3000);
        }
    }
    // The shared folder as the station sees it; empty when there is none.
    QString mountPoint() const { return mount_; }
    QString reason() const { return reason_; }

private:
    static int freePort()
    {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t n = sizeof a;
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
        ::close(s);
        return ntohs(a.sin_port);
    }

    QString mount_;
    QString reason_;
    QProcess sshd_;
    std::unique_ptr<DelayedLink> link_;
};

} // namespace bench

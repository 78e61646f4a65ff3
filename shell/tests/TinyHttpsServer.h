// For tests: an HTTPS server on 127.0.0.1 with the test certificate, in a
// thread of its own (the program fetches while its own thread waits). Each
// path answers with a status, a content type and a body; anything else 404.
#pragma once

#include <QFile>
#include <QMap>
#include <QMutex>
#include <QSemaphore>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QThread>

namespace zv::test {

class TinyHttpsServer : public QThread {
public:
    struct Answer {
        int status = 200;
        QByteArray contentType = "text/html; charset=utf-8";
        QByteArray body;
    };

    TinyHttpsServer(const QString& certFile, const QString& keyFile) : certFile_(certFile), keyFile_(keyFile)
    {
        start();
        ready_.acquire();
    }
    ~TinyHttpsServer() override
    {
        quit();
        wait();
    }

    quint16 port() const { return port_; }
    QString base() const { return QStringLiteral("https://127.0.0.1:") + QString::number(port_); }
    void answer(const QString& path, const Answer& a)
    {
        QMutexLocker lock(&mutex_);
        answers_[path] = a;
    }
    // The request lines ("GET /path?query HTTP/1.1") in the order they came.
    QStringList requests() const
    {
        QMutexLocker lock(&mutex_);
        return requests_;
    }

protected:
    void run() override
    {
        QSslServer server;
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        QFile cert(certFile_), key(keyFile_);
        cert.open(QIODevice::ReadOnly);
        key.open(QIODevice::ReadOnly);
        config.setLocalCertificate(QSslCertificate(cert.readAll()));
        config.setPrivateKey(QSslKey(key.readAll(), QSsl::Rsa));
        config.setPeerVerifyMode(QSslSocket::VerifyNone);
        server.setSslConfiguration(config);
        QObject::connect(&server, &QTcpServer::pendingConnectionAvailable, &server, [&] {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                auto* socket = static_cast<QSslSocket*>(s);
                QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket] { serve(socket); });
                QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        server.listen(QHostAddress::LocalHost, 0);
        port_ = server.serverPort();
        ready_.release();
        exec();
    }

private:
    void serve(QSslSocket* socket)
    {
        QByteArray& buffer = buffers_[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n")) return;
        const QByteArray line = buffer.left(buffer.indexOf("\r\n"));
        buffers_.remove(socket);
        const QList<QByteArray> parts = line.split(' ');
        const QString target = QString::fromLatin1(parts.value(1));
        const QString path = target.left(target.indexOf(QLatin1Char('?')) < 0 ? target.size() : target.indexOf(QLatin1Char('?')));
        Answer a{404, "text/plain", "Not found"};
        {
            QMutexLocker lock(&mutex_);
            requests_ << QString::fromLatin1(line);
            if (answers_.contains(path)) a = answers_.value(path);
        }
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(a.status) + " X\r\nContent-Type: " + a.contentType +
                           "\r\nContent-Length: " + QByteArray::number(a.body.size()) + "\r\nConnection: close\r\n\r\n" +
                           a.body;
        socket->write(reply);
        socket->disconnectFromHost();
    }

    QString certFile_, keyFile_;
    quint16 port_ = 0;
    QSemaphore ready_;
    mutable QMutex mutex_;
    QMap<QString, Answer> answers_;
    QStringList requests_;
    QMap<QSslSocket*, QByteArray> buffers_;
};

} // namespace zv::test

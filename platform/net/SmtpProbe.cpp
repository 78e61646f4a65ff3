/*
 * Checks whether a host behaves as an SMTP server by running a small state machine over a Qt
 * socket. start() parses the address, arms a single-shot timer for the whole exchange and
 * connects. OnReadyRead() feeds arriving bytes to TakeSmtpReply() and moves through Greeting, Ehlo
 * and Helo, while OnSocketError() and the timer turn failures into Norwegian reasons. Every
 * outcome goes through Finish(), which tears the socket down once and emits finished(). A non-null
 * socket_ is the running state that each slot checks first.
 */
#include "SmtpProbe.h"

#include <QHostInfo>

#include <cctype>
#include <utility>
#include <QTcpSocket>
#include <QTimer>

namespace zv::net {

// Scans line by line from `from`, but removes bytes from the buffer only when it returns a reply.
// An incomplete reply therefore leaves the buffer exactly as it was, and the next call starts
// over. Example: "250-a\r\n250 b\r\n" yields code 250 with lines "a" and "b" and leaves an empty
// buffer.
std::optional<SmtpReply> TakeSmtpReply(QByteArray& buffer)
{
    SmtpReply reply;
    qsizetype from = 0;
    for (;;) {
        const qsizetype end = buffer.indexOf('\n', from);
        if (end < 0)
            return std::nullopt;
        QByteArray line = buffer.mid(from, end - from);
        if (line.endsWith('\r'))
            line.chop(1);
        from = end + 1;
        // A coded line has three digits followed by nothing, a space (last line) or a dash (more
        // lines follow); "220klar" is not coded.
        const bool coded = line.size() >= 3 && std::isdigit(uchar(line[0])) && std::isdigit(uchar(line[1]))
                           && std::isdigit(uchar(line[2])) && (line.size() == 3 || line[3] == ' ' || line[3] == '-');
        if (!coded) {
            buffer.remove(0, from);
            return SmtpReply{-1, {QString::fromUtf8(line)}};
        }
        const int code = line.left(3).toInt();
        // reply.code stays 0 until the first line is taken. A mismatch such as "250-a" followed by
        // "550 b" drops both lines and reports the second one with code -1.
        if (reply.code != 0 && code != reply.code) {
            // A continued reply must keep its code.
            buffer.remove(0, from);
            return SmtpReply{-1, {QString::fromUtf8(line)}};
        }
        reply.code = code;
        // mid(4) skips the code and its separator; for a bare "250" it gives an empty line.
        reply.lines << QString::fromUtf8(line.mid(4));
        if (line.size() == 3 || line[3] == ' ') {
            buffer.remove(0, from);
            return reply;
        }
    }
}

SmtpProbe::SmtpProbe(QObject* parent) : QObject(parent) {}

// A probe destroyed while running aborts its connection without sending QUIT or emitting
// finished().
SmtpProbe::~SmtpProbe()
{
    if (socket_)
        socket_->abort();
}

void SmtpProbe::start(const QString& server, int timeoutMs)
{
    // A second start() while a probe runs is ignored; once finished() has been emitted, a new
    // probe may begin.
    if (socket_)
        return;
    QString host = server.trimmed();
    quint16 port = 25;
    // Only a valid port after the last colon is split off. "smtp.kontor.no:2525" gives port 2525,
    // while "host:abc" or "host:70000" keeps the whole text as the host with port 25. colon > 0
    // keeps a leading colon in the host.
    if (const qsizetype colon = host.lastIndexOf(QLatin1Char(':')); colon > 0) {
        bool ok = false;
        const uint p = host.mid(colon + 1).toUInt(&ok);
        if (ok && p > 0 && p < 65536) {
            host = host.left(colon);
            port = quint16(p);
        }
    }
    host_ = host;
    timeoutMs_ = timeoutMs;
    buffer_.clear();
    step_ = Step::Greeting;
    socket_ = new QTcpSocket(this);
    // Parented to the socket, the timer is deleted along with it after Finish(). It is started
    // once and never restarted per reply, so timeoutMs bounds the whole exchange.
    timer_ = new QTimer(socket_);
    timer_->setSingleShot(true);
    connect(socket_, &QTcpSocket::readyRead, this, &SmtpProbe::OnReadyRead);
    connect(socket_, &QTcpSocket::errorOccurred, this, &SmtpProbe::OnSocketError);
    connect(timer_, &QTimer::timeout, this, [this] {
        // Rounds milliseconds up to whole seconds: 300 gives 1 ("sekund"), 1500 gives 2
        // ("sekunder").
        const int seconds = (timeoutMs_ + 999) / 1000;
        Finish(false, QStringLiteral("Serveren svarte ikke som en e-postserver innen %1 %2.")
                          .arg(seconds)
                          .arg(seconds == 1 ? QStringLiteral("sekund") : QStringLiteral("sekunder")));
    });
    timer_->start(timeoutMs);
    socket_->connectToHost(host, port);
}

void SmtpProbe::Send(const QByteArray& line)
{
    socket_->write(line + "\r\n");
}

void SmtpProbe::OnReadyRead()
{
    if (!socket_)
        return;
    buffer_ += socket_->readAll();
    // Loops on socket_ rather than forever because Finish() clears it. Several replies that
    // arrived together are handled in order until one is incomplete or the probe ends.
    while (socket_) {
        const std::optional<SmtpReply> reply = TakeSmtpReply(buffer_);
        if (!reply)
            return;
        const QString said = reply->lines.join(QLatin1Char(' ')).trimmed();
        if (reply->code < 0) {
            Finish(false, QStringLiteral("Maskinen svarer ikke som en e-postserver: ") + said);
            return;
        }
        const QString answer = QString::number(reply->code) + (said.isEmpty() ? QString() : QLatin1Char(' ') + said);
        // An empty local host name falls back to "zorvo", so the greeting always carries a name.
        const QByteArray name = QHostInfo::localHostName().toUtf8();
        switch (step_) {
        case Step::Greeting:
            if (reply->code != 220) {
                Finish(false, QStringLiteral("Serveren tar ikke imot e-post nå: ") + answer);
                return;
            }
            step_ = Step::Ehlo;
            Send("EHLO " + (name.isEmpty() ? QByteArray("zorvo") : name));
            break;
        case Step::Ehlo:
            // Any EHLO reply other than 250 leads to a HELO attempt rather than a failure.
            if (reply->code == 250) {
                Finish(true, {});
                return;
            }
            // An older server that knows only HELO.
            step_ = Step::Helo;
            Send("HELO " + (name.isEmpty() ? QByteArray("zorvo") : name));
            break;
        case Step::Helo:
            // Only the answer to HELO can fail the probe at this step; either way the probe ends
            // here.
            if (reply->code == 250)
                Finish(true, {});
            else
                Finish(false, QStringLiteral("Serveren avviste hilsenen: ") + answer);
            return;
        }
    }
}

void SmtpProbe::OnSocketError()
{
    if (!socket_)
        return;
    QString reason;
    switch (socket_->error()) {
    case QAbstractSocket::ConnectionRefusedError:
        reason = QStringLiteral("Serveren avviste tilkoblingen (ingen e-postserver på den porten).");
        break;
    case QAbstractSocket::HostNotFoundError:
        reason = QStringLiteral("Fant ikke serveren %1.").arg(host_);
        break;
    case QAbstractSocket::RemoteHostClosedError:
        reason = QStringLiteral("Serveren lukket forbindelsen uten å svare som en e-postserver.");
        break;
    case QAbstractSocket::SocketTimeoutError:
        reason = QStringLiteral("Serveren svarte ikke.");
        break;
    case QAbstractSocket::NetworkError:
        reason = QStringLiteral("Nettverket kan ikke nå serveren.");
        break;
    case QAbstractSocket::SocketAccessError:
        reason = QStringLiteral("Programmet fikk ikke lov til å koble opp.");
        break;
    default:
        reason = socket_->errorString();
        break;
    }
    Finish(false, reason);
}

void SmtpProbe::Finish(bool ok, const QString& reason)
{
    if (!socket_)
        return;
    // std::exchange makes Finish() act only once. Later calls, such as the timer or an error
    // arriving after the first outcome, see a null socket_ and return.
    QTcpSocket* socket = std::exchange(socket_, nullptr);
    // Cutting the socket's signals to this object keeps the QUIT and the disconnect below from
    // re-entering OnReadyRead() or OnSocketError().
    socket->disconnect(this);
    // A connected socket gets QUIT and a graceful close; a connection still being set up is
    // aborted.
    if (socket->state() == QAbstractSocket::ConnectedState) {
        socket->write("QUIT\r\n");
        socket->flush();
        socket->disconnectFromHost();
    } else {
        socket->abort();
    }
    // deleteLater(), because Finish() usually runs inside a handler of this socket's own signals.
    socket->deleteLater();
    // Emitted last, after socket_ is cleared, so running() is already false in the receiving slot
    // and that slot may call start() again.
    emit finished(ok, reason);
}

} // namespace zv::net

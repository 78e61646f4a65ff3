// Whether a host answers as a mail server does: the connection, the server's
// greeting (code 220) and its answer to EHLO (250; HELO when the server
// refuses EHLO). A host that only takes the connection, or answers as some
// other server, is no mail server. The probe runs while the caller's window
// stays usable and says QUIT before it closes the connection.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class QTcpSocket;
class QTimer;

namespace zv::net {

// One reply of an SMTP server: its three-digit code and its text lines.
struct SmtpReply {
    int code = 0;          // -1: a line that is no SMTP reply
    QStringList lines;     // the text after the code, one entry per line
};

// Takes one whole reply off the front of `buffer` ("250-..." lines up to the
// line "250 ..."); nothing while the reply is still incomplete. A line that
// does not begin with a code (an SSH or HTTP server's banner) is a reply
// with code -1 and that line as its text.
std::optional<SmtpReply> TakeSmtpReply(QByteArray& buffer);

class SmtpProbe : public QObject {
    Q_OBJECT
public:
    explicit SmtpProbe(QObject* parent = nullptr);
    ~SmtpProbe() override;

    // Starts the probe of "host" or "host:port" (port 25 when none is
    // given); `timeoutMs` for the whole exchange.
    void start(const QString& server, int timeoutMs = 30000);
    bool running() const { return socket_ != nullptr; }

signals:
    // The server answered as a mail server (ok), or why not, in Norwegian.
    void finished(bool ok, const QString& reason);

private:
    enum class Step { Greeting, Ehlo, Helo };
    void OnReadyRead();
    void OnSocketError();
    void Finish(bool ok, const QString& reason);
    void Send(const QByteArray& line);

    QTcpSocket* socket_ = nullptr;
    QTimer* timer_ = nullptr;
    QByteArray buffer_;
    Step step_ = Step::Greeting;
    QString host_;
    int timeoutMs_ = 30000;
};

} // namespace zv::net

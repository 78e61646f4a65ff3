/*
 * Tests TakeSmtpReply() on a table of byte streams, and SmtpProbe against scripted servers.
 * ScriptedServer runs on its own thread, accepts one connection, greets, and answers commands by
 * their first four characters while recording them. Probe() starts an SmtpProbe and runs the Qt
 * event loop through QSignalSpy until finished() arrives. Each probe case then compares the
 * outcome, the start of the reason and the verbs the server received; these end in QUIT whenever
 * the probe was connected.
 */
#include "net/SmtpProbe.h"

#include "LineSocket.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace zv::net;

namespace {

TEST(SmtpReply, IsTakenWholeOffTheFrontOfWhatArrived)
{
    // A case with code 0 expects no reply and the buffer unchanged; otherwise the reply and what
    // remains after it are checked.
    const struct {
        const char* what;
        const char* arrived;
        int code;             // 0: incomplete
        const char* lines;    // joined by '|'
        const char* left;     // what stays in the buffer
    } cases[] = {
        {"one line", "220 smtp.kontor.no klar\r\n", 220, "smtp.kontor.no klar", ""},
        {"several lines", "250-smtp.kontor.no\r\n250-SIZE 1000\r\n250 HELP\r\n", 250, "smtp.kontor.no|SIZE 1000|HELP", ""},
        {"bare code", "250\r\n", 250, "", ""},
        {"LF only", "221 ha det\n", 221, "ha det", ""},
        {"half a reply", "250-smtp.kontor.no\r\n250 HE", 0, "", "250-smtp.kontor.no\r\n250 HE"},
        {"the next one stays", "220 klar\r\n250 ok\r\n", 220, "klar", "250 ok\r\n"},
        {"no SMTP server", "SSH-2.0-OpenSSH_9.2\r\n", -1, "SSH-2.0-OpenSSH_9.2", ""},
        {"a code that changes inside a reply", "250-a\r\n550 b\r\n", -1, "550 b", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray buffer(c.arrived);
        const auto reply = TakeSmtpReply(buffer);
        // The buffer is checked in every case, so a reply that is taken must remove exactly its
        // own lines.
        EXPECT_EQ(buffer, QByteArray(c.left));
        if (c.code == 0) {
            EXPECT_FALSE(reply.has_value());
            continue;
        }
        ASSERT_TRUE(reply.has_value());
        EXPECT_EQ(reply->code, c.code);
        EXPECT_EQ(reply->lines.join(QLatin1Char('|')), QString::fromLatin1(c.lines));
    }
}

// A server on 127.0.0.1 that says its greeting, then answers each command
// by its first word as scripted; it keeps the commands it was sent.
class ScriptedServer {
public:
    // The listening socket and its port exist before the thread starts, so address() is valid
    // right after construction.
    ScriptedServer(std::string greeting, std::map<std::string, std::string> answers)
        : greeting_(std::move(greeting)), answers_(std::move(answers))
    {
        listen_ = linesocket::listenOn(port_);
        thread_ = std::thread([this] { run(); });
    }
    // Shutting the listening socket down makes an accept() that is still waiting fail, so run()
    // returns and the join cannot hang when no probe connected.
    ~ScriptedServer()
    {
        ::shutdown(listen_, SHUT_RDWR);
        if (thread_.joinable()) thread_.join();
        ::close(listen_);
    }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(port_); }
    // Valid once the probe has finished and the server thread is joined.
    std::vector<std::string> commands()
    {
        ::shutdown(listen_, SHUT_RDWR);
        // Joining first makes reading commands_ safe, since run() writes it on the server thread;
        // joinable() then lets the destructor skip a second join.
        if (thread_.joinable()) thread_.join();
        return commands_;
    }

private:
    void run()
    {
        // Accepts a single connection, so each case gets exactly one probe.
        const int c = ::accept(listen_, nullptr, nullptr);
        if (c < 0) return;
        // An empty greeting sends nothing, and the server just listens.
        if (!greeting_.empty()) linesocket::send(c, greeting_);
        std::string line;
        while (linesocket::readLine(c, line)) {
            commands_.push_back(line);
            // The answer is chosen by the command's first four characters. A command without an
            // entry gets no answer, and QUIT ends the session after its own answer if one is
            // scripted.
            const auto it = answers_.find(line.substr(0, 4));
            if (it != answers_.end()) linesocket::send(c, it->second);
            if (line.substr(0, 4) == "QUIT") break;
        }
        ::close(c);
    }

    std::string greeting_;
    std::map<std::string, std::string> answers_;
    std::vector<std::string> commands_;
    int listen_ = -1;
    int port_ = 0;
    std::thread thread_;
};

// The outcome carried by finished(); ok is false and the reason empty when the signal never came.
struct ProbeRun {
    bool ok = false;
    QString reason;
};

ProbeRun Probe(const QString& server, int timeoutMs = 3000)
{
    SmtpProbe probe;
    // The spy is attached before start() so that no emission is missed.
    QSignalSpy done(&probe, &SmtpProbe::finished);
    probe.start(server, timeoutMs);
    EXPECT_TRUE(probe.running());
    // wait() runs the event loop, which drives the probe's socket and timer, for up to 10 seconds.
    EXPECT_TRUE(done.wait(10000));
    // running() must be false once finished() has been seen.
    EXPECT_FALSE(probe.running());
    if (done.isEmpty()) return {};
    return {done.first().at(0).toBool(), done.first().at(1).toString()};
}

TEST(SmtpProbe, AMailServerMustGreetAndAnswerEhlo)
{
    const struct {
        const char* what;
        std::string greeting;
        std::map<std::string, std::string> answers;
        bool ok;
        const char* reason;      // the beginning of the reason
        std::vector<std::string> commands;
    } cases[] = {
        {"a mail server", "220 smtp.kontor.no ESMTP", {{"EHLO", "250-smtp.kontor.no\r\n250 SIZE 1000"}}, true, "",
         {"EHLO", "QUIT"}},
        {"an older one that knows only HELO", "220 klar", {{"EHLO", "502 ukjent"}, {"HELO", "250 hei"}}, true, "",
         {"EHLO", "HELO", "QUIT"}},
        {"a server that turns mail away", "554 ingen tjeneste her", {}, false,
         "Serveren tar ikke imot e-post nå: 554 ingen tjeneste her", {"QUIT"}},
        {"another kind of server", "SSH-2.0-OpenSSH_9.2", {}, false,
         "Maskinen svarer ikke som en e-postserver: SSH-2.0-OpenSSH_9.2", {"QUIT"}},
        {"a greeting without an answer to the hello", "220 klar", {{"EHLO", "500 nei"}, {"HELO", "501 nei"}}, false,
         "Serveren avviste hilsenen: 501 nei", {"EHLO", "HELO", "QUIT"}},
    };
    // Each case gets its own server, and server.commands() joins its thread before the verbs are
    // compared.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedServer server(c.greeting, c.answers);
        const ProbeRun run = Probe(server.address());
        EXPECT_EQ(run.ok, c.ok);
        // An empty expected reason means the reason must be empty; otherwise only its beginning is
        // compared.
        if (*c.reason)
            EXPECT_TRUE(run.reason.startsWith(QString::fromUtf8(c.reason))) << run.reason.toStdString();
        else
            EXPECT_TRUE(run.reason.isEmpty()) << run.reason.toStdString();
        std::vector<std::string> verbs;
        // Only the first four characters of each command are compared, so the host name sent after
        // EHLO or HELO does not matter.
        for (const std::string& command : server.commands()) verbs.push_back(command.substr(0, 4));
        EXPECT_EQ(verbs, c.commands);
    }
}

TEST(SmtpProbe, AListenerThatSaysNothingOrNoListenerIsNoMailServer)
{
    // Takes the connection and never answers.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    // The connection is taken on this listening port but nothing ever greets; 300 ms rounds up to
    // the "1 sekund" of the timeout message.
    const ProbeRun quiet = Probe(QStringLiteral("127.0.0.1:%1").arg(silent.serverPort()), 300);
    EXPECT_FALSE(quiet.ok);
    EXPECT_EQ(quiet.reason, QStringLiteral("Serveren svarte ikke som en e-postserver innen 1 sekund."));

    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString nobody = QStringLiteral("127.0.0.1:%1").arg(closed.serverPort());
    // Closing the server frees the port again, so the probe's connection is refused.
    closed.close();
    const ProbeRun refused = Probe(nobody);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.reason, QStringLiteral("Serveren avviste tilkoblingen (ingen e-postserver på den porten)."));
}

} // namespace

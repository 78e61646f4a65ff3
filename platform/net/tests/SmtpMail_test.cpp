#include "net/SmtpMail.h"

#include "TinySmtpServer.h"

#include <QTcpServer>

#include <gtest/gtest.h>

using namespace zv::net;

namespace {

TEST(SmtpMail, AddressTakesPort25UnlessGiven)
{
    EXPECT_EQ(smtpAddress(QStringLiteral("smtp.kontor.no")), QStringLiteral("smtp://smtp.kontor.no:25"));
    EXPECT_EQ(smtpAddress(QStringLiteral(" smtp://smtp.kontor.no:2525/ ")), QStringLiteral("smtp://smtp.kontor.no:2525"));
}

TEST(SmtpMail, ReachesTheServerWithEnvelopeHeadersAndBody)
{
    TinySmtpServer server;
    MailMessage m;
    m.server = QStringLiteral("127.0.0.1:%1").arg(server.port());
    m.from = QStringLiteral("zorvo@kontor.no");
    m.to = QStringLiteral("feil@kontor.no");
    m.subject = QStringLiteral("Zorvo feilrapport: ødelagt");
    m.body = QStringLiteral("Feil: ødelagt\n.punktum først\nsiste");
    const MailResult r = sendMail(m);
    server.wait();
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_NE(std::find(server.commands.begin(), server.commands.end(), "MAIL FROM:<zorvo@kontor.no>"),
              server.commands.end());
    EXPECT_NE(std::find(server.commands.begin(), server.commands.end(), "RCPT TO:<feil@kontor.no>"),
              server.commands.end());
    // The subject travels encoded, the body as UTF-8 with a leading dot doubled.
    EXPECT_NE(server.data.find("Subject: =?UTF-8?B?"), std::string::npos);
    EXPECT_NE(server.data.find("\nFeil: \xc3\xb8" "delagt\n..punktum f\xc3\xb8rst\nsiste\n"), std::string::npos) << server.data;
}

TEST(SmtpMail, AServerThatDoesNotAnswerIsReportedInNorwegian)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();   // nothing listens there now
    MailMessage m;
    m.server = QStringLiteral("127.0.0.1:%1").arg(port);
    m.to = QStringLiteral("feil@kontor.no");
    m.timeoutSeconds = 5;
    const MailResult r = sendMail(m);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.startsWith(QStringLiteral("Sending feilet: "))) << r.error.toStdString();
}

} // namespace

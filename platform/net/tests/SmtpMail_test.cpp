/*
 * Tests smtpAddress() on a bare and a full server setting, and sendMail() against a TinySmtpServer
 * and against a closed port. It also checks the text mailText() builds for attachments and for
 * header fields holding line breaks; these last two tests need no server.
 */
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
    // The second line starts with a dot, which must reach the server doubled.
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
    // The pattern starts with "\n" so it matches only the start of a body line. \xc3\xb8 is ø in
    // UTF-8, split from "delagt" because otherwise the hex escape would also consume the hex
    // digits "de".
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
    // Five seconds bounds the attempt.
    m.timeoutSeconds = 5;
    const MailResult r = sendMail(m);
    EXPECT_FALSE(r.ok);
    // Whatever the cause, the error must start with the Norwegian prefix "Sending feilet: ".
    EXPECT_TRUE(r.error.startsWith(QStringLiteral("Sending feilet: "))) << r.error.toStdString();
}

} // namespace

namespace {

// A mail with a file: the text first, then the file in base64 under its
// name; a name outside ASCII travels in the parameter's UTF-8 form.
TEST(SmtpMail, FilesTravelAfterTheTextInBase64)
{
    MailMessage m;
    m.from = QStringLiteral("post@kontor.no");
    m.to = QStringLiteral("mottaker@bedrift.no");
    m.subject = QStringLiteral("Rundskriv");
    m.body = QStringLiteral("Se vedlagt brev.");
    m.attachments = {{QStringLiteral("A2600012.odt"), QByteArray("brevets innhold"), QStringLiteral("application/vnd.oasis.opendocument.text")},
                     {QStringLiteral("kart ø.png"), QByteArray(100, 'x')}};
    const QByteArray text = mailText(m);
    // The boundary is not fixed by the test, so it is read back from the header.
    const qsizetype mixed = text.indexOf("Content-Type: multipart/mixed; boundary=\"");
    ASSERT_GE(mixed, 0) << text.constData();
    const qsizetype start = mixed + int(strlen("Content-Type: multipart/mixed; boundary=\""));
    const QByteArray boundary = text.mid(start, text.indexOf('"', start) - start);
    // Three delimiter lines: one for the text part and one for each of the two files.
    EXPECT_EQ(text.count("--" + boundary + "\r\n"), 3);
    // The closing delimiter, with two trailing dashes, ends the message.
    EXPECT_TRUE(text.endsWith("--" + boundary + "--\r\n"));
    // The text part must come before the first file.
    EXPECT_LT(text.indexOf("Se vedlagt brev."), text.indexOf("filename=\"A2600012.odt\""));
    EXPECT_TRUE(text.contains("Content-Type: application/vnd.oasis.opendocument.text; name=\"A2600012.odt\""));
    EXPECT_TRUE(text.contains(QByteArray("brevets innhold").toBase64()));
    // The second file gives no MIME type, so it keeps the default. Its name holds a space and ø,
    // which must appear percent-encoded as UTF-8 in filename*.
    EXPECT_TRUE(text.contains("filename*=UTF-8''kart%20%C3%B8.png")) << text.constData();
}

// Line breaks in an address or a subject taken from data never add a header.
TEST(SmtpMail, DataNeverAddsAHeader)
{
    MailMessage m;
    m.from = QStringLiteral("post@kontor.no");
    // Both fields carry CR LF followed by a header line, yet no line of the result may begin with
    // "Bcc:".
    m.to = QStringLiteral("a@b.no\r\nBcc: alle@andre.no");
    m.subject = QStringLiteral("Hei\r\nBcc: flere@andre.no");
    const QByteArray text = mailText(m);
    EXPECT_FALSE(text.contains("\r\nBcc:")) << text.constData();
}

} // namespace

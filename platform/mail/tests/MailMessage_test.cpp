// Mail message files as the office receives them: Internet messages with
// quoted-printable and base64 bodies in UTF-8 and ISO-8859-1, folded and
// encoded headers, attachments with hostile names; a small Outlook message
// written with libgsf; and files that are no message at all.
#include "mail/MailMessage.h"
#include "mail/MailText.h"
#include "mail/testing/MailFixtures.h"
#include "mail/testing/OutlookMessageWriter.h"

#include "testsupport/QtPrint.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using zv::mail::MailError;
using zv::mail::MailMessage;

using zv::mail::testing::MailFixture;
using zv::mail::testing::ReadFile;

namespace {

QStringList AttachmentNames(const MailMessage& m)
{
    QStringList names;
    for (const auto& a : m.attachments) names << a.fileName;
    return names;
}

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

TEST(InternetMessage, DecodesHeadersBodiesAndAttachmentNames)
{
    const struct {
        const char* file;
        const char* from;
        const char* subject;
        const char* body;
        bool html;
        bool encoded;
        QStringList attachments;
    } cases[] = {
        {"klage-qp-latin1.eml", "Kjærsti Ødegård <kjersti@example.no>",
         "Klage på lukt fra ventilasjonsanlegget i Storgata 12",
         "Hei!\r\n\r\nDet lukter vondt fra bakeriet, og vi har blåbær og øl i kjøleskapet som ikke tåler det.\r\n"
         "Hilsen Kjærsti\r\n",
         false, true, {}},
        {"provesvar-base64-utf8.eml", "Laboratoriet i Gjøvik <lab@example.no>", "Prøvesvar uke 12",
         "Prøvesvar for uke 12 – se vedlagte filer.\nMed vennlig hilsen\nLaboratoriet\n", false, true,
         {q("../../etc/passwd"), q("rådata\n\x1b.csv"), q("C:\\Users\\ola\\..\\ Rapport.pdf"),
          q(".\u202egpj.desktop")}},
        {"svar-alternativ.eml", "ola@example.no", "Svar", "Ren tekst-utgaven", false, false, {}},
        {"gammel-uten-koding.eml", "gammel@example.no", "Gammel melding", "Vi fant bl=E5b=E6r og =F8l.\r\n", false,
         false, {}},
        // Labelled ISO-8859-1, written by a Windows mail program: its dashes
        // and curly quotes are read as such, in the headers and the body.
        {"strek-windows-latin1.eml", "Driftsavdelingen på Tyristrand <drift@example.no>",
         "Stengt vannverk \u2013 \u201Cuke 19\u201D",
         "Vannverket er stengt mandag \u2013 onsdag for \u201Cspyling\u201D.\r\nHilsen driften\r\n", false, false, {}},
        {"emoji-emne.eml", "Kari Nordmann <kari@example.no>", "Sommerfest \U0001F389 på kontoret",
         "Velkommen til sommerfest \U0001F389 fredag.", false, false, {q("program.txt")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const MailMessage m = zv::mail::ReadMessageFile(MailFixture(c.file));
        EXPECT_EQ(m.from, q(c.from));
        EXPECT_EQ(m.subject, q(c.subject));
        EXPECT_EQ(m.body, q(c.body));
        EXPECT_EQ(m.bodyIsHtml, c.html);
        EXPECT_EQ(m.bodyEncoded, c.encoded);
        EXPECT_EQ(AttachmentNames(m), c.attachments);
        EXPECT_TRUE(m.date.isValid());
    }
}

// Text decoded as Latin-1 elsewhere reads as windows-1252; a byte
// windows-1252 leaves undefined stays as it was.
TEST(MailText, Latin1LabelsAreReadAsWindows1252)
{
    EXPECT_EQ(zv::mail::DecodeText(QByteArray("a \x96 b \x80 \x81"), "iso-8859-1"), q("a \u2013 b \u20AC \u0081"));
    EXPECT_EQ(zv::mail::DecodeText(QByteArray("bl\xe5" "b\xe6" "r"), "Latin1"), q("blåbær"));
    EXPECT_EQ(zv::mail::LatinAsWindows1252(q("\u0093sitat\u0094 \u0085")), q("\u201Csitat\u201D \u2026"));
}

TEST(InternetMessage, KeepsTheDateAndTheDecodedAttachmentContent)
{
    const MailMessage m = zv::mail::ReadMessageFile(MailFixture("provesvar-base64-utf8.eml"));
    EXPECT_EQ(m.dateText, q("Tue, 5 May 2026 13:40:12 +0200"));
    EXPECT_EQ(m.date.toUTC(), QDateTime(QDate(2026, 5, 5), QTime(11, 40, 12), Qt::UTC));
    ASSERT_EQ(m.attachments.size(), 4);
    EXPECT_EQ(m.attachments[0].data, QByteArray("%PDF-1.4\n% pr\xc3\xb8vesvar\n"));
    EXPECT_EQ(m.attachments[1].data, q("Prøve;Verdi\n1;0,5\n").toUtf8());
}

TEST(InternetMessage, AnHtmlBodyIsGivenAsHtml)
{
    const MailMessage m = zv::mail::ReadMessageFile(MailFixture("nyhetsbrev-html.eml"));
    EXPECT_TRUE(m.bodyIsHtml);
    EXPECT_TRUE(m.body.contains(q("<p>Første avsnitt om råmelk</p>"))) << m.body.toStdString();
}

TEST(InternetMessage, DataThatIsNoMessageIsRefused)
{
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("tom.eml"));
    QFile(empty).open(QIODevice::WriteOnly);
    for (const QString& file : {MailFixture("skadet.eml"), empty, dir.filePath(QStringLiteral("finnes-ikke.eml"))}) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_THROW(zv::mail::ReadMessageFile(file), MailError);
    }
}

TEST(OutlookMessage, ReadsSenderSubjectDateBodyAndAttachments)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("melding.msg"));
    zv::mail::testing::OutlookMessageFixture fixture;
    fixture.subject = q("Søknad om skjenkebevilling – vedlegg");
    fixture.senderName = q("Pål Ærø");
    fixture.senderAddress = q("pal@example.no");
    fixture.body = q("Se vedlagt plantegning.\r\nHilsen Pål");
    fixture.submitted = QDateTime(QDate(2026, 5, 4), QTime(9, 30), Qt::UTC);
    fixture.attachments = {{q("Plantegning 1. etasje.pdf"), QByteArray("%PDF-1.4 tegning")},
                           {q("..\\..\\autoexec.bat"), QByteArray("echo")}};
    ASSERT_TRUE(zv::mail::testing::WriteOutlookMessage(path, fixture));

    // Read by content, whatever the file is called.
    const QString renamed = dir.filePath(QStringLiteral("melding.eml"));
    ASSERT_TRUE(QFile::copy(path, renamed));
    for (const QString& file : {path, renamed}) {
        const MailMessage m = zv::mail::ReadMessageFile(file);
        EXPECT_EQ(m.from, q("Pål Ærø <pal@example.no>"));
        EXPECT_EQ(m.subject, fixture.subject);
        EXPECT_EQ(m.body, fixture.body);
        EXPECT_FALSE(m.bodyIsHtml);
        EXPECT_EQ(m.date.toUTC(), fixture.submitted);
        EXPECT_EQ(AttachmentNames(m), (QStringList{q("Plantegning 1. etasje.pdf"), q("..\\..\\autoexec.bat")}));
        ASSERT_EQ(m.attachments.size(), 2);
        EXPECT_EQ(m.attachments[0].data, QByteArray("%PDF-1.4 tegning"));
    }
}

TEST(OutlookMessage, ACompoundFileWithoutMessagePropertiesIsRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tom.msg"));
    ASSERT_TRUE(zv::mail::testing::WriteOutlookMessage(path, {}));
    EXPECT_THROW(zv::mail::ReadMessageFile(path), MailError);
}

TEST(AttachmentNames, AreMadeSafeToUseAsAFileName)
{
    const struct {
        const char* given;
        const char* safe;
    } cases[] = {
        {"Rapport.pdf", "Rapport.pdf"},
        {"../../etc/passwd", "passwd"},
        {"C:\\Users\\ola\\..\\ Rapport.pdf", "Rapport.pdf"},
        {"rådata\n\x1b.csv", "rådata.csv"},
        {".\u202egpj.desktop", "gpj.desktop"},
        {"..", "vedlegg"},
        {"/", "vedlegg"},
        {"", "vedlegg"},
        {" Søknad . ", "Søknad"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zv::mail::SafeAttachmentName(q(c.given)), q(c.safe)) << c.given;
    const QString longName = QString(200, QLatin1Char('x')) + QStringLiteral(".pdf");
    const QString shortened = zv::mail::SafeAttachmentName(longName);
    EXPECT_EQ(shortened.size(), 120);
    EXPECT_TRUE(shortened.endsWith(QStringLiteral(".pdf")));
}

} // namespace

#include "archive/DocumentMail.h"

#include <gtest/gtest.h>

using namespace DocumentMail;

TEST(DocumentMail, AMailGoesOnlyWithAServerASenderAndOneWholeAddress)
{
    const struct {
        const char* server;
        const char* from;
        const char* to;
        const char* refusal;
    } cases[] = {
        {"smtp.kommune.no", "post@kommune.no", "ola@firma.no", ""},
        {" ", "post@kommune.no", "ola@firma.no", "Det er ikke satt noen SMTP-server i innstillingene."},
        {"smtp.kommune.no", "", "ola@firma.no", "Din e-postadresse er ikke satt i innstillingene."},
        {"smtp.kommune.no", "post@kommune.no", "  ", "Skriv inn mottakerens e-postadresse."},
        {"smtp.kommune.no", "post@kommune.no", "ola", "\"ola\" er ingen gyldig e-postadresse."},
        {"smtp.kommune.no", "post@kommune.no", "ola@firma", "\"ola@firma\" er ingen gyldig e-postadresse."},
        {"smtp.kommune.no", "post@kommune.no", "ola@firma.no, kari@firma.no",
         "\"ola@firma.no, kari@firma.no\" er ingen gyldig e-postadresse."},
        {"smtp.kommune.no", "post@kommune.no", "ola@firma.no>\r\nBcc: x@y.no",
         "\"ola@firma.no>\r\nBcc: x@y.no\" er ingen gyldig e-postadresse."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Refusal(QString::fromUtf8(c.server), QString::fromUtf8(c.from), QString::fromUtf8(c.to)),
                  QString::fromUtf8(c.refusal))
            << c.to;
}

TEST(DocumentMail, AnOpenDocumentTextTravelsAsOdtAndAnyOtherFileKeepsItsName)
{
    QByteArray odt("PK\x03\x04", 4);
    odt += QByteArray(26, '\0') + "mimetypeapplication/vnd.oasis.opendocument.text" + "rest";
    const zv::net::MailAttachment doc = Attachment(QStringLiteral("/d/2026/05/A2600012.DOC"), odt);
    EXPECT_EQ(doc.fileName, QStringLiteral("A2600012.odt"));
    EXPECT_EQ(doc.mimeType, QStringLiteral("application/vnd.oasis.opendocument.text"));
    EXPECT_EQ(doc.data, odt);
    const zv::net::MailAttachment pdf = Attachment(QStringLiteral("/d/2026/05/A2600012.PDF"), "%PDF-1.4");
    EXPECT_EQ(pdf.fileName, QStringLiteral("A2600012.PDF"));
    EXPECT_EQ(pdf.mimeType, QStringLiteral("application/pdf"));
    const zv::net::MailAttachment word = Attachment(QStringLiteral("/d/brev.DOC"), QByteArray("\xD0\xCF\x11\xE0", 4));
    EXPECT_EQ(word.fileName, QStringLiteral("brev.DOC"));
    EXPECT_EQ(word.mimeType, QStringLiteral("application/octet-stream"));
}

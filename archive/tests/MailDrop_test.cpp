// The text of dropped mails and the mail folders' rules: fixture messages
// decoded to the text the card stores, the HTML and letter routines, the
// names dropped mails get in a card's archive, the folders' files, their
// order, and attachments saved for viewing.
#include "archive/MailFolders.h"
#include "archive/zvMailDrop.h"

#include "mail/MailMessage.h"
#include "mail/testing/MailFixtures.h"

#include "testsupport/QtPrint.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

using zv::mail::testing::MailFixture;
using zv::mail::testing::ReadFile;

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

TEST(MailDrop, AMessageBecomesItsSenderLineAndDecodedText)
{
    const struct {
        const char* file;
        const char* sender;
        const char* text;
    } cases[] = {
        {"klage-qp-latin1.eml",
         "Fra: Kjærsti Ødegård <kjersti@example.no> Emne: Klage på lukt fra ventilasjonsanlegget i Storgata 12 "
         "Dato: Mon, 4 May 2026 08:15:00 +0200",
         "Hei!\r\n\r\nDet lukter vondt fra bakeriet, og vi har blåbær og øl i kjøleskapet som ikke tåler det.\r\n"
         "Hilsen Kjærsti\r\n"},
        {"provesvar-base64-utf8.eml",
         "Fra: Laboratoriet i Gjøvik <lab@example.no> Emne: Prøvesvar uke 12 Dato: Tue, 5 May 2026 13:40:12 +0200",
         "Prøvesvar for uke 12 – se vedlagte filer.\r\nMed vennlig hilsen\r\nLaboratoriet\r\n"},
        // The title, the style and the script go; blank lines go; "&amp;" is "&".
        {"nyhetsbrev-html.eml", "Fra: Mattilsynet <nyhet@example.no> Emne: Nyhetsbrev Dato: Wed, 6 May 2026 07:00:00 +0200",
         "Første avsnitt om råmelk\r\nAndre avsnitt & mer"},
        {"svar-alternativ.eml", "Fra: ola@example.no Emne: Svar Dato: Thu, 7 May 2026 16:05:00 +0200",
         "Ren tekst-utgaven"},
        // A body that declared no encoding gets the old programs' letters.
        {"gammel-uten-koding.eml", "Fra: gammel@example.no Emne: Gammel melding Dato: Fri, 8 May 2026 09:00:00 +0200",
         "Vi fant blåbær og øl.\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const TDroppedMail mail = ParseMailLines(ReadFile(MailFixture(c.file)));
        EXPECT_EQ(mail.Sender, q(c.sender));
        EXPECT_EQ(mail.Text, q(c.text));
        EXPECT_EQ(mail.MailKind, TDroppedMail::Kind::Text);
    }
    EXPECT_THROW(ParseMailLines(ReadFile(MailFixture("skadet.eml"))), zv::mail::MailError);
}

TEST(MailDrop, HtmlRoutinesKeepTheTextLines)
{
    EXPECT_EQ(HtmlToText(q("<html><head><title>Tittel</title></head><body><p>Første</p>\n\n<p>Andre</p></body></html>")),
              q("Første\r\nAndre"));
    const struct {
        const char* text;
        const char* tag;
        const char* result;
    } blocks[] = {
        {"a<script>x</script>b<SCRIPT type=\"t\">y</Script>c", "script", "abc"},
        {"a<head><title>t</title></head><header>h</header>", "head", "a<header>h</header>"},
        {"a<script>never closed", "script", "a"},
        {"no blocks", "script", "no blocks"},
    };
    for (const auto& b : blocks)
        EXPECT_EQ(RemoveTagBlocks(q(b.text), q(b.tag)), q(b.result)) << b.text;
    EXPECT_EQ(DecodeMailLetters(q("bl=E5b=E6r og =F8l, BL=e5B=e6R")), q("blåbær og øl, BLåBæR"));
    EXPECT_EQ(DecodeMailLetters(q("=C5=D8 =3D")), q("=C5=D8 =3D"));
}

TEST(MailDrop, EveryDroppedMailGetsAnEntryNameTheArchiveDoesNotHold)
{
    const struct {
        TDroppedMail::Kind kind;
        int number;
        QStringList taken;
        const char* name;
    } cases[] = {
        {TDroppedMail::Kind::Text, 2, {}, "M22600012.TXT"},
        {TDroppedMail::Kind::Text, 2, {q("m22600012.txt"), q("M32600012.TXT")}, "M42600012.TXT"},
        {TDroppedMail::Kind::Internet, 3, {q("M32600012.TXT")}, "M32600012.EML"},
        {TDroppedMail::Kind::Internet, 3, {q("m32600012.eml")}, "M42600012.EML"},
        {TDroppedMail::Kind::Outlook, 1, {}, "outl1.msg"},
        {TDroppedMail::Kind::Outlook, 1, {q("OUTL1.MSG")}, "outl2.msg"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DroppedMailEntryName(c.kind, q("A2600012.DOC"), c.number, c.taken), q(c.name)) << c.name;
}

TEST(MailDrop, ADropIsSortedIntoMailsFilesAndUnreadableMessages)
{
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("Kart.pdf"));
    QFile(plain).open(QIODevice::WriteOnly);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(MailFixture("klage-qp-latin1.eml")), QUrl::fromLocalFile(plain),
                  QUrl::fromLocalFile(MailFixture("skadet.eml")), QUrl(QStringLiteral("https://example.no/x.eml"))});
    data.setData(QString::fromLatin1(kMailMimeType), ReadFile(MailFixture("svar-alternativ.eml")));
    ASSERT_TRUE(MailDropAccepts(data));
    const TMailDrop drop = MailDropRead(data);
    ASSERT_EQ(drop.Mails.size(), 2);
    EXPECT_TRUE(drop.Mails[0].Sender.contains(q("Emne: Svar")));
    EXPECT_TRUE(drop.Mails[1].Sender.contains(q("Kjærsti")));
    // Both are kept whole: the data as it came, the file by its path.
    EXPECT_EQ(drop.Mails[0].MailKind, TDroppedMail::Kind::Internet);
    EXPECT_EQ(drop.Mails[0].Data, ReadFile(MailFixture("svar-alternativ.eml")));
    EXPECT_EQ(drop.Mails[1].MailKind, TDroppedMail::Kind::Internet);
    EXPECT_EQ(drop.Mails[1].File, MailFixture("klage-qp-latin1.eml"));
    EXPECT_FALSE(drop.Mails[1].Subject.isEmpty());
    EXPECT_EQ(drop.Files, QStringList{plain});
    ASSERT_EQ(drop.Unreadable.size(), 1);
    EXPECT_TRUE(drop.Unreadable[0].startsWith(q("skadet.eml: "))) << drop.Unreadable[0].toStdString();

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(plain)});
    EXPECT_FALSE(MailDropRead(files).HeldMail());
    QMimeData text;
    text.setText(QStringLiteral("bare tekst"));
    EXPECT_FALSE(MailDropAccepts(text));
}

// ---------------------------------------------------------------- the mail folders

class MailFolderFiles : public ::testing::Test {
protected:
    QTemporaryDir data;
    QString write(const QString& relative, const QByteArray& bytes)
    {
        const QString path = data.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
};

TEST_F(MailFolderFiles, OnlyRegularMessageFilesAreListedAndUnreadableOnesAreMarked)
{
    write(QStringLiteral("Mail/IN/b.EML"), ReadFile(MailFixture("klage-qp-latin1.eml")));
    write(QStringLiteral("Mail/IN/a.eml"), ReadFile(MailFixture("provesvar-base64-utf8.eml")));
    write(QStringLiteral("Mail/IN/c.eml"), ReadFile(MailFixture("skadet.eml")));
    write(QStringLiteral("Mail/IN/notat.txt"), "ikke epost");
    QDir().mkpath(data.filePath(QStringLiteral("Mail/IN/mappe.eml")));
    QFile::link(MailFixture("svar-alternativ.eml"), data.filePath(QStringLiteral("Mail/IN/lenke.eml")));
    write(QStringLiteral("Mail/out/sendt.eml"), ReadFile(MailFixture("svar-alternativ.eml")));

    const QList<TMailFolderRow> rows = MailFolders::ReadFolders(data.path());
    QStringList names;
    for (const auto& r : rows) names << QFileInfo(r.Path).fileName() + (r.Incoming ? QStringLiteral("/inn") : QStringLiteral("/ut"));
    EXPECT_EQ(names, (QStringList{q("a.eml/inn"), q("b.EML/inn"), q("c.eml/inn"), q("sendt.eml/ut")}));
    ASSERT_EQ(rows.size(), 4);
    EXPECT_TRUE(rows[0].HasAttachment);
    EXPECT_EQ(rows[0].FirstAttachment, q("../../etc/passwd"));
    EXPECT_EQ(rows[1].Subject, q("Klage på lukt fra ventilasjonsanlegget i Storgata 12"));
    EXPECT_FALSE(rows[1].HasAttachment);
    EXPECT_FALSE(rows[2].Readable);
    EXPECT_FALSE(rows[2].Problem.isEmpty());
    EXPECT_TRUE(rows[3].Readable);
    EXPECT_TRUE(MailFolders::ReadFolders(data.filePath(QStringLiteral("finnes-ikke"))).isEmpty());
}

TEST(MailFolderRows, SortBySenderSubjectOrTheMomentReceived)
{
    auto row = [](const char* from, const char* subject, QDateTime date) {
        TMailFolderRow r;
        r.From = q(from);
        r.Subject = q(subject);
        r.Date = date;
        return r;
    };
    const QList<TMailFolderRow> rows{row("ola", "b", QDateTime(QDate(2025, 1, 2), QTime(8, 0))),
                                     row("Anne", "C", QDateTime(QDate(2024, 12, 15), QTime(9, 30))),
                                     row("berit", "a", QDateTime())};
    const struct {
        int column;
        QStringList from;
    } cases[] = {{2, {q("Anne"), q("berit"), q("ola")}},
                 {3, {q("berit"), q("ola"), q("Anne")}},
                 {4, {q("berit"), q("Anne"), q("ola")}},
                 {0, {q("ola"), q("Anne"), q("berit")}}};
    for (const auto& c : cases) {
        QList<TMailFolderRow> sorted = rows;
        MailFolders::SortRows(sorted, c.column);
        QStringList from;
        for (const auto& r : sorted) from << r.From;
        EXPECT_EQ(from, c.from) << c.column;
    }
    EXPECT_EQ(rows[0].DateText(), q("02.01.25 08:00"));
}

TEST(MailAttachments, AreSavedUnderTheirSafeNameNeverExecutableAndProgramsAreKnown)
{
    QTemporaryDir folder;
    const zv::mail::MailMessage m = zv::mail::ReadMessageFile(MailFixture("provesvar-base64-utf8.eml"));
    const struct {
        const char* saved;
        bool program;
    } cases[] = {{"passwd", false}, {"rådata.csv", false}, {"Rapport.pdf", false}, {"gpj.desktop", true}};
    ASSERT_EQ(m.attachments.size(), 4);
    for (int i = 0; i < 4; ++i) {
        const QString path = MailFolders::SaveAttachment(m.attachments[i], folder.path());
        EXPECT_EQ(path, folder.filePath(q(cases[i].saved)));
        EXPECT_EQ(ReadFile(path), m.attachments[i].data);
        EXPECT_EQ(QFile(path).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                  QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        EXPECT_EQ(MailFolders::IsProgramFile(path), cases[i].program) << cases[i].saved;
    }
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 4);
    for (const char* name : {"oppsett.exe", "kjør.sh", "verktøy.jar", "installer.msi"}) {
        const QString path = folder.filePath(q(name));
        QFile(path).open(QIODevice::WriteOnly);
        EXPECT_TRUE(MailFolders::IsProgramFile(path)) << name;
    }
}

} // namespace

// The part of mkdemo that gives a new demo data folder the mail folders the
// office's mail-server program keeps: a few received messages in "mail/in"
// (a complaint in ISO-8859-1 with quoted-printable text, an application
// with a drawing attached, a laboratory's HTML report) and one sent answer
// in "mail/out", each an Internet message file (".eml") as that program
// writes them.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

namespace demo {

struct DemoMessage {
    const char* folder;      // "in" or "out"
    const char* file;
    const char* text;        // the message, lines ending in "\n"
    bool latin1;             // written in ISO-8859-1 instead of UTF-8
};

inline const DemoMessage kDemoMessages[] = {
    {"in", "20260504-081500-klage.eml",
     "From: =?iso-8859-1?q?Kj=E6rsti_=D8deg=E5rd?= <kjersti.odegard@example.no>\n"
     "To: postmottak@ringerike.kommune.no\n"
     "Subject: =?ISO-8859-1?Q?Klage_p=E5_lukt?= fra ventilasjonsanlegget\n"
     " i Storgata 12\n"
     "Date: Mon, 4 May 2026 08:15:00 +0200\n"
     "MIME-Version: 1.0\n"
     "Content-Type: text/plain; charset=ISO-8859-1\n"
     "Content-Transfer-Encoding: quoted-printable\n"
     "\n"
     "Hei!\n"
     "\n"
     "Det lukter vondt fra ventilasjonsanlegget til bakeriet i Storgata 12, s=E6rlig\n"
     "om morgenen. Kan milj=F8rrettet helsevern se p=E5 saken?\n"
     "\n"
     "Hilsen Kj=E6rsti =D8deg=E5rd\n",
     true},
    {"in", "20260505-101200-soknad.eml",
     "From: Pizzeria Roma =?utf-8?q?H=C3=B8nefoss?= <post@pizzeriaroma.example.no>\n"
     "To: postmottak@ringerike.kommune.no\n"
     "Subject: =?utf-8?q?S=C3=B8knad_om_skjenkebevilling?=\n"
     "Date: Tue, 5 May 2026 10:12:00 +0200\n"
     "MIME-Version: 1.0\n"
     "Content-Type: multipart/mixed; boundary=\"skille\"\n"
     "\n"
     "--skille\n"
     "Content-Type: text/plain; charset=utf-8\n"
     "Content-Transfer-Encoding: 8bit\n"
     "\n"
     "Vi søker om skjenkebevilling for uteserveringen. Plantegningen ligger ved.\n"
     "\n"
     "Med vennlig hilsen\n"
     "Pizzeria Roma Hønefoss\n"
     "--skille\n"
     "Content-Type: application/pdf; name=\"Plantegning uteservering.pdf\"\n"
     "Content-Disposition: attachment; filename=\"Plantegning uteservering.pdf\"\n"
     "Content-Transfer-Encoding: base64\n"
     "\n"
     "JVBERi0xLjQKJSBQbGFudGVnbmluZwolJUVPRgo=\n"
     "--skille--\n",
     false},
    {"in", "20260506-070000-provesvar.eml",
     "From: Laboratoriet <lab@example.no>\n"
     "To: postmottak@ringerike.kommune.no\n"
     "Subject: =?utf-8?q?Pr=C3=B8vesvar_drikkevann_uke_18?=\n"
     "Date: Wed, 6 May 2026 07:00:00 +0200\n"
     "MIME-Version: 1.0\n"
     "Content-Type: text/html; charset=utf-8\n"
     "Content-Transfer-Encoding: quoted-printable\n"
     "\n"
     "<html><head><title>Pr=C3=B8vesvar</title></head><body>\n"
     "<p>Alle pr=C3=B8ver fra Hen vannverk i uke 18 er innenfor grenseverdiene.</p>\n"
     "<p>Med vennlig hilsen<br>Laboratoriet</p>\n"
     "</body></html>\n",
     false},
    {"out", "20260506-093000-svar-klage.eml",
     "From: Postmottak Ringerike <postmottak@ringerike.kommune.no>\n"
     "To: kjersti.odegard@example.no\n"
     "Subject: =?utf-8?q?Svar=3A_Klage_p=C3=A5_lukt_fra_ventilasjonsanlegget?=\n"
     "Date: Wed, 6 May 2026 09:30:00 +0200\n"
     "MIME-Version: 1.0\n"
     "Content-Type: text/plain; charset=utf-8\n"
     "Content-Transfer-Encoding: 8bit\n"
     "\n"
     "Takk for henvendelsen. Vi tar kontakt med bakeriet og kommer tilbake til saken.\n",
     false},
};

// Writes the messages; files already there are left as they are.
inline void AddMailDemo(const QString& folder)
{
    for (const DemoMessage& m : kDemoMessages) {
        const QString dir = QDir(folder).filePath(QStringLiteral("mail/") + QString::fromLatin1(m.folder));
        QDir().mkpath(dir);
        QFile file(QDir(dir).filePath(QString::fromLatin1(m.file)));
        if (file.exists() || !file.open(QIODevice::WriteOnly))
            continue;
        const QString text = QString::fromUtf8(m.text);
        QByteArray bytes = m.latin1 ? text.toLatin1() : text.toUtf8();
        bytes.replace("\n", "\r\n");
        file.write(bytes);
    }
}

} // namespace demo

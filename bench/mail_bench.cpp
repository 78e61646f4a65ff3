// Mail folder figures: a mail folder of many messages (the stored fixture
// messages, every tenth with a 250 KB attachment) listed as the mail-folder
// dialog lists it, and every message decoded to the text a dropped mail
// leaves on a card:
//   1. the folder read into rows (sender, subject, date, first attachment);
//   2. the rows sorted by the moment received;
//   3. every message decoded to its card text.
// Prints the time of each stage, per message, and the peak memory.
// Usage: mail_bench [messages]
#include "archive/MailFolders.h"
#include "archive/zvMailDrop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

using Clock = std::chrono::steady_clock;

namespace {

double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray WithAttachment(int i)
{
    QByteArray data(250 * 1024, '\0');
    for (qsizetype b = 0; b < data.size(); ++b) data[b] = char((b * 31 + i) & 0xFF);
    return "From: Laboratoriet <lab@example.no>\r\nSubject: Rapport " + QByteArray::number(i)
           + "\r\nDate: Tue, 5 May 2026 13:40:12 +0200\r\nMIME-Version: 1.0\r\n"
             "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\nContent-Type: text/plain; charset=utf-8\r\n\r\n"
             "Se vedlagt rapport.\r\n--b\r\nContent-Type: application/pdf\r\n"
             "Content-Disposition: attachment; filename=\"rapport.pdf\"\r\nContent-Transfer-Encoding: base64\r\n\r\n"
           + data.toBase64() + "\r\n--b--\r\n";
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 2000;
    QTemporaryDir data;
    const QString in = data.filePath(QStringLiteral("mail/in"));
    QDir().mkpath(in);
    const QString fixtures = QStringLiteral(ZV_SOURCE_DIR "/platform/mail/tests/fixtures/");
    const QList<QByteArray> samples{Read(fixtures + "klage-qp-latin1.eml"), Read(fixtures + "provesvar-base64-utf8.eml"),
                                    Read(fixtures + "nyhetsbrev-html.eml"), Read(fixtures + "svar-alternativ.eml")};
    qint64 bytes = 0;
    for (int i = 0; i < count; ++i) {
        QFile f(QDir(in).filePath(QStringLiteral("%1.eml").arg(i, 6, 10, QLatin1Char('0'))));
        if (!f.open(QIODevice::WriteOnly)) return 1;
        const QByteArray message = i % 10 == 9 ? WithAttachment(i) : samples[i % samples.size()];
        bytes += f.write(message);
    }
    std::printf("mail folder: %d messages, %.1f MB\n", count, double(bytes) / 1e6);

    auto t = Clock::now();
    QList<TMailFolderRow> rows = MailFolders::ReadFolders(data.path());
    const double list = seconds(t);
    t = Clock::now();
    MailFolders::SortRows(rows, 4);
    const double sort = seconds(t);
    t = Clock::now();
    qint64 chars = 0;
    for (const TMailFolderRow& row : rows) chars += ParseMailLines(Read(row.Path)).Text.size();
    const double decode = seconds(t);

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("1. folder listed:  %7.3f s  (%.3f ms per message, %lld rows)\n", list, 1000 * list / count,
                static_cast<long long>(rows.size()));
    std::printf("2. sorted by date: %7.3f s\n", sort);
    std::printf("3. texts decoded:  %7.3f s  (%.3f ms per message, %lld characters)\n", decode, 1000 * decode / count,
                static_cast<long long>(chars));
    std::printf("peak memory: %.1f MB\n", double(usage.ru_maxrss) / 1024.0);
    return 0;
}

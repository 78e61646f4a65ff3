#include "SmtpMail.h"

#include "CurlText.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>

#include <curl/curl.h>

#include <cstring>
#include <memory>

namespace zv::net {

namespace {

struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

struct Upload {
    QByteArray data;
    qsizetype sent = 0;
};

size_t readChunk(char* buffer, size_t size, size_t count, void* user)
{
    auto* upload = static_cast<Upload*>(user);
    const qsizetype n = qMin(qsizetype(size * count), upload->data.size() - upload->sent);
    memcpy(buffer, upload->data.constData() + upload->sent, size_t(n));
    upload->sent += n;
    return size_t(n);
}

// A header value in the encoded-word form when it is not plain ASCII.
QByteArray headerValue(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8)
        if (static_cast<unsigned char>(c) >= 0x80)
            return "=?UTF-8?B?" + utf8.toBase64() + "?=";
    return utf8;
}

} // namespace

QString smtpAddress(const QString& server)
{
    QString host = server.trimmed();
    if (host.startsWith(QLatin1String("smtp://"), Qt::CaseInsensitive))
        host = host.mid(7);
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    if (!host.contains(QLatin1Char(':')))
        host += QStringLiteral(":25");
    return QStringLiteral("smtp://") + host;
}

QByteArray mailText(const MailMessage& m)
{
    QByteArray out;
    const QString date = QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss "))
                         + QDateTime::currentDateTime().toString(QStringLiteral("t"));
    out += "Date: " + date.toLatin1() + "\r\n";
    out += "From: <" + m.from.toUtf8() + ">\r\n";
    out += "To: <" + m.to.toUtf8() + ">\r\n";
    out += "Subject: " + headerValue(m.subject) + "\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: text/plain; charset=UTF-8\r\n";
    out += "Content-Transfer-Encoding: 8bit\r\n\r\n";
    QString body = m.body;
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (const QString& line : body.split(QLatin1Char('\n')))
        out += line.toUtf8() + "\r\n";
    return out;
}

MailResult sendMail(const MailMessage& m)
{
    static CurlGlobal global;
    MailResult result;
    if (m.server.trimmed().isEmpty() || m.to.trimmed().isEmpty()) {
        result.error = QStringLiteral("Mangler SMTP-server eller mottaker");
        return result;
    }
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) {
        result.error = QStringLiteral("Kan ikke starte e-postklienten");
        return result;
    }
    const QByteArray url = smtpAddress(m.server).toUtf8();
    const QByteArray from = "<" + (m.from.isEmpty() ? m.to : m.from).trimmed().toUtf8() + ">";
    const QByteArray to = "<" + m.to.trimmed().toUtf8() + ">";
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> recipients(curl_slist_append(nullptr, to.constData()),
                                                                           &curl_slist_free_all);
    Upload upload{mailText(m)};
    char curlError[CURL_ERROR_SIZE] = {};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, &readChunk);
    curl_easy_setopt(c, CURLOPT_READDATA, &upload);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(m.timeoutSeconds));
    curl_easy_setopt(c, CURLOPT_TIMEOUT, long(m.timeoutSeconds) * 2);
    curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, curlError);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    const CURLcode rc = curl_easy_perform(c);
    if (rc == CURLE_OK) {
        result.ok = true;
        return result;
    }
    result.error = QStringLiteral("Sending feilet: %1").arg(curlReason(rc, curlError));
    return result;
}

} // namespace zv::net

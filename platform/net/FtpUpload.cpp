#include "FtpUpload.h"

#include "CurlText.h"

#include <QFile>
#include <QUrl>

#include <curl/curl.h>

#include <memory>

namespace zv::net {

namespace {

struct CurlGlobal {
    CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

size_t readChunk(char* buffer, size_t size, size_t count, void* user)
{
    auto* file = static_cast<QFile*>(user);
    const qint64 n = file->read(buffer, qint64(size * count));
    return n < 0 ? CURL_READFUNC_ABORT : size_t(n);
}

QString encodedPath(const QString& path)
{
    QStringList parts;
    for (const QString& p : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        parts << QString::fromLatin1(QUrl::toPercentEncoding(p));
    return parts.join(QLatin1Char('/'));
}

} // namespace

QString ftpAddress(const FtpTarget& target)
{
    QString host = target.host.trimmed();
    if (host.startsWith(QLatin1String("ftp://"), Qt::CaseInsensitive)) host = host.mid(6);
    while (host.endsWith(QLatin1Char('/'))) host.chop(1);
    QString address = QStringLiteral("ftp://") + host + QLatin1Char('/');
    // A folder given from the root ("/deploy") is changed to from the root,
    // whatever the login folder is.
    const QString folder = encodedPath(target.folder);
    if (!folder.isEmpty())
        address += (target.folder.trimmed().startsWith(QLatin1Char('/')) ? QStringLiteral("%2F") : QString())
            + folder + QLatin1Char('/');
    return address + encodedPath(target.fileName);
}

FtpResult uploadFile(const QString& localPath, const FtpTarget& target)
{
    static CurlGlobal global;
    FtpResult result;
    if (target.host.trimmed().isEmpty() || encodedPath(target.fileName).isEmpty()) {
        result.error = QStringLiteral("Mangler server eller filnavn");
        return result;
    }
    QFile file(localPath);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = QStringLiteral("Kan ikke lese %1").arg(localPath);
        return result;
    }
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) {
        result.error = QStringLiteral("Kan ikke starte FTP-klienten");
        return result;
    }
    const QByteArray url = ftpAddress(target).toUtf8();
    const QByteArray user = target.user.toUtf8();
    QByteArray password = target.password.toUtf8();
    char curlError[CURL_ERROR_SIZE] = {};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(c, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(c, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, &readChunk);
    curl_easy_setopt(c, CURLOPT_READDATA, &file);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(file.size()));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, long(target.connectTimeoutSeconds));
    curl_easy_setopt(c, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, curlError);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    const CURLcode rc = curl_easy_perform(c);
    password.fill('\0');
    if (rc == CURLE_OK) {
        result.ok = true;
        return result;
    }
    QString detail = curlReason(rc, curlError);
    if (!target.password.isEmpty()) detail.replace(target.password, QStringLiteral("***"));
    result.error = QStringLiteral("Opplasting feilet: %1").arg(detail);
    return result;
}

} // namespace zv::net

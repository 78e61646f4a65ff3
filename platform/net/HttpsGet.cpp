#include "HttpsGet.h"

#include <QUrl>

#include <curl/curl.h>

#include <memory>

namespace zv::net {

namespace {

struct CurlInit {
    CurlInit() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

struct Sink {
    QByteArray* body;
    qint64 max;
    bool tooLarge = false;
};

size_t collect(char* data, size_t size, size_t count, void* user)
{
    auto* sink = static_cast<Sink*>(user);
    const size_t n = size * count;
    if (sink->body->size() + qint64(n) > sink->max) {
        sink->tooLarge = true;
        return 0;
    }
    sink->body->append(data, qsizetype(n));
    return n;
}

} // namespace

HttpsResult httpsGet(const QString& url, const HttpsOptions& options)
{
    static CurlInit init;
    HttpsResult r;
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0 ||
        parsed.host().isEmpty()) {
        r.error = QStringLiteral("Adressen er ikke en gyldig https-adresse: ") + url;
        return r;
    }
    std::unique_ptr<CURL, void (*)(CURL*)> c(curl_easy_init(), curl_easy_cleanup);
    if (!c) {
        r.error = QStringLiteral("Kunne ikke starte nettforbindelsen.");
        return r;
    }
    const QByteArray address = parsed.toEncoded();
    const QByteArray caFile = options.caFile.toLocal8Bit();
    char curlError[CURL_ERROR_SIZE] = {};
    Sink sink{&r.body, options.maxBytes};
    curl_easy_setopt(c.get(), CURLOPT_URL, address.constData());
    curl_easy_setopt(c.get(), CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(c.get(), CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(c.get(), CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c.get(), CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(c.get(), CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c.get(), CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty()) curl_easy_setopt(c.get(), CURLOPT_CAINFO, caFile.constData());
    curl_easy_setopt(c.get(), CURLOPT_TIMEOUT, long(options.timeoutSeconds));
    curl_easy_setopt(c.get(), CURLOPT_CONNECTTIMEOUT, long(qMin(options.timeoutSeconds, 15)));
    curl_easy_setopt(c.get(), CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(c.get(), CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(c.get(), CURLOPT_ERRORBUFFER, curlError);
    curl_easy_setopt(c.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c.get(), CURLOPT_USERAGENT, "Zorvo");
    const CURLcode code = curl_easy_perform(c.get());
    curl_easy_getinfo(c.get(), CURLINFO_RESPONSE_CODE, &r.status);
    char* type = nullptr;
    if (curl_easy_getinfo(c.get(), CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type) r.contentType = QString::fromLatin1(type);
    char* effective = nullptr;
    if (curl_easy_getinfo(c.get(), CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
        r.effectiveUrl = QString::fromUtf8(effective);
    if (sink.tooLarge) {
        r.error = QStringLiteral("Svaret fra ") + parsed.host() + QStringLiteral(" er for stort.");
        return r;
    }
    if (code != CURLE_OK) {
        r.error = QStringLiteral("Fikk ikke kontakt med ") + parsed.host() + QStringLiteral(": ") +
                  QString::fromUtf8(curlError[0] ? curlError : curl_easy_strerror(code));
        return r;
    }
    if (r.status < 200 || r.status > 299) {
        r.error = parsed.host() + QStringLiteral(" svarte med feilkode ") + QString::number(r.status) + QLatin1Char('.');
        return r;
    }
    r.ok = true;
    return r;
}

} // namespace zv::net

#include "CurlText.h"

#include "sys/SystemText.h"

#include <curl/curl.h>

namespace zv::net {

QString curlReason(int code, const char* detail)
{
    switch (CURLcode(code)) {
    case CURLE_COULDNT_RESOLVE_HOST: return QStringLiteral("fant ikke serveren");
    case CURLE_COULDNT_CONNECT: return QStringLiteral("kunne ikke koble til serveren");
    case CURLE_OPERATION_TIMEDOUT: return QStringLiteral("serveren svarte ikke i tide");
    case CURLE_LOGIN_DENIED: return QStringLiteral("serveren godtok ikke brukernavnet eller passordet");
    case CURLE_REMOTE_ACCESS_DENIED: return QStringLiteral("serveren nektet tilgang");
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING: return QStringLiteral("forbindelsen til serveren ble brutt");
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION: return QStringLiteral("en sikker forbindelse kunne ikke opprettes");
    case CURLE_UPLOAD_FAILED: return QStringLiteral("serveren tok ikke imot filen");
    default: break;
    }
    const QString text = QString::fromUtf8(detail && *detail ? detail : curl_easy_strerror(CURLcode(code)));
    return zv::sys::norwegianReason(text);
}

} // namespace zv::net

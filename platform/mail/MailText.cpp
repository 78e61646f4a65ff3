#include "MailText.h"

#include <glib.h>

namespace zv::mail {

namespace {

bool Convert(const QByteArray& bytes, const char* from, QString& out)
{
    gsize written = 0;
    GError* error = nullptr;
    gchar* utf8 = g_convert(bytes.constData(), gssize(bytes.size()), "UTF-8", from, nullptr, &written, &error);
    if (error) {
        g_error_free(error);
        g_free(utf8);
        return false;
    }
    out = QString::fromUtf8(utf8, qsizetype(written));
    g_free(utf8);
    return true;
}

bool ValidUtf8(const QByteArray& bytes)
{
    return g_utf8_validate(bytes.constData(), gssize(bytes.size()), nullptr);
}

} // namespace

QString DecodeText(const QByteArray& bytes, const QByteArray& charset)
{
    const QByteArray name = charset.trimmed().toLower();
    QString out;
    if ((name == "utf-8" || name == "utf8" || name == "us-ascii") && ValidUtf8(bytes))
        return QString::fromUtf8(bytes);
    if (!name.isEmpty() && name != "utf-8" && name != "utf8" && name != "us-ascii" && Convert(bytes, name.constData(), out))
        return out;
    if (ValidUtf8(bytes))
        return QString::fromUtf8(bytes);
    if (Convert(bytes, "WINDOWS-1252", out))
        return out;
    return QString::fromLatin1(bytes);
}

} // namespace zv::mail

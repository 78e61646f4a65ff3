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

bool IsLatin1Label(const QByteArray& name)
{
    static const char* const labels[] = {"iso-8859-1", "iso8859-1", "iso_8859-1", "latin1", "latin-1", "l1",
                                         "iso-ir-100", "cp819", "ibm819", "csisolatin1"};
    for (const char* label : labels)
        if (name == label)
            return true;
    return false;
}

// The characters windows-1252 has at 0x80-0x9F; 0 where it has none.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

} // namespace

QString LatinAsWindows1252(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        if (c.unicode() >= 0x80 && c.unicode() <= 0x9F && kWindows1252High[c.unicode() - 0x80] != 0)
            c = QChar(kWindows1252High[c.unicode() - 0x80]);
    return out;
}

QString DecodeText(const QByteArray& bytes, const QByteArray& charset)
{
    const QByteArray name = charset.trimmed().toLower();
    QString out;
    if (IsLatin1Label(name))
        return LatinAsWindows1252(QString::fromLatin1(bytes));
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

#include "Windows1252.h"

#include <QList>

namespace zv::office {

namespace {

// Bytes 0x80 to 0x9F; 0 where the code page has no character.
const char16_t kHigh[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

int byteFor(uint c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return int(c);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] && kHigh[i] == c)
            return 0x80 + i;
    return -1;
}

} // namespace

QByteArray toWindows1252(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const uint c : text.toUcs4()) {
        const int b = byteFor(c);
        if (b >= 0)
            bytes += char(b);
        else
            bytes += "&#" + QByteArray::number(uint(c)) + ';';
    }
    return bytes;
}

QString fromWindows1252(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (char b : bytes) {
        const auto u = uchar(b);
        if (u >= 0x80 && u < 0xA0)
            text += QChar(kHigh[u - 0x80] ? kHigh[u - 0x80] : char16_t(0xFFFD));
        else
            text += QChar(u);
    }
    return text;
}

} // namespace zv::office

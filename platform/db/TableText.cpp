#include "TableText.h"
#include "TextFit.h"

#include "xbase/CodePage.h"
#include "xbase/Expression.h"

#include <QList>

namespace zv::db {

namespace {

xb::CodePage engineCodePage(CodePage cp)
{
    return cp == CodePage::Cp850 ? xb::CodePage::Cp850 : xb::CodePage::Win1252;
}

bool Holds(char32_t c, xb::CodePage cp)
{
    return c < 0x80 || xb::fromUnicode(c, cp) >= 0;
}

// Punctuation people paste from word processors and mail, by what the
// tables' code pages have for it.
const char* Nearest(char32_t c)
{
    switch (c) {
    case 0x2010: case 0x2011: case 0x2012: case 0x2013: case 0x2014: case 0x2015: case 0x2212:
        return "-";
    case 0x2018: case 0x2019: case 0x201A: case 0x201B: case 0x2032: case 0x00B4:
        return "'";
    case 0x201C: case 0x201D: case 0x201E: case 0x201F: case 0x2033: case 0x00AB: case 0x00BB:
        return "\"";
    case 0x2026:
        return "...";
    case 0x2022: case 0x2023: case 0x2043:
        return "*";
    case 0x2002: case 0x2003: case 0x2004: case 0x2005: case 0x2006: case 0x2007: case 0x2008:
    case 0x2009: case 0x200A: case 0x202F: case 0x205F: case 0x3000:
        return " ";
    case 0x200B: case 0x200C: case 0x200D: case 0x2060: case 0xFEFF:
        return "";
    case 0x20AC:
        return "EUR";
    case 0x2122:
        return "TM";
    default:
        return nullptr;
    }
}

} // namespace

TextFit fitText(const QString& text, CodePage cp)
{
    TextFit fit;
    const xb::CodePage engine = engineCodePage(cp);
    bool plain = true;
    for (const QChar c : text)
        plain = plain && c.unicode() < 0x80;
    if (plain) {
        fit.Text = text;
        return fit;
    }
    const QList<uint> points = text.toUcs4();
    fit.Text.reserve(text.size());
    for (const uint point : points) {
        const char32_t c = point;
        const QString one = QString::fromUcs4(&c, 1);
        if (Holds(c, engine)) {
            fit.Text += one;
            continue;
        }
        QString nearest;
        bool found = false;
        if (const char* n = Nearest(c)) {
            nearest = QString::fromLatin1(n);
            found = true;
        } else {
            // An accented letter the code page lacks: its letter, with the
            // accents the code page has.
            const QString parts = one.normalized(QString::NormalizationForm_D);
            const QList<uint> decomposed = parts.toUcs4();
            if (decomposed.size() > 1 && Holds(decomposed.front(), engine)) {
                const char32_t base = decomposed.front();
                nearest = QString::fromUcs4(&base, 1);
                found = true;
            }
        }
        if (!found) {
            fit.Text += one;
            if (!fit.Lost.contains(one))
                fit.Lost += one;
            continue;
        }
        fit.Text += nearest;
        if (!fit.Replaced.contains(one))
            fit.Replaced += one;
    }
    return fit;
}

QString storableText(const QString& text, CodePage cp, const QString& lostAs)
{
    const TextFit fit = fitText(text, cp);
    if (fit.Lost.isEmpty())
        return fit.Text;
    const QList<uint> lost = fit.Lost.toUcs4();
    QString out;
    out.reserve(fit.Text.size());
    for (const uint point : fit.Text.toUcs4()) {
        const char32_t c = point;
        out += lost.contains(point) ? lostAs : QString::fromUcs4(&c, 1);
    }
    return out;
}

std::string encodeText(const QString& text, CodePage cp, char replacement)
{
    return xb::fromUtf8(text.toStdString(), engineCodePage(cp), replacement);
}

std::string encodeValue(const QString& text, CodePage cp)
{
    return encodeText(fitText(text, cp).Text, cp);
}

QString decodeText(std::string_view bytes, CodePage cp)
{
    return QString::fromStdString(xb::toUtf8(bytes, engineCodePage(cp)));
}

QString quoteLiteral(const QString& text)
{
    // The delimiters are ASCII, so quoting the UTF-8 bytes quotes the characters.
    return QString::fromStdString(xb::quoteLiteral(text.toStdString()));
}

} // namespace zv::db

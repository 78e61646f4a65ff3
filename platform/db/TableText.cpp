#include "TableText.h"

#include "xbase/CodePage.h"
#include "xbase/Expression.h"

namespace zv::db {

namespace {

xb::CodePage engineCodePage(CodePage cp)
{
    return cp == CodePage::Cp850 ? xb::CodePage::Cp850 : xb::CodePage::Win1252;
}

} // namespace

std::string encodeText(const QString& text, CodePage cp, char replacement)
{
    return xb::fromUtf8(text.toStdString(), engineCodePage(cp), replacement);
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

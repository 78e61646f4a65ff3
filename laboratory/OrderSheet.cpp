#include "OrderSheet.h"


#include <utility>

namespace {

// A value as it goes into the page: escaped, its line breaks as "<br>".
QString Html(const QString& text)
{
    QString escaped = text.toHtmlEscaped();
    escaped.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    escaped.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return escaped.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

QString Lines(const QStringList& lines)
{
    QStringList out;
    for (const QString& line : lines)
        out << Html(line);
    return out.join(QStringLiteral("<br>"));
}

} // namespace

QString OrderSheetPlaceholder(const QString& name)
{
    return QStringLiteral("&lt;%=") + name + QStringLiteral("%&gt;");
}

QString FillOrderSheet(const QString& page, const TOrderSheet& s)
{
    const std::pair<const char*, QString> values[] = {
        {"oppdrag", QLatin1Char('(') + Html(s.CustomerCode) + QStringLiteral(")<br>") + Lines(s.CustomerLines)},
        {"leverand", QLatin1Char('(') + Html(s.SupplierCode) + QStringLiteral(")<br>") + Lines(s.SupplierLines)},
        {"ordrenr", Html(s.OrderNumber) + QStringLiteral("<BR>") + s.Printed.toString(QStringLiteral("dd.MM.yyyy"))},
        {"saksbeh", Html(s.CaseOfficer)},
        {"merket", Html(s.Marking)},
        {"merknader", Html(s.Remarks)},
        {"type", Html(s.SampleCategory)},
    };
    QString out = page;
    for (const auto& [name, value] : values)
        out.replace(OrderSheetPlaceholder(QString::fromLatin1(name)), value, Qt::CaseSensitive);
    return out;
}

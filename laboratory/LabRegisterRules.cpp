#include "LabRegisterRules.h"

namespace {

const TCodePair kTransferTypes[] = {
    {"D", "Diskett"},
    {"E", "E-mail"},
    {"N", "Nettverk"},
    {"F", "FTP"},
};

} // namespace

QString ReplyTextLine(const QString& kode)
{
    return kode.left(2);
}

QString ReplyTextColumn(const QString& kode)
{
    return kode.mid(2, 2);
}

QString ReplyTextWhole(const QString& tekst, const QString& diverse)
{
    if (diverse.trimmed().isEmpty()) return tekst.trimmed();
    QString whole = tekst.leftJustified(kReplyTextFirstPart, QLatin1Char(' '), true) + diverse;
    while (whole.endsWith(QLatin1Char(' '))) whole.chop(1);
    return whole;
}

std::span<const TCodePair> OnlineTransferTypes()
{
    return kTransferTypes;
}

QStringList OnlineAddressLines(const QString& remarks)
{
    QStringList out;
    QString text = remarks;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty()) out << line.trimmed();
    return out;
}

void CheckOnlineAddresses(const QString& name, const QString& remarks, TOnlineAddressCheck& check)
{
    const QString shown = SwapCommaName(name).trimmed();
    for (const QString& address : OnlineAddressLines(remarks))
        (ValidEmail(address) ? check.Approved : check.Faulty).push_back({shown, address});
}

QString OnlineAddressLine(const TOnlineAddress& address)
{
    return address.Name + QStringLiteral(" <") + address.Address + QLatin1Char('>');
}

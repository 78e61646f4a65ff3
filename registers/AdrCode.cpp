/*
 * Builds and proposes addressee codes. NormalisedRekv and AsksForCodeProposal read what the user
 * typed, ProposeRekv counts on from the last code, and CodesUsedUpText is shown when ProposeRekv
 * answers UsedUp.
 */
#include "AdrCode.h"

#include "db/TableText.h"

#include <string>

namespace {

constexpr char16_t kLastSerial = u'Å';

// The character that follows `c` in code page 850; nothing after the last one.
std::optional<QChar> NextInCodePage(QChar c)
{
    using zv::db::CodePage;
    const std::string bytes = zv::db::encodeText(QString(c), CodePage::Cp850);
    // A character outside the code page, or one at its last byte, has no successor.
    if (bytes.size() != 1 || static_cast<unsigned char>(bytes[0]) == 0xFF) return std::nullopt;
    const char next = static_cast<char>(static_cast<unsigned char>(bytes[0]) + 1);
    return zv::db::decodeText(std::string_view(&next, 1), CodePage::Cp850).at(0);
}

} // namespace

QString NormalisedRekv(const QString& typed)
{
    // Truncation is on, so "ab12345" becomes "AB1234" and "ab1" becomes "AB1   ".
    return typed.leftJustified(kRekvWidth, QLatin1Char(' '), true).toUpper();
}

bool AsksForCodeProposal(const QString& typed)
{
    // Surrounding blanks are ignored, so " AB12 " asks for a proposal.
    return typed.trimmed().size() == kRekvPrefixWidth;
}

TCodeProposal ProposeRekv(const QString& prefix, const std::optional<QString>& lastCode)
{
    const QString head = prefix.left(kRekvPrefixWidth).toUpper();
    if (!lastCode) return {TCodeProposal::Proposed, head + QStringLiteral("01")};
    const QString last = lastCode->leftJustified(kRekvWidth, QLatin1Char(' '));
    const QChar fifth = last.at(4);
    const QChar sixth = last.at(5);
    // Only the sixth character steps and the fifth is kept as it is, so "AB1201" gives "AB1202".
    const std::optional<QChar> next = NextInCodePage(sixth);
    if ((fifth == QChar(kLastSerial) && sixth == QChar(kLastSerial)) || !next)
        return {TCodeProposal::UsedUp, {}};
    return {TCodeProposal::Proposed, head + fifth + *next};
}

QString CodesUsedUpText(const QString& prefix)
{
    return QStringLiteral("Du har brukt opp alle kodene under ") + prefix +
           QStringLiteral(" og må velge en annen bransje eller kommunegruppe!");
}

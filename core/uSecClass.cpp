#include "uSecClass.h"

namespace {

// Rights byte of each digit, '0' first: 0-2 nothing, 3-4 read, then one more
// right per digit up to 9, which adds the system right.
constexpr std::array<uint8_t, 10> kDigitRights = {
    0x00, 0x00, 0x00,  // no access
    0x01, 0x01,        // read
    0x03,              // read, change
    0x07,              // read, change, create
    0x0F,              // read, change, create, delete
    0x1F,              // ... and status change
    0x3F,              // all, including system
};

// Fixed-width fields come padded with blanks; a name or code ends at its last
// character.
QString trimmedRight(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

} // namespace

std::optional<uint8_t> RightsOfDigit(QChar digit)
{
    if (digit < QLatin1Char('0') || digit > QLatin1Char('9'))
        return std::nullopt;
    return kDigitRights[size_t(digit.unicode() - '0')];
}

QChar RightsDigitAt(const QString& diverse, TKind kind)
{
    const int pos = kRightsDigitOffset + int(kind);
    if (pos >= diverse.size() || diverse.at(pos) == QLatin1Char(' '))
        return QLatin1Char('9');
    return diverse.at(pos);
}

QString StoredPassword(const QString& diverse)
{
    return diverse.left(kPasswordLength).toUpper().trimmed();
}

bool PasswordMatches(const QString& diverse, const QString& entry)
{
    return entry.trimmed().toUpper() == StoredPassword(diverse);
}

void ApplyLoginGrant(TSecClass& sec, const TLoginGrant& grant)
{
    sec.UserCode = trimmedRight(grant.Kode.left(3));
    sec.UserName = trimmedRight(grant.Tekst.left(30));
    sec.Rights.fill(0);
    sec.Rights[akSystem] = 0x3F;
    for (int k = 0; k < kKindCount; ++k) {
        const QChar digit = grant.Master ? QLatin1Char('9') : RightsDigitAt(grant.Diverse, TKind(k));
        if (const auto rights = RightsOfDigit(digit))
            sec.Rights[size_t(k)] = *rights;
    }
    if (!grant.UseLab)
        sec.Rights[akLab] = 0;
    if (!grant.UseMhv)
        sec.Rights[akMhv] = 0;
}

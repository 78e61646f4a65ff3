/*
 * Maps a user's per-area rights digits in DIVERSE to and from the ten-row level grid. kRows gives
 * each grid row its area and caption, and the three level tables run in parallel over the seven
 * columns. LevelColumn is the hinge: DecodeRights and EncodeRights both pass each digit through
 * it, so a stored digit shows, and is written back, as the highest level whose rights it fully
 * holds. ComposeDiverse then splices the digits between the password and the kept tail.
 */
#include "UserRights.h"

#include <array>

namespace zv::users {

namespace {

struct TGridRow {
    TKind area;
    const char* caption;
};

// Row order is the grid's order, and each area appears once, so GridRowOf finds at most one row.
constexpr std::array<TGridRow, kGridRows> kRows = {{
    {akSystem, " Systemansvar"},
    {akAdressat, " Adressater"},
    {akArkiv, " Arkiv"},
    {akLab, " Laboratorium"},
    {akForbruk, " Forbruk/Inventar"},
    {akSaksbeh, " Saksbehandler"},
    {akTabell, " Tabeller"},
    {akEndring, " Endring koder"},
    {akMerkantil, " Merkantil"},
    {akMhv, " MHV"},
}};

constexpr std::array<const char*, kLevelColumns> kLevels = {"Ingen", "Lese", "Endre", "Opprette", "Slette",
                                                           "Endre status", "System"};
// Parallel to kLevels: index c-1 holds column c's digit.
constexpr std::array<char, kLevelColumns> kLevelDigits = {'1', '3', '5', '6', '7', '8', '9'};
// The rights byte of each level column.
constexpr std::array<uint8_t, kLevelColumns> kLevelRights = {0x00, 0x01, 0x03, 0x07, 0x0F, 0x1F, 0x3F};

constexpr QChar kMark = QLatin1Char('#');

// True only for the laboratory row while the lab part is off, or the MHV row while MHV is off.
bool RowInactive(int row, bool labActive, bool mhvActive)
{
    return (kRows[size_t(row)].area == akLab && !labActive) || (kRows[size_t(row)].area == akMhv && !mhvActive);
}

// Linear search. It returns -1 for an area kRows does not list, and EncodeRights treats that as an
// area the grid does not show.
int GridRowOf(TKind area)
{
    for (int row = 0; row < kGridRows; ++row)
        if (kRows[size_t(row)].area == area) return row;
    return -1;
}

// The digit that gives an area what a stored character gives it at login.
QChar ExplicitDigit(QChar stored)
{
    // A blank is written as '9' and a character RightsOfDigit rejects as '0', so the saved digit
    // for such an area is always explicit.
    if (stored == QLatin1Char(' ')) return QLatin1Char('9');
    return RightsOfDigit(stored) ? stored : QLatin1Char('0');
}

} // namespace

TKind GridArea(int row)
{
    return kRows[size_t(row)].area;
}

QString GridCaption(int row, bool labActive, bool mhvActive)
{
    if (kRows[size_t(row)].area == akLab && !labActive) return QStringLiteral("LAB <inaktiv>");
    if (kRows[size_t(row)].area == akMhv && !mhvActive) return QStringLiteral("MHV <inaktiv>");
    return QString::fromLatin1(kRows[size_t(row)].caption);
}

QString LevelName(int column)
{
    // Columns out of range, 0 included, give an empty name.
    return column >= 1 && column <= kLevelColumns ? QString::fromLatin1(kLevels[size_t(column - 1)]) : QString();
}

QChar LevelDigit(int column)
{
    return column >= 1 && column <= kLevelColumns ? QLatin1Char(kLevelDigits[size_t(column - 1)]) : QLatin1Char('1');
}

int LevelColumn(QChar digit, TKind area)
{
    // '0' maps to column 0 (no column) before any rights lookup.
    if (digit == QLatin1Char('0')) return 0;
    // A blank is read as '9'.
    std::optional<uint8_t> rights = digit == QLatin1Char(' ') ? RightsOfDigit(QLatin1Char('9')) : RightsOfDigit(digit);
    // A character that is no digit leaves the area as the login starts it.
    if (!rights) rights = area == akSystem ? kLevelRights.back() : uint8_t(0);
    // Scans from the highest column down and takes the first column whose rights byte is wholly
    // contained in the rights. For example, rights 0x0B fail 0x3F, 0x1F, 0x0F and 0x07, then match
    // 0x03, giving column 3. Column 1's byte 0x00 matches any rights.
    for (int c = kLevelColumns; c >= 1; --c)
        if ((*rights & kLevelRights[size_t(c - 1)]) == kLevelRights[size_t(c - 1)]) return c;
    return 1;
}

QString DecodeRights(const QString& diverse, bool labActive, bool mhvActive)
{
    QString grid;
    for (int row = 0; row < kGridRows; ++row) {
        if (RowInactive(row, labActive, mhvActive)) {
            // An inactive row shows '0' whatever the record stores.
            grid += QLatin1Char('0');
            continue;
        }
        const TKind area = kRows[size_t(row)].area;
        // A stored digit comes back as its level column's own digit, so a round trip normalises
        // it.
        grid += LevelDigit(LevelColumn(RightsDigitAt(diverse, area), area));
    }
    return grid;
}

QString EncodeRights(const QString& grid, const QString& diverse, bool labActive, bool mhvActive)
{
    QString digits;
    // Walks every area in TKind order, so the result has one digit per area whatever the grid's
    // length.
    for (int k = 0; k < kKindCount; ++k) {
        const int row = GridRowOf(TKind(k));
        if (row < 0) {
            // Areas off the grid keep their stored digit, made explicit.
            digits += ExplicitDigit(RightsDigitAt(diverse, TKind(k)));
        } else if (RowInactive(row, labActive, mhvActive)) {
            digits += QLatin1Char('0');
        } else {
            // A grid too short to reach this row reads as '1'.
            const QChar d = row < grid.size() ? grid.at(row) : QLatin1Char('1');
            // Column 0 is raised to 1, so an active row holding '0' saves as column 1's digit.
            digits += LevelDigit(LevelColumn(d, TKind(k)) == 0 ? 1 : LevelColumn(d, TKind(k)));
        }
    }
    return digits;
}

QString NoRights()
{
    // One '1' per grid row, '1' being column 1's digit.
    return QString(kGridRows, QLatin1Char('1'));
}

QString ComposeDiverse(const QString& diverse, const std::optional<QString>& newPassword, const QString& rights12)
{
    // The stored value is padded or cut to kDiverseLength, so the password and tail below are
    // taken from a fixed-length string.
    const QString base = diverse.leftJustified(kDiverseLength, QLatin1Char(' '), true);
    // A new password is trimmed, upper-cased and padded or cut to kPasswordLength. Without one,
    // the stored password characters are kept as they are.
    const QString password = newPassword ? newPassword->trimmed().toUpper().leftJustified(kPasswordLength, QLatin1Char(' '), true)
                                         : base.left(kPasswordLength);
    // rights12 is padded with '0' or cut to kKindCount. The kept tail starts after the stored
    // rights digits, at kRightsDigitOffset + kKindCount.
    return password + rights12.leftJustified(kKindCount, QLatin1Char('0'), true) + base.mid(kRightsDigitOffset + kKindCount);
}

bool IsActiveName(const QString& name)
{
    return !name.contains(kMark);
}

QString ToggleActiveName(const QString& name)
{
    QString text = name.trimmed();
    const int at = int(text.indexOf(kMark));
    // Only the first '#' is removed. "Ola" becomes "Ola #", and "Ola #" becomes "Ola " and then
    // "Ola" after the final trim.
    if (at >= 0)
        text.remove(at, 1);
    else
        text += QStringLiteral(" #");
    return text.trimmed();
}

QString WithoutSecretFields(const QString& delta)
{
    // Splitting on carriage returns leaves an empty last part after a trailing '\r'. That part is
    // kept, so the join restores the '\r'. The DIVERSE test ignores case.
    QStringList lines = delta.split(QLatin1Char('\r'));
    lines.removeIf([](const QString& line) { return line.startsWith(QLatin1String("DIVERSE:"), Qt::CaseInsensitive); });
    return lines.join(QLatin1Char('\r'));
}

} // namespace zv::users

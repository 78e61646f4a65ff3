/*
 * Keeps a "÷" in front of NAVN and the AKTIV field in step. Each function takes a name and a flag
 * and returns the corrected value, and AKTIV is compared only after trimming spaces.
 */
#include "AdrActiveRule.h"

namespace {

const QString kYes = QStringLiteral("J");
const QString kNo = QStringLiteral("N");

} // namespace

bool HasInactiveMark(const QString& navn)
{
    return navn.startsWith(QChar(kInactiveMark));
}

TActiveState ActiveRuleAtSave(const TActiveState& state)
{
    TActiveState out = state;
    const QString aktiv = state.Aktiv.trimmed();
    if (HasInactiveMark(state.Navn)) {
        // Only the first character is dropped, so "÷Berg" with AKTIV "J" saves as "Berg".
        if (aktiv == kYes) out.Navn = state.Navn.mid(1);
    } else if (aktiv == kNo) {
        out.Aktiv = kYes;
    }
    return out;
}

QString NameForActiveBox(const QString& navn, bool ticked)
{
    if (navn.isEmpty()) return navn;
    if (ticked) return HasInactiveMark(navn) ? navn.mid(1) : navn;
    return HasInactiveMark(navn) ? navn : QChar(kInactiveMark) + navn;
}

bool ActiveBoxAgrees(const QString& navn, bool ticked)
{
    return HasInactiveMark(navn) != ticked;
}

std::optional<QString> RepairedAktiv(const TActiveState& state)
{
    const QString wanted = HasInactiveMark(state.Navn) ? kNo : kYes;
    if (state.Aktiv.trimmed() == wanted) return std::nullopt;
    return wanted;
}

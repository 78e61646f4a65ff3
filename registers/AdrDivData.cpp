#include "AdrDivData.h"

namespace {

// The characters a value writes at its slot; nothing for a combo without a
// chosen item. An emptied edit box writes blanks: what the user cleared is
// stored cleared.
bool SlotText(const TDivDataValue& v, QString& out)
{
    switch (v.kind) {
    case TDivDataValue::Edit:
    case TDivDataValue::Combo:
        if (v.text.isEmpty() && v.kind == TDivDataValue::Combo) return false;
        out = v.text.left(v.slot.Width).leftJustified(v.slot.Width, QLatin1Char(' '));
        return true;
    case TDivDataValue::Check:
        out = (v.ticked ? QStringLiteral("J") : QStringLiteral("N")).leftJustified(v.slot.Width, QLatin1Char(' '));
        return true;
    }
    return false;
}

} // namespace

QString UpdateDivData(const QString& current, const std::vector<TDivDataValue>& values)
{
    QString text = current.left(kDivDataWidth);
    for (const TDivDataValue& v : values) {
        if (v.slot.Position < 1 || v.slot.Width < 1 || v.slot.Position + v.slot.Width - 1 > kDivDataWidth) continue;
        QString part;
        if (!SlotText(v, part)) continue;
        const int end = v.slot.Position - 1 + v.slot.Width;
        if (text.size() < end) text = text.leftJustified(end, QLatin1Char(' '));
        text.replace(v.slot.Position - 1, v.slot.Width, part);
    }
    return text;
}

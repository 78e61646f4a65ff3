#include "LabCodeFields.h"

QString PackedPart(const QString& text, TPackedSlot slot)
{
    return text.mid(slot.From - 1, slot.Width);
}

QString WithPackedPart(const QString& text, TPackedSlot slot, const QString& value, int fieldWidth)
{
    QString packed = text.leftJustified(fieldWidth, QLatin1Char(' '), true);
    packed.replace(slot.From - 1, slot.Width, value.leftJustified(slot.Width, QLatin1Char(' '), true));
    return packed;
}

std::optional<int> TAnalysisCode::Price() const
{
    const QString text = PackedPart(plsu_, kPrice).trimmed();
    bool ok = false;
    const int kroner = text.toInt(&ok);
    if (text.isEmpty() || !ok)
        return std::nullopt;
    return kroner;
}

void TAnalysisCode::SetPrice(int kroner)
{
    const QString digits = QString::number(kroner);
    plsu_ = WithPackedPart(plsu_, kPrice, digits.right(kPrice.Width).rightJustified(kPrice.Width), kPlsuWidth);
}

TAnalysisSetup::TAnalysisSetup(const QString& tekst, const QString& plsu)
    : codes_(tekst.leftJustified(kTekstWidth, QLatin1Char(' '), true) + plsu)
{
}

QStringList TAnalysisSetup::AnalysisCodes() const
{
    QStringList codes;
    for (int i = 0; i < kMaxCodes; ++i) {
        const QString code = codes_.mid(i * kCodeWidth, kCodeWidth).trimmed();
        if (code.isEmpty())
            break;
        codes << code;
    }
    return codes;
}

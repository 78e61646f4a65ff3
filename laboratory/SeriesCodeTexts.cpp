#include "SeriesCodeTexts.h"

#include "SeriesAnswerFormat.h"
#include "zvDmLabOppslag.h"

#include "core/FieldRules.h"

#include "core/uGlobals.h"

namespace {

constexpr int kCodeWidth = 6;

QString Looked(const zv::db::MemDataSet* codes, const QString& code, const char* field)
{
    if (!codes || !codes->active() || code.trimmed().isEmpty())
        return {};
    return codes->lookup({QStringLiteral("kode")}, {PadRight(code.trimmed(), kCodeWidth)}, QString::fromLatin1(field))
        .toString();
}

} // namespace

TAnalysisInfo AnalysisInfo(const QString& code)
{
    TAnalysisInfo info;
    if (!dmLabOppslag || code.trimmed().isEmpty())
        return info;
    const zv::db::MemDataSet* analyses = dmLabOppslag->cdsAnalyser;
    const QVariant text = analyses && analyses->active()
                              ? analyses->lookup({QStringLiteral("kode")}, {PadRight(code.trimmed(), kCodeWidth)},
                                                 QStringLiteral("tekst"))
                              : QVariant();
    if (text.isNull())
        return info;
    info.Found = true;
    info.Text = text.toString().trimmed();
    info.Unit = Looked(analyses, code, "benevning").trimmed();
    info.Format = Looked(analyses, code, "format");
    info.Detection = Looked(analyses, code, "deteksjon");
    return info;
}

QString MaterialTextOfCode(const QString& code)
{
    return dmLabOppslag ? Looked(dmLabOppslag->cdsMaterialer, code, "tekst").trimmed() : QString();
}

void InstallSeriesAnswerRule()
{
    SetAnswerRule([](const QString& code, const QString& typed, int width, QString& refusal) -> std::optional<QString> {
        // Without the lookups of the run there is no format to hold it to.
        if (!dmLabOppslag) return typed;
        const TAnalysisInfo info = AnalysisInfo(code);
        const QString format = info.Found ? info.Format : QString();
        const std::optional<QString> stored = TSeriesAnswerFormat(format, width).Stored(typed);
        if (!stored) {
            refusal = QStringLiteral("Svaret ") + typed.trimmed() + QStringLiteral(" passer ikke til formatet ") +
                      format.trimmed() + QStringLiteral(" for analyse ") + code.trimmed() + QLatin1Char('.');
        }
        return stored;
    });
}

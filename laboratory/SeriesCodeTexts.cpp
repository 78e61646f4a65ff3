#include "SeriesCodeTexts.h"

#include "zvDmLabOppslag.h"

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

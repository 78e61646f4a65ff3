/*
 * Judges a result against its history. The window creates the history module, and Deviation has
 * that module build the rows for the sample, then passes their answers, with the new one, to
 * ResultTrend. The static ResultDeviation does the same through a temporary window.
 */
#include "frmLabTrend.h"

#include "LabTrendRules.h"
#include "zvdmLabTrend.h"

#include "core/uTraceList.h"

TfrmLabTrend::TfrmLabTrend(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmLabTrend"));
    setWindowTitle(QStringLiteral("Historikk"));
    module_ = new TdmLabTrend(this);
    module_->DoCreate();
}

TfrmLabTrend::~TfrmLabTrend() = default;

double TfrmLabTrend::Deviation(const QString& key, const QString& analysisCode, double& average, const QString& answer)
{
    average = -1;
    try {
        // The key is cut at 2, 6 and 9 characters; a shorter key gives shorter or empty parts.
        module_->BuildHistory(key.mid(0, 2), key.mid(2, 4), analysisCode, key.mid(6, 3));
        QStringList history;
        for (const THistoryRow& row : module_->History)
            history << row.Svar;
        const TTrendResult result = ResultTrend(history, answer);
        average = result.Average;
        return result.Deviation;
    } catch (const std::exception& e) {
        TraceFailure(QStringLiteral("TfrmLabTrend.ResultDeviation ") + key, e);
        average = -1;
        return -1;
    }
}

double TfrmLabTrend::ResultDeviation(const QString& key, const QString& analysisCode, double& average,
                                     const QString& answer)
{
    average = -1;
    try {
        // The window and its module live for this call only, and a failure while creating them is
        // caught here.
        TfrmLabTrend window;
        return window.Deviation(key, analysisCode, average, answer);
    } catch (const std::exception& e) {
        TraceFailure(QStringLiteral("TfrmLabTrend.ResultDeviation ") + key, e);
        return -1;
    }
}

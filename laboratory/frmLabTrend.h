// TfrmLabTrend ("Historikk"): the owner of the history module TdmLabTrend and
// the computation that judges a new laboratory result against the history
// of its analysis (LabTrendRules.h). The window is never shown; the work
// list's validation keeps one for a whole run, and ResultDeviation makes and
// frees one for a single result.
#pragma once

#include <QString>
#include <QWidget>

class TdmLabTrend;

class TfrmLabTrend : public QWidget {
    Q_OBJECT
public:
    explicit TfrmLabTrend(QWidget* parent = nullptr);
    ~TfrmLabTrend() override;

    TdmLabTrend* Module() const { return module_; }

    // The deviation in percent of `answer` from the average of the earlier
    // positive results of `analysisCode` for the sample `key` (PAAR + JRNLNR
    // + PRVNR, nine characters as stored); `average` gets that average. Both
    // are -1 when there is no history to compare with; any failure on the way
    // gives -1 (traced).
    double Deviation(const QString& key, const QString& analysisCode, double& average, const QString& answer);

    // The same through a hidden window of its own.
    static double ResultDeviation(const QString& key, const QString& analysisCode, double& average,
                                  const QString& answer);

private:
    TdmLabTrend* module_ = nullptr;
};

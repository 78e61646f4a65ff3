// TfrmDlgOverforing ("Lab-rapporter"): the dialog of the main window's
// "Overføring av besvarte". It counts the series in work, and "Start" runs
// the transfer (TLabTransfer), showing its steps; the run's log is saved in
// the program's temporary folder under a name of this workstation and
// process (TransferLogName) and opened, whatever happened in the run.
#pragma once

#include "framework/uDlgBase.h"

#include <QStringList>

#include <memory>

class QCheckBox;
class QLabel;
class QProgressBar;
class TdmOverforing;

class TfrmDlgOverforing : public TfrmDlgBase {
    Q_OBJECT
public:
    explicit TfrmDlgOverforing(QWidget* parent = nullptr);
    ~TfrmDlgOverforing() override;

    // "Start".
    void TransferAnswered();
    // The path of the last run's log.
    QString LogPath() const { return logPath_; }
    const QStringList& LogLines() const { return log_; }
    // "overf-<computer>-<process>.txt": two runs on one folder, or two
    // users of one machine, never write one log.
    static QString TransferLogName();

private:
    void UpdateCount();
    void SaveLog();

    TdmOverforing* module_ = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* lblAntall = nullptr;
    QLabel* lblMin = nullptr;
    QLabel* pnlWait = nullptr;
    QCheckBox* cbTaMedSiste = nullptr;
    QCheckBox* cbPreview = nullptr;
    QProgressBar* pgStatus = nullptr;
    QProgressBar* pgMin = nullptr;
    QStringList log_;
    QString logPath_;
};

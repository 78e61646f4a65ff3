// TfrmGauge: the progress window of long work. Callers either set its caption,
// labels and bar themselves, or hand it to the table engine, which reports
// progress as negative key codes (minus the percentage done). The window shows
// itself on the first report and hides at 100 percent; its creator frees it.
#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;

class TfrmGauge : public QDialog {
    Q_OBJECT
public:
    explicit TfrmGauge(QWidget* parent = nullptr);

    // The progress protocol of the engine's gauge hook: a 16-bit key code with
    // any of the bits 0x7000 is a progress report (minus the percentage done).
    // Returns true and sets `key` to 0 when the key was such a report; ordinary
    // keys are left untouched.
    bool FormKeyDown(int& key);
    // A progress report of `percent` (1 to 100) by a direct call.
    void ReportProgress(int percent);
    // Shows `percent` in the bar and the labels without showing or hiding the
    // window (callers that drive the window themselves).
    void SetPercent(int percent);

    // Text that a progress report puts into Label1.
    QString StatusText;
    // Set by "Avbryt"; callers poll it between steps and stop their loop.
    bool Cancelled = false;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QProgressBar* Gauge1 = nullptr;
    QPushButton* bCancel = nullptr;

private:
    void FormCreate();
    void bCancelClick();
};

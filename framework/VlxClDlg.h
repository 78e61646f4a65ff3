// TFVlxCalDlg: the calendar dialog of the date edits: month and year steps
// (held down they repeat), month and year choosers, "I dag", OK and Avbryt.
#pragma once

#include "VlxCalendar.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

class TFVlxCalDlg : public QDialog {
    Q_OBJECT
public:
    explicit TFVlxCalDlg(QWidget* parent = nullptr);

    TVlxCalendar* Kal = nullptr;
    QToolButton* MndPrior = nullptr;   // Tag 1
    QToolButton* MndNext = nullptr;    // Tag 2
    QToolButton* YearPrior = nullptr;  // Tag 3
    QToolButton* YearNext = nullptr;   // Tag 4
    QComboBox* MndCombo = nullptr;
    QComboBox* YearCombo = nullptr;
    QLineEdit* YearEdit = nullptr;
    QPushButton* btnToday = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    // One step of the buttons by their tag (1 prior month .. 4 next year).
    void Step(int tag);
    // Keeps the day inside month M of year Y, then moves there.
    void SetYearMonth(int year, int month);
    void YearTextChanged(const QString& text);

private:
    void FillYears();
    void KalChange();
    QToolButton* stepButton(const QString& text, const QString& hint, int tag);
    bool syncing_ = false;
};

// TfrAnalyse: one analysis row of a series sample in the sample window: the
// analysis code (picked among the laboratory's analyses), its text and unit,
// the answer typed under the analysis' number format, and what the answer
// means ("Påvist", 12+3 written out) or a warning when it lies below the
// analysis' detection limit. The row's Tag is the number of its fields
// (11 for AN11 and SV11).
//
// In the answer, Enter, Down and Tab go to the next row's answer, Up to the
// one above, Shift+Tab to the row's own code; the window moves the focus.
#pragma once

#include <QFrame>

#include <functional>

class QLabel;
class TDBMaskEdit;
class TVxDbLookUp;

namespace zv::db {
class DataSource;
}

class TfrAnalyse : public QFrame {
    Q_OBJECT
public:
    TfrAnalyse(int tag, zv::db::DataSource* source, QWidget* parent = nullptr);

    int Tag() const { return tag_; }
    TVxDbLookUp* edAnalyse = nullptr;
    TDBMaskEdit* edSvar = nullptr;

    // The answer's text and warning as shown.
    QString InfoText() const;
    bool WarningShown() const;
    QString AnalysisText() const;

    // Asked of the window: move the focus to the answer of the row with Tag
    // `tag` (nothing when there is none).
    std::function<void(int tag)> FocusAnswer;
    // The row became the current one.
    std::function<void(int tag)> Entered;

    // Reads the analysis again (after its code changed) and the answer's meaning.
    void AnalysisChanged();
    void AnswerChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void SetCurrent(bool on);

    int tag_;
    QLabel* lblAnalyse = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* lblInfo = nullptr;
    QString detection_;
};

// TfrmEdtTsnLabAnalyser ("Analyser og svar"): the record window of one
// analysis of a sample, over TdmEdtTsnLabAnalyser. The analysis is chosen
// among the laboratory's analysis codes; the answer is typed through the
// mask of the analysis's number format ("Svar:", in capitals), and the
// result, date and the user who entered it follow from the answer when the
// analysis is saved. A decimal comma is stored as a point. The tab
// "Originale analysedata" shows the analysis as the laboratory delivered it.
#pragma once

#include "framework/uFrmEdit.h"

class QLabel;
class QLineEdit;
class QTabWidget;
class TDBMaskEdit;
class TDBVlxComboBox;
class TDBVlxKalDLG;
class TVlxComboBox;
class TVxDbLookUp;
class TdmEdtTsnLabAnalyser;

class TfrmEdtTsnLabAnalyser : public TfrmEdit {
    Q_OBJECT
public:
    explicit TfrmEdtTsnLabAnalyser(QWidget* owner = nullptr);

    TdmEdtTsnLabAnalyser* Module() const { return module_; }

    bool Validate() override;
    bool Save() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateModule();
    void CreatePages();
    // Entering the answer: the record is edited and the answer takes the
    // number format of the chosen analysis.
    void AnswerEnter();
    // The answer is typed under the format of the analysis the record names.
    void ShowAnswerFormat();
    void ShowLabOrigin();

    TdmEdtTsnLabAnalyser* module_ = nullptr;
    QTabWidget* pcAnalyse = nullptr;
    QWidget* tsOriginal = nullptr;
    TVlxComboBox* cbAnalyse = nullptr;
    TDBMaskEdit* dbeSvar = nullptr;
    QLineEdit* dbeResultat = nullptr;
    QLineEdit* dbeBenevn = nullptr;
    TDBVlxKalDLG* dbkDato = nullptr;
    TVxDbLookUp* vxUtfortAv = nullptr;
    QLabel* lblOriginal = nullptr;
};

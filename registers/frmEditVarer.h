// TfrmEditVarer ("Varer"): the record window of an invoice line, over
// TdmEdtVarer. The article box fills price, account and the tax flag from
// the article catalogue; quantity, price, discount and the tax flag compute
// the line's net, tax and gross at once, at the rate of value added tax of
// Faktura.ini. A line with tax is neither computed nor saved while the
// settings hold no usable rate: the user is told so. Each saved line totals
// its invoice.
#pragma once

#include "framework/uFrmEdit.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class TdmEdtVarer;

class TfrmEditVarer : public TfrmEdit {
    Q_OBJECT
public:
    explicit TfrmEditVarer(QWidget* owner = nullptr);
    ~TfrmEditVarer() override;

    static constexpr int kHelpContext = 8320;

    TdmEdtVarer* Module() const { return module_; }

    // The article of row `row` of the article box was chosen.
    void ArticleChosen(int row);
    // The line's amounts from what it holds now (while it is edited).
    void ComputeLine();

    bool Validate() override;

private:
    void CreateModule();
    void CreateControls();
    void FillArticles();
    void FillAccounts();

    TdmEdtVarer* module_ = nullptr;
    QLabel* lblFakNr = nullptr;
    QComboBox* cbVare = nullptr;
    QLineEdit* edAntall = nullptr;
    QLineEdit* edBelop = nullptr;
    QLineEdit* edRabatt = nullptr;
    QCheckBox* cbMva = nullptr;
    QLineEdit* dbeMva = nullptr;
    QLineEdit* dbeSum = nullptr;
    QLineEdit* dbeEndsum = nullptr;
    QComboBox* cbKonto = nullptr;
    bool vatRateTold_ = false;
};

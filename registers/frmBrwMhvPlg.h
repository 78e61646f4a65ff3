// TfrmBrwMhvPlg ("Pålegg/vedtak"): the orders and decisions of an
// inspection, a list over TdmBrwMhvPlg embedded in the inspection windows'
// tab "Pålegg/vedtak" under the relation TSNID. Its rows open TfrmEdtMhvPlg.
// An order that is still open (no result date) is drawn in red in every
// column. Printed while docked, the list takes the caption of its panel.
#pragma once

#include "framework/uFrmBrowse.h"

class TdmBrwMhvPlg;

class TfrmBrwMhvPlg : public TfrmBrowse {
    Q_OBJECT
public:
    explicit TfrmBrwMhvPlg(QWidget* parent = nullptr);

    static constexpr int kHelpContext = 8070;

    TdmBrwMhvPlg* Module() const;
    void PrintList() override;
};

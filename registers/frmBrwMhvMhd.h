// TfrmBrwMhvMhd ("Undersøkelser"): the findings of an inspection, a list over
// TdmBrwMhvMhd embedded in the inspection windows' tab "Undersøkelser" under
// the relation TSNID. Its rows open TfrmEdtMhvMhd. Printed while docked, the
// list takes the caption of its panel.
#pragma once

#include "framework/uFrmBrowse.h"

class TdmBrwMhvMhd;

class TfrmBrwMhvMhd : public TfrmBrowse {
    Q_OBJECT
public:
    explicit TfrmBrwMhvMhd(QWidget* parent = nullptr);

    static constexpr int kHelpContext = 8030;

    TdmBrwMhvMhd* Module() const;
    void PrintList() override;
};

// TfrmBrwUnderenheter ("Underenheter"): the sub-units of a business, a list
// over TdmBrwUnderenhet embedded in the addressee windows under the relation
// VIRID. Its rows open TfrmEdtUnderenhet.
#pragma once

#include "framework/uFrmBrowse.h"

class TdmBrwUnderenhet;

class TfrmBrwUnderenheter : public TfrmBrowse {
    Q_OBJECT
public:
    explicit TfrmBrwUnderenheter(QWidget* parent = nullptr);

    static constexpr int kHelpContext = 2040;

    TdmBrwUnderenhet* Module() const;
};

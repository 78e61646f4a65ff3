// TfrmBrwVarer ("Varer"): the lines of an invoice, over TdmbrwVarer, on the
// tab "Varer" of the invoice windows (tied by FID, so a new line belongs to
// the invoice on screen). Its rows open TfrmEditVarer.
#pragma once

#include "framework/uFrmBrowse.h"

class TdmbrwVarer;

class TfrmBrwVarer : public TfrmBrowse {
    Q_OBJECT
public:
    explicit TfrmBrwVarer(QWidget* parent = nullptr);

    static constexpr int kHelpContext = 8310;

    TdmbrwVarer* Module() const;
};

// TfrmBrwKopier ("Kopi til"): the copy recipients of an archive card, a list
// docked on the card window's tab "Kopi til...", tied to the card by
// AAR+JRNLNR; a new row gets the card's AAR and JRNLNR. Each row shows the
// addressee's code, name and visiting address; a row opens TfrmEdtKopier.
#pragma once

#include "framework/uFrmBrowse.h"

class TdmBrwKopier;

class TfrmBrwKopier : public TfrmBrowse {
    Q_OBJECT
public:
    explicit TfrmBrwKopier(QWidget* parent = nullptr);

    TdmBrwKopier* Module() const;
};

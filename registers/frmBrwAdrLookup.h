// TbrwAdrLookup ("Adressater"): a plain list of addressees, embedded in the
// addressee windows for the addressee an addressee is attached to and for the
// addressees attached to it. Its rows open the addressee record window.
#pragma once

#include "framework/uFrmBrowse.h"

class TbrwAdrLookup : public TfrmBrowse {
    Q_OBJECT
public:
    explicit TbrwAdrLookup(QWidget* parent = nullptr);
};

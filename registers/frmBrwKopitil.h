// TbrwKopitil ("Kopitil adressater"): the addressees that get a copy of the
// letters to an addressee, embedded in the addressee windows under the
// relation REKV. Its rows open TfrmEdtKopitil.
#pragma once

#include "framework/uFrmBrowse.h"

class TbrwKopitil : public TfrmBrowse {
    Q_OBJECT
public:
    explicit TbrwKopitil(QWidget* parent = nullptr);
};

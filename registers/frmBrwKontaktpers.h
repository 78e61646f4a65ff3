// TfrmBrwKontaktpers ("Kontaktpersoner"): an addressee's contact persons,
// embedded in the addressee windows under the relation REKV. Its rows open
// TfrmEdtKontaktpers.
#pragma once

#include "framework/uFrmBrowse.h"

class TfrmBrwKontaktpers : public TfrmBrowse {
    Q_OBJECT
public:
    explicit TfrmBrwKontaktpers(QWidget* parent = nullptr);

    static constexpr int kHelpContext = 2030;
};

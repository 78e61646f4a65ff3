// TfrmEdtKopier ("Kopier"): one copy recipient of an archive card: the
// addressee, found by code (typed in place) or by name, stored by its
// internal id.
#pragma once

#include "framework/uFrmEdit.h"

class TVxDbLookUp;
class TdmEdtKopier;

class TfrmEdtKopier : public TfrmEdit {
    Q_OBJECT
public:
    explicit TfrmEdtKopier(QWidget* owner = nullptr);

    TdmEdtKopier* Module() const { return module_; }

private:
    TdmEdtKopier* module_ = nullptr;
    TVxDbLookUp* edKopiTil = nullptr;
};

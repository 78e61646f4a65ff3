// TfrmBrwAvtaler ("Avtaler"): an addressee's appointments, embedded in the
// addressee windows under the relation VIRID. The list has no record window.
// Times that do not run forward show red, past dates blue, and the user's
// own appointments bold.
#pragma once

#include "framework/uFrmBrowse.h"

class TfrmBrwAvtaler : public TfrmBrowse {
    Q_OBJECT
public:
    explicit TfrmBrwAvtaler(QWidget* parent = nullptr);
};

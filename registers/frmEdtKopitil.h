// TfrmEdtKopitil ("Kopi til"): the record window of a copy-to addressee,
// over TdmEdtKopitil: who gets the copy, and whether it goes with laboratory
// letters and with inspection letters.
#pragma once

#include "framework/uFrmEdit.h"

class TfrmEdtKopitil : public TfrmEdit {
    Q_OBJECT
public:
    explicit TfrmEdtKopitil(QWidget* owner = nullptr);
};

// TfrmEdtBransjer ("Bransjer"): the record window of a trade, over
// TdmEdtBransjer: its code and text, its inspection class (offered with the
// class's inspection interval) and its standard case officer.
#pragma once

#include "framework/uFrmEdit.h"

class TfrmEdtBransjer : public TfrmEdit {
    Q_OBJECT
public:
    explicit TfrmEdtBransjer(QWidget* owner = nullptr);

    static constexpr int kHelpContext = 2050;
};

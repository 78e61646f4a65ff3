// TfrmEdtMhvMhd ("Undersøkelse"): the record window of a finding of an
// inspection, over TdmEdtMhvMhd. Opened from the findings list of an
// inspection, whose relation gives a new finding its inspection.
//
// The examination code is looked up among the code table's examinations
// (kind "H"); choosing a code on a new finding fills the unit with the
// code's short text, on an existing finding the unit stays as it is.
#pragma once

#include "framework/uFrmEdit.h"

class QLineEdit;
class QPlainTextEdit;
class TDBVlxKalDLG;
class TdmEdtMhvMhd;
class TVxDbLookUp;

class TfrmEdtMhvMhd : public TfrmEdit {
    Q_OBJECT
public:
    explicit TfrmEdtMhvMhd(QWidget* owner = nullptr);

    static constexpr int kHelpContext = 8040;

    TdmEdtMhvMhd* Module() const { return module_; }

private:
    void CreateModule();
    void CreateControls();
    // Leaving the code: a new finding takes the code's unit.
    void KodeExit();

    TdmEdtMhvMhd* module_ = nullptr;
    TVxDbLookUp* vxKode = nullptr;
    QLineEdit* dbeSvar = nullptr;
    QLineEdit* dbeBenevn = nullptr;
    TDBVlxKalDLG* dbkDato = nullptr;
    TVxDbLookUp* vxUtfortAv = nullptr;
    QLineEdit* dbeGjelder = nullptr;
    QPlainTextEdit* mmMerknad = nullptr;
};

// TfrmEdtKontakter ("Kontakter"): the record window of an entry of the
// contact log, over TdmEdtKontakter. The boxes under "Varsling:" say in which
// areas the entry pops up as a reminder (the letters of POPUP); each shows
// for a user who may read that area.
#pragma once

#include "framework/uFrmEdit.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TDBVlxComboBox;
class TDBVlxKalDLG;
class TdmEdtKontakter;
class TVxDbLookUp;

class TfrmEdtKontakter : public TfrmEdit {
    Q_OBJECT
public:
    explicit TfrmEdtKontakter(QWidget* owner = nullptr);
    ~TfrmEdtKontakter() override;

    static constexpr int kHelpContext = 2080;

    TdmEdtKontakter* Module() const { return module_; }
    void PrintRecord() override;

private:
    void CreateModule();
    void CreateControls();
    void ShowPopup();
    void PopupClicked(QCheckBox* box, bool on);

    TdmEdtKontakter* module_ = nullptr;
    TVxDbLookUp* vxRekv = nullptr;
    QLabel* lblNr = nullptr;
    TDBVlxComboBox* cboType = nullptr;
    QLineEdit* dbeKontakt = nullptr;
    TDBVlxKalDLG* dbkDato = nullptr;
    QLineEdit* dbeKlokken = nullptr;
    TVxDbLookUp* vxSaksbeh = nullptr;
    TDBVlxComboBox* cboStatus = nullptr;
    QCheckBox* cbLab = nullptr;
    QCheckBox* cbBedrift = nullptr;
    QCheckBox* cbArkiv = nullptr;
    QPlainTextEdit* mmMerknad = nullptr;
};

// TfrmEditStatus ("Rediger status"): the record window of a status record of
// a business or one of its sub-units, over TdmEditStatus. Opened from the
// status list, on its own or on the addressee windows' tab "Status", whose
// relation gives a new record its addressee.
#pragma once

#include "framework/uFrmEdit.h"

class QFormLayout;
class QPlainTextEdit;
class TDBVlxComboBox;
class TDBVlxKalDLG;
class TdmEditStatus;
class TVxDbLookUp;

class TfrmEditStatus : public TfrmEdit {
    Q_OBJECT
public:
    explicit TfrmEditStatus(QWidget* owner = nullptr);

    static constexpr int kHelpContext = 7030;

    TdmEditStatus* Module() const { return module_; }
    bool Validate() override;
    void PrintRecord() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CreateModule();
    void CreateControls();
    // The sub-unit choice lists the addressee's sub-units.
    void FillSubUnits();
    // Another record: the choice lists its addressee's sub-units, and the
    // line shows or hides.
    void FollowRecord();
    // The sub-unit line shows only on a sub-unit's record (UEHID set).
    void ShowSubUnitLine();

    TdmEditStatus* module_ = nullptr;
    TVxDbLookUp* vxRekv = nullptr;
    TDBVlxComboBox* cboUehid = nullptr;
    QFormLayout* form_ = nullptr;
    // The addressee whose sub-units the choice lists.
    QString unitsOf_;
    TDBVlxKalDLG* dbkDato = nullptr;
    TDBVlxKalDLG* dbkGodkjTil = nullptr;
    TDBVlxComboBox* cboStatus = nullptr;
    TVxDbLookUp* vxSaksbeh = nullptr;
    QPlainTextEdit* mmMerknad = nullptr;
};

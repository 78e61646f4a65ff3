// TfrmEdtUnderenhet ("Underenheter"): the record window of a sub-unit of a
// business, over TdmEdtUnderenhet. The sub-unit belongs to the addressee it
// was created under (its lookup stays disabled); its trade is chosen when it
// is created and must differ from the addressee's main trade and from the
// trades of its other sub-units. The page "Status" keeps the sub-unit's own
// status records, once the sub-unit is saved.
//
// The sub-unit's officer field holds two characters: a longer user code is
// refused with a message rather than cut.
#pragma once

#include "framework/uFrmEdit.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class TDBVlxComboBox;
class TDBVlxKalDLG;
class TdmEdtUnderenhet;
class TVxDbLookUp;
class TVxLookUp;

namespace zv::db {
class DataSource;
class GridModel;
}

class TfrmEdtUnderenhet : public TfrmEdit {
    Q_OBJECT
public:
    explicit TfrmEdtUnderenhet(QWidget* owner = nullptr);
    ~TfrmEdtUnderenhet() override;

    static constexpr int kHelpContext = 2041;
    static constexpr int kOfficerWidth = 2;

    TdmEdtUnderenhet* Module() const { return module_; }
    bool Validate() override;
    void CheckSave() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CreateModule();
    void CreateControls();
    QWidget* CreateStatusPage();
    // Leaving the trade with no officer: the trade's standard officer.
    void BransjeExit();
    void ShowMainTrade();
    void ShowOfficer();
    bool OfficerTooLong() const;
    void OfficerExit();
    void UpdateStatusButtons();
    void PageChanging(int index);
    void NewStatus();
    void SaveStatus();
    void CancelStatus();
    void DeleteStatus();

    TdmEdtUnderenhet* module_ = nullptr;
    zv::db::DataSource* dsoStatus = nullptr;
    zv::db::GridModel* statusModel_ = nullptr;
    TVxDbLookUp* vxVirid = nullptr;
    QLineEdit* dbeNavn = nullptr;
    TVxDbLookUp* vxBransje = nullptr;
    QLabel* lblHovedbransje = nullptr;
    TVxLookUp* vxSaksbeh = nullptr;
    QTabWidget* pages = nullptr;
    QPlainTextEdit* mmMerknad = nullptr;
    QTableView* grdStatus = nullptr;
    TDBVlxComboBox* cboStatus = nullptr;
    TDBVlxKalDLG* dbkDato = nullptr;
    TDBVlxKalDLG* dbkGodkjTil = nullptr;
    QPushButton* btnNy = nullptr;
    QPushButton* btnLagre = nullptr;
    QPushButton* btnAvbryt = nullptr;
    QPushButton* btnSlett = nullptr;
    int currentPage_ = 0;
};

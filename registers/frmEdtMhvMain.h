// TfrmEdtMhvMain ("MHV-Tilsyn"): the record window of an inspection, over
// TdmEdtMhv. Above, the inspection's fields: the inspected addressee (sought
// by code or name), date, kind, area, the company's representative, case
// officer, project and sub-unit (one of the addressee's sub-units). Below,
// the tabs: the remarks, and the lists tied to the inspection by TSNID
// (orders and decisions, findings, documents) or by LINKID (the laboratory's
// samples and orders, with the window's Tag 3, inspections). A list tab is
// made the first time it shows, once the mouse has been over the tabs.
//
// An inspection is saved only with its addressee, kind, date and case
// officer; its tabs cannot be entered while it is being edited or inserted.
// "Tilordne prøver" links laboratory samples to it; "Flett dokument" writes
// an archived document for it (the archive's document merge); "Skriv ut"
// shows its record page.
#pragma once

#include "framework/uFrmEdit.h"

class QAction;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class TDBVlxComboBox;
class TDBVlxKalDLG;
class TdmEdtMhv;
class TListTabs;
class TVxDbLookUp;

class TfrmEdtMhvMain : public TfrmEdit {
    Q_OBJECT
public:
    explicit TfrmEdtMhvMain(QWidget* owner = nullptr);
    ~TfrmEdtMhvMain() override;

    static constexpr int kHelpContext = 8020;

    TdmEdtMhv* Module() const { return module_; }
    // The tabs and their lists, for the windows that look at the record
    // window (tests among them).
    TListTabs* Tabs() const { return tabs_; }

    // "Tilordne prøver" for the inspection on screen.
    void AssignSamples();
    // "Flett dokument" for the inspection on screen.
    void MergeDocument();

    bool Validate() override;
    void PrintRecord() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateModule();
    QWidget* CreateFields();
    void CreatePages();
    void ConnectBehaviour();

    void AdressatExit();
    void FillSubUnits();
    void ShowPanelCaptions();
    void OnLink(class TfrmBrowse* child, const QString& key);
    void UpdateMergeAction();
    bool RefusesTabChange(int index);

    TdmEdtMhv* module_ = nullptr;
    zv::db::DataSource* dsoUeh = nullptr;
    TVxDbLookUp* edAdressat = nullptr;
    TDBVlxKalDLG* dbkalTilsynsDato = nullptr;
    TDBVlxComboBox* dbcGjelder = nullptr;
    QLineEdit* dbeOmrade = nullptr;
    QLineEdit* dbeRep = nullptr;
    TVxDbLookUp* edSaksbeh = nullptr;
    TVxDbLookUp* edProsjekt = nullptr;
    TDBVlxComboBox* dbcUnderenh = nullptr;
    QTabWidget* PageControl1 = nullptr;
    TListTabs* tabs_ = nullptr;
    QPlainTextEdit* mmMerknad = nullptr;
    QAction* acProver = nullptr;
    QAction* acFlett = nullptr;
    QString subUnitsOf_;
};

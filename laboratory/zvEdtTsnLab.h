// TfrmEdtTsnLab ("Prøver"): the record window of an inspection sample, over
// TdmEdtTsnLab. It takes its record kind from its owner's Tag (a list of
// MHV samples makes new samples of that kind). The sample's place and
// addressee stand in "Virksomhet/prøvested", with the laboratory, journal
// number, sample number and kind; its material, dates, reference, marking,
// sampling place and the reader in "Prøveinfo". The tabs:
//
//   "&Merknader"                  the remarks
//   "&Undersøkelser"              the sample's analyses (docked as
//                                 "frmBrwLabAnalyser", tied by PRVID) and, for
//                                 the kinds that are assessed, the assessment
//   "Originale laboratoriedata"   the sample as the laboratory delivered it
//
// A sample is saved only with a place and a material. When a saved sample's
// assessment changed, the window offers to give the whole series the same
// assessment. "&Generere" makes a copy of the sample, taken the same day,
// with the same analyses.
#pragma once

#include "framework/uFrmEdit.h"

#include <array>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class TDBVlxComboBox;
class TDBVlxKalDLG;
class TVlxComboBox;
class TListTabs;
class TVxDbLookUp;
class TdmEdtTsnLab;
struct TSampleAssessment;

class TfrmEdtTsnLab : public TfrmEdit {
    Q_OBJECT
public:
    explicit TfrmEdtTsnLab(QWidget* owner = nullptr);
    ~TfrmEdtTsnLab() override;

    TdmEdtTsnLab* Module() const { return module_; }

    // ---- overrides of the record base
    bool Validate() override;
    bool Save() override;

    // "&Generere": a copy of the sample taken on the same day, stored, with
    // a row for each of the sample's analyses; left in edit.
    uint32_t GenerateSample();
    // "Prøvevurdering" (Ctrl+Alt+P): the analyses' tab with the first assessment focused.
    void ShowAssessment();
    // "Oppsett": the set-up picker for the sample's trade, then the chosen
    // analyses added to the stored sample and its analyses shown. False
    // when nothing was chosen.
    bool sbOppsettClick();

    QTabWidget* Pages() const { return pcProve; }
    TListTabs* Tabs() const { return tabs_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateModule();
    void CreateControls();
    QWidget* CreatePlaceGroup();
    QWidget* CreateInfoGroup();
    void CreatePages();
    QWidget* CreateAssessmentPanel();
    void CreateActions();

    void OnRecordChange();
    void OnStateChange();
    void ShowKindAndJournal();
    void ApplyAssessmentVisibility();
    void ReaderExit();
    void FirstAssessmentExit();

    TdmEdtTsnLab* module_ = nullptr;
    QTabWidget* pcProve = nullptr;
    TListTabs* tabs_ = nullptr;
    QWidget* tsOriginal = nullptr;
    TVxDbLookUp* edTilFra = nullptr;
    QLabel* lblLab = nullptr;
    QLabel* lblJrnlnr = nullptr;
    QLabel* lblProvenr = nullptr;
    QLabel* lblProvetype = nullptr;
    TVlxComboBox* cbMateriale = nullptr;
    TDBVlxKalDLG* dbkTattUt = nullptr;
    TDBVlxKalDLG* dbkBesvart = nullptr;
    QLineEdit* dbeReferanse = nullptr;
    QLineEdit* dbeMerket = nullptr;
    QLineEdit* dbeSted = nullptr;
    TVxDbLookUp* vxVurdAv = nullptr;
    QPushButton* sbOppsett = nullptr;
    QPlainTextEdit* mmMerknad = nullptr;
    QLabel* lblOriginal = nullptr;
    QGroupBox* gbVurdering = nullptr;
    std::array<TDBVlxComboBox*, 5> cbV{};
    QCheckBox* cbVedtak = nullptr;
    TDBVlxComboBox* cbGjelder = nullptr;
    QAction* acVisVurdering = nullptr;
    QAction* acProvevurdering = nullptr;

    // The assessment as the sample was shown before it was edited.
    std::unique_ptr<TSampleAssessment> shownAssessment_;
    // Whether the record was being inserted at the last state change.
    bool wasInserting_ = false;
};

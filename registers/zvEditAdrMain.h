// TfrmAdrEditMain ("Adressat"): the record window of an addressee, over
// TDmEdtAdrMain. Its pages:
//
//   "Adressatopplysninger"   the addressee's fields, its type of business and
//                            categories, and the "Aktiv" box
//   "Registreringer"         remarks and the lists of other areas tied to the
//                            addressee (made the first time the page shows)
//   "Tilsyn"                 the inspection-site data (NMKMHV), for
//                            inspection sites only
//   "Historikk"              the addressee's history
//   "Faste laboratoriedata"  the laboratory defaults of a laboratory customer
//
// A new addressee gets its code typed, or proposed from a typed group and
// place (the next free code under them). The window keeps the "÷" mark of
// the name and the "Aktiv" box in step, and refuses to save a record whose
// code is not six characters, whose name is empty, whose mark and box
// disagree, or whose code another addressee has.
//
// The discount and the reply-letter language of a laboratory customer live
// at fixed positions of DIVDATA; the window writes them there with
// UpdateDivData and never moves any other position.
#pragma once

#include "AdrDivData.h"

#include "framework/uFrmEdit.h"

#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class TDBVlxComboBox;
class TDmEdtAdrMain;
class TListTabs;
class TVlxComboBox;
class TVxDbLookUp;
class TVxWWW;
struct TLookUpSettings;

namespace zv::db {
class DataSource;
}

class TfrmAdrEditMain : public TfrmEdit {
    Q_OBJECT
public:
    explicit TfrmAdrEditMain(QWidget* owner = nullptr);
    ~TfrmAdrEditMain() override;

    static constexpr int kHelpContext = 2020;

    TDmEdtAdrMain* Module() const;

    // DIVDATA `current` with the values of every control bound to `key`
    // ("DIVDATA": the discount and the language) written at their positions.
    QString UpdateDivData(const QString& current, const QString& key) const;

    // The web address of the search for the addressee's name (the engine's
    // start page for an empty name); the name is percent-encoded.
    static QString WebSearchAddress(const QString& name);

    // ---- overrides of the record base
    bool Validate() override;
    bool Save() override;
    void CheckSave() override;
    void PrintRecord() override;
    void UpdateCaption() override;

    // The pages and the lists on "Registreringer", for the windows that look
    // at the record window (tests among them).
    QTabWidget* Pages() const { return pcMain; }
    TListTabs* Tabs() const { return tabs_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // ---- building
    void CreateModule();
    void CreatePages();
    QWidget* CreateAddresseePage();
    QWidget* CreateTypeGroup();
    QWidget* CreateRegistrationsPage();
    QWidget* CreateInspectionPage();
    QWidget* CreateHistoryPage();
    void RunHistory();
    QWidget* CreateLaboratoryPage();
    void CreateStatusBar();
    void ConnectBehaviour();
    QLineEdit* AddEdit(const char* name, const QString& field, bool upperCase = false);
    TVxDbLookUp* AddLookUp(QWidget* page, const char* name, const QString& field, const TLookUpSettings& find,
                           zv::db::DataSource* source = nullptr);

    // ---- behaviour
    void KodeExit();
    void NavnExit();
    void PostnrExit();
    void AktivPressed();
    void AktivClicked(bool ticked);
    void CategoryClicked();
    void DivDataEdited();
    void CopyAddress(bool toPostal);
    void OpenCodeWizard();
    void OpenBusinessRegister();
    void OpenNaceDialog();
    void OpenWebSearch();
    void EmailChanged();
    void PageShown(int index);

    // ---- following the record
    void OnRecordChange();
    void OnEditStateChange();
    void OnMhvStateChange();
    void LoadDivData();
    void LoadCategories();
    void ShowTypeOfBusiness();
    void ApplyVisibility();
    void FillStatusBar();
    void ShowInspectionData();
    std::vector<TDivDataValue> DivDataValues() const;
    bool Inserting() const;

    TDmEdtAdrMain* module_ = nullptr;
    zv::db::DataSource* dsoMhv = nullptr;
    QTabWidget* pcMain = nullptr;
    QWidget* tsAdresse = nullptr;
    QWidget* tsRegistreringer = nullptr;
    QWidget* tsTilsyn = nullptr;
    QWidget* tsHistorikk = nullptr;
    QWidget* tsLab = nullptr;
    QTabWidget* pcRegistreringer = nullptr;
    TListTabs* tabs_ = nullptr;

    QLineEdit* dbeKode = nullptr;
    QToolButton* btnVeileder = nullptr;
    QLineEdit* dbeNavn = nullptr;
    QLineEdit* dbeNavn2 = nullptr;
    QLineEdit* dbeAdr2 = nullptr;
    QLineEdit* dbeAdresse = nullptr;
    QToolButton* btnTilPost = nullptr;
    QToolButton* btnTilBesok = nullptr;
    TVxDbLookUp* vxPostnr = nullptr;
    TVxDbLookUp* vxKommune = nullptr;
    TVxDbLookUp* vxFaktAdr = nullptr;
    TVxDbLookUp* vxTilknyttet = nullptr;
    TVxDbLookUp* vxBransje = nullptr;
    TVxDbLookUp* vxSaksbeh = nullptr;
    TVxDbLookUp* VxNace = nullptr;
    QLabel* lblFaktAdr = nullptr;
    QLabel* lblTilknyttet = nullptr;
    QLineEdit* dbeTelefon = nullptr;
    QLineEdit* dbeFax = nullptr;
    QLineEdit* dbeTelefon2 = nullptr;
    QLineEdit* dbeEpost = nullptr;
    TVxWWW* VxWWW1 = nullptr;
    TVxWWW* VxWWW2 = nullptr;
    QLineEdit* dbeKontakt = nullptr;
    QLineEdit* dbeNummer = nullptr;
    QToolButton* btnBr = nullptr;
    QCheckBox* cbAktiv = nullptr;
    QWidget* gbType = nullptr;
    QCheckBox* cbMiljo = nullptr;
    QCheckBox* cbSmittevern = nullptr;
    QCheckBox* cbErnaering = nullptr;
    QCheckBox* cbLabKunde = nullptr;
    QLabel* lblType = nullptr;
    QLabel* imgTilsyn = nullptr;
    QPlainTextEdit* mmMerknad = nullptr;

    QLineEdit* dbeGnr = nullptr;
    QLineEdit* dbeBnr = nullptr;
    TVxDbLookUp* vxMhvSaksbeh = nullptr;
    TVxDbLookUp* vxKontaktperson = nullptr;
    QCheckBox* cbIkont = nullptr;
    QCheckBox* cbTsnplk = nullptr;
    QPlainTextEdit* mmMhvMerknad = nullptr;

    TDBVlxComboBox* cbSvarbrev = nullptr;
    TDBVlxComboBox* cbAutomatikk = nullptr;
    TDBVlxComboBox* cbBetaling = nullptr;
    TVlxComboBox* cbSprak = nullptr;
    QLineEdit* dbeAntSvar = nullptr;
    QLineEdit* edRabatt = nullptr;

    QLabel* pnlStatus = nullptr;
    QLabel* pnlId = nullptr;

    // The addressee whose inspection-site data the page shows.
    QString mhvVirid_;
    bool loading_ = false;
    bool registrationsShown_ = false;
    bool exiting_ = false;
};

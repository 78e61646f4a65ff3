// TfrmEdtLabSerie ("Labserie"): the record window of a laboratory series,
// over TdmEdtLab. The series' sampling place and customer with the contact
// person, the copies, the dates, the sampler and the project, what the series
// is and how it was sampled, the reply letter (language, type, number of
// letters) and the invoicing; its status and number on the right. On
// "&Prøver" the series' samples (TfrmBrwProver, tied by PAAR+JRNLNR), on
// "&Merknader" the remarks.
//
// A new series takes its defaults from its sampling place's addressee and
// the office's settings, and may be registered like the last series of its
// project. "Stat&us" moves it between under work, answered and temporary
// answer (SeriesStatus.h), signed in "Bekrefte labjournal". "&Generere"
// copies the series with its samples. The window prints the work sheet, the
// reply letter and the labels of the series.
#pragma once

#include "framework/uFrmEdit.h"

#include <QByteArray>

#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class TDBVlxComboBox;
class TDBVlxKalDLG;
class TVxDbLookUp;
class TdmEdtLab;
class TfrmBrwProver;
class TfrmDlgBesvart;

class TfrmEdtLabSerie : public TfrmEdit {
    Q_OBJECT
public:
    explicit TfrmEdtLabSerie(QWidget* owner = nullptr);
    ~TfrmEdtLabSerie() override;

    TdmEdtLab* Module() const { return module_; }

    // ---- overrides of the record base
    QString ChildTableName() override;
    bool Validate() override;
    QString CaptionText() override;
    // The series by its number: "serie 26/113".
    QString RecordName() override;

    // ---- the series' own steps
    // The defaults of a new series from its sampling place and the settings.
    void FillSeriesDefaults();
    // Every analysis of the series answered.
    bool AllAnalysesAnswered();
    // "Stat&us": the question of the current status, then the approval.
    void ToggleStatus();
    // The approval dialog; on OK the series gets `status`, its officers and
    // its answer date.
    bool SetStatus(const QString& status);
    // "&Generere": a copy of the series with its samples.
    void GenerateSeries();
    // Registering a series like the project's last one.
    void RegisterLikeProject();
    void PrintWorkSheet();      // "&Skriv ut"
    void PrintReplyLetter();    // "Svarbrev"
    void PrintLabels();         // "Etiketter: Skriv ut"

    // What the window shows.
    QString StatusText() const;
    QString SeriesText() const;
    QString StatusBarText(int panel) const;
    bool InvoicePanelShown() const;
    TfrmBrwProver* SampleList() const { return samples_; }

    // Runs the approval dialog (test hook: answers it instead of showing it).
    std::function<int(TfrmDlgBesvart&)> RunApproval;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateModule();
    void CreateControls();
    QWidget* CreatePlaceGroup();
    QWidget* CreateCustomerGroup();
    QWidget* CreateAnalysisGroup();
    QWidget* CreateLetterGroup();
    QWidget* CreateInvoiceGroup();
    QWidget* CreateStatusPanel();
    void CreatePages();
    void CreateActions();
    void UpdateOwnActions();

    void dsoEditDataChange();
    void RestrictContacts();
    void RekvExit();
    void ProsjektExit();
    void MailContact();
    QString Text(const char* field) const;
    QString SeriesNumberKey() const;
    void SetField(const char* field, const QVariant& value);
    bool Inserting() const;

    TdmEdtLab* module_ = nullptr;
    TfrmBrwProver* samples_ = nullptr;
    TVxDbLookUp* edRekv = nullptr;
    TVxDbLookUp* edKunde = nullptr;
    TVxDbLookUp* edAttn = nullptr;
    QLabel* lblAttn = nullptr;
    TVxDbLookUp* edKopi1 = nullptr;
    TVxDbLookUp* edKopi2 = nullptr;
    TVxDbLookUp* edFaktAddr = nullptr;
    TVxDbLookUp* edProsjekt = nullptr;
    TVxDbLookUp* edTattAv = nullptr;
    TDBVlxKalDLG* dbkPdato = nullptr;
    TDBVlxKalDLG* dbkStartdato = nullptr;
    QLineEdit* dbeStartkl = nullptr;
    QLineEdit* dbeOrdre = nullptr;
    QLineEdit* dbeAntsvar = nullptr;
    QLineEdit* dbeRabatt = nullptr;
    TDBVlxComboBox* cbFaktura = nullptr;
    TDBVlxComboBox* cbGjelder = nullptr;
    TDBVlxComboBox* cbProsedyre = nullptr;
    TDBVlxComboBox* cbSprache = nullptr;
    TDBVlxComboBox* cbSvarbrev = nullptr;
    QWidget* pnlFakt = nullptr;
    QLabel* lblStatus = nullptr;
    QLabel* lblSerie = nullptr;
    QLabel* lblSerieInfo = nullptr;
    QLabel* sbPanel0 = nullptr;
    QLabel* sbPanel2 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* pnlProver = nullptr;
    QPlainTextEdit* mmTekst = nullptr;
    QAction* acStatus = nullptr;
    QAction* acSvabrev = nullptr;

    bool generating_ = false;
};

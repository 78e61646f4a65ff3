// TfrmEdtProver ("Labprøver"): the record window of a sample row of a
// laboratory series, over TdmEdtProver. The sample's sampling place (when
// the series' addressee takes its own samples), material, analysis set-up,
// date and time taken, reference and marking stand above; on "Analyser" one
// row per analysis (TfrAnalyse), in field order, where the answers are typed;
// the remarks on "Merknader".
//
// Choosing a set-up fills the sample's analyses from it (a sampling place
// brings its own material and set-up); "&Ny analyse" adds one analysis,
// "Nytt &oppsett" a further set-up row of the sample, "&Generere" copies of
// the sample. A new sample takes the next number of its series.
#pragma once

#include "framework/uFrmEdit.h"

#include <QPointer>

#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QTabWidget;
class QToolButton;
class QVBoxLayout;
class TDBVlxKalDLG;
class TVxDbLookUp;
class TdmEdtProver;
class TfrAnalyse;
class TfrmDlgOppsett;
struct TSampleAnswers;

class TfrmEdtProver : public TfrmEdit {
    Q_OBJECT
public:
    explicit TfrmEdtProver(QWidget* owner = nullptr);
    ~TfrmEdtProver() override;

    TdmEdtProver* Module() const { return module_; }

    // ---- overrides of the record base
    void InitNewRecord() override;
    void UpdateCaption() override;
    bool Validate() override;
    // The sample by its number: "prøve 26/113-1".
    QString RecordName() override;

    // The analysis rows shown, in order.
    QList<TfrAnalyse*> AnalysisRows() const;
    // The row of fields nn (11-25); null when not shown.
    TfrAnalyse* AnalysisRow(int tag) const;
    // The row the user works in (number nn - 10; 0 for none).
    int CurrentRow() const { return currentRow_; }

    // Adds analysis codes to the first free analysis fields, in edit state;
    // codes that find no free field are named to the user.
    void AddAnalyses(const QStringList& codes);
    // The set-up's analyses for the sample's material; codes the analysis
    // register no longer has are left out, and the user is told which.
    QStringList SetupAnalyses(const QString& material, const QString& setup);

    // "&Ny analyse", "Nytt &oppsett", "&Generere", "Slett analyse", "Flytt &opp/&ned".
    void NewAnalysis();
    void NewSetup();
    void GenerateSamples();
    void DeleteAnalysis();
    void MoveAnalysis(int delta);

    // Runs the set-up picker (test hook: answers it instead of showing it).
    std::function<int(TfrmDlgOppsett&)> RunSetupDialog;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateModule();
    void CreateControls();
    QWidget* CreateSampleGroup();
    QWidget* CreateAnalysisPage();
    void CreateActions();
    void UpdateOwnActions();

    void OnRecordChange();
    void RebuildRows(bool force);
    void FocusAnswer(int tag);
    void ShowPlaceRow();
    QString HostRekv() const;
    QString HostSeriesKey() const;
    QString Text(const char* field) const;
    void SetField(const char* field, const QString& value);
    bool Editing() const;

    void SetupEnter();
    void SetupExit();
    void PickSetup();
    void PlaceExit();
    void TimeExit();
    void ChangeAnalyses(const std::function<void(TSampleAnswers&)>& change);

    TdmEdtProver* module_ = nullptr;
    QLabel* lblProveInfo = nullptr;
    QWidget* pnlUttakssted = nullptr;
    TVxDbLookUp* edSted = nullptr;
    TVxDbLookUp* edMateriale = nullptr;
    TVxDbLookUp* VxDbLookUp2 = nullptr;
    TDBVlxKalDLG* dbkTattDato = nullptr;
    QLineEdit* DBMaskEdit1 = nullptr;
    QLineEdit* dbeReferanse = nullptr;
    QLineEdit* dbeIdent = nullptr;
    QTabWidget* pcProve = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    QWidget* rowsHolder_ = nullptr;
    QVBoxLayout* rowsLayout_ = nullptr;
    QPlainTextEdit* mmMerknad = nullptr;
    QToolButton* bNew = nullptr;
    QAction* acNew = nullptr;
    QAction* acOppsett = nullptr;
    QAction* acSlettAnalyse = nullptr;
    QAction* acUp = nullptr;
    QAction* acDown = nullptr;

    uint32_t builtRecNo_ = 0;
    bool builtForInsert_ = false;
    QStringList builtCodes_;
    int currentRow_ = 0;
    QString rememberedSetup_;
    bool checkingTime_ = false;
};

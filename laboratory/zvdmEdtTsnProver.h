// TdmEdtTsnProver: the import of a laboratory's exchange file into the
// inspection samples (NMK24), their analyses (NMK241) and the orders they
// answer (NMKORDRE).
//
// A run (ImportLabData) unpacks the file into a folder of its own, reads its
// tables, and for a laboratory other than our own (its id differs from the
// setting IDENT) ties every laboratory code and addressee to one of ours
// first (MapCodes, MapAddressees: automatically where the code and text are
// ours too, or the series quotes one of our order numbers; else the user
// chooses, once: the ties are kept in NMKK50 and NMKK51). Then every sample
// of every series is stored, matched to one already imported by laboratory,
// year, journal number and sample number:
//
//   - a sample someone has locked (STATUS "3") is left as it is;
//   - one imported before is updated; a new one is made with STATUS "2";
//   - a series that quotes a valid order number takes the order's
//     addressee, kind and details, and the order is finished; otherwise the
//     kind follows the series' customer (the settings LABKUN ... KJKKUN);
//   - each answer updates or adds the sample's row of that analysis.
//
// Keys are taken under the semaphore record and held until the record is
// written; a refused semaphore stores nothing. Every record is locked while
// it is written; one another workstation holds is reported and left.
//
// The run ends with the report tsnlab.xml in the local work folder and, when
// something needs the user's attention, the message page. Its result says
// whether the file may be moved away as imported: a run that failed or was
// stopped says so, and why.
//
// The module has no window: what it asks goes through TLabImportQuestions
// and the dialog service.
#pragma once

#include "LabExchange.h"
#include "LabImportReport.h"

#include "core/uDataModuleSemaphor.h"

#include <QStringList>

#include <array>
#include <memory>
#include <optional>

class TLabImportQuestions;
struct TLabSample;

// What a run of the import did. A run is done only when every sample and
// every answer of the file it was meant to store was stored: a series whose
// year table is missing, a sample or an answer left out for want of a tie
// or by an error, and a file that stored nothing at all make it not done.
// (A sample someone locked, and a row the laboratory sent without a
// material, are left out by rule and reported only.)
struct TLabImportResult {
    bool Done = false;          // the file may be moved away as imported
    QString Failure;            // why not, when not Done: the first reason
    QStringList Failures;       // every reason, in the order they arose
    QString MovedTo;            // where the run itself put the file aside; empty when it did not
    int SamplesStored = 0;      // samples written (new or updated)
    int AnalysesStored = 0;     // analysis rows written
};

class TdmEdtTsnProver : public TdmSemaphor {
    Q_OBJECT
public:
    TdmEdtTsnProver(QObject* owner, TLabImportQuestions& questions);
    ~TdmEdtTsnProver() override;

    zv::db::TableDataSet* tNMk24 = nullptr;     // samples, by LABID+AAR+JRNLNR+PRONR
    zv::db::TableDataSet* tNMk241 = nullptr;    // analyses, by PRVID+ANALYSE
    zv::db::TableDataSet* TnmKK50 = nullptr;    // code ties, by LABID+FRAID
    zv::db::TableDataSet* TnmKK51 = nullptr;    // addressee ties, by LABID+FRAID
    zv::db::TableDataSet* TnmK50 = nullptr;     // our codes and settings, by T+KODE
    zv::db::TableDataSet* tNmkOrdre = nullptr;  // orders, by ORDREID
    zv::db::TableDataSet* tNmkMht = nullptr;    // inspections, by TSNID
    zv::db::TableDataSet* tNMkImp = nullptr;    // import cases, by IMPID
    zv::db::TableDataSet* tNmkAdr = nullptr;    // our addressees, by VIRID
    zv::db::TableDataSet* tNmkAdrRekv = nullptr;// our addressees, by REKV

    // Set for a run on data of a laboratory other than our own.
    bool ForeignLab = false;

    // Imports the exchange file `FileName`.
    TLabImportResult ImportLabData(const QString& FileName);

    // A run over several files: the file's report is added to this one,
    // which is the report written, so it tells of every file of the run.
    TLabImportReport* RunReport = nullptr;

    // The report of the last file, and where the run's report is written.
    const TLabImportReport& Report() const { return *report_; }
    QString ReportPath() const;

protected:
    void DataModuleCreate() override;

private:
    struct TSampleRun;
    class TRowKeys;

    // ---- the run
    void CleanOldData();
    bool Unpack(const QString& fileName, const QString& folder);
    bool Fail(const QString& text, bool show = true);
    void NotStored(const QString& text);
    void Finish();
    void ReadSettings();
    QString Setting(const char* kode);

    // ---- the mapping passes
    bool MapCodes();
    bool MapAddressees();
    bool MapCode(const TLabCode& code);
    bool MapAddressee(const TLabAddressee& lab);
    void SaveCodeMapping(const TLabCode& code, const QString& tilid, bool existing);
    void SaveAddresseeMapping(const TLabAddressee& lab, const QString& tilid);
    bool TieByOrders(const TLabAddressee& lab);
    bool ImportCodeRecord(const TLabCode& code, QString& tabid);
    void KeepAsLastError();
    bool SeekCodeTie(const QString& labTabId);
    bool SeekAddresseeTie(const QString& labVirid);

    // ---- the samples
    bool ImportSamples();
    bool ImportSeries(const TLabSeries& series);
    bool ImportSample(const TLabSeries& series, const TLabAddressee* labAdr, const TLabSample& row);
    // The number of answers of the sample that were not stored.
    int ImportAnalyses(TSampleRun& run);
    bool IsValidOrderNumber(const QString& ordre, QString* virid = nullptr);
    QString LinkOrder(const QString& number, QChar kind);
    void ApplyOrder(zv::db::DataSet& sample, const QString& orderVirid);
    void FinishOrder();
    QString CustomerTie(const QString& labRekv, QString* ourRekv);
    QString OurAddresseeField(const QString& virid, const char* field);
    QString UserTabId(const QString& userCode);
    void tNMk24BeforePost(zv::db::DataSet& sample);
    void tNMk241BeforePost(zv::db::DataSet& analysis);

    TLabImportQuestions& questions_;
    std::unique_ptr<TLabImportReport> report_;
    std::optional<TLabExchange> exchange_;
    TLabImportResult result_;
    QString fileName_;
    QString labId_;
    int lockedLeft_ = 0;   // samples left alone because someone locked them
    QString ident_;
    std::array<QString, 4> kindCustomers_;      // LABKUN ... KJKKUN
    std::array<QString, 4> kindCustomerVirids_;
};

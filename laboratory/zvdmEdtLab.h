// TdmEdtLab: the data module of the laboratory series window, and the base
// of the series list's module. It carries the series (NMKJR) and applies the
// rules every store of a series follows:
//
//   - a new series is under work ("U"), received and started today;
//   - it is numbered when it is stored: the next number of the year after
//     the last series on file (SeriesNumbering.h) and its key PK_SERIE, both
//     taken under the semaphore record, which is held until the series is on
//     file; a refused semaphore stores nothing. The first series of a year
//     makes the year's sample and result tables, after it is stored, and
//     greets the user;
//   - every change and delete is recorded in the change log of series;
//   - a series is deleted only while no sample table holds its samples.
//
// It also copies a series with its samples ("&Generere", a new series like an
// earlier one of the same project) and reads the answers of a series'
// samples for the status change.
#pragma once

#include "SeriesCompleteness.h"

#include "core/uDataModuleSemaphor.h"

#include <QDate>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// The values a new series takes from its sampling place's addressee and from
// the office's settings (a value left empty is not written).
struct TSeriesDefaults {
    QString AntSvar;
    QString SvarBrev;
    QString Sprache;
    QString Faktura;
    QString Rabatt;
    QString Gjelder;
    QString Prosedyre;
    QString TattAv;
};

// How the samples of one series are copied into the samples in work.
struct TSampleCopy {
    QString SourceTable;     // the source series' sample table ("NMK21.DBF", "NMK2025.DBF")
    QString SourcePaar;
    QString SourceJrnlNr;
    QString Paar;            // the new series
    QString JrnlNr;
    QDate Today;
    // A new series of an earlier project: marking and reference are cleared
    // too and the time taken is `TakenTime`. No copy takes the answers or
    // the remarks.
    bool AsProject = false;
    QString TakenTime;
};

class TdmEdtLab : public TdmSemaphor {
    Q_OBJECT
public:
    explicit TdmEdtLab(QObject* owner = nullptr);

    zv::db::TableDataSet* tNmkJr = nullptr;         // the series, in series order (NMKJR1)
    zv::db::TableDataSet* tFind = nullptr;          // a second cursor on the series, NMKJR1
    zv::db::TableDataSet* jrProsjekt = nullptr;     // the series by project (NMKJR4)
    zv::db::TableDataSet* GenPfil = nullptr;        // the samples in work a copy goes into
    zv::db::TableDataSet* GenPFilSource = nullptr;  // the sample table a copy comes from

    // The answers of the sample rows of series PAAR + JRNLNR in `sampleTable`
    // (NMK21.DBF unless given); none when the table is missing.
    std::vector<TSampleAnswers> SeriesAnswers(const QString& paar, const QString& jrnlnr,
                                              const QString& sampleTable = QStringLiteral("NMK21.DBF"));
    // Every analysis of the series in work answered (SeriesAnswered).
    bool AllAnalysesAnswered(const QString& paar, const QString& jrnlnr);

    // The defaults of a new series for the sampling place `rekv`; nothing
    // when the addressee is not found (the settings' values are given then
    // too).
    TSeriesDefaults DefaultsFor(const QString& rekv);

    // The series PAAR + JRNLNR on the second cursor; false when there is none.
    bool FindSeries(const QString& paar, const QString& jrnlnr);
    // The project's last series (highest year and number) on `jrProsjekt`,
    // other than the one being registered; false when it has none.
    bool LastSeriesOfProject(const QString& project);

    // Copies the source series' samples into the samples in work, each under
    // a new key taken under the semaphore. The number of sample rows copied;
    // the copy stops at the first row that cannot be written (the error
    // comes out, the rows copied before stay).
    int CopySamples(const TSampleCopy& copy);

    // The first series of a year was stored: the year's tables are made (the
    // module does it after the store); the message it gives. Test hook.
    std::function<void(const QString& paar)> OnNewYear;

    void TableBeforeDelete(zv::db::TableDataSet& table) override;

protected:
    void DataModuleCreate() override;

private:
    void tNmkJrAfterInsert(zv::db::DataSet& series);
    void tNmkJrBeforePost(zv::db::DataSet& series);
    void tNmkJrAfterPost(zv::db::DataSet& series);
    void tNmkJrBeforeDelete(zv::db::DataSet& series);
    void NumberNewSeries(zv::db::DataSet& series);
    void StartYear(const QString& paar);
    bool HasSamples(const QString& tableFile, const QString& paar, const QString& jrnlnr);
    bool OpenSampleTable(zv::db::TableDataSet& table, const QString& fileName);

    // The year whose tables are due once the new series is on file.
    QString pendingYear_;
};

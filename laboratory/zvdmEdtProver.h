// TdmEdtProver: the data module of the sample record window of a laboratory
// series, and the base of the sample list's module. Its sample table is
// NMK21 for a series in work and the year's table NMK20<yy> for a transferred
// one (the series windows switch it through the relation). The rules every
// store of a sample follows:
//
//   - a new sample is taken today, at the time of the sample stored before
//     it (or now);
//   - it gets its number in the series (PRVNR, the one after the series'
//     highest, with PRONR) and its key PK_PROVE when it is stored, both under
//     the semaphore record, held until the sample is on file; a further
//     set-up row of a sample keeps its sample's number;
//   - a sample of a year table also keeps its answers in the year's result
//     table NMK27<yy>, one row per answered analysis, and its change is
//     recorded in the change log of its series.
//
// It also reads the analysis set-ups (code-table kind "G") that fill a
// sample's analyses.
#pragma once

#include "SeriesCompleteness.h"

#include "core/uDataModuleSemaphor.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QStringList>

#include <functional>
#include <vector>

class TdmEdtProver : public TdmSemaphor {
    Q_OBJECT
public:
    explicit TdmEdtProver(QObject* owner = nullptr);

    zv::db::TableDataSet* tNmkAar = nullptr;     // the samples, by PRVNR
    zv::db::TableDataSet* tOppsett = nullptr;    // the set-ups (NMK50 kind "G")
    zv::db::TableDataSet* tKoder = nullptr;      // the code table by T+KODE (set-up names)
    zv::db::TableDataSet* tNmk27 = nullptr;      // the year's results, named per year
    zv::db::TableDataSet* tGenTab = nullptr;     // a second cursor on the sample table
    zv::db::TableDataSet* tNmkjrFind = nullptr;  // the series, NMKJR1
    zv::db::TableDataSet* tNMk60 = nullptr;      // sampling places, REKV+STED

    // The series' highest sample number (as stored, "  0" when it has none).
    QString LastSampleNumber(const QString& seriesKey);
    // PK_SERIE of the current sample's series; throws TZvError "Kunne ikke
    // finne et journalkort til denne prøven!" when the series is missing.
    QString SeriesKeyOfSample();
    // Writes (or with `remove` deletes) the result of one analysis of the
    // current sample in the year's result table NMK27<PAAR>.
    void WriteResult(const QString& analysisCode, const QString& answer, bool remove);

    // The analysis codes of set-up `setup` for material `material`: the
    // material's own set-up record, else its group's, else every
    // material's; empty when there is none. With `missing`, the codes that
    // no analysis record has are left out and named there.
    QStringList SetupAnalyses(const QString& material, const QString& setup, QStringList* missing = nullptr);
    // The set-up records offered for a material (tOppsett filtered), with
    // their calculated code, name and material.
    void FilterSetups(const QString& material);

    // Copies sample `prvnr` of the series, every set-up row of it, `times`
    // times: each copy is a new sample of the series, taken on the sample's
    // date, with the same analyses and no answers. The record number of the
    // last row made (0 when the sample has no rows).
    uint32_t GenerateSamples(const QString& seriesKey, const QString& prvnr, int times);
    // A further set-up row of the current sample (the next PARNR), without
    // analyses, stored; its record number.
    uint32_t AddSetupRow();

    // The answers of the current sample row.
    TSampleAnswers CurrentAnalyses() const;
    // Writes the analysis fields of the current row (edit or insert state).
    void SetAnalyses(const TSampleAnswers& row);

    // The sampling place `sted` of addressee `rekv`, on tNMk60; false when
    // there is none.
    bool FindPlace(const QString& rekv, const QString& sted);

    // Whether the sample table is one of the year's tables (not NMK21).
    bool InYearTable() const;

    void TableBeforeDelete(zv::db::TableDataSet& table) override;

protected:
    void DataModuleCreate() override;

private:
    void tNmkAarAfterInsert(zv::db::DataSet& sample);
    void tNmkAarBeforePost(zv::db::DataSet& sample);
    void tNmkAarAfterPost(zv::db::DataSet& sample);
    void tOppsettCalcFields(zv::db::DataSet& setup);
    bool tOppsettFilterRecord(zv::db::DataSet& setup);
    void NumberNewSample(zv::db::DataSet& sample);
    void PointGenTab();
    QList<QHash<QString, QVariant>> SampleRows(const QString& sampleKey);
    uint32_t AppendCopy(const QHash<QString, QVariant>& row, const std::function<void(zv::db::DataSet&)>& stamp);
    void OpenResults(const QString& paar);
    void CollectSetupRows();
    void tNmkAarAfterDelete();

    // The further set-up rows of the sample being deleted, deleted after it.
    std::vector<uint32_t> setupRowsToDelete_;

    QString lastTakenTime_;
    QString setupMaterial_;
};

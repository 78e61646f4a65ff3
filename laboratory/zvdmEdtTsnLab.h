// TdmEdtTsnLab: the data module of the sample record window, and the base of
// the sample list's module. It carries the samples (NMK24) with the tables a
// sample refers to, and applies the rules every store of a sample follows:
//
//   - the record kind comes from the owner window's Tag (SampleKind.h): a
//     kind above 1 shows only samples of that kind and stamps it on new ones;
//     a new sample of an inspection (kind 3) takes the inspection's
//     addressee, date and case officer, one of an import case (kind 4) the
//     import case's addressee;
//   - a new own sample gets its id, laboratory "EGEN", the journal year and a
//     journal number of that year, sample number 1 and "not assessed" in all
//     five assessments; a sample for the same addressee as the one stored
//     before may join that sample's journal number as the next sample of its
//     series (the user is asked, before any number is taken);
//   - a sample stored from the record window, or from a list in speed edit,
//     is locked against a later import (STATUS "3");
//   - a sample that still has analyses is deleted only with them, and only
//     when the user says so.
//
// Numbers are taken under the semaphore record, held until the sample is on
// file; a refused semaphore aborts the post and nothing is stored.
#pragma once

#include "core/uDataModuleSemaphor.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

// The assessment of a sample as it is copied to other samples: the five
// assessments, the decision flag, who assessed, and what the sample belongs
// to and concerns.
struct TSampleAssessment {
    std::array<QString, 5> V;
    QString Vedtak;
    QString Vurdav;
    QString Linkid;
    QString Gjelder;
    QString Type;

    static TSampleAssessment Of(const zv::db::DataSet& sample);
    // Writes the assessment into a sample being edited, read on `today`;
    // with `lockStatus` the sample is also locked against the import.
    void ApplyTo(zv::db::DataSet& sample, const QDate& today, bool lockStatus) const;
    bool SameAssessment(const TSampleAssessment& other) const { return V == other.V && Vedtak == other.Vedtak; }
};

// What a change of several samples did: how many it changed and the journal
// numbers of those another workstation held, which it left as they were.
struct TSampleChange {
    int Changed = 0;
    QStringList Skipped;
};
// What the user is told of the samples a change left; empty when none.
QString SkippedSamplesText(const TSampleChange& change);

class TdmEdtTsnLab : public TdmSemaphor {
    Q_OBJECT
public:
    explicit TdmEdtTsnLab(QObject* owner = nullptr);

    zv::db::TableDataSet* tNmk24 = nullptr;     // the samples, by PRVID
    zv::db::TableDataSet* tNMk2411 = nullptr;   // analyses, by PRVID+ANALYSE
    zv::db::TableDataSet* tTemp = nullptr;      // analyses, by PRVID+ANALYSE
    zv::db::TableDataSet* tAnalyser = nullptr;  // code table by TABID
    zv::db::TableDataSet* tMaterialer = nullptr;// code table by TABID
    zv::db::TableDataSet* tKoder = nullptr;     // code table by T+KODE
    zv::db::TableDataSet* tNmkk50 = nullptr;    // the laboratory's code mapping
    zv::db::TableDataSet* tNMkk51 = nullptr;    // the laboratory's addressee mapping
    zv::db::TableDataSet* tNmkMht = nullptr;    // inspections, by TSNID
    zv::db::TableDataSet* tNMkImp = nullptr;    // import cases, by IMPID
    zv::db::TableDataSet* tUpdate = nullptr;    // the samples changed several at a time, by AAR+JRNLNR

    // The series of the last own sample: the addressee of the sample stored
    // last, the journal number of the series and the running sample number.
    QString LastVirid;
    QString LastJrnlNr;
    int SampleCounter = 1;
    // The journal year of that series.
    QString LastAar;

    // Whether the window that owns the module is a list in speed edit; a list
    // sets it (the record window leaves it unset).
    std::function<bool()> OwnerSpeedEditing;

    // The record kind of the module (its owner's Tag).
    int Kind() const;

    // The laboratory's own view of the current sample: its addressee and its
    // material as the laboratory knows them; empty for a sample that did not
    // come from a laboratory.
    void LabOriginText(QString& Text);
    // The internal id of the customer addressee of a kind (its setting's
    // addressee code converted); a single blank for any other kind.
    void CustomerOfKind(int Kind, QString& Id);
    // The kind text of the current sample ("MHV", "Ikke definert", ...);
    // empty when the table stands on no record.
    void KindText(QString& Text);

    // The journal number as shown: AAR/JRNLNR-PRONR.
    static QString JournalNumberText(const QString& aar, const QString& jrnlnr, const QString& pronr);

    void TableBeforeDelete(zv::db::TableDataSet& table) override;

    // Changes each sample (by record number) under its record lock; a sample
    // another workstation holds is left as it is and named in the result.
    TSampleChange ChangeSamples(const QList<uint32_t>& recnos, const std::function<void(zv::db::DataSet&)>& change);
    // Gives every sample of the series AAR+JRNLNR the assessment, read today;
    // with `lockStatus` also STATUS "3". A sample another workstation holds
    // is reported at once ("Kunne ikke låse posten i NMK24!") and left.
    TSampleChange CopyAssessmentToSeries(const QString& series, const TSampleAssessment& assessment,
                                         bool lockStatus);
    // Gives sample `toPrvid` a row for every analysis of sample `fromPrvid`
    // (the analysis only, no answer), each numbered under the semaphore as a
    // new analysis is. A row that cannot be written is reported
    // ("Kunne ikke låse posten i NMK241") and the others are made. The
    // number of rows made.
    int CopyAnalyses(const QString& fromPrvid, const QString& toPrvid);
    // The record numbers of the samples of a series, in series order.
    QList<uint32_t> SeriesRecords(const QString& series);

protected:
    void DataModuleCreate() override;

    // The table Tag of the list's module; the record window's table keeps 0.
    static constexpr int kListTableTag = 1;

private:
    void tNmk24AfterOpen(zv::db::TableDataSet& table);
    void tNmk24AfterInsert(zv::db::DataSet& sample);
    void tNmk24BeforePost(zv::db::DataSet& sample);
    void tNmk24AfterPost(zv::db::DataSet& sample);
    void StampFromInspection(zv::db::DataSet& sample);
    void StampFromImport(zv::db::DataSet& sample);
    void SetLockedStatus(zv::db::DataSet& sample);
    void NumberNewSample(zv::db::DataSet& sample);
    bool DeleteAnalysesOf(const QString& prvid);

    // The series a new sample starts or joins, taken over once it is stored.
    bool pendingSeries_ = false;
    QString pendingAar_;
    QString pendingJrnlNr_;
    int pendingCounter_ = 1;
};

// TdmMhvProver: the laboratory samples (NMK24) an inspection window offers
// and links to its inspection ("Tilordne prøver"). The find table shows the
// samples of the inspected addressee; linking writes the inspection's key
// into LINKID and stamps the sample as one of an inspection (TYPE "3").
//
// Linking a whole series changes every sample of the chosen sample's series
// (AAR+JRNLNR), those before it included. Each sample is locked while it is
// changed; a sample another workstation holds is left as it is and named in
// the result, so the user hears which samples were not linked. A sample
// outside any series (blank series key) is linked alone.
#pragma once

#include "core/uDataModule.h"

#include <QDate>
#include <QStringList>

// The find table's filter: the samples of addressee `virid` taken on `date`
// (a date compared with a date; samples without a date for an invalid one).
QString SamplesOnDateFilter(const QString& virid, const QDate& date);
// Every sample of addressee `virid`.
QString SamplesOfAddresseeFilter(const QString& virid);

struct TSampleAssignment {
    bool Found = false;       // the chosen sample exists
    QStringList Linked;       // PRVID of each sample linked
    QStringList Skipped;      // PRVID of each sample held by another workstation
};

// What the user is told of samples that were not linked; empty when all were.
QString SkippedSamplesText(const TSampleAssignment& result);

class TdmMhvProver : public TdmStandard {
    Q_OBJECT
public:
    explicit TdmMhvProver(QObject* owner = nullptr);

    zv::db::TableDataSet* tNmk24 = nullptr;   // the find table, by PRVID
    zv::db::TableDataSet* tSerie = nullptr;   // the samples changed, by AAR+JRNLNR

    // Links sample `prvid` (trimmed or as stored; with `wholeSeries`, its
    // whole series) to inspection `tsnid`.
    TSampleAssignment AssignSamples(const QString& prvid, const QString& tsnid, bool wholeSeries);

private:
    void DeclareFindColumns();
    void LinkSample(uint32_t recno, const QString& tsnid, TSampleAssignment& result);
};

// TdmLabTrend: the history of one analysis for the place and material of a
// sample, as the work list's validation compares a new result with it.
//
// The history is read by walks over the tables' indexes in one defined
// order, so the same data always gives the same history: the series of the
// sample's addressee in series order (year, then number; NMKJR2), and within
// each series its sample rows in sample order (PRVNR) from the tables
// searched (the year table of the year before when it is searched, the
// sample's year table, the samples in work). The walk stops at the sample
// itself: only the samples that come before it in that order - earlier
// series, and earlier samples of its own series - are its history. A row
// belongs to the history when its series has the sample's addressee and the
// row the sample's sampling place and material; each analysis slot holding
// the code gives one history row.
//
// Tables that do not exist (a year without a year table) are passed over.
#pragma once

#include "core/uDataModule.h"

#include <QString>

#include <vector>

struct THistoryRow {
    QString Paar;
    QString JrnlNr;
    QString PrvNr;
    QString ParNr;
    QString Sted;
    QString Rekv;
    QString Analyse;
    QString Svar;
};

class TdmLabTrend : public TdmStandard {
    Q_OBJECT
public:
    explicit TdmLabTrend(QObject* owner = nullptr);

    zv::db::TableDataSet* tNmkJr = nullptr;       // the series in series order (NMKJR1)
    zv::db::TableDataSet* tNmkJrRekv = nullptr;   // an addressee's series in series order (NMKJR2)
    zv::db::TableDataSet* tYearBefore = nullptr;  // the sample tables, opened by BuildHistory
    zv::db::TableDataSet* tYear = nullptr;
    zv::db::TableDataSet* tWork = nullptr;

    // The PAAR of the last series in series order whose PAAR is not blank;
    // false when there is none.
    bool NewestSeriesYear(QString& paar);

    // Fills History with the history of `analysisCode` for the sample
    // PAAR + JRNLNR + PRVNR (the texts as stored). An unknown sample or
    // series gives an empty history; so does a blank code or key.
    void BuildHistory(const QString& paar, const QString& jrnlnr, const QString& analysisCode, const QString& prvnr);

    std::vector<THistoryRow> History;

private:
    // The sample table `file` on `table`, open under PRVNR; false when the
    // data folder has no such table.
    bool OpenSampleTable(zv::db::TableDataSet& table, const QString& file);
    // The place, material and addressee of the sample; false when not found.
    bool FindSample(const QString& paar, const QString& jrnlnr, const QString& prvnr, QString& sted,
                    QString& materiale, QString& rekv);
};

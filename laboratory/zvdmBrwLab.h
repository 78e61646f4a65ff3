// TdmBrwLab: the data module of the laboratory list ("Laboratorieprøver").
// Its table shows the series in series order with the texts the list
// computes: the series number as "2026-  41", the sampling place's and the
// customer's names. Series from outside ("Eksternt/Ekstraprøve") are shown
// only to users whose user record allows it (a "J" at position 28 of its
// DIVERSE).
#pragma once

#include "zvdmEdtLab.h"

#include "core/RowSeeksAhead.h"

#include <QStringList>

#include <functional>

class TdmBrwLab : public TdmEdtLab {
    Q_OBJECT
public:
    explicit TdmBrwLab(QObject* owner = nullptr);

    zv::db::TableDataSet* tPriser = nullptr;   // the analyses' code records, NMK50

    // Set at creation from the logged-in user's record.
    bool ShowExternalSeries = false;

    // The name of an addressee as the list shows it: NAVN and NAVN2 trimmed
    // and joined; empty when not found.
    QString AddresseeName(const QString& rekv) const;

    // Raises the price of every priced analysis by `percent` (AnalysisPrices.h),
    // each code record changed under its record lock. The log: a heading,
    // then one line for each analysis changed or refused (a price that would
    // not fit, a record another workstation holds), which is left as it was.
    // `progress` hears of each analysis before it is changed.
    QStringList UpdatePrices(int percent, const std::function<void(int done, int total, const QString& text)>& progress);

protected:
    void DataModuleCreate() override;

private:
    void DeclareFields();
    void tNmkJrCalcFields(zv::db::DataSet& series);

    // The requesters and customers of the rows the list is about to draw,
    // sought together ahead.
    TRowSeeksAhead ahead_;
};

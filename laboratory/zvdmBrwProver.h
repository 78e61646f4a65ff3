// TdmBrwProver: the data module of the sample list of a laboratory series
// ("Prøver"), docked in the laboratory list and in the series window under
// the series. Its table shows each sample row with the texts the list
// computes: the sample's number (with its set-up), its sampling place (a
// place of the series' sampling-place addressee) and its material.
#pragma once

#include "zvdmEdtProver.h"

class TdmBrwProver : public TdmEdtProver {
    Q_OBJECT
public:
    explicit TdmBrwProver(QObject* owner = nullptr);

    // The sampling-place addressee (REKV) of the series that hosts the list;
    // the list sets it.
    std::function<QString()> HostRekv;

    // TEKST of the sampling place `sted` of the host's addressee; empty
    // when there is none.
    QString PlaceText(const QString& sted);

private:
    void DeclareFields();
    void tNmkAarCalcFields(zv::db::DataSet& sample);
};

// TfrmBrwProver ("Prøver"): the sample rows of a laboratory series, docked
// under the series in the laboratory list and in the series window, tied to
// the series by PAAR+JRNLNR (the series switches its table to the year's
// table once it is transferred). Its record window is the sample window
// TfrmEdtProver; its print command prints the series' labels.
#pragma once

#include "framework/uFrmBrowse.h"

class TdmBrwProver;

class TfrmBrwProver : public TfrmBrowse {
    Q_OBJECT
public:
    explicit TfrmBrwProver(QWidget* parent = nullptr);

    TdmBrwProver* Module() const;
    // The sampling-place addressee (REKV) of the series that hosts the list.
    QString HostRekv() const;
    // The host series' PAAR + JRNLNR; empty without a host record.
    QString HostSeriesKey() const;
    // The current row as the laboratory list names it: its number and material.
    QString CurrentSampleCaption() const;

    // "Skriv ut": the labels of the series, on the label printer.
    void PrintList() override;
    // The sample as the laboratory writes it: "prøve 26/113-1".
    QString CurrentRowName() override;

signals:
    // The current sample row changed (another row, or its values).
    void sampleChanged();

private:
    void CreateModule();
    QString HostSampleTable() const;
};

// TdmEdtMhvMhd: the data module of a finding of an inspection (NMKMHD). A new
// finding is dated today and gets its key MHDID at its first save under the
// semaphore record; while another workstation holds the semaphore the user
// may try again ("Posten er låst av en annen bruker! Prøve på nytt?") or
// leave the finding unsaved in the window.
#pragma once

#include "core/uDataModuleSemaphor.h"

class TdmEdtMhvMhd : public TdmSemaphor {
    Q_OBJECT
public:
    explicit TdmEdtMhvMhd(QObject* owner = nullptr);

    zv::db::TableDataSet* tNMkMhd = nullptr;   // findings by MHDID
    zv::db::TableDataSet* tNmk50 = nullptr;    // the examination codes (kind "H") by T+KODE

    // The name (TEKST) and the unit (KORTTEKST) of examination code `kode`;
    // empty when the code is unknown. The unit is read as the code table
    // stands now.
    QString ExaminationName(const QString& kode);
    QString ExaminationUnit(const QString& kode);

private:
    bool SeekExamination(const QString& kode);
};

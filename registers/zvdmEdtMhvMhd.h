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
};

// The name of examination code `kode` (code kind "H"); empty when unknown.
QString ExaminationName(const QString& kode);

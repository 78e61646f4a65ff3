// TdmMalMaker: the template records (code table NMK50, kind "N") for the
// template chooser and the template editor. The code table opens in the
// order of kind and code; KODE and TEKST are what the grids show. A new
// record gets its record id under the semaphore as it is stored.
#pragma once

#include "core/uDataModule.h"

class TdmMalMaker : public TdmStandard {
    Q_OBJECT
public:
    explicit TdmMalMaker(QObject* owner = nullptr);

    zv::db::TableDataSet* tNMK50 = nullptr;

    // Shows the template records whose code begins with `letter` ("U", "H",
    // ...), from the first; asked again for the letter shown, it stays on
    // the record it is on.
    void ShowTemplates(const QString& letter);
    // Lifts the choice (the table shows every record again).
    void ShowAll();

private:
    QString shown_;
};

// TdmTsnLabEUKODE: the material codes (code table kind "D") as the EU-code
// conversion reads and writes them. A save gives each material of the
// assignment its EU code at PLSU 2-7 under the record's lock; a record
// another workstation holds is named to the user and left as it was.
#pragma once

#include "EuCodes.h"

#include "core/uDataModule.h"

#include <functional>

class TdmTsnLabEUKODE : public TdmStandard {
    Q_OBJECT
public:
    explicit TdmTsnLabEUKODE(QObject* owner = nullptr);

    zv::db::TableDataSet* tKoder = nullptr;   // NMK50 by T+KODE

    // Reports the progress of a long step: done of total.
    using TProgress = std::function<void(int done, int total)>;

    // Every material record: code, text, stored EU code.
    QList<TEuMaterial> Materials(const TProgress& progress = {});
    // Writes the pairs' EU codes into the material records; the number of
    // records written. A locked record gives "Posten er låst av en annen
    // bruker!" and is left. An EU code longer than its place throws
    // zv::db::ValueError before anything is written.
    int WriteEuCodes(const QList<TEuCodePair>& pairs, const TProgress& progress = {});
};

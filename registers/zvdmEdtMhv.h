// TdmEdtMhv: the data module of an inspection (NMKMHT). It keeps what every
// saved inspection obeys, whatever window edits it:
//
//   - a new inspection gets its key TSNID at its first save, and a document
//     row written here its key RAPID, both under the semaphore record, so two
//     workstations never take the same key (a refused semaphore leaves the
//     row unsaved, without a message);
//   - an inspection is not deleted while findings, orders or documents
//     refer to it;
//   - the sub-units offered for an inspection are those of its addressee.
//
// Messages go through the dialog service; the module builds no window.
#pragma once

#include "TurnMemo.h"

#include "core/uDataModuleSemaphor.h"

class TdmEdtMhv : public TdmSemaphor {
    Q_OBJECT
public:
    explicit TdmEdtMhv(QObject* owner = nullptr);

    zv::db::TableDataSet* tNMkMht = nullptr;   // inspections by TSNID
    zv::db::TableDataSet* tNmkMhp = nullptr;   // orders and decisions by PLGID
    zv::db::TableDataSet* tNMkMhr = nullptr;   // inspection documents by RAPID
    zv::db::TableDataSet* tNMkueh = nullptr;   // sub-units by VIRID+BRANSJE, with BranText

    // Lets the sub-unit table show only the sub-units of addressee `virid`
    // (none for a blank one). The module does it itself when the inspection
    // changes; the record window calls it when the user picks another addressee.
    void ScopeSubUnits(const QString& virid);

protected:
    void DataModuleCreate() override;
    // Where the inspections stand once the tables are open (the module's
    // first inspection; its sub-units scoped).
    virtual void GoToStart();

private:
    void MhtAfterScroll();
    void UehCalcFields(zv::db::DataSet& ueh);

    // The addressee whose sub-units were scoped in this turn.
    TTurnMemo scopedSubUnits_;
};

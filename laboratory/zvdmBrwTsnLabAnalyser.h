// TdmBrwTsnLabAnalyser: the data module of the analysis list. Its table
// shows the analyses of a sample in their places, with the analysis name from
// the laboratory lookups, whether the analysis is accredited, and, while the
// office uses limit values, the limit mark and the norm of each result.
#pragma once

#include "zvdmEdtTsnLabAnalyser.h"

#include "core/RowSeeksAhead.h"

class TdmBrwTsnLabAnalyser : public TdmEdtTsnLabAnalyser {
    Q_OBJECT
public:
    explicit TdmBrwTsnLabAnalyser(QObject* owner = nullptr);

    zv::db::TableDataSet* tTemp = nullptr;   // the rows of a sample in place order

    // Moves the current analysis one place up (-1) or down (+1) within its
    // sample, swapping places with its neighbour; a sample whose places are
    // not all numbers is first numbered 1, 2, 3 ... in its present order.
    // Each row is locked while it is changed; a row another workstation
    // holds stops the move (LockError) with every place as it was. False
    // when nothing moved (the first row up, the last down).
    bool MoveAnalysis(int direction);

protected:
    void DataModuleCreate() override;

private:
    void DeclareFields();
    void tNmk241CalcFields(zv::db::DataSet& row);
    void RowLookupKeys(const zv::db::DataSet& row, TRowSeeksAhead::TKeys& keys) const;
    void SeekMaterials(const TRowSeeksAhead::TKeys& found);

    // The analysis codes of the rows the list is about to draw and, where
    // limits are checked, their sample and its material, sought ahead.
    TRowSeeksAhead ahead_;
};

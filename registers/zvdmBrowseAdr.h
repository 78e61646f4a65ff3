// TzvdmAdrMain: the data module of the addressee list. Its table NMKADR gives
// the list its columns and labels (the fields declared here, in this order;
// the hidden ones serve the row colours, the info window and the filters),
// shows attached addressees with ".." in front of the name, and refuses to
// delete an addressee that other areas refer to. The sub-unit table serves
// the trade filter; postcodes and trades give the place and trade names.
#pragma once

#include "core/uDataModule.h"

class TzvdmAdrMain : public TdmStandard {
    Q_OBJECT
public:
    explicit TzvdmAdrMain(QObject* owner = nullptr);

    zv::db::TableDataSet* tNmkadr = nullptr;   // NMKADR, the list's rows
    zv::db::TableDataSet* tNmk52 = nullptr;    // postcodes
    zv::db::TableDataSet* tNMk50 = nullptr;    // the trades (NMK50 kind "B")
    zv::db::TableDataSet* tNMkUeh = nullptr;   // sub-units by VIRID+BRANSJE
    zv::db::TableDataSet* tAttached = nullptr; // NMKADR by TILKNYTTET, for the attached addressees

    // True when one of the addressee's sub-units has a trade that the
    // sub-unit key (VIRID + trade, see SubunitTradeKey) finds.
    bool HasSubunit(const QString& key);
    // True when some addressee is attached to the addressee `rekv`.
    bool HasAttachedAddressees(const QString& rekv);
    // The check above for `rekv`, about to follow, asked for ahead (with the
    // server, together with other seeks: see zv::db::KeysSoughtTogether).
    void AskAttachedAhead(const QString& rekv);

protected:
    void DataModuleCreate() override;

private:
    void DeclareFields();
};

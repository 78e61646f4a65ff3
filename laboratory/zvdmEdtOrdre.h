// TdmEdtOrdre: the data module of the laboratory orders (NMKORDRE), of the
// order record window and the main window's order list, and the base of the
// order panel's module. It applies the rules every store of an order
// follows:
//
//   - the record kind comes from the owner window's Tag: the module shows
//     only orders of that kind (an addressee's panel gives 1, "Oppdrag"; an
//     inspection's 3, "MHV") and stamps it on new orders; the main window's
//     list lifts the restriction (ShowEveryKind);
//   - a new order is dated today, "Under arbeid", and has the case officer
//     of the addressee it is made for;
//   - a new order gets its id under the semaphore record, held until the
//     order is on file; a refused semaphore aborts the post, so no order is
//     ever stored without its id.
//
// It reads the addressee an order belongs to (through the inspection or the
// import case of orders of those kinds) and computes the texts the windows
// show: the order number with its check digit, the addressee's name, the
// case officer's code and what the order belongs to. It also fills the
// office's order sheet page (ordre.htm) for an order.
#pragma once

#include "OrderRules.h"

#include "core/RowSeeksAhead.h"
#include "core/uDataModuleSemaphor.h"

class TdmEdtOrdre : public TdmSemaphor {
    Q_OBJECT
public:
    explicit TdmEdtOrdre(QObject* owner = nullptr);

    zv::db::TableDataSet* tNMkordre = nullptr;   // the orders, by ORDREID
    zv::db::TableDataSet* tNMkMht = nullptr;     // inspections, by TSNID
    zv::db::TableDataSet* tNMkImp = nullptr;     // import cases, by IMPID
    zv::db::TableDataSet* tNMkAdr = nullptr;     // addressees, by VIRID
    zv::db::TableDataSet* tNmk52 = nullptr;      // postcodes
    zv::db::TableDataSet* tKoder = nullptr;      // code table by T+KODE
    zv::db::TableDataSet* tKodeTabId = nullptr;  // code table by TABID

    // The record kind of the module (its owner's Tag).
    int Kind() const;
    // Shows the orders of every kind (the main window's order list).
    void ShowEveryKind();

    // Reads the addressee of the current order (kept as OrderAddressee).
    // Throws TZvError "Kunne ikke sjekke adressat-data: ..." when it cannot.
    void ReadOrderAddressee();
    const TOrderAddressee& OrderAddressee() const { return addressee_; }
    // The addressee of an order, without keeping it.
    TOrderAddressee AddresseeOf(const zv::db::DataSet& order);
    // What the current order belongs to (OrderAssignmentText).
    QString AssignmentText() const;
    // A list moved to another order: its addressee read (a failure told to
    // the user), then what it belongs to.
    QString FollowOrder();
    // The customers an order for the current order's addressee may be for
    // (OrderCustomerCodes of the addressee's categories).
    QStringList CustomerCodes();

    // Fills the order sheet of the current order from ordre.htm of the data
    // folder into tempor.htm of the local work folder, for the window of
    // `kind`; the file's path. Throws TZvError with the reason when it cannot.
    QString MakeOrderSheet(int kind);

protected:
    void DataModuleCreate() override;

private:
    void DeclareFields();
    void tNMkordreAfterInsert(zv::db::DataSet& order);
    void tNMkordreBeforePost(zv::db::DataSet& order);
    void tNMkordreCalcFields(zv::db::DataSet& order);
    void LinkChanged();
    QString AddresseeIdOf(const QString& type, const QString& linkid, TOrderAddressee& a);
    QString UserTabIdOf(const QString& userCode);
    QString CodeOfUserTabId(const QString& tabid, const char* field);
    QString PostPlace(const QString& postnr);
    // The look-ups of the rows a list is about to draw, sought ahead in
    // three rounds: the links and officers, the linked inspections' and
    // imports' addressees, then the addressees' places and officers.
    void SeekAddresseesAhead(const TRowSeeksAhead::TKeys& found);

    TRowSeeksAhead ahead_;
    TOrderAddressee addressee_;
    bool everyKind_ = false;
};

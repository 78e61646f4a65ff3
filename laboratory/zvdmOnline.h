// The online clients (NMK57, one record per laboratory customer, by REKV):
// how the laboratory's data go to the customer and, in the remarks, the
// e-mail addresses they go to. TdmEdtOnline is the record window's module;
// TdmBrwOnline the list's, with the customer's name and the e-mail check.
#pragma once

#include "LabRegisterRules.h"

#include "core/RowSeeksAhead.h"
#include "core/uDataModule.h"

#include <memory>

namespace zv::sql {
class Connection;
}

class TdmEdtOnline : public TdmStandard {
    Q_OBJECT
public:
    explicit TdmEdtOnline(QObject* owner = nullptr);
    zv::db::TableDataSet* tNMk57 = nullptr;
};

class TdmBrwOnline : public TdmEdtOnline {
    Q_OBJECT
public:
    explicit TdmBrwOnline(QObject* owner = nullptr);

    // The addresses in the remarks of every client that gets its data by
    // e-mail, read through the database container (read-only). Throws what
    // the query throws.
    TOnlineAddressCheck CheckMailAddresses();

private:
    void tNMk57CalcFields(zv::db::DataSet& client);

    // The addressees of the rows the list is about to draw, sought at once.
    TRowSeeksAhead ahead_;
};

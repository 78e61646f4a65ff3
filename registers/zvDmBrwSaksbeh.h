// TdmBrwSaksbeh: the data module of the user list: the users (code records
// of kind "I") with initials, name and position, and the telephone and
// e-mail of each user's contact-person record under the own office. The
// rights field that holds the passwords is no column of the list, so no
// listing, export or search of the list ever reads it.
#pragma once

#include "core/RowSeeksAhead.h"
#include "core/uDataModule.h"

class TdmBrwSaksbeh : public TdmStandard {
    Q_OBJECT
public:
    explicit TdmBrwSaksbeh(QObject* owner = nullptr);

    zv::db::TableDataSet* tNmk50 = nullptr;   // the users, by T+KODE
    zv::db::TableDataSet* tNMK54 = nullptr;   // contact persons, by REKV+INITIAL
    QString OwnOffice;

    void TableBeforeDelete(zv::db::TableDataSet& table) override;

protected:
    void DataModuleCreate() override;

private:
    void CalcFields(zv::db::DataSet& user);

    // The contact persons of the rows the list is about to draw, sought
    // together ahead (with the server: one round trip).
    TRowSeeksAhead ahead_;
};

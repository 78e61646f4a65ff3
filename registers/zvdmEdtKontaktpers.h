// TdmEdtKontaktpers: the data module of an addressee's contact persons
// (NMK54, by REKV+INITIAL).
#pragma once

#include "core/uDataModule.h"

class TdmEdtKontaktpers : public TdmStandard {
    Q_OBJECT
public:
    explicit TdmEdtKontaktpers(QObject* owner = nullptr);

    zv::db::TableDataSet* tNmk54 = nullptr;

    // The rows that name a contact person: while one does, the contact is
    // not deleted (and so its initials are never taken by a new contact).
    static QStringList ContactReferences();

protected:
    void DataModuleCreate() override;

private:
    void BeforePost();
};

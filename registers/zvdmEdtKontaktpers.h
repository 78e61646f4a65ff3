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
    // Besides the relations: the addressee's inspection site (NMKMHV, by the
    // addressee's VIRID) that names the contact as its contact person.
    void TableBeforeDelete(zv::db::TableDataSet& table) override;

private:
    void BeforePost();
    // Whether the inspection site of the contact's addressee names it; a
    // site that cannot be read counts as naming it.
    bool InspectionSiteNames(const zv::db::TableDataSet& contact);

    zv::db::TableDataSet* tAdr = nullptr;   // NMKADR by REKV, opened when a contact is deleted
    zv::db::TableDataSet* tMhv = nullptr;   // NMKMHV by VIRID, likewise
};

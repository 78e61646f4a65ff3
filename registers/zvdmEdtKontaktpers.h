// TdmEdtKontaktpers: the data module of an addressee's contact persons
// (NMK54, by REKV+INITIAL).
#pragma once

#include "core/uDataModule.h"

class TdmEdtKontaktpers : public TdmStandard {
    Q_OBJECT
public:
    explicit TdmEdtKontaktpers(QObject* owner = nullptr);

    zv::db::TableDataSet* tNmk54 = nullptr;

protected:
    // Two contacts of one addressee never share initials: rows that name the
    // initials would not know which of them they mean.
    std::pair<QString, QString> TakenKeyMessage(const zv::db::TableDataSet& table, const QString& code) override;
    // Besides the table's references: the addressee's inspection site (NMKMHV, by the
    // addressee's VIRID) that names the contact as its contact person.
    void TableBeforeDelete(zv::db::TableDataSet& table) override;

private:
    // Whether the inspection site of the contact's addressee names it; a
    // site that cannot be read counts as naming it.
    bool InspectionSiteNames(const zv::db::TableDataSet& contact);

    zv::db::TableDataSet* tAdr = nullptr;   // NMKADR by REKV, opened when a contact is deleted
    zv::db::TableDataSet* tMhv = nullptr;   // NMKMHV by VIRID, likewise
};

// TdmBrwArbList: the data module of the list of work-list definitions
// ("Arbeidslister"), NMKADEF in record order (the table has no index), and
// the base of the record window's module.
//
// A definition's list table ("NMKARB" + its code) goes with it: deleting a
// definition is refused while another workstation has its list open, and
// removes the list's files once the definition is deleted, so a new
// definition with the same code never finds the old list.
#pragma once

#include "core/uDataModule.h"

class TdmBrwArbList : public TdmStandard {
    Q_OBJECT
public:
    explicit TdmBrwArbList(QObject* owner = nullptr);

    zv::db::TableDataSet* tNmkADef = nullptr;   // the definitions, NMKADEF

    // The list table's file of the current definition; empty when its code
    // names no table (WorkListTableName).
    QString ListFile() const;

    void TableBeforeDelete(zv::db::TableDataSet& table) override;

private:
    void RemoveListFiles();

    // The list table of the definition being deleted, removed after it.
    QString deletedList_;
};

// "Oppdater Type Virksomhet og Kategorier": every addressee of a list whose
// type of business (INSPSTED) is set gets the categories that follow from it
// (CategoriesForInspSted), each record written under its own lock. The user
// is told the update is finished only when every record was written.
#pragma once

class QWidget;

namespace zv::db {
class TableDataSet;
}

void UpdateAddresseeCategories(QWidget* owner, zv::db::TableDataSet& addressees);

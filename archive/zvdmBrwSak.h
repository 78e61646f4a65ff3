// TdmBrwSak: the data module of the case register. Its case table shows the
// register's columns (year, number, registration date, case officer, title,
// the company the case concerns, closing date) and opens on the last case.
// A case that still has archive cards cannot be deleted.
#pragma once

#include "core/RowSeeksAhead.h"
#include "core/uDataModule.h"

#include <QStringList>

class TdmBrwSak : public TdmStandard {
    Q_OBJECT
public:
    explicit TdmBrwSak(QObject* owner = nullptr);

    zv::db::TableDataSet* tNMksak = nullptr;

    // The register's columns in order.
    static QStringList Columns();

protected:
    void DataModuleCreate() override;

private:
    // The companies of the rows the list is about to draw, sought at once.
    TRowSeeksAhead ahead_;
};

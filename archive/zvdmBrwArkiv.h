// TdmBrwArkiv: the data module of the archive lists (the journal browse and
// the compact list other windows dock). Its card table shows the list's
// columns in the list's order, with the computed case text "SAK"
// (2026/12-3: case year, case number, document number), and either the
// archive key or the three K-codes by the setting KKODER. It opens on the
// last card of the journal.
#pragma once

#include "core/uDataModule.h"

#include <QStringList>

namespace zv::db {
class TableDataSet;
}

// Gives the narrow columns of an archive list room for their whole values
// and titles (codes, numbers and dates are wider than an average letter).
void WidenNarrowColumns(zv::db::TableDataSet& table);

class TdmBrwArkiv : public TdmStandard {
    Q_OBJECT
public:
    explicit TdmBrwArkiv(QObject* owner = nullptr);

    zv::db::TableDataSet* tNMk01 = nullptr;

    // The case text of a card: "2026/12-3"; empty without a case year.
    static QString SakText(const QString& sakaar, const QString& saknr, const QString& dok);
    // The list's columns in order (hidden fields left out).
    QStringList Columns() const;
    bool KCodes() const { return kcodes_; }

protected:
    void DataModuleCreate() override;

private:
    void DeclareFields();
    void ApplyCodeSwitch();

    bool kcodes_ = true;
};

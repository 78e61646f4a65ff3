// TdmBrwMhvTsn: the data module of the inspection list "Miljørettet
// helsevern". Its inspection table gives the list its columns: the
// addressee's code and name (by VIRID; the list sorts and searches these
// columns by addressee),
// the kind of inspection under the list's own texts, the date, the area,
// the case officer and the project. The list starts on the newest inspection.
// It offers no sub-units: the module's sub-unit table is not opened.
#pragma once

#include "TurnMemo.h"
#include "zvdmEdtMhv.h"

#include "core/RowSeeksAhead.h"

class TdmBrwMhvTsn : public TdmEdtMhv {
    Q_OBJECT
public:
    explicit TdmBrwMhvTsn(QObject* owner = nullptr);

protected:
    void GoToStart() override;

private:
    void DeclareFields();
    // The addressee's code and name of the inspections of `virid`.
    QStringList AdrColumns(const QString& virid);

    TTurnMemo adrColumns_;
    // The addressees of the rows the list is about to draw, sought at once.
    TRowSeeksAhead ahead_;
};

// TdmRapporter: the stored-SQL reports' tables: NMKSQL (one record a report:
// SQLID, NAVN, FIELDS, the SELECT in SSQL) in name order, and the query of
// the report being run, read-only through the SQL provider.
#pragma once

#include "core/uDataModule.h"
#include "core/zvDmLookup.h"

#include <QStringList>

namespace zv::db {
class SqlDataSet;
}

// One stored report.
struct TStoredReport {
    QString SqlId;
    QString Navn;
    QString Fields;   // "+1+2+8+": the search panels it offers
    QString Sql;      // its SELECT without a WHERE clause

    // True when the report offers search panel `panel`.
    bool Offers(int panel) const;
    // Reports over an addressee's history ("Histor" in the name).
    bool IsHistory() const;
};

class TdmRapporter : public TdmStandard {
    Q_OBJECT
public:
    explicit TdmRapporter(QObject* owner = nullptr);
    ~TdmRapporter() override;

    zv::db::TableDataSet* AT = nullptr;   // NMKSQL by NAVN
    zv::db::SqlDataSet* AQ = nullptr;     // the result

    // The reports' names in name order.
    QStringList ReportNames();
    // The report of that name; an empty one when there is none.
    TStoredReport Report(const QString& navn);
    // Runs the statement read-only in a new result (each report has its own
    // columns), announced by QueryReplaced. The old result is gone first, so
    // a failure (thrown with the provider's Norwegian text) leaves no rows of
    // an earlier run on the screen.
    void Run(const TSqlStatement& statement);

signals:
    void QueryReplaced(zv::db::SqlDataSet* query);
};

#include "zvdmRapporter.h"

#include "core/FieldText.h"

#include "db/SqlDataSet.h"

bool TStoredReport::Offers(int panel) const
{
    return Fields.contains(QLatin1Char('+') + QString::number(panel) + QLatin1Char('+'));
}

bool TStoredReport::IsHistory() const
{
    return Navn.contains(QLatin1String("Histor"));
}

TdmRapporter::TdmRapporter(QObject* owner) : TdmStandard(owner)
{
    setObjectName(QStringLiteral("dmRapporter"));
    AT = AddTable(QStringLiteral("AT"), QStringLiteral("NMKSQL.DBF"), QStringLiteral("NMKSQL2"));
    AQ = new zv::db::SqlDataSet(this);
    AQ->setName(QStringLiteral("AQ"));
}

TdmRapporter::~TdmRapporter() = default;

QStringList TdmRapporter::ReportNames()
{
    QStringList names;
    AT->refresh();
    for (AT->first(); !AT->eof(); AT->next()) {
        const QString navn = Text(*AT, "NAVN").trimmed();
        if (!navn.isEmpty()) names << navn;
    }
    return names;
}

TStoredReport TdmRapporter::Report(const QString& navn)
{
    if (navn.isEmpty()) return {};
    for (AT->first(); !AT->eof(); AT->next())
        if (Text(*AT, "NAVN").trimmed() == navn)
            return {Text(*AT, "SQLID"), navn, Text(*AT, "FIELDS").trimmed(), Text(*AT, "SSQL")};
    return {};
}

void TdmRapporter::Run(const TSqlStatement& statement)
{
    // The fields of a result stay with its dataset: a report with other
    // columns gets a dataset of its own.
    zv::db::SqlDataSet* old = AQ;
    AQ = new zv::db::SqlDataSet(this);
    AQ->setName(QStringLiteral("AQ"));
    emit QueryReplaced(AQ);
    delete old;
    if (statement.IsEmpty()) return;
    QString connection;
    GetConnectionString(connection);
    AQ->setConnection(zv::db::SqlDataSet::connect(connection));
    statement.ApplyTo(*AQ);
    AQ->open();
}

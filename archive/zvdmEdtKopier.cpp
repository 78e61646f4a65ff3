#include "zvdmEdtKopier.h"

#include "db/TableDataSet.h"

TdmEdtKopier::TdmEdtKopier(QObject* owner) : TdmStandard(owner)
{
    setObjectName(QStringLiteral("dmEdtKopier"));
    tNmkKopi = AddTable(QStringLiteral("tNmkKopi"), QStringLiteral("NMKKOPI.DBF"), QStringLiteral("NMKKOPI"));
}

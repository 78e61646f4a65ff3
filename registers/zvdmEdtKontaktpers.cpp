#include "zvdmEdtKontaktpers.h"

TdmEdtKontaktpers::TdmEdtKontaktpers(QObject* owner) : TdmStandard(owner)
{
    setObjectName(QStringLiteral("dmEdtKontaktpers"));
    tNmk54 = AddTable(QStringLiteral("tNmk54"), QStringLiteral("NMK54.DBF"), QStringLiteral("NMK54"));
}

#include "zvdmBrwAdrLookup.h"

#include "AdrReferences.h"
#include "MhvListFields.h"

namespace {

constexpr TListField kFields[] = {
    {"NAVN", "NAVN"},       {"ADR2", "ADR2"},           {"ADRESSE", "ADRESSE"}, {"POSTNR", "POSTNR"},
    {"REKV", "REKV"},       {"KOMMUNENR", "KOMMUNENR"}, {"BRANSJE", "BRANSJE"}, {"VIRID", ""},
    {"TILKNYTTET", ""},
};

} // namespace

TdmBrwAdrLookup::TdmBrwAdrLookup(QObject* owner) : TdmStandard(owner)
{
    setObjectName(QStringLiteral("dmBrwAdrLookup"));
    tNmkAdr = AddTable(QStringLiteral("tNmkAdr"), QStringLiteral("NMKADR.DBF"), QStringLiteral("NMKADR5"));
    DeclareListFields(*tNmkAdr, kFields);
}

void TdmBrwAdrLookup::DataModuleCreate()
{
    TdmStandard::DataModuleCreate();
    Relations = AdrReferences();
    KeyReferences = AdrKeyReferences();
}

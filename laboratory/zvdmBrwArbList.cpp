#include "zvdmBrwArbList.h"

#include "LabListFields.h"

#include "db/TableDataSet.h"

using zv::db::FieldType;

namespace {

constexpr TLabListField kColumns[] = {
    {"KODE", "Kode", FieldType::String, 0, 6},
    {"TEKST", "Beskrivelse", FieldType::String, 0, 32},
    {"MATERIALE", "Materiale", FieldType::String, 0, 10},
    {"ARB11", "Analyse 1", FieldType::String, 0, 9},
    {"ARB12", "Analyse 2", FieldType::String, 0, 9},
    {"ARB13", "Analyse 3", FieldType::String, 0, 9},
    {"ARB14", "Analyse 4", FieldType::String, 0, 9},
    {"ARB15", "Analyse 5", FieldType::String, 0, 9},
    {"DATO", "Sist kjørt", FieldType::Date, 0, 11},
};

} // namespace

TdmBrwArbList::TdmBrwArbList(QObject* owner) : TdmStandard(owner)
{
    setObjectName(QStringLiteral("dmBrwArbList"));
    tNmkADef = AddTable(QStringLiteral("tNmkADef"), QStringLiteral("NMKADEF.DBF"));
    DeclareLabListFields(*tNmkADef, kColumns);
    DeclareHiddenDictionaryFields(*tNmkADef, QStringLiteral("NMKADEF.DBF"));
}

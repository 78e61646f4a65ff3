#include "zvdmBrwMhvMhd.h"

#include "MhvListFields.h"

using zv::db::DataSet;
using zv::db::DataSetEvent;
using zv::db::Field;
using zv::db::FieldType;

namespace {

constexpr TListField kFields[] = {
    {"MHDID", ""},          {"TSNID", ""},       {"KODE", "Kode"},   {"SVAR", "Svar"},
    {"BENEVN", "Benevning"}, {"GJELDER", "GJELDER"}, {"DATO", "Dato"}, {"UTFORTAV", "Utført av"},
    {"MERKNAD", ""},
};

} // namespace

TdmBrwMhvMhd::TdmBrwMhvMhd(QObject* owner) : TdmEdtMhvMhd(owner)
{
    setObjectName(QStringLiteral("dmBrwMhvMhd"));
    DeclareListFields(*tNMkMhd, kFields);
    Field& analyse = tNMkMhd->addCalculatedField(QStringLiteral("Analyse"), FieldType::String, 30);
    analyse.setDisplayLabel(QStringLiteral("Undersøkelse"));
    analyse.setDisplayWidth(30);
    tNMkMhd->setHandler(DataSetEvent::OnCalcFields, [](DataSet& mhd) {
        mhd.field(QStringLiteral("Analyse")).setValue(ExaminationName(mhd.field(QStringLiteral("KODE")).asString()));
    });
}

QStringList TdmBrwMhvMhd::ListColumns()
{
    return {QStringLiteral("DATO"),   QStringLiteral("KODE"),    QStringLiteral("Analyse"),
            QStringLiteral("SVAR"),   QStringLiteral("BENEVN"),  QStringLiteral("GJELDER"),
            QStringLiteral("UTFORTAV")};
}

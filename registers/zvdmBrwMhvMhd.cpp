/*
 * Declares the findings list's fields on tNMkMhd and fills the calculated Analyse column with
 * ExaminationName of the row's KODE, so the examination's name shows beside its code.
 */
#include "zvdmBrwMhvMhd.h"

#include "MhvListFields.h"

using zv::db::DataSet;
using zv::db::DataSetEvent;
using zv::db::Field;

namespace {

constexpr TListField kFields[] = {
    {"DATO", "Dato", 11},       {"KODE", "Kode", 6},       {"Analyse", "Undersøkelse", 30, 30}, {"SVAR", "Svar"},
    {"BENEVN", "Benevning"}, {"GJELDER", "GJELDER"}, {"UTFORTAV", "Utført av"},           {"MHDID", ""},
    {"TSNID", ""},          {"MERKNAD", ""},
};

} // namespace

TdmBrwMhvMhd::TdmBrwMhvMhd(QObject* owner) : TdmEdtMhvMhd(owner)
{
    setObjectName(QStringLiteral("dmBrwMhvMhd"));
    DeclareListFields(*tNMkMhd, kFields);
    tNMkMhd->setHandler(DataSetEvent::OnCalcFields, [this](DataSet& mhd) {
        // Recomputed at each row's field calculation, so a changed KODE shows its new name.
        mhd.field(QStringLiteral("Analyse")).setValue(ExaminationName(mhd.field(QStringLiteral("KODE")).asString()));
    });
}

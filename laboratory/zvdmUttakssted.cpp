#include "zvdmUttakssted.h"

#include "LabListFields.h"

#include "core/NewRecordKey.h"
#include "core/TableRules.h"

#include "db/TableDataSet.h"

using zv::db::DataSet;
using zv::db::DataSetEvent;
using zv::db::DataSetState;

namespace {

constexpr TLabListField kColumns[] = {
    {"STED", "Sted"},         {"TEKST", "Tekst"}, {"BRANSJE", "Bransje"}, {"OPPSETT", "Oppsett"},
    {"MATERIALE", "Materiale"}, {"OST", "Øst"},   {"NORD", "Nord"},
};

} // namespace

TdmEdtUttakssted::TdmEdtUttakssted(QObject* owner) : TdmSemaphor(owner)
{
    setObjectName(QStringLiteral("dmEdtUttakssted"));
    tNmk60 = AddTable(QStringLiteral("tNmk60"), QStringLiteral("NMK60.DBF"), QStringLiteral("NMK60"));
    Relations << ModuleReferences(QStringLiteral("Uttakssted"));
    tNmk60->setHandler(DataSetEvent::BeforePost, [this](DataSet& place) {
        if (place.state() == DataSetState::Insert)
            AssignNewKey(*this, *tNmk60, QStringLiteral("PK_PUNKT"), QStringLiteral("NMK603"), TKeyRefusal::Abandon);
    });
}

TdmBrwUttakssted::TdmBrwUttakssted(QObject* owner) : TdmEdtUttakssted(owner)
{
    setObjectName(QStringLiteral("dmBrwUttakssted"));
    DeclareLabListFields(*tNmk60, kColumns);
    DeclareHiddenDictionaryFields(*tNmk60, QStringLiteral("NMK60.DBF"));
}

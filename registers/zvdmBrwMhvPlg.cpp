#include "zvdmBrwMhvPlg.h"

#include "MhvListFields.h"
#include "MhvListTexts.h"

using zv::db::DataSet;
using zv::db::DataSetEvent;
using zv::db::Field;
using zv::db::FieldType;

namespace {

constexpr TListField kFields[] = {
    {"PLGID", "", 0},         {"TSNID", "", 0},           {"GJELDER", "Gjelder", 30},
    {"KONKL", "", 0},         {"FHVDATO", "Forhåndsvarslet", 0}, {"FRISTFHV", "Uttalesesfrist", 0},
    {"FRIST", "Utbedringsfrist", 0}, {"VEDTAK", "", 0},    {"VEDTDATO", "Vedtaksdato", 0},
    {"RESULTAT", "", 0},      {"RESDATO", "Dato", 0},      {"MIDDEL", "", 0},
};

struct TCalculated {
    const char* name;
    const char* label;
    const char* source;
    QString (*text)(const QString&);
};
const TCalculated kCalculated[] = {
    {"VedtakText", "Vedtak", "VEDTAK", MhvDecisionListText},
    {"ResultatText", "Resultat", "RESULTAT", MhvResultListText},
    {"Virkemiddel", "Virkemiddel", "MIDDEL", MhvMeansListText},
};

} // namespace

TdmBrwMhvPlg::TdmBrwMhvPlg(QObject* owner) : TdmEdtMhvPlg(owner)
{
    setObjectName(QStringLiteral("dmBrwMhvPlg"));
    DeclareListFields(*tNmkMhp, kFields);
    for (const TCalculated& c : kCalculated)
        tNmkMhp->addCalculatedField(QString::fromLatin1(c.name), FieldType::String, 15)
            .setDisplayLabel(QString::fromUtf8(c.label));
    tNmkMhp->setHandler(DataSetEvent::OnCalcFields, [](DataSet& mhp) {
        for (const TCalculated& c : kCalculated)
            mhp.field(QString::fromLatin1(c.name))
                .setValue(c.text(mhp.field(QString::fromLatin1(c.source)).asString()));
    });
}

QStringList TdmBrwMhvPlg::ListColumns()
{
    return {QStringLiteral("GJELDER"),    QStringLiteral("FHVDATO"),  QStringLiteral("FRISTFHV"),
            QStringLiteral("FRIST"),      QStringLiteral("VedtakText"), QStringLiteral("VEDTDATO"),
            QStringLiteral("ResultatText"), QStringLiteral("RESDATO"), QStringLiteral("Virkemiddel")};
}

bool TdmBrwMhvPlg::IsOpen(const DataSet& order)
{
    return !order.field(QStringLiteral("RESDATO")).asDate().isValid();
}

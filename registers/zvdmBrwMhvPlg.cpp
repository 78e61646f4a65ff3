/*
 * Declares the orders list's fields on tNmkMhp and fills its three calculated text columns from
 * one-letter codes, driven by a table of column, source field and text function. IsOpen tells an
 * open order by its missing result date.
 */
#include "zvdmBrwMhvPlg.h"

#include "MhvListFields.h"
#include "MhvListTexts.h"

using zv::db::DataSet;
using zv::db::DataSetEvent;
using zv::db::Field;

namespace {

constexpr TListField kFields[] = {
    {"GJELDER", "Gjelder", 30},       {"FHVDATO", "Forhåndsvarslet", 11},    {"FRISTFHV", "Uttalesesfrist", 11},
    {"FRIST", "Utbedringsfrist", 11},     {"VedtakText", "Vedtak", 0, 15},   {"VEDTDATO", "Vedtaksdato", 11},
    {"ResultatText", "Resultat", 0, 15}, {"RESDATO", "Dato", 11},           {"Virkemiddel", "Virkemiddel", 0, 15},
    {"PLGID", ""},                    {"TSNID", ""},                     {"KONKL", ""},
    {"VEDTAK", ""},                   {"RESULTAT", ""},                  {"MIDDEL", ""},
};

// The calculated columns: the list's own text of a one-letter code.
struct TCalculated {
    const char* name;
    const char* source;
    QString (*text)(const QString&);
};
// Each entry ties a calculated column to the code field it reads and the function that gives the
// list's text. A new entry here is calculated by the handler with no other change.
const TCalculated kCalculated[] = {
    {"VedtakText", "VEDTAK", MhvDecisionListText},
    {"ResultatText", "RESULTAT", MhvResultListText},
    {"Virkemiddel", "MIDDEL", MhvMeansListText},
};

} // namespace

TdmBrwMhvPlg::TdmBrwMhvPlg(QObject* owner) : TdmEdtMhvPlg(owner)
{
    setObjectName(QStringLiteral("dmBrwMhvPlg"));
    DeclareListFields(*tNmkMhp, kFields);
    tNmkMhp->setHandler(DataSetEvent::OnCalcFields, [](DataSet& mhp) {
        for (const TCalculated& c : kCalculated)
            mhp.field(QString::fromLatin1(c.name))
                .setValue(c.text(mhp.field(QString::fromLatin1(c.source)).asString()));
    });
}

bool TdmBrwMhvPlg::IsOpen(const DataSet& order)
{
    // An empty RESDATO reads as an invalid date, so the order counts as open.
    return !order.field(QStringLiteral("RESDATO")).asDate().isValid();
}

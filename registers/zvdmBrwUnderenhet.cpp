/*
 * Declares the sub-unit list's fields on tNmkUeh and computes BransjeTekst per row from the trade
 * code and its kind-B code text.
 */
#include "zvdmBrwUnderenhet.h"

#include "MhvListFields.h"

#include "core/FieldText.h"
#include "core/zvDmLookup.h"

using zv::db::DataSet;
using zv::db::DataSetEvent;

namespace {

constexpr TListField kFields[] = {
    {"NAVN", "Navn", 25}, {"BransjeTekst", "Bransje", 0, 40}, {"SAKSBEH", "Saksbeh"},
    {"BRANSJE", ""},      {"UEHID", ""},                       {"VIRID", ""},
    {"MERKNAD", ""},
};

} // namespace

TdmBrwUnderenhet::TdmBrwUnderenhet(QObject* owner) : TdmEdtUnderenhet(owner)
{
    setObjectName(QStringLiteral("dmBrwUnderenhet"));
    DeclareListFields(*tNmkUeh, kFields);
    tNmkUeh->setHandler(DataSetEvent::OnCalcFields, [](DataSet& u) {
        const QString trade = Text(u, "BRANSJE").trimmed();
        // Left empty when there is no lookup module, no trade or no text for it, so a bare code
        // never shows; trade "12" with text "X" gives "12 X".
        const QString text = dmLookup && !trade.isEmpty() ? dmLookup->CodeText(QStringLiteral("B"), trade) : QString();
        u.field(QStringLiteral("BransjeTekst")).setValue(text.isEmpty() ? QString() : trade + QLatin1Char(' ') + text);
    });
}

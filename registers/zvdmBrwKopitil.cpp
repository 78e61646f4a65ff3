/*
 * Declares the copy-to list's fields on tNmk55 and fills three calculated texts per row: the
 * addressee's name looked up by the KOPITIL code, and yes/no texts for LABDEL and INSPDEL.
 */
#include "zvdmBrwKopitil.h"

#include "AdrContactRules.h"
#include "MhvListFields.h"

#include "core/FieldText.h"
#include "core/zvDmLookup.h"

using zv::db::DataSet;
using zv::db::DataSetEvent;

namespace {

constexpr TListField kFields[] = {
    {"KopiNavn", "Kopi til", 0, 40}, {"LabdelTekst", "Labdel", 0, 6}, {"InspTekst", "Inspeksjonsdel", 0, 6},
    {"REKV", ""},                    {"KOPITIL", ""},                 {"LABDEL", ""},
    {"INSPDEL", ""},
};

} // namespace

TdmBrwKopitil::TdmBrwKopitil(QObject* owner) : TdmEdtKopitil(owner)
{
    setObjectName(QStringLiteral("dmBrwKopitil"));
    DeclareListFields(*tNmk55, kFields);
    tNmk55->setHandler(DataSetEvent::OnCalcFields, [](DataSet& k) {
        QString name;
        const QString code = Text(k, "KOPITIL");
        // The name is empty when there is no lookup module, the code is blank or FindAdr fails.
        // Otherwise NAVN and NAVN2 are each trimmed, joined by a space and trimmed again, so an
        // empty NAVN2 leaves no trailing space.
        if (dmLookup && !code.trimmed().isEmpty() && dmLookup->FindAdr(code, false))
            name = (Text(*dmLookup->tNMkadr, "NAVN").trimmed() + QLatin1Char(' ')
                    + Text(*dmLookup->tNMkadr, "NAVN2").trimmed()).trimmed();
        k.field(QStringLiteral("KopiNavn")).setValue(name);
        k.field(QStringLiteral("LabdelTekst")).setValue(YesNoText(Text(k, "LABDEL")));
        k.field(QStringLiteral("InspTekst")).setValue(YesNoText(Text(k, "INSPDEL")));
    });
}

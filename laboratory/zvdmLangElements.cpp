#include "zvdmLangElements.h"

#include "LabListFields.h"

#include "db/TableDataSet.h"

namespace {

constexpr TLabListField kColumns[] = {
    {"LANG", "Språk"},
    {"FRATEXT", "Fra tekst"},
    {"TILTEXT", "Til tekst"},
};

} // namespace

TdmBrwLangElements::TdmBrwLangElements(QObject* owner) : TdmStandard(owner)
{
    setObjectName(QStringLiteral("dmBrwLangElements"));
    tNmkLang = AddTable(QStringLiteral("tNmkLang"), QStringLiteral("NMKLANG.DBF"), QStringLiteral("NMKLANG"));
    DeclareLabListFields(*tNmkLang, kColumns);
}

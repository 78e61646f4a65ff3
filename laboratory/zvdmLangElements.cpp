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

std::pair<QString, QString> TdmBrwLangElements::TakenKeyMessage(const zv::db::TableDataSet& table, const QString& code)
{
    return {QStringLiteral("Teksten «") + code.trimmed() + QStringLiteral("» har allerede en oversettelse for språk ")
                + table.field(QStringLiteral("LANG")).asString().trimmed() + QStringLiteral("."),
            QStringLiteral("Språkelement...")};
}

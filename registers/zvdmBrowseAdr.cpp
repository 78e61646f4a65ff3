#include "zvdmBrowseAdr.h"

#include "AdrDisplay.h"
#include "AdrReferences.h"

#include "core/uGlobals.h"

using zv::db::Field;
using zv::db::FieldType;
using zv::db::TableDataSet;

namespace {

// The list's columns: field, title, display width (0 the field's own).
struct TColumn {
    const char* field;
    const char* label;
    int width;
};
constexpr TColumn kColumns[] = {
    {"REKV", "Kode", 8},       {"NAVN", "Navn", 0},        {"NAVN2", "Navn 2", 25},
    {"ADR2", "Besøksadresse", 0}, {"POSTNR", "Postnr", 0}, {"BRANSJE", "Bransje", 0},
    {"KOMMUNENR", "Kommune", 8}, {"SAKSBEH", "Saksbeh", 8}, {"NACE", "Næring", 7},
};

// Fields the list reads but does not show.
constexpr const char* kHiddenFields[] = {
    "ADRESSE", "MERKNAD", "KATEGORIER", "STATUS", "STATUSDATO", "GODKJTIL", "DIVDATA",
    "VIRID",   "TELEFON", "VANNVERK",   "AKTIV",  "TILKNYTTET", "INSPSTED", "EPOST",
};

// The key of the addressees attached to `rekv` in their order.
QString AttachedKey(const QString& rekv)
{
    return PadRight(rekv, 6);
}

} // namespace

TzvdmAdrMain::TzvdmAdrMain(QObject* owner) : TdmStandard(owner)
{
    setObjectName(QStringLiteral("zvdmAdrMain"));
    tNmkadr = AddTable(QStringLiteral("tNmkadr"), QStringLiteral("NMKADR.DBF"), QStringLiteral("NMKADR"));
    tNmk52 = AddTable(QStringLiteral("tNmk52"), QStringLiteral("NMK52.DBF"), QStringLiteral("NMK52"));
    tNMk50 = AddTable(QStringLiteral("tNMk50"), QStringLiteral("NMK50.DBF"), QStringLiteral("NMK50"));
    tNMkUeh = AddTable(QStringLiteral("tNMkUeh"), QStringLiteral("NMKUEH.DBF"), QStringLiteral("NMKUEH2"));
    // Opened with the others, in its order: the check of a row is one seek.
    tAttached = AddTable(QStringLiteral("tAttached"), QStringLiteral("NMKADR.DBF"), QStringLiteral("NMKADR5"));
    // The trades (code kind "B") only: the trade names and the trade pick
    // read them. The place and trade names are read whole by the list's
    // look-ups as soon as it draws: with the server they come with the open.
    tNMk50->setScopeOnOpen(QStringLiteral("B"), QStringLiteral("B"));
    tNmk52->setListedOnOpen(true);
    tNMk50->setListedOnOpen(true);
    DeclareFields();
}

void TzvdmAdrMain::DeclareFields()
{
    for (const TColumn& c : kColumns) {
        Field& f = tNmkadr->addField(QString::fromLatin1(c.field), FieldType::String);
        if (*c.label) f.setDisplayLabel(QString::fromUtf8(c.label));
        if (c.width) f.setDisplayWidth(c.width);
    }
    for (const char* name : kHiddenFields)
        tNmkadr->addField(QString::fromLatin1(name), FieldType::String).setVisible(false);
    // Place and trade names, for the tool bar's look-ups (their titles are
    // the search labels "STED:" and "BRANSJER:").
    tNmkadr->addLookupField(QStringLiteral("STED"), FieldType::String, 26,
                            {tNmk52, {QStringLiteral("POSTNR")}, {QStringLiteral("POSTNR")}, QStringLiteral("POSTSTED")})
        .setDisplayLabel(QStringLiteral("Poststed"));
    tNmkadr->addLookupField(QStringLiteral("BRANSJER"), FieldType::String, 30,
                            {tNMk50, {QStringLiteral("BRANSJE")}, {QStringLiteral("KODE")}, QStringLiteral("TEKST")})
        .setDisplayLabel(QStringLiteral("Bransjetekst"));
    tNmkadr->field(QStringLiteral("NAVN")).setOnGetText([](const Field& f) {
        return AdrListName(f.asString(), f.dataSet().field(QStringLiteral("TILKNYTTET")).asString());
    });
}

void TzvdmAdrMain::DataModuleCreate()
{
    TdmStandard::DataModuleCreate();
    Relations << AdrReferences();
    KeyReferences << AdrKeyReferences();
}

bool TzvdmAdrMain::HasSubunit(const QString& key)
{
    return tNMkUeh->findKey(key, false);
}

bool TzvdmAdrMain::HasAttachedAddressees(const QString& rekv)
{
    if (rekv.trimmed().isEmpty() || !tAttached->active()) return false;
    return tAttached->findKey(AttachedKey(rekv), false);
}

void TzvdmAdrMain::AskAttachedAhead(const QString& rekv)
{
    if (rekv.trimmed().isEmpty() || !tAttached->active()) return;
    tAttached->prefetchKeys({AttachedKey(rekv)}, false);
}

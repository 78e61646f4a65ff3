/*
 * Each function fills the search settings of a TVxLookUp from the tables of the global dmLookup.
 * When dmLookup is not set, the function returns and the edit is left unchanged. User reuses Code
 * with kind "I" and then replaces the extra-button handler that Code set.
 */
#include "ArchiveLookups.h"

#include "core/zvDmLookup.h"

#include "framework/VxLookUp.h"

namespace ArchiveLookups {

void Code(TVxLookUp& edit, const QString& kind, const QString& lookupName)
{
    if (!dmLookup)
        return;
    edit.FindTable = dmLookup->tKoder;
    edit.FindResultKey = QStringLiteral("KODE");
    edit.FindEvalString = QStringLiteral("TEKST");
    edit.FindPrefix = kind;
    edit.FindPrefixField = QStringLiteral("T");
    // lookupName is copied into the handler, and dmLookup is tested again when the button is
    // clicked.
    edit.OnExtraBtnClick = [lookupName] {
        if (dmLookup)
            EditLookupTable(dmLookup->tKoder, lookupName);
    };
}

void Addressee(TVxLookUp& edit, bool withTrade)
{
    if (!dmLookup)
        return;
    edit.FindTable = dmLookup->tAdr;
    edit.FindResultKey = QStringLiteral("REKV");
    edit.FindStartIndex = QStringLiteral("NMKADR2");
    edit.FindEvalString = withTrade ? QStringLiteral("NAVN#NAVN2#ADRESSE#POSTNR+STED#BRANSJE+\"/\"+KOMMUNENR")
                                    : QStringLiteral("NAVN#NAVN2#ADRESSE#POSTNR+STED");
    // Addressees whose AKTIV is "N" are left out of the search.
    edit.LookupQuery = QStringLiteral("AKTIV<>\"N\"");
    edit.FindLabelPos = TFindLabelPos::fpUnder;
}

void AddresseeById(TVxLookUp& edit)
{
    if (!dmLookup)
        return;
    edit.FindTable = dmLookup->tNMKAdrVirid;
    edit.FindResultKey = QStringLiteral("VIRID");
    edit.FindVIRID = true;
    edit.FindStartIndex = QStringLiteral("NMKADR2");
    edit.FindEvalString = QStringLiteral("NAVN+NAVN2#ADRESSE+POSTNR+STED");
    edit.InplaceField = QStringLiteral("REKV");
    edit.FindLabelPos = TFindLabelPos::fpUnder;
}

void User(TVxLookUp& edit)
{
    // Code runs first and sets up the code table with the user kind. The handler set below
    // replaces the one from Code, so "Rediger" edits the user table instead of the code table.
    Code(edit, QStringLiteral("I"), QStringLiteral("Saksbeh"));
    if (!dmLookup)
        return;
    edit.OnExtraBtnClick = [] {
        if (dmLookup)
            EditLookupTable(dmLookup->tSaksbeh, QStringLiteral("Saksbeh"));
    };
}

} // namespace ArchiveLookups

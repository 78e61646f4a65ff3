// The tables that refer to an addressee (the addressee table's references,
// "TABLE;TAG;EXPRESSION"): an addressee is not deleted while an archive
// card, a case, an inspection sample, inspection-site data, a laboratory
// series, an addressee attached to it, one of its sub-units, an inspection
// or an order of it refers to it, and its id is not given to a new one. The
// first table found is named to the user.
#pragma once

#include "core/TableRules.h"

#include <QStringList>

inline QStringList AdrReferences()
{
    return ReferencesTo(QStringLiteral("NMKADR"));
}

// Rows that name an addressee without keeping it from being deleted (a copy
// row of a deleted addressee shows empty): its internal id is not given to a
// new addressee while they do.
inline QStringList AdrKeyReferences()
{
    return {QStringLiteral("NMKKOPI;NMKKOPI2;VIRID"), QStringLiteral("NMK24;NMK240;VIRID")};
}

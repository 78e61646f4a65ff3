// The tables that refer to an addressee, as the data-module base checks them
// before a delete ("TABLE;TAG;EXPRESSION"): an addressee is not deleted while
// an archive card, a case, an inspection sample, inspection-site data or a
// laboratory series refers to it. The first table found is named to the user.
#pragma once

#include <QStringList>

inline QStringList AdrReferences()
{
    return {QStringLiteral("NMK01;NMK012;REKV"), QStringLiteral("NMKSAK;NMKSAK2;VIRID"),
            QStringLiteral("NMK24;NMK242;VIRID"), QStringLiteral("NMKMHV;NMKMHV;VIRID"),
            QStringLiteral("NMKJR;NMKJR2;REKV")};
}

// The tables that refer to an addressee, as the data-module base checks them
// before a delete ("TABLE;TAG;EXPRESSION"): an addressee is not deleted while
// an archive card, a case, an inspection sample, inspection-site data, a
// laboratory series, an addressee attached to it, one of its sub-units, an
// inspection or an order of it refers to it. The first table found is named
// to the user.
#pragma once

#include <QStringList>

inline QStringList AdrReferences()
{
    return {QStringLiteral("NMK01;NMK012;REKV"),       QStringLiteral("NMKSAK;NMKSAK2;VIRID"),
            QStringLiteral("NMK24;NMK242;VIRID"),      QStringLiteral("NMKMHV;NMKMHV;VIRID"),
            QStringLiteral("NMKJR;NMKJR2;REKV"),       QStringLiteral("NMKADR;NMKADR5;REKV"),
            QStringLiteral("NMKUEH;NMKUEH2;VIRID"),    QStringLiteral("NMKMHT;NMKMHT2;VIRID"),
            QStringLiteral("NMKORDRE;TYPE;\"1\"+VIRID")};
}

// Rows that name an addressee without keeping it from being deleted (a copy
// row of a deleted addressee shows empty): its internal id is not given to a
// new addressee while they do.
inline QStringList AdrKeyReferences()
{
    return {QStringLiteral("NMKKOPI;NMKKOPI2;VIRID"), QStringLiteral("NMK24;NMK240;VIRID")};
}

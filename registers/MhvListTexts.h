// The texts the inspection and order lists show for their one-letter codes.
// They are the lists' own and differ from the record windows' code lists
// (core/MhvPairs.h): the inspection list names "M" (meetings of older data)
// and leaves "A" empty; the order list leaves the decision "P" empty and
// spells some decisions its own way. A code a list does not name shows an
// empty cell.
#pragma once

#include <QString>

// GJELDER of an inspection in the list "Miljørettet helsevern".
QString MhvKindListText(const QString& code);
// VEDTAK of an order ("Vedtak" column).
QString MhvDecisionListText(const QString& code);
// MIDDEL of an order ("Virkemiddel" column).
QString MhvMeansListText(const QString& code);
// RESULTAT of an order ("Resultat" column).
QString MhvResultListText(const QString& code);

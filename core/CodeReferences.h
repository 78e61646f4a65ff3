// The rows that name a record of the code table NMK50 by its kind: the
// samples of the laboratory and of the inspections' laboratory keep their
// analyses and materials by record id (TABID) or by code. A code that rows
// still name is not deleted, so no row is left naming nothing.
#pragma once

#include <QString>
#include <QStringList>

// Relation entries (see TdmStandard::Relations) for the records of `kind`;
// empty for a kind no row names this way.
QStringList CodeKindReferences(const QString& kind);

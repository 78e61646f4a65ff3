// Rules of inspections and their orders that hold whatever window shows them.
#pragma once

#include <QDate>
#include <QString>

// What an inspection must hold before it is saved.
struct TInspectionEntry {
    QString Virid;     // the inspected addressee
    QString Gjelder;   // the kind of inspection
    QDate TsnDato;     // the inspection date
    QString Saksbeh;   // the case officer
};

// The text the record window gives when an inspection lacks one of them.
QString InspectionIncompleteText();
// True when the addressee, the kind, the date and the case officer are all
// filled in (blanks do not count).
bool InspectionComplete(const TInspectionEntry& entry);

// The addressee block of an order's header and printout: NAVN, a blank,
// NAVN2, then the address and the postcode with its place on lines of their
// own. `poststed` is empty when the postcode is unknown.
QString MhvAddressBlock(const QString& navn, const QString& navn2, const QString& adresse, const QString& postnr,
                        const QString& poststed);

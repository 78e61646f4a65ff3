// The rules of a laboratory order (NMKORDRE) that need no window and no
// table: the order number the laboratory quotes back, the customers an order
// of the kind "Oppdrag" may be for, the text that says what an order belongs
// to, and the setting that names the customer printed on the order sheet.
#pragma once

#include <QString>
#include <QStringList>

// What is known of the addressee an order belongs to, read for the current
// order: the name ("NAVN NAVN2"), the address (ADR2, then postcode and post
// place, on lines of their own), the addressee code, the record id of its
// case officer's user record, and for an order of an inspection or an import
// case that case's date and area ("Dato: ...\nOmråde: ...").
struct TOrderAddressee {
    QString Name;
    QString Address;
    QString Rekv;
    QString CaseOfficer;
    QString Inspection;
    QString Import;
};

// The order number: the kind digit and the order id without its leading
// blanks, followed by the MOD10 check digit of that text read as a number
// (kind "3", id "     42": "3426"). Empty for an order without an id; the
// reason when the text is not a number.
QString OrderNumberText(const QString& type, const QString& ordreid);

// The customers an order of kind 1 may be for (OPPDRAG codes, in the order
// offered): always "1" Oppdrag; "2" Tilsyn when the addressee is in the
// first category or is a place of inspection (INSPSTED "J", "M", "T", "V");
// "4" Import for the third category; "3" MHV for the fourth. A category is
// set when its flag is "J" or "1".
QStringList OrderCustomerCodes(const QString& kategorier, const QString& inspsted);

// What the order belongs to, by its kind (TYPE): the addressee's name and
// address for "1" and "5", the inspection for "3", the import case for "4";
// "Tilsyn: " for "2"; empty for any other kind.
QString OrderAssignmentText(const QString& type, const TOrderAddressee& addressee);

// The shared setting that names the customer on the order sheet: by the
// customer of an order of kind 1 when it has one ("2" LABKUN, "3" MHVKUN,
// "4" IMPKUN), else by the window's kind (2 LABKUN, 3 MHVKUN, 4 IMPKUN,
// 5 KJKKUN). Empty: the office itself is the customer.
QString OrderSheetCustomerSetting(int kind, const QString& oppdrag);

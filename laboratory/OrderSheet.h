// The order sheet: the office's page ordre.htm with the order's values put in
// place of its placeholders. The placeholders stand in the page in escaped
// form ("&lt;%=oppdrag%&gt;"), so the page shows them as text while it is
// edited in an ordinary HTML editor; seven are filled, every occurrence, and
// the rest of the page is left exactly as it is.
//
// Every value is escaped before it goes into the page, and its line breaks
// become "<br>", so a name or a remark with "<" or "&" shows as typed.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

struct TOrderSheet {
    QString CustomerCode;        // the customer's addressee code
    QStringList CustomerLines;   // name, street, postcode and post place
    QString SupplierCode;        // the order addressee's code
    QStringList SupplierLines;   // its name and address lines
    QString OrderNumber;
    QDate Printed;               // today
    QString CaseOfficer;         // the case officer's name
    QString Marking;             // MERKET
    QString Remarks;             // MERKNAD, with its line breaks
    QString SampleCategory;      // the text of PRVTYPE
};

// The placeholder of `name` as it stands in the page: "&lt;%=" name "%&gt;".
QString OrderSheetPlaceholder(const QString& name);

// The page with the sheet's values in place of its placeholders.
QString FillOrderSheet(const QString& page, const TOrderSheet& sheet);

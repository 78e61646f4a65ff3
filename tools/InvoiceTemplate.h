// An example of the office's invoice template "Faktura1.doc": an A4 letter
// with every bookmark the invoice window fills (the sender, the addressee,
// the number and dates, ten line rows, the totals and the giro part). The
// office supplies its own; this one serves the demo and the tests.
#pragma once

#include "office/TextDocument.h"
#include "office/XmlTree.h"

#include <QString>
#include <QStringList>

namespace demo {

namespace invoice_template {

using zv::office::XmlNode;

// Appends one paragraph of the given style to parent and returns it; an empty parts list gives an
// empty paragraph, which the template uses as a blank line. For example, {"Kundenr.: ", "{Rekv1}"}
// gives the text "Kundenr.: " followed by a bookmark named Rekv1.
inline XmlNode* Paragraph(XmlNode& parent, const QStringList& parts, const QString& style = QStringLiteral("Standard"))
{
    XmlNode* p = parent.append(XmlNode::element(QStringLiteral("text:p")));
    p->setAttribute(QStringLiteral("text:style-name"), style);
    // "{Name}" is a bookmark, anything else text.
    for (const QString& part : parts) {
        // Only a part that both starts with '{' and ends with '}' becomes a bookmark; its name is
        // the part with the two braces cut off, so "{SUM}" names SUM.
        if (part.startsWith(QLatin1Char('{')) && part.endsWith(QLatin1Char('}'))) {
            XmlNode* b = p->append(XmlNode::element(QStringLiteral("text:bookmark")));
            b->setAttribute(QStringLiteral("text:name"), part.mid(1, part.size() - 2));
        } else {
            p->append(XmlNode::text(part));
        }
    }
    return p;
}

// Appends one table row with one string-typed cell per entry, each holding a single Standard
// paragraph; a cell written as "{A1}" therefore becomes a bookmark inside that cell.
inline void Row(XmlNode& table, const QStringList& cells)
{
    XmlNode* row = table.append(XmlNode::element(QStringLiteral("table:table-row")));
    for (const QString& cell : cells) {
        XmlNode* c = row->append(XmlNode::element(QStringLiteral("table:table-cell")));
        c->setAttribute(QStringLiteral("office:value-type"), QStringLiteral("string"));
        Paragraph(*c, {cell});
    }
}

} // namespace invoice_template

inline void WriteInvoiceTemplate(const QString& path)
{
    using namespace invoice_template;
    zv::office::TextDocument doc = zv::office::TextDocument::blank();
    XmlNode& body = doc.body();
    while (body.childCount() > 0) body.take(body.child(0));
    Paragraph(body, {QStringLiteral("FAKTURA "), QStringLiteral("{Alternativ}")}, QStringLiteral("Heading_20_1"));
    Paragraph(body, {QStringLiteral("{SenderNavn}")});
    Paragraph(body, {QStringLiteral("{SenderAdresse}")});
    Paragraph(body, {QStringLiteral("{SenderPostnr}")});
    Paragraph(body, {QStringLiteral("Tlf. og org.nr.: "), QStringLiteral("{SenderTelOrg}")});
    Paragraph(body, {});
    Paragraph(body, {QStringLiteral("{Navn1}")});
    Paragraph(body, {QStringLiteral("{Adr1_1}")});
    Paragraph(body, {QStringLiteral("{Sted1}")});
    Paragraph(body, {QStringLiteral("Kundenr.: "), QStringLiteral("{Rekv1}")});
    Paragraph(body, {});
    Paragraph(body, {QStringLiteral("Fakturanr.: "), QStringLiteral("{FaktNr1}"), QStringLiteral("    Fakturadato: "),
                     QStringLiteral("{Dato1}"), QStringLiteral("    Forfall: "), QStringLiteral("{Forfall1}")});
    Paragraph(body, {});
    XmlNode* table = body.append(XmlNode::element(QStringLiteral("table:table")));
    table->setAttribute(QStringLiteral("table:name"), QStringLiteral("Varelinjer"));
    XmlNode* columns = table->append(XmlNode::element(QStringLiteral("table:table-column")));
    // A single column element repeated six times covers the six cells that the header row and
    // every line row have.
    columns->setAttribute(QStringLiteral("table:number-columns-repeated"), QStringLiteral("6"));
    Row(*table, {QStringLiteral("Antall"), QStringLiteral("Vare"), QStringLiteral("Rabatt %"), QStringLiteral("Netto"),
                 QStringLiteral("MVA"), QStringLiteral("Sum")});
    // Ten line rows follow the header, and row n gets the bookmarks A n, B n, R n, N n, M n and T
    // n. The letters are in the same order as the header's Antall, Vare, Rabatt %, Netto, MVA and
    // Sum.
    for (int n = 1; n <= 10; ++n) {
        QStringList cells;
        for (const char* letter : {"A", "B", "R", "N", "M", "T"})
            cells << QStringLiteral("{%1%2}").arg(QString::fromLatin1(letter)).arg(n);
        Row(*table, cells);
    }
    Paragraph(body, {});
    Paragraph(body, {QStringLiteral("Netto: "), QStringLiteral("{Netto}"), QStringLiteral("    MVA: "),
                     QStringLiteral("{MVA}"), QStringLiteral("    Å betale: "), QStringLiteral("{SUM}")});
    Paragraph(body, {QStringLiteral("{Memo}")});
    // Kroner1 and Ore1 are separate bookmarks with a literal comma between them, so the amount
    // reads as kroner, then a comma, then øre.
    Paragraph(body, {QStringLiteral("Betales til konto "), QStringLiteral("{Konto1}"), QStringLiteral(": kr "),
                     QStringLiteral("{Kroner1}"), QStringLiteral(","), QStringLiteral("{Ore1}")});
    Paragraph(body, {});
    Paragraph(body, {QStringLiteral("GIRO")}, QStringLiteral("Heading_20_2"));
    // The giro part repeats the addressee, sender, invoice and amount values under names ending in
    // 2, so each of them has its own bookmark apart from the letter part's names ending in 1.
    Paragraph(body, {QStringLiteral("Betalt av: "), QStringLiteral("{Navn2}"), QStringLiteral(", "),
                     QStringLiteral("{Adr1_2}"), QStringLiteral(", "), QStringLiteral("{Sted2}"),
                     QStringLiteral("  (kundenr. "), QStringLiteral("{Rekv2}"), QStringLiteral(")")});
    Paragraph(body, {QStringLiteral("Betalt til: "), QStringLiteral("{SenderNavn2}"), QStringLiteral(", "),
                     QStringLiteral("{SenderAdresse2}"), QStringLiteral(", "), QStringLiteral("{SenderPostnr2}")});
    Paragraph(body, {QStringLiteral("Faktura "), QStringLiteral("{FaktNr2}"), QStringLiteral(" av "),
                     QStringLiteral("{Dato2}"), QStringLiteral(", forfall "), QStringLiteral("{Forfall2}")});
    Paragraph(body, {QStringLiteral("Kroner "), QStringLiteral("{Kroner2}"), QStringLiteral("  Øre "),
                     QStringLiteral("{Ore2}"), QStringLiteral("  Til konto "), QStringLiteral("{Konto2}")});
    doc.save(path, zv::office::TextDocument::SaveMode::Replace);
}

} // namespace demo

/*
 * Fills the invoice template's bookmarks from a TInvoiceDocument, saves the result in the work
 * folder, makes the requested copies from that saved file and opens the requested documents in the
 * word processor. WriteInvoiceDocuments drives the whole path. Fill turns a missing bookmark into
 * an OfficeError. CopyOf reopens the invoice already saved, so copies can only be made after the
 * invoice is saved. Each save replaces a file of the same name.
 */
#include "InvoiceDocument.h"

#include "InvoiceRules.h"

#include "office/OfficeError.h"
#include "office/TextDocument.h"
#include "office/WordProcessor.h"

#include <QDir>
#include <QFileInfo>

using zv::office::OfficeError;
using zv::office::TextDocument;

namespace {

void Fill(TextDocument& doc, const QString& bookmark, const QString& text)
{
    // A bookmark the template lacks stops the whole write; the documents saved before it remain.
    if (!doc.setBookmarkText(bookmark, text))
        throw OfficeError(QStringLiteral("Malen %1 mangler bokmerket \"%2\". Fakturaen ble ikke skrevet ferdig.")
                              .arg(QFileInfo(doc.path()).fileName(), bookmark));
}

QString CopyOf(const QString& invoicePath, const QString& folder, const QString& prefix, const QString& mark,
               const TInvoiceDocument& invoice)
{
    // Opens the saved invoice rather than the template, so the copy carries every filled bookmark
    // and only "Alternativ" gets the mark.
    TextDocument copy = TextDocument::open(invoicePath);
    Fill(copy, QStringLiteral("Alternativ"), mark);
    const QString path = QDir(folder).filePath(InvoiceDocumentName(prefix, invoice.Aar, invoice.Fnr));
    copy.save(path, TextDocument::SaveMode::Replace);
    return path;
}

} // namespace

TInvoiceOutput WriteInvoiceDocuments(const QString& templatePath, const QString& folder, const TInvoiceDocument& invoice,
                                     const TInvoiceCopies& copies)
{
    TInvoiceOutput out;
    TextDocument doc = TextDocument::open(templatePath);
    for (const auto& [bookmark, text] : invoice.Bookmarks) Fill(doc, bookmark, text);
    const int lines = std::min<int>(int(invoice.Lines.size()), kInvoiceDocumentLines);
    out.LinesLeftOut = int(invoice.Lines.size()) > kInvoiceDocumentLines;
    for (int i = 0; i < lines; ++i) {
        const TInvoiceDocument::Line& l = invoice.Lines[size_t(i)];
        const QString n = QString::number(i + 1);
        // Line bookmarks are a letter plus the 1-based line number: the second line's description
        // goes into "B2" and its gross into "T2".
        const std::pair<const char*, QString> parts[] = {{"A", l.Antall}, {"B", l.Beskr}, {"R", l.Rabatt},
                                                         {"N", l.Sum},    {"M", l.Mva},   {"T", l.Endsum}};
        for (const auto& [letter, text] : parts) Fill(doc, QString::fromLatin1(letter) + n, text.trimmed());
    }
    const QString invoicePath = QDir(folder).filePath(InvoiceDocumentName(QStringLiteral("Fak"), invoice.Aar, invoice.Fnr));
    doc.save(invoicePath, TextDocument::SaveMode::Replace);
    out.Written << invoicePath;
    // The invoice is always written but opened only when asked; each copy is opened whenever it is
    // written.
    if (copies.Invoice) out.Opened << invoicePath;
    if (copies.Copy) {
        out.Written << CopyOf(invoicePath, folder, QStringLiteral("Kop"), QStringLiteral("(Kopi)"), invoice);
        out.Opened << out.Written.last();
    }
    if (copies.FollowUp) {
        out.Written << CopyOf(invoicePath, folder, QStringLiteral("Opp"), QStringLiteral("(Oppfølging)"), invoice);
        out.Opened << out.Written.last();
    }
    // Opening comes after every save, so a failure here still leaves all the documents written.
    for (const QString& path : out.Opened) zv::office::WordProcessor::current().edit(path);
    return out;
}

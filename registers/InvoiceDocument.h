// The invoice documents: the office's template "Faktura1.doc" (in the
// program folder) with its bookmarks filled from the invoice, saved in the
// local work folder as "Fak<year>_<number>.doc", and on request a copy
// ("Kop...", marked "(Kopi)") and a follow-up copy ("Opp...", marked
// "(Oppfølging)") made from it. The documents the user asked for are then
// opened in the word processor.
//
// Every failure (a template without a bookmark the invoice fills, a file
// that cannot be written, no word processor) throws zv::office::OfficeError
// with a text for the user; the documents written before it stay.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <vector>

struct TInvoiceDocument {
    QString Aar;
    QString Fnr;
    // Bookmark and text, in the order they are filled.
    QList<QPair<QString, QString>> Bookmarks;
    struct Line {
        QString Antall, Beskr, Rabatt, Sum, Mva, Endsum;
    };
    std::vector<Line> Lines;
};

struct TInvoiceCopies {
    bool Invoice = true;    // "Faktura": the invoice stays open
    bool Copy = false;      // "Kopi"
    bool FollowUp = false;  // "Oppfølging"
};

// Line bookmarks the template has room for.
constexpr int kInvoiceDocumentLines = 10;

struct TInvoiceOutput {
    QStringList Written;   // every document saved, the invoice first
    QStringList Opened;    // those opened in the word processor
    bool LinesLeftOut = false;
};

TInvoiceOutput WriteInvoiceDocuments(const QString& templatePath, const QString& folder, const TInvoiceDocument& invoice,
                                     const TInvoiceCopies& copies);

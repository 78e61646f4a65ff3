// The invoice lines the laboratory writes for its answered series (NMK85):
// one line per series, not yet invoiced (AAR "//"), found again by its
// series' number and year, so a series transferred again updates its line
// instead of adding one.
#pragma once

#include "core/uDataModule.h"

#include <QDate>

class TWriteUndo;

// What the line of one series says.
struct TSeriesInvoiceLine {
    QString Recipient;   // REKV: who gets the invoice
    QString Supplier;    // LEVERAND: the series' addressee
    QString Type;        // TYPE: the series' invoicing type
    QString Paar;        // the series' year, as stored
    QString Jrnlnr;      // the series' number, as stored (" 115")
    QDate AnswerDate;    // the series' SVARDATO
    QDate Date;          // DATO: the day of the transfer
};

// FAKTNR of a series' line: its number trimmed and zero-padded to 4 ("0115").
QString SeriesInvoiceNumber(const QString& jrnlnr);
// TEKST: "BESVARTE ANALYSER " and the answer date as dd.mm.yyyy.
QString SeriesInvoiceText(const QDate& answerDate);
// Who gets the invoice: the series' own invoice addressee, else its
// addressee's, else its customer, else its addressee.
QString SeriesInvoiceRecipient(const QString& faktaddr, const QString& adrFakt, const QString& kunde,
                               const QString& rekv);
// Whether a series of this invoicing type gets a line: not "I", not blank.
bool SeriesInvoiced(const QString& faktura);

class TdmLabInvoiceLines : public TdmStandard {
    Q_OBJECT
public:
    explicit TdmLabInvoiceLines(QObject* owner = nullptr);
    zv::db::TableDataSet* tNmk85 = nullptr;

    // Writes the series' line (appended when it has none) and reads it back.
    // Throws TZvError when the line is not on file as written. The write is
    // noted in `undo` when given.
    void WriteSeriesLine(const TSeriesInvoiceLine& line, TWriteUndo* undo = nullptr);

private:
    bool FindSeriesLine(const QString& faktnr, const QString& paar);
};

// The rules of invoices and their lines, without tables or windows: the
// invoice's number within its year, a line's net, tax and gross amounts,
// the invoice's totals, the value added tax rate of the settings, the
// kroner and øre of a printed total, the names of the invoice documents and
// what an account entry made from a paid invoice's line holds.
//
// Amounts are texts with two decimals and a decimal comma as the tables
// store them; they are computed as exact decimals (zv::Money).
#pragma once

#include "core/Money.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The two-digit year an invoice made on `day` counts its number in ("26").
QString InvoiceYear(const QDate& day);

// The number of a new invoice, given the numbers (FNR) the invoices of its
// year hold: one more than the highest of them, read as numbers, with
// leading zeros to five digits; "00001" for the year's first invoice, which
// is greeted as the start of a new year. Numbers that are no numbers count
// as nothing.
struct TInvoiceNumber {
    QString Fnr;
    bool FirstOfTheYear = false;
};
TInvoiceNumber NextInvoiceNumber(const QStringList& numbersOfTheYear);

// "24 / 00017": the number as the windows, the list and the documents show it.
QString InvoiceNumberText(const QString& aar, const QString& fnr);

// What the line window holds when it computes: quantity, unit price and
// discount as typed, whether tax applies and the rate of the settings
// (nothing when the settings hold no usable rate).
struct TLineInput {
    QString Quantity;   // ANTALL, a whole number
    QString Price;      // BELOP
    QString Discount;   // RABATT, a whole percentage 0..100 (blank: none)
    bool Vat = false;   // BMVA "J"
    std::optional<int> VatRate;
};

struct TLineAmounts {
    zv::Money Net;     // SUM: quantity x price less the discount
    zv::Money Tax;     // MVA
    zv::Money Gross;   // ENDSUM: net plus the tax as printed (two decimals)
};

enum class TLineError {
    None,
    BadNumber,     // the quantity, price or discount is no number: nothing computed
    NoVatRate,     // tax applies but the settings hold no usable rate
};

struct TLineResult {
    TLineError Error = TLineError::None;
    TLineAmounts Amounts;
};
TLineResult ComputeLineAmounts(const TLineInput& in);

// "MVA-satsen ..." for the user, when a line with tax cannot be computed.
QString MissingVatRateText(const QString& storedRate);

// The rate of tax as the settings store it ("25"): a whole number 0..100 of
// percent, blanks around it allowed; nothing for anything else ("25,5", "").
std::optional<int> VatRateFromText(const QString& text);

// The totals of an invoice from its lines' stored amounts. An amount that is
// no number is left out and counted in Skipped.
struct TInvoiceTotals {
    zv::Money Net;
    zv::Money Tax;
    zv::Money Gross;
    int Skipped = 0;
    void Add(const QString& net, const QString& tax, const QString& gross);
};

// The printed gross total split at its first comma: kroner and two øre
// digits; a text without a comma gives all of it and "00".
struct TKronerOre {
    QString Kroner;
    QString Ore;
};
TKronerOre SplitKronerOre(const QString& gross);

// The file name of an invoice document: "Fak24_00017.doc" for the invoice,
// "Kop..." for its copy and "Opp..." for the follow-up copy.
QString InvoiceDocumentName(const QString& prefix, const QString& aar, const QString& fnr);

// The year (two digits) of an account entry made from an invoice paid on
// the day written "dd.mm.yyyy"; nothing when the text is no such date.
std::optional<QString> PaymentYear(const QString& paidText);

// An account entry made from one line of a paid invoice.
struct TAccountEntry {
    QString Konto;
    QString Inn;
    QString Aar;
    QDate Dato;
    QString Adressat;
    QString Fid;
    QString Beskr;
};

// The account an entry may not be stored under: the overview's "all
// accounts" choice.
extern const QString kAllAccounts;

// Why a line cannot become an account entry ("" when it can): an account
// that is blank or the "all accounts" choice, an amount that is no number.
QString TransferLineProblem(int lineNumber, const QString& konto, const QString& endsum);

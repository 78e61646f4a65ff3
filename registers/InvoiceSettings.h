// The sender's fixed data of the invoices, kept in "Faktura.ini" in the
// program folder (section "Faktura"): office name, postal address, post code
// and place, telephone and organisation number, the standard days to the due
// date, the bank account and the rate of value added tax. The invoice window
// and the window of accounts and articles show them on their tab "Faste
// oppl." and write them back with "Lagre".
#pragma once

#include <QString>

#include <optional>

struct TInvoiceSettings {
    QString Navn;
    QString Postadresse;
    QString Postnr;
    QString Telefon;
    int Forfall = 14;
    QString Konto;
    QString Mva;   // as stored; VatRate() reads it

    static QString IniPath();        // <program folder>/Faktura.ini
    static QString TemplatePath();   // <program folder>/Faktura1.doc

    // The stored data; a file that is missing or cannot be read gives the
    // defaults (no texts, 14 days).
    static TInvoiceSettings Load();
    // False when the file could not be written.
    bool Save() const;

    // The days to the due date of a new invoice: Forfall, 14 when missing.
    static int DaysToPayment();
    // The rate the lines compute with: the stored MVA, 25 when the file has
    // none; nothing when the stored value is no whole percentage.
    static std::optional<int> VatRate();
    // The stored MVA text (for the message about an unusable rate).
    static QString StoredVatRate();
};

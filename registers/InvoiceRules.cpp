/*
 * Holds the rules behind invoices: the number of a new invoice, a line's net, tax and gross in
 * zv::Money, totals of stored amounts, the kroner and øre split, document names, and the checks
 * for turning a paid line into an account entry. Typed text is read through WholeNumber and
 * Amount, which give nothing for unreadable text, so each caller decides what that means. No
 * function keeps state apart from the totals that a TInvoiceTotals accumulates across Add calls.
 */
#include "InvoiceRules.h"

#include <algorithm>

using zv::Money;

const QString kAllAccounts = QStringLiteral("<ALLE>");

namespace {

// Surrounding blanks are allowed; blank text and anything toLongLong cannot read, such as decimals
// or letters, give nothing.
std::optional<qint64> WholeNumber(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

std::optional<Money> Amount(const QString& text) { return Money::Parse(text.toStdString()); }

} // namespace

// Gives two digits with a leading zero: 2005 gives "05", 2026 gives "26".
QString InvoiceYear(const QDate& day) { return QStringLiteral("%1").arg(day.year() % 100, 2, 10, QLatin1Char('0')); }

TInvoiceNumber NextInvoiceNumber(const QStringList& numbersOfTheYear)
{
    qint64 highest = 0;
    // Unreadable numbers are skipped. With "00003", "x" and "00010" the highest is 10, so the next
    // number is "00011".
    for (const QString& n : numbersOfTheYear)
        if (const auto v = WholeNumber(n); v && *v > highest) highest = *v;
    TInvoiceNumber out;
    // It is the first of the year only when the list is empty. A list holding only unreadable
    // numbers also gives "00001", but it is not flagged as first.
    out.FirstOfTheYear = numbersOfTheYear.isEmpty();
    out.Fnr = QStringLiteral("%1").arg(highest + 1, 5, 10, QLatin1Char('0'));
    return out;
}

QString InvoiceNumberText(const QString& aar, const QString& fnr) { return aar + QStringLiteral(" / ") + fnr; }

TLineResult ComputeLineAmounts(const TLineInput& in)
{
    TLineResult result;
    const auto quantity = WholeNumber(in.Quantity);
    const auto price = Amount(in.Price);
    const QString discountText = in.Discount.trimmed();
    // A blank discount means 0 percent; a typed discount must be a whole number within 0..100.
    const auto discount = discountText.isEmpty() ? std::optional<qint64>(0) : WholeNumber(discountText);
    if (!quantity || !price || !discount || *discount < 0 || *discount > 100) {
        result.Error = TLineError::BadNumber;
        return result;
    }
    if (in.Vat && !in.VatRate) {
        result.Error = TLineError::NoVatRate;
        return result;
    }
    try {
        Money net = price->Times(*quantity);
        // The discount comes off the net: 3 at 100,00 with 10 percent gives 300,00 less 30,00,
        // which is 270,00.
        if (*discount > 0) net -= net.Percent(*discount);
        Money tax;
        if (in.Vat) tax = net.Percent(*in.VatRate);
        // The gross is the net plus the tax as the line shows it, so the
        // printed amounts always add up.
        const Money shownTax = *Money::Parse(tax.Text());
        result.Amounts = {net, shownTax, net + shownTax};
    } catch (const std::exception&) {
        result.Error = TLineError::BadNumber;
    }
    return result;
}

QString MissingVatRateText(const QString& storedRate)
{
    return QStringLiteral("MVA-satsen i Faktura.ini (\"%1\") er ikke et helt tall.\r"
                          "Rett satsen under \"Faste oppl.\" før varer med MVA beregnes.")
        .arg(storedRate);
}

std::optional<int> VatRateFromText(const QString& text)
{
    const auto n = WholeNumber(text);
    if (!n || *n < 0 || *n > 100) return std::nullopt;
    return int(*n);
}

void TInvoiceTotals::Add(const QString& net, const QString& tax, const QString& gross)
{
    // Each of the three texts is handled on its own. A blank is ignored, and an unreadable text
    // adds one to Skipped while the others are still added.
    const std::pair<const QString*, Money*> parts[] = {{&net, &Net}, {&tax, &Tax}, {&gross, &Gross}};
    for (const auto& [text, total] : parts) {
        if (text->trimmed().isEmpty()) continue;
        if (const auto m = Amount(*text))
            *total += *m;
        else
            ++Skipped;
    }
}

TKronerOre SplitKronerOre(const QString& gross)
{
    const qsizetype comma = gross.indexOf(QLatin1Char(','));
    // Without a comma the whole text is kroner: "150" gives "150" and "00".
    if (comma < 0) return {gross, QStringLiteral("00")};
    // At most two characters after the comma are taken, and they are not padded: "1234,5" gives
    // "1234" and "5".
    return {gross.left(comma), gross.mid(comma + 1, 2)};
}

QString InvoiceDocumentName(const QString& prefix, const QString& aar, const QString& fnr)
{
    return prefix + aar.trimmed() + QLatin1Char('_') + fnr.trimmed() + QStringLiteral(".doc");
}

std::optional<QString> PaymentYear(const QString& paidText)
{
    const QDate day = QDate::fromString(paidText.trimmed(), QStringLiteral("dd.MM.yyyy"));
    if (!day.isValid()) return std::nullopt;
    // The year is the 9th and 10th characters of the trimmed text, so "03.04.2024" gives "24".
    return paidText.trimmed().mid(8, 2);
}

QString TransferLineProblem(int lineNumber, const QString& konto, const QString& endsum)
{
    const QString line = QStringLiteral("Varelinje %1").arg(lineNumber);
    if (konto.trimmed().isEmpty()) return line + QStringLiteral(" har ingen konto.");
    // The all-accounts choice matches regardless of letter case.
    if (konto.trimmed().compare(kAllAccounts, Qt::CaseInsensitive) == 0)
        return line + QStringLiteral(" står på kontoen ") + kAllAccounts + QStringLiteral(", som ikke er en konto.");
    // A blank gross passes; only a gross that is not blank and cannot be read is a problem.
    if (!endsum.trimmed().isEmpty() && !Amount(endsum))
        return line + QStringLiteral(" har et bruttobeløp som ikke er et tall: ") + endsum.trimmed();
    return {};
}

/*
 * Writes the not-yet-invoiced NMK85 line of an answered series and derives what goes in it.
 * WriteSeriesLine numbers the series (SeriesInvoiceNumber), finds its line by that number and the
 * series' year (FindSeriesLine), then edits or appends it and reads it back to check it. The undo
 * log hears of an edit before it is made and of an append after it is posted.
 */
#include "zvdmLabInvoiceLines.h"

#include "LabListFields.h"

#include "core/WriteUndo.h"
#include "core/uGlobals.h"

#include "db/TableDataSet.h"

namespace {

const QString kNotInvoiced = QStringLiteral("//");

// The key of the order NMK85 for a line not yet invoiced.
QString NotInvoicedKey(const QString& faktnr)
{
    // Two copies of "//" before the number: FAKTNR "0115" gives the search key "////0115".
    return kNotInvoiced + kNotInvoiced + faktnr;
}

} // namespace

QString SeriesInvoiceNumber(const QString& jrnlnr)
{
    // " 115" becomes "0115"; a number longer than four characters is kept whole, since
    // rightJustified does not truncate here.
    return jrnlnr.trimmed().rightJustified(4, QLatin1Char('0'));
}

QString SeriesInvoiceText(const QDate& answerDate)
{
    return QStringLiteral("BESVARTE ANALYSER ") + answerDate.toString(QStringLiteral("dd.MM.yyyy"));
}

QString SeriesInvoiceRecipient(const QString& faktaddr, const QString& adrFakt, const QString& kunde,
                               const QString& rekv)
{
    // The first candidate that is not blank is returned as it stands, untrimmed; when all three
    // are blank, rekv is returned even if it is blank too.
    for (const QString& candidate : {faktaddr, adrFakt, kunde})
        if (!candidate.trimmed().isEmpty()) return candidate;
    return rekv;
}

bool SeriesInvoiced(const QString& faktura)
{
    const QString type = faktura.trimmed();
    // " I " trims to "I" and so gets no line, just as a blank type does.
    return !type.isEmpty() && type != QLatin1String("I");
}

TdmLabInvoiceLines::TdmLabInvoiceLines(QObject* owner) : TdmStandard(owner)
{
    setObjectName(QStringLiteral("dmLabInvoiceLines"));
    tNmk85 = AddTable(QStringLiteral("tNmk85"), QStringLiteral("NMK85.DBF"), QStringLiteral("NMK85"));
}

bool TdmLabInvoiceLines::FindSeriesLine(const QString& faktnr, const QString& paar)
{
    tNmk85->refresh();
    if (!tNmk85->findKey(NotInvoicedKey(faktnr), true)) return false;
    for (; !tNmk85->eof(); tNmk85->next()) {
        // The lines with this number come one after another, so the first line with another AAR or
        // FAKTNR ends the search unmatched.
        if (FieldText(*tNmk85, "AAR") != kNotInvoiced || FieldText(*tNmk85, "FAKTNR") != faktnr) return false;
        if (FieldText(*tNmk85, "PAAR") == paar.trimmed()) return true;
    }
    return false;
}

void TdmLabInvoiceLines::WriteSeriesLine(const TSeriesInvoiceLine& line, TWriteUndo* undo)
{
    const QString faktnr = SeriesInvoiceNumber(line.Jrnlnr);
    const QString text = SeriesInvoiceText(line.AnswerDate);
    const bool found = FindSeriesLine(faktnr, line.Paar);
    if (found) {
        // The undo note is taken before edit() so it holds the line's old values.
        if (undo) undo->Changing(*tNmk85);
        tNmk85->edit();
    } else {
        tNmk85->append();
    }
    try {
        SetFieldValue(*tNmk85, "REKV", line.Recipient);
        SetFieldValue(*tNmk85, "LEVERAND", line.Supplier);
        SetFieldValue(*tNmk85, "TYPE", line.Type);
        SetFieldValue(*tNmk85, "AAR", kNotInvoiced);
        SetFieldValue(*tNmk85, "PAAR", line.Paar);
        SetFieldValue(*tNmk85, "FAKTNR", faktnr);
        SetFieldValue(*tNmk85, "DATO", line.Date);
        SetFieldValue(*tNmk85, "TEKST", text);
        tNmk85->post();
    } catch (...) {
        // Cancelling keeps a failed write from leaving the table in edit or insert state.
        if (tNmk85->editing()) tNmk85->cancel();
        throw;
    }
    // An appended line is noted only after post(), when it is on file.
    if (undo && !found) undo->Appended(*tNmk85);
    // The line is searched for again and its text and recipient are compared, so a write that did
    // not stick throws even when post() raised nothing.
    if (!FindSeriesLine(faktnr, line.Paar) || FieldText(*tNmk85, "TEKST") != text.trimmed()
        || FieldText(*tNmk85, "REKV") != line.Recipient.trimmed())
        throw TZvError(QStringLiteral("Fakturalinjen ") + faktnr + QStringLiteral(" ble ikke lagret riktig i NMK85"));
}

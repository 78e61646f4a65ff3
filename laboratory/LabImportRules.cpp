/*
 * Holds the small rules of the laboratory import as free functions that keep no state between
 * calls. They read the order number quoted on a series, choose an uncertainty and a sample type,
 * recognise exchange and table file names, and name an imported file. They also compose the
 * Norwegian texts the user sees for missing years, lost answers and an unfinished run.
 */
#include "LabImportRules.h"

#include "core/uGlobals.h"
#include "labtext/LabCodeFields.h"
#include "labtext/LabResult.h"

#include <QRegularExpression>

namespace {

bool AllDigits(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() < '0' || c.unicode() > '9')
            return false;
    // Only ASCII digits count, and an empty text is not all digits.
    return !text.isEmpty();
}

// A part of the code's packed uncertainty fields as it is compared.
QString Comparable(QString part)
{
    // For example, "12,5%" becomes "12.5 ".
    part.replace(QLatin1Char(','), QLatin1Char('.'));
    part.replace(QLatin1Char('%'), QLatin1Char(' '));
    return part;
}

} // namespace

TQuotedOrder ReadQuotedOrder(const QString& ordre)
{
    TQuotedOrder order;
    const QString number = ordre.trimmed();
    // Eleven digits before the check digit still fit the check's arithmetic.
    if (number.size() < 3 || number.size() > 19 || !AllDigits(number))
        return order;
    // With "12345678", Kind is '1', the middle "234567" goes through RightPos with 7, and the
    // leading "1234567" is checked against the last digit 8. The 19-character limit keeps that
    // body within 18 digits, which fits in uint64_t.
    order.Kind = number.front();
    order.OrderId = RightPos(number.mid(1, number.size() - 2), 7);
    const uint64_t body = number.left(number.size() - 1).toULongLong();
    order.CheckDigitHolds = Mod10CheckDigit(body) == number.back().digitValue();
    return order;
}

QString ImportUncertainty(const TAnalysisCode& code, const QString& displayedAnswer)
{
    const std::optional<double> answer = LabNumber(displayedAnswer);
    const std::optional<double> threshold = LabNumber(Comparable(code.LowHigh()));
    // A non-numeric answer or LowHigh gives the low uncertainty as stored. Otherwise an answer at
    // or above the threshold picks the high one and a lower answer picks the low one, with comma
    // and percent replaced.
    if (!answer || !threshold)
        return code.UncertaintyLow();
    return Comparable(*answer >= *threshold ? code.UncertaintyHigh() : code.UncertaintyLow());
}

QString SampleTypeOfCustomer(const QString& rekv, const TKindCustomers& customers)
{
    const QString code = PadRight(rekv, 6);
    if (code.trimmed().isEmpty())
        return QStringLiteral("1");
    // Both sides are padded to 6 before comparing, and the first match at index i gives i + 2, so
    // customers[0] gives "2". A blank or unmatched code gives "1".
    for (size_t i = 0; i < customers.size(); ++i)
        if (PadRight(customers[i], 6) == code)
            return QString::number(int(i) + 2);
    return QStringLiteral("1");
}

bool IsLabDataFileName(const QString& fileName)
{
    return fileName.startsWith(QLatin1String("ZOR_DATA."), Qt::CaseInsensitive);
}

QString ExchangeTableFileName(const QString& entryName)
{
    static const QRegularExpression kTable(
        QStringLiteral("^(ZORLAB|ZORJR|ZOR50|ZOR51|ZOR60|ZOR20[0-9][0-9])\\.(DBF|FPT)$"),
        QRegularExpression::CaseInsensitiveOption);
    // The pattern is anchored at both ends, so a name with a directory part or any other extension
    // maps to empty; "zor2026.dbf" maps to "ZOR2026.DBF".
    if (!kTable.match(entryName).hasMatch())
        return {};
    return entryName.toUpper();
}

QString ExchangeYearFileName(const QString& paar)
{
    // Upper case, matching the names the unpack writes: "26" gives "ZOR2026.DBF".
    return QStringLiteral("ZOR20") + paar + QStringLiteral(".DBF");
}

QString ImportedFileName(const QDateTime& when, const QStringList& namesInFolder)
{
    // The day without a leading zero, then hhmmss: the 5th at 09:07:03 gives "5090703.zip". While
    // that name is taken, compared without regard to case, the next tries are "5090703-2.zip",
    // then "-3" and so on.
    const QString base = QString::number(when.date().day()) + when.toString(QStringLiteral("hhmmss"));
    auto taken = [&](const QString& name) { return namesInFolder.contains(name, Qt::CaseInsensitive); };
    QString name = base + QStringLiteral(".zip");
    for (int n = 2; taken(name); ++n)
        name = base + QLatin1Char('-') + QString::number(n) + QStringLiteral(".zip");
    return name;
}

QString MissingYearText(const QString& yearFile, const QStringList& labNrs)
{
    return QStringLiteral("Fant ikke årsfilen ") + yearFile + QStringLiteral(" i importfilen: ")
           + (labNrs.size() == 1 ? QStringLiteral("serie ") : QStringLiteral("seriene "))
           + labNrs.join(QStringLiteral(", ")) + QStringLiteral(" ble ikke importert.");
}

QString LostAnswersText(const QString& sample, int lost, int total)
{
    // Lost at or above total reads as none stored, so 2 of 6 gives the count form and 0 of 0 gives
    // the "ingen" form.
    if (lost >= total)
        return QStringLiteral("Prøve ") + sample + QStringLiteral(": ingen av svarene ble lagret (")
               + QString::number(total) + QStringLiteral(").");
    return QStringLiteral("Prøve ") + sample + QStringLiteral(": ") + QString::number(lost) + QStringLiteral(" av ")
           + QString::number(total) + QStringLiteral(" svar ble ikke lagret.");
}

namespace {

// "2 prøver og 6 svar".
QString StoredText(int samples, int answers)
{
    return QString::number(samples) + (samples == 1 ? QStringLiteral(" prøve") : QStringLiteral(" prøver"))
           + QStringLiteral(" og ") + QString::number(answers) + QStringLiteral(" svar");
}

} // namespace

QString UnfinishedImportText(const QList<TUnfinishedImport>& files)
{
    constexpr int kShownReasons = 10;
    QString text = QStringLiteral("Importen er ikke fullført.");
    for (const TUnfinishedImport& f : files) {
        if (f.Imported) {
            text += QStringLiteral("\r\r") + f.Name + QStringLiteral(" er importert: ") + StoredText(f.Samples, f.Answers)
                    + QStringLiteral(" ble lagret.");
            continue;
        }
        // A file not imported but with samples or answers stored counts as partial. Either way the
        // text says whether the file was moved or still lies in Folder.
        if (f.Samples > 0 || f.Answers > 0)
            text += QStringLiteral("\r\r") + f.Name + QStringLiteral(" ble bare delvis importert: ")
                    + StoredText(f.Samples, f.Answers) + QStringLiteral(" ble lagret. ")
                    + (f.MovedTo.isEmpty() ? QStringLiteral("Filen ligger fortsatt i ") + f.Folder
                                           : QStringLiteral("Filen er flyttet til ") + f.MovedTo)
                    + QStringLiteral(". Dette ble ikke lagret:");
        else
            text += QStringLiteral("\r\r") + f.Name
                    + (f.MovedTo.isEmpty() ? QStringLiteral(" ble ikke importert og ligger fortsatt i ") + f.Folder
                                           : QStringLiteral(" ble ikke importert og er flyttet til ") + f.MovedTo)
                    + QLatin1Char(':');
        for (int i = 0; i < f.Reasons.size() && i < kShownReasons; ++i)
            text += QStringLiteral("\r- ") + f.Reasons.at(i);
        // At most 10 reasons are listed; with 13, the rest show as "og 3 til".
        if (f.Reasons.size() > kShownReasons)
            text += QStringLiteral("\r- og ") + QString::number(f.Reasons.size() - kShownReasons)
                    + QStringLiteral(" til (se meldingene fra importen)");
    }
    return text;
}

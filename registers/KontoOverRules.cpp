/*
 * Holds the account overview's logic apart from the window: the years offered, the xBase filter of
 * the view, the stored text of typed amounts, and the running in and out totals.
 */
#include "KontoOverRules.h"

QString AllAccountsItem()
{
    return QStringLiteral("<ALLE>");
}

QStringList KontoOverYears(const QDate& today)
{
    QStringList years;
    // Gives six years: for 2025 these are 2022 to 2027, which puts 2025 at index 3.
    for (int y = today.year() - 3; y <= today.year() + 2; ++y) years << QString::number(y);
    return years;
}

namespace {

// An xBase literal holding `value` as it stands, in a delimiter it does not
// contain; the delimiters themselves are taken out when it holds all three.
QString Literal(QString value)
{
    if (!value.contains(QLatin1Char('\''))) return QLatin1Char('\'') + value + QLatin1Char('\'');
    if (!value.contains(QLatin1Char('"'))) return QLatin1Char('"') + value + QLatin1Char('"');
    if (!value.contains(QLatin1Char(']'))) return QLatin1Char('[') + value + QLatin1Char(']');
    // When the value holds all three delimiters, its single quotes are dropped so it can still go
    // inside single quotes.
    value.remove(QLatin1Char('\''));
    return QLatin1Char('\'') + value + QLatin1Char('\'');
}

} // namespace

QString KontoOverFilter(const QString& year, const QString& account)
{
    // Only the year's third and fourth characters are used: "2025" gives AAR='25'.
    const QString aar = QStringLiteral("(AAR=") + Literal(year.mid(2, 2)) + QLatin1Char(')');
    if (account == AllAccountsItem()) return aar;
    // Compared over the field's whole width: account "30" is not "3000".
    return aar + QStringLiteral(" and (KONTO==") + Literal(account.leftJustified(8, QLatin1Char(' '), true))
           + QLatin1Char(')');
}

std::optional<QString> KontoAmountText(const QString& typed)
{
    // Blank input gives an empty amount, which is not the same as the nothing returned for
    // unreadable text.
    if (typed.trimmed().isEmpty()) return QString();
    const std::optional<zv::Money> m = zv::Money::Parse(typed.toStdString());
    if (!m) return std::nullopt;
    return QString::fromStdString(m->Text());
}

void TKontoTotals::Add(const QString& in, const QString& out)
{
    // Each field counts on its own: an unreadable In still lets Out be added.
    for (const auto& [text, sum] : {std::pair<const QString&, zv::Money&>{in, In}, {out, Out}}) {
        if (text.trimmed().isEmpty()) continue;
        if (const std::optional<zv::Money> m = zv::Money::Parse(text.toStdString()))
            sum += *m;
        else
            ++Unreadable;
    }
}

QString KontoTotalText(const zv::Money& amount)
{
    return QString::fromStdString(amount.Text());
}

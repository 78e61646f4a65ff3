// The part of mkdemo that fills the invoices: a small chart of accounts, an
// article catalogue and invoices of last year and this one with their lines,
// some paid and some still open. Every line's amounts and every invoice's
// totals are computed as the line window and "Beregn" compute them.
#pragma once

#include "DemoReports.h"

#include "core/Money.h"

#include <QDate>

namespace demo {

// The amount as Money::Text formats it.
inline QString DemoAmount(const zv::Money& m) { return QString::fromStdString(m.Text()); }

inline void AddInvoiceDemo(const QString& folder)
{
    struct Account {
        const char* konto;
        const char* beskr;
    };
    const Account accounts[] = {
        {"3000", "Tilsynsgebyr næringsmiddel"}, {"3010", "Analyser laboratorium"}, {"3020", "Prøvetaking"},
        {"3100", "Saksbehandling"},             {"3200", "Kurs og opplæring"},
    };
    Rows chart(folder, QStringLiteral("NMKKONTO.DBF"));
    // KNR numbers the accounts from 1 in table order.
    int knr = 1;
    for (const Account& a : accounts)
        chart.add({{"KNR", QString::number(knr++)}, {"KONTO", a.konto}, {"BESKR", QString::fromUtf8(a.beskr)}});

    struct Article {
        const char* vare;
        const char* pris;
        const char* bmva;
        const char* konto;
    };
    // Line::article indexes this table, so 0 is the hourly fee and 7 the course. Prices are parsed
    // from their comma-decimal text.
    const Article articles[] = {
        {"Tilsynsgebyr, time", "950,00", "J", "3000"},   {"Reinspeksjon", "1400,00", "J", "3000"},
        {"Prøvetaking, vann", "450,00", "N", "3020"},    {"Analyse, E. coli", "320,00", "J", "3010"},
        {"Analyse, Legionella", "1150,00", "J", "3010"}, {"Kjøregodtgjørelse", "250,00", "N", "3100"},
        {"Behandling av søknad", "2500,00", "N", "3100"}, {"Hygienekurs, deltaker", "1800,00", "J", "3200"},
    };
    Rows catalogue(folder, QStringLiteral("NMKVARL.DBF"));
    int vlnr = 1;
    for (const Article& a : articles)
        catalogue.add({{"VLNR", QString::number(vlnr++)}, {"VARE", QString::fromUtf8(a.vare)}, {"PRIS", a.pris},
                       {"BMVA", a.bmva}, {"KONTO", a.konto}});

    // Invoices: last year's all paid, this year's partly. Dates count from
    // the first of January of their year, never after today.
    struct Line {
        // An index into articles.
        int article;
        int quantity;
        // A percentage, taken off the line's net amount.
        int discount;
    };
    struct Invoice {
        const char* rekv;
        int yearsBack;
        int dayOfYear;       // days after the first of January
        int paidAfter;       // days after the invoice date; -1 unpaid
        const char* ekstra;
        std::vector<Line> lines;
    };
    const Invoice invoices[] = {
        {"100103", 1, 250, 12, "Tilsyn med basseng og kjøkken", {{0, 3, 0}, {4, 2, 0}, {5, 1, 0}}},
        {"100105", 1, 290, 20, "", {{0, 2, 0}, {3, 4, 0}}},
        {"100106", 1, 330, 9, "Oppfølging etter avvik", {{1, 1, 0}, {5, 1, 0}}},
        {"100110", 1, 350, 30, "", {{2, 2, 0}, {4, 2, 10}}},
        {"100101", 0, 8, 14, "Prøvetaking januar", {{2, 6, 0}, {3, 6, 0}, {5, 2, 0}}},
        {"100103", 0, 20, 10, "", {{6, 1, 0}}},
        {"100105", 0, 35, -1, "Kurs for ansatte", {{7, 4, 10}}},
        {"100106", 0, 40, -1, "", {{0, 2, 0}, {3, 2, 0}, {5, 1, 0}}},
        {"100110", 0, 45, -1, "Reinspeksjon etter pålegg", {{1, 1, 0}}},
    };
    Rows invoiceRows(folder, QStringLiteral("NMKFAKT.DBF"));
    Rows lineRows(folder, QStringLiteral("NMKVARER.DBF"));
    const QDate today = QDate::currentDate();
    int fid = 1;
    int vnr = 1;
    // FNR counts from 1 within each year. Last year's four invoices get 00001 to 00004 and this
    // year's five get 00001 to 00005, while FID and VNR run on across both years.
    std::map<int, int> numberInYear;
    for (const Invoice& inv : invoices) {
        const int year = today.year() - inv.yearsBack;
        // Clamped to today. On 10 January, dayOfYear 20 would give 21 January, so the invoice is
        // dated 10 January.
        const QDate day = std::min(QDate(year, 1, 1).addDays(inv.dayOfYear), today);
        const QString fidText = QString::number(fid++).rightJustified(7);
        zv::Money net, tax, gross;
        for (const Line& l : inv.lines) {
            const Article& a = articles[size_t(l.article)];
            // Net is price times quantity, less the discount. Example: article 7 at 1800,00 times
            // 4 is 7200,00; less 10% that is 6480,00, and the 25% VAT on it is 1620,00.
            zv::Money lineNet = zv::Money::Parse(a.pris)->Times(l.quantity);
            if (l.discount > 0) lineNet -= lineNet.Percent(l.discount);
            // VAT is 25% of the net, only for BMVA "J". It is parsed back from its own text, so
            // the tax used is the amount as printed.
            const zv::Money lineTax = QByteArray(a.bmva) == "J" ? *zv::Money::Parse(lineNet.Percent(25).Text()) : zv::Money();
            net += lineNet;
            tax += lineTax;
            // The invoice totals are the sums of the line amounts, so SUM + MVA equals ENDSUM on
            // every row.
            gross += lineNet + lineTax;
            // BELOP holds the unit price, and SUM holds the net after quantity and discount.
            lineRows.add({{"VNR", QString::number(vnr++).rightJustified(7)}, {"FID", fidText},
                          {"BELOP", a.pris}, {"BESKR", QString::fromUtf8(a.vare)}, {"ANTALL", QString::number(l.quantity)},
                          {"KONTO", a.konto}, {"RABATT", QString::number(l.discount)}, {"BMVA", a.bmva},
                          {"MVA", DemoAmount(lineTax)}, {"SUM", DemoAmount(lineNet)}, {"ENDSUM", DemoAmount(lineNet + lineTax)}});
        }
        Row row{{"FID", fidText},
                {"FNR", QString::number(++numberInYear[year]).rightJustified(5, QLatin1Char('0'))},
                {"VIRID", AdrVirid(inv.rekv)},
                {"AAR", QString::number(year % 100).rightJustified(2, QLatin1Char('0'))},
                {"DATO", day.toString(Qt::ISODate)},
                {"FRIST", day.addDays(14).toString(Qt::ISODate)},
                {"SUM", DemoAmount(net)},
                {"MVA", DemoAmount(tax)},
                {"ENDSUM", DemoAmount(gross)},
                {"EKSTRA", QString::fromUtf8(inv.ekstra)}};
        // BETALT is set only when paidAfter is 0 or more, and never to a date after today.
        if (inv.paidAfter >= 0) row.push_back({"BETALT", std::min(day.addDays(inv.paidAfter), today).toString(Qt::ISODate)});
        invoiceRows.add(row);
    }
}

} // namespace demo

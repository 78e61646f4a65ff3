// The stored-SQL reports' rules: the conditions of the search panels (typed
// values bound, never in the statement text), the record a row opens, the
// colours of the deadline columns and the HTML page.
#include "registers/RapportRules.h"

#include <gtest/gtest.h>

namespace {

using Values = std::vector<std::pair<QString, QVariant>>;

// The name labels the trace, add fills the conditions, text is what follows the trimmed base
// statement, and values are the parameters in the order they are bound.
struct ConditionCase {
    const char* name;
    std::function<void(TReportConditions&)> add;
    const char* text;   // after "SELECT * FROM T"
    Values values;
};

// The modes map onto patterns: "Inneh." gives %X%, "Begyn" gives X%, "End på" gives %X, and "Er
// lik" gives =. Text conditions upper-case the value, while Code conditions trim it and keep its
// case. Parameters are numbered p1, p2 and so on in the order conditions add them.
TEST(RapportRules, ConditionsNameTheirValuesAsParameters)
{
    // A value holding both quote kinds and SQL text must reach the statement only as the
    // upper-cased parameter p1.
    const QString quote = QStringLiteral("O\"BRIEN') OR 1=1 --");
    const ConditionCase cases[] = {
        {"contains, upper-cased", [](auto& c) { c.Text("Upper(navn)", "Inneh.", "bodø"); },
         " WHERE  (Upper(navn) like :p1) ", {{"p1", "%BODØ%"}}},
        {"begins", [](auto& c) { c.Text("Upper(navn)", "Begyn", "Sol"); }, " WHERE  (Upper(navn) like :p1) ",
         {{"p1", "SOL%"}}},
        {"equals", [](auto& c) { c.Text("Upper(navn)", "Er lik", "Sol"); }, " WHERE  (Upper(navn) = :p1) ",
         {{"p1", "SOL"}}},
        {"ends with", [](auto& c) { c.Text("Upper(REKV)", "End på", "01"); }, " WHERE  (Upper(REKV) like :p1) ",
         {{"p1", "%01"}}},
        {"a quote stays a value", [&](auto& c) { c.Text("Upper(navn)", "Er lik", quote); },
         " WHERE  (Upper(navn) = :p1) ", {{"p1", quote.toUpper()}}},
        {"code as typed, trimmed", [](auto& c) { c.Code("Bransje", "Er lik", " ab1 "); }, " WHERE  (Bransje = :p1) ",
         {{"p1", "ab1"}}},
        {"code begins", [](auto& c) { c.Code("NMKADR.POSTNR", "Begyn", "80"); },
         " WHERE  (NMKADR.POSTNR like :p1) ", {{"p1", "80%"}}},
        {"a list of codes, whatever the mode", [](auto& c) { c.Code("Bransje", "Begyn", "11, 12"); },
         " WHERE  ( (Bransje = :p1) OR  (Bransje = :p2) ) ", {{"p1", "11"}, {"p2", "12"}}},
        {"date equals", [](auto& c) { c.Date("NMK01.FRIST", "Er lik", "Til", QDate(2005, 3, 15), QDate()); },
         " WHERE  (NMK01.FRIST = :p1) ", {{"p1", QDate(2005, 3, 15)}}},
        {"from, to and including: the last day and no more",
         [](auto& c) { c.Date("NMKMHT.TSNDATO", "Fra", "Til/med", QDate(2005, 3, 1), QDate(2005, 3, 31)); },
         " WHERE  (NMKMHT.TSNDATO BETWEEN :p1 AND :p2) ", {{"p1", QDate(2005, 3, 1)}, {"p2", QDate(2005, 3, 31)}}},
        {"year as two digits", [](auto& c) { c.Year(2005); }, " WHERE  (NMK01.AAR = :p1) ", {{"p1", "05"}}},
        {"empty entries add nothing; the second condition joins with AND",
         [](auto& c) {
             // An empty text and a blank code add nothing, so the first real condition still binds
             // p1, and each later one is joined with AND.
             c.Text("Upper(navn)", "Inneh.", "");
             c.Code("Bransje", "Er lik", "  ");
             c.Code("Bransje", "Er lik", "11");
             c.Text("Upper(poststed)", "Begyn", "bo");
         },
         " WHERE  (Bransje = :p1)  AND  (Upper(poststed) like :p2) ", {{"p1", "11"}, {"p2", "BO%"}}},
    };
    for (const ConditionCase& c : cases) {
        SCOPED_TRACE(c.name);
        TReportConditions conditions;
        c.add(conditions);
        // The base statement is trimmed of its surrounding spaces and CR LF before conditions are
        // appended.
        const TSqlStatement s = conditions.Statement(QStringLiteral("  SELECT * FROM T \r\n"));
        EXPECT_EQ(s.Text(), QStringLiteral("SELECT * FROM T") + QString::fromUtf8(c.text));
        EXPECT_EQ(s.Parameters, c.values);
        // No parameter value may appear in the statement text itself.
        for (const auto& [name, value] : s.Parameters)
            EXPECT_FALSE(s.Text().contains(value.toString())) << value.toString().toStdString();
    }
    // With no conditions IsEmpty holds and the statement stays exactly the base text, with no
    // WHERE.
    TReportConditions none;
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_EQ(none.Statement(QStringLiteral("SELECT * FROM T")).Text(), QStringLiteral("SELECT * FROM T"));
}

// ReportRowTarget maps a report number and the row's columns to the kind, key and tag of the
// record to open. Reports 4 and 5 widen a two-digit archive year against the passed year 2005, so
// 05 gives 2005 and 99 gives 1999. A "V/Pålegg" history row opens the inspection, and report 6
// opens nothing.
TEST(RapportRules, ARowOpensTheRecordItsReportNames)
{
    struct Case {
        int number;
        std::map<QString, QString> row;
        std::optional<THistoryTarget> target;
    };
    auto t = [](const char* kind, const char* key, const char* tag) {
        return std::optional<THistoryTarget>(THistoryTarget{kind, key, tag});
    };
    const Case cases[] = {
        {1, {{"virid", " 100112"}}, t("Adressat", " 100112", "Virid")},
        {2, {{"tsnid", "      7"}}, t("Tilsyn", "      7", "NMKMHT")},
        {3, {{"tsnid", "     12"}}, t("Tilsyn", "     12", "NMKMHT")},
        {4, {{"jrnlnr", "05/00012"}}, t("Arkiv", "200500012", "NMK011")},
        {5, {{"id", "Arkiv          -0500012"}}, t("Arkiv", "200500012", "NMK011")},
        {5, {{"id", "Arkiv          -9900012"}}, t("Arkiv", "199900012", "NMK011")},
        {5, {{"id", "Tilsyn             -      7"}}, t("Tilsyn", "      7", "NMKMHT")},
        {5, {{"id", "V/Pålegg       -      7"}}, t("Tilsyn", "      7", "NMKMHT")},
        {5, {{"id", "Lab           -  12345"}}, t("Lab", "  12345", "NMK24")},
        // A laboratory series of the history opens as the series it is.
        {5, {{"id", "Labserie      -20050012"}}, t("Labserie", "20050012", "NMKJR1")},
        {6, {{"tsnid", "      7"}}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        // Columns the case does not list read as empty text.
        const auto column = [&](const QString& name) { return c.row.count(name) ? c.row.at(name) : QString(); };
        const std::optional<THistoryTarget> got = ReportRowTarget(c.number, column, 2005);
        // ASSERT skips the field checks when the presence of a target already differs.
        ASSERT_EQ(got.has_value(), c.target.has_value());
        if (!got) continue;
        EXPECT_EQ(got->Kind, c.target->Kind);
        EXPECT_EQ(got->Key, c.target->Key);
        EXPECT_EQ(got->Tag, c.target->Tag);
    }
    // ReportNumber reads a space-padded integer and gives 0 for text that is not a number.
    EXPECT_EQ(ReportNumber(QStringLiteral("      3")), 3);
    EXPECT_EQ(ReportNumber(QStringLiteral("  x")), 0);
}

// In report 3 a deadline on or before today with no resultat shows red on yellow. A later deadline
// or one with a result keeps the default colours. An empty deadline cell, an empty resultat cell
// and an empty archive-card frist are hidden. Report 1 is never coloured.
TEST(RapportRules, PassedDeadlinesWithoutAResultStandOut)
{
    const QDate today(2024, 6, 10);
    const QColor red(128, 0, 0), yellow(255, 255, 183);
    struct Case {
        const char* name;
        int number;
        const char* field;
        QVariant deadline;
        QVariant result;
        QColor foreground;
        QColor background;
        bool hidden;
    };
    const Case cases[] = {
        {"passed, no result", 3, "fr_utbedr", QDate(2024, 6, 1), QVariant(), red, yellow, false},
        {"due today", 3, "fr_uttal", today, QVariant(), red, yellow, false},
        {"not yet due", 3, "fr_utbedr", QDate(2024, 6, 11), QVariant(), {}, {}, false},
        {"passed but answered", 3, "fr_utbedr", QDate(2024, 6, 1), QDate(2024, 6, 2), {}, {}, false},
        {"no deadline", 3, "fr_utbedr", QVariant(), QVariant(), {}, {}, true},
        {"no result", 3, "resultat", QDate(2024, 6, 1), QVariant(), {}, {}, true},
        {"archive card without deadline", 4, "frist", QVariant(), QVariant(), {}, {}, true},
        {"other reports keep their colours", 1, "fr_utbedr", QDate(2024, 6, 1), QVariant(), {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The lookup gives the case's result for resultat and the deadline only for the field
        // under test, with every other column null.
        const auto value = [&](const QString& f) {
            if (f == QLatin1String("resultat")) return c.result;
            return f == QLatin1String(c.field) ? c.deadline : QVariant();
        };
        // The field name is passed upper-cased while the lookup compares lower-case names.
        const TReportCellStyle s = ReportCellStyle(c.number, QString::fromLatin1(c.field).toUpper(), value, today);
        EXPECT_EQ(s.foreground, c.foreground);
        EXPECT_EQ(s.background, c.background);
        EXPECT_EQ(s.hidden, c.hidden);
    }
}

// Caption, header and cell texts are all HTML-escaped, so no raw <script> survives, and the table
// carries fixed border and spacing attributes.
TEST(RapportRules, TheHtmlPageEscapesEveryValue)
{
    const QString html = ReportHtmlTable(QStringLiteral("Pålegg <alle>"), {QStringLiteral("navn"), QStringLiteral("a&b")},
                                         {{QStringLiteral("<script>x</script>"), QStringLiteral("Ås & Co")}});
    EXPECT_TRUE(html.contains(QStringLiteral("<caption align=\"top\">Pålegg &lt;alle&gt;</caption>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<th>a&amp;b</th>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<td>&lt;script&gt;x&lt;/script&gt;</td><td>Ås &amp; Co</td>")));
    EXPECT_FALSE(html.contains(QStringLiteral("<script>")));
    EXPECT_TRUE(html.contains(QStringLiteral("border=\"1\" cellspacing=\"0\" cellpadding=\"0\"")));
}

} // namespace

// The rules of work lists and of judging a result against its history: which
// samples a list takes, the list's table name, the colours of a validated
// result, where the cursor goes on Enter, and the average and deviation of a
// result's history.
#include "laboratory/LabTrendRules.h"
#include "laboratory/WorkListRules.h"

#include <gtest/gtest.h>

TEST(WorkListRules, TheDefinitionsMaterialDecidesWhichSamplesTheListTakes)
{
    const struct {
        const char* definition;
        const char* sample;
        bool taken;
    } cases[] = {
        {"", "DV", true},          // blank: every material
        {"      ", "MAT", true},
        {"DV", "DV", true},        // two characters: the materials that begin with them
        {"DV", "DVK1", true},
        {"DV", "RV", false},
        {"D", "RV", true},         // one character: every material
        {"MAT", "DV", true},       // three: every material
        {"DVK1", "DVK123", true},  // four: the first four
        {"DVK1", "DVK2", false},
        {"DVK123", "DVK123", true},  // six: the material itself
        {"DVK123", "DVK124", false},
        {"DVK12", "RV", true},     // five: every material
    };
    for (const auto& c : cases)
        EXPECT_EQ(MaterialMatches(QString::fromLatin1(c.definition), QString::fromLatin1(c.sample)), c.taken)
            << c.definition << " / " << c.sample;
}

TEST(WorkListRules, ASamplesAnswerIsThatOfItsFirstSlotWithTheCode)
{
    const std::vector<std::pair<QString, QString>> sample = {
        {QStringLiteral("1101"), QStringLiteral("12")}, {QStringLiteral("1104"), QString()},
        {QStringLiteral("1101"), QStringLiteral("99")}, {QString(), QString()}};
    EXPECT_EQ(SampleAnswer(sample, QStringLiteral("1101")), QStringLiteral("12"));
    EXPECT_EQ(SampleAnswer(sample, QStringLiteral("1104")), QString()) << "had, not answered yet";
    EXPECT_EQ(SampleAnswer(sample, QStringLiteral("1102")), std::nullopt);
    EXPECT_EQ(SampleAnswer(sample, QStringLiteral("    ")), std::nullopt) << "a blank code is no analysis";
}

TEST(WorkListRules, OnlyACodeOfLettersAndDigitsNamesAListTable)
{
    const struct {
        const char* code;
        const char* table;
    } cases[] = {
        {"KO", "NMKARBKO.DBF"}, {"ko", "NMKARBKO.DBF"}, {"7 ", "NMKARB7.DBF"}, {" A", "NMKARBA.DBF"},
        {"", ""},  {"  ", ""},  {"..", ""},  {"./", ""},  {"/", ""},  {"A ", "NMKARBA.DBF"},
        {"A.", ""}, {"*", ""},  {"æ", ""},   {"A B", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WorkListTableName(QString::fromUtf8(c.code)), QString::fromLatin1(c.table)) << c.code;
}

TEST(WorkListRules, AListIsTheDefinitionsWhileEveryRowsCodeIsTheColumnsAnalysis)
{
    using Codes = std::array<QString, kWorkListColumns>;
    const Codes definition = {QStringLiteral("1101"), QStringLiteral("1102"), QStringLiteral("1203"), QString(),
                              QString()};
    const struct {
        const char* what;
        std::vector<Codes> rows;
        std::vector<int> stale;
    } cases[] = {
        {"made for it: codes where the sample has them, blanks elsewhere",
         {{"1101", "1102", "1203", "", ""}, {"1101", "", "", "", ""}}, {}},
        {"a column made for 1104, now 1203", {{"1101", "1102", "", "", ""}, {"", "", "1104", "", ""}}, {3}},
        {"two columns of a re-created definition", {{"1203", "1101", "", "", ""}}, {1, 2}},
        {"a code in a column the definition left blank", {{"1101", "", "", "1301", ""}}, {4}},
        {"trailing blanks are no difference", {{"1101 ", "1102", "1203  ", "", ""}}, {}},
        {"an empty list is nobody's", {}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WorkListStaleColumns(definition, c.rows), c.stale) << c.what;
}

TEST(WorkListRules, AValidatedResultIsColouredByItsDeviation)
{
    const struct {
        double deviation;
        TDeviationColour colour;
    } cases[] = {
        {5, TDeviationColour::Green},   {9.5, TDeviationColour::Green},  {1.5, TDeviationColour::Green},
        {10, TDeviationColour::Yellow}, {20, TDeviationColour::Yellow},  {49.9, TDeviationColour::Yellow},
        {60, TDeviationColour::Red},    {50.1, TDeviationColour::Red},   {50, TDeviationColour::None},
        {1, TDeviationColour::None},    {0, TDeviationColour::None},     {-1, TDeviationColour::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeviationColour(c.deviation), c.colour) << c.deviation;
}

TEST(WorkListRules, EnterGoesDownTheColumnPastBlockedCellsThenToTheNextColumn)
{
    const QString b = QString::fromLatin1(kBlockedCell);
    // Three rows; column 2 has its middle cell blocked, column 3 all blocked.
    const std::vector<QStringList> cells = {
        {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")},
        {QStringLiteral("4"), b, QString()},
        {b, b, b},
        {b, QStringLiteral("5"), b},
        {b, b, b},
    };
    const struct {
        int column, row, nextColumn, nextRow;
    } cases[] = {
        {1, 1, 1, 2}, {1, 3, 2, 1}, {2, 1, 2, 3}, {2, 3, 4, 2},
        {4, 2, 4, 2},   // no open cell after it: it stays
    };
    for (const auto& c : cases) {
        const auto next = NextResultCell(cells, c.column, c.row);
        EXPECT_EQ(next, std::make_pair(c.nextColumn, c.nextRow)) << c.column << "," << c.row;
    }
}

TEST(LabTrend, TheAverageOfTheEarlierPositiveResultsAndTheNewResultsDeviationFromIt)
{
    const struct {
        QStringList history;
        const char* answer;
        double average;
        double deviation;
    } cases[] = {
        {{"10", "12", "14"}, "15", 12, 25},
        {{"10", "12", "14"}, "12", 12, 0},
        {{"10", "12", "14"}, "6", 12, 50},
        {{"-", "F", "O", "<5", "+"}, "2", 1, 100},   // only "+" counts, as 1
        {{">20", "0"}, "10", 20, 50},                // ">x" counts as x; 0 does not count
        {{"1+1", "3+1"}, "2+1", 20, 0},              // counts written with their exponent
        {{"8.5", "11.5"}, "<1", 10, 100},            // "<x" is read as 0
        {{}, "5", -1, -1},                           // no history
        {{"-", "<1", "0"}, "5", -1, -1},             // none above 0
        {{"10"}, "Påvist", -1, -1},                  // an answer without a numeric form
        {{"10"}, "", -1, -1},
    };
    for (const auto& c : cases) {
        const TTrendResult r = ResultTrend(c.history, QString::fromUtf8(c.answer));
        EXPECT_DOUBLE_EQ(r.Average, c.average) << c.history.join(',').toStdString() << " / " << c.answer;
        EXPECT_DOUBLE_EQ(r.Deviation, c.deviation) << c.history.join(',').toStdString() << " / " << c.answer;
    }
}

TEST(LabTrend, TheYearBeforeIsSearchedOnlyForASampleMoreThanAYearAfterTheNewestSeries)
{
    EXPECT_FALSE(SearchesYearBefore(2026, 2026));
    EXPECT_FALSE(SearchesYearBefore(2025, 2026));
    EXPECT_FALSE(SearchesYearBefore(2027, 2026));
    EXPECT_TRUE(SearchesYearBefore(2028, 2026));
}

// The forms of a laboratory answer: display and numeric form, exponents, and
// numbers read with "." whatever the process locale says.
#include "labtext/LabResult.h"

#include <QLocale>

#include <gtest/gtest.h>

TEST(LabResult, DisplayAndNumericFormsOfAnAnswer)
{
    const struct {
        const char* value;
        const char* display;
        const char* numeric;
    } cases[] = {
        {"3+2", "300", "300"},
        {"<1+3", "<1000", "0"},
        {">5+3", ">5000", "5000"},
        {"+", "Påvist", "1"},
        {"-", "Ikke påvist", "0"},
        {"F", "For mange til å telle", "0"},
        {"O", "Overvekst", "0"},
        {"  +", "", ""},
        {"", "", ""},
        {"   ", "   ", "   "},
        {"12", "12", "12"},
        {" 7,5 ", " 7,5 ", " 7,5 "},
        {"5+", "5", "5"},
        {"x+3", "x", "x"},
        {"<10", "<10", "0"},
        {"> 12", ">12", "12"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatLabResult(QString::fromUtf8(c.value), false), QString::fromUtf8(c.display)) << c.value;
        EXPECT_EQ(FormatLabResult(QString::fromUtf8(c.value), true), QString::fromUtf8(c.numeric)) << c.value;
    }
    const struct {
        const char* in;
        const char* out;
    } exponents[] = {{"5+3", "5000"}, {"5+", "5"}, {"+3", "3"}, {"12", "12"}, {"2+0", "2"}, {" a +2", "a"}};
    for (const auto& e : exponents)
        EXPECT_EQ(ExpandExponent(QString::fromUtf8(e.in)), QString::fromUtf8(e.out)) << e.in;
}

TEST(LabResult, NumbersAreReadWithAPointWhateverTheLocaleSays)
{
    // A Norwegian default locale writes and reads a decimal comma; laboratory
    // numbers never follow it.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::NorwegianBokmal, QLocale::Norway));
    const struct {
        const char* text;
        std::optional<double> number;
    } cases[] = {
        {"12", 12.0}, {" 7.5 ", 7.5}, {"0.003", 0.003}, {"-2", -2.0},
        {"7,5", std::nullopt}, {"", std::nullopt}, {"   ", std::nullopt}, {"<10", std::nullopt},
        {"Påvist", std::nullopt}, {"1 000", std::nullopt}, {"nan", std::nullopt}, {"inf", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LabNumber(QString::fromUtf8(c.text)), c.number) << c.text;

    const struct {
        const char* answer;
        std::optional<double> number;
    } answers[] = {{"3+2", 300.0}, {"<1+3", 0.0}, {">5+3", 5000.0}, {"+", 1.0}, {"O", 0.0},
                   {"4.25", 4.25}, {"  +", std::nullopt}, {"", std::nullopt}};
    for (const auto& a : answers)
        EXPECT_EQ(LabAnswerNumber(QString::fromUtf8(a.answer)), a.number) << a.answer;

    EXPECT_EQ(QLocale().decimalPoint(), QStringLiteral(","));   // untouched by the routines
    QLocale::setDefault(before);
}

TEST(LabResult, ATypedDecimalCommaIsStoredAsAPoint)
{
    EXPECT_EQ(TypedLabDecimal(QStringLiteral("7,5")), QStringLiteral("7.5"));
    EXPECT_EQ(TypedLabDecimal(QStringLiteral("<0,1")), QStringLiteral("<0.1"));
    EXPECT_EQ(TypedLabDecimal(QStringLiteral("3+2")), QStringLiteral("3+2"));
}

// Limits compare what an answer stands for: a positive answer is 1, ">10" is
// 10, whether the row holds the answer or only the result shown for it.
TEST(LabResult, AnAnalysisIsComparedInTheNumberItsAnswerStandsFor)
{
    const struct {
        const char* answer;
        const char* result;
        std::optional<double> number;
    } cases[] = {
        {"+", "Påvist", 1.0},          {"-", "Ikke påvist", 0.0},  {">10", ">10", 10.0},
        {"<0.5", "<0.5", 0.0},         {"7.9", "7.9", 7.9},        {"5+3", "5000", 5000.0},
        {"", "Påvist", 1.0},           {"", "Ikke påvist", 0.0},   {"", ">10", 10.0},
        {"", "For mange til å telle", 0.0}, {"", "12.5", 12.5},    {"", "", std::nullopt},
        {"", "uklar", std::nullopt},   {"F", "For mange til å telle", 0.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AnalysisNumber(QString::fromUtf8(c.answer), QString::fromUtf8(c.result)), c.number)
            << c.answer << " / " << c.result;
}

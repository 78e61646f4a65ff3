// Category flags: read as yes for "1" and "J", written as "1"/"0", and the
// type of business and filter expressions that follow from them.
#include "registers/AdrCategories.h"

#include <gtest/gtest.h>

namespace {

TEST(AdrCategories, OneAndJReadAsYesWhateverWroteThem)
{
    struct Case {
        const char* kategorier;
        TAdrCategories read;
    };
    const Case cases[] = {
        {"1000", {true, false, false, false}},   // the record window's writing
        {"NJNN", {false, true, false, false}},   // the bulk update's writing
        {"J01N", {true, false, true, false}},    // both kinds mixed
        {"0001    ", {false, false, false, true}},
        {"", {false, false, false, false}},
        {"1", {true, false, false, false}},      // a short text: the rest says no
        {"jx 1", {false, false, false, true}},   // anything else is no
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadCategories(QString::fromLatin1(c.kategorier)), c.read) << c.kategorier;
}

TEST(AdrCategories, TheRecordWindowWritesOnesAndZerosAndTheTypeOfBusiness)
{
    EXPECT_EQ(CategoriesText({true, false, true, false}), QStringLiteral("1010"));
    EXPECT_EQ(CategoriesText({false, false, false, true}), QStringLiteral("0001"));
    // Only "Laboratoriekunde" ticked: another addressee.
    EXPECT_EQ(InspStedFor({false, false, false, true}), QStringLiteral("A"));
    EXPECT_EQ(InspStedCaption({false, false, false, true}), QStringLiteral("Annen Adressat"));
    for (int i = 0; i < 3; ++i) {
        TAdrCategories c{};
        c[size_t(i)] = true;
        EXPECT_EQ(InspStedFor(c), QStringLiteral("H")) << i;
        EXPECT_EQ(InspStedCaption(c), QStringLiteral("Tilsyn")) << i;
    }
    EXPECT_TRUE(HasInspectionCategory(QStringLiteral("NNJN")));
    EXPECT_FALSE(HasInspectionCategory(QStringLiteral("0001")));
}

TEST(AdrCategories, ANewAddresseeGetsEnvironmentalHealthOnlyWithTheCreateRight)
{
    EXPECT_EQ(NewAddresseeCategories(true), QStringLiteral("1000"));
    EXPECT_EQ(NewAddresseeCategories(false), QStringLiteral("0000"));
}

} // namespace

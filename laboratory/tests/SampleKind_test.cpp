// The record kind of a sample: read from the owner's Tag, its texts, its
// query and the customer setting of each kind.
#include "laboratory/SampleKind.h"

#include <QObject>
#include <QVariant>

#include <gtest/gtest.h>

TEST(SampleKind, EachKindItsTextQueryAndCustomer)
{
    const struct {
        int kind;
        const char* type;
        const char* text;
        const char* query;
        const char* customer;
        bool assessed;
    } kinds[] = {
        {0, "", "Ikke definert", "", "", false},
        {1, "1", "Oppdrag", "", "", false},
        {2, "2", "Tilsyn", "TYPE=\"2\"", "LABKUN", true},
        {3, "3", "MHV", "TYPE=\"3\"", "MHVKUN", false},
        {4, "4", "Import", "TYPE=\"4\"", "IMPKUN", true},
        {5, "5", "Kjøttkontroll", "TYPE=\"5\"", "KJKKUN", true},
        {6, "6", "Ikke definert", "", "", false},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        EXPECT_EQ(SampleKindText(QString::fromLatin1(k.type)), QString::fromUtf8(k.text));
        EXPECT_EQ(KindQuery(k.kind), QString::fromLatin1(k.query));
        EXPECT_EQ(CustomerSettingOfKind(k.kind), QString::fromLatin1(k.customer));
        EXPECT_EQ(TypeHasAssessment(QString::fromLatin1(k.type)), k.assessed);
    }
}

TEST(SampleKind, TakenFromTheOwnersTag)
{
    QObject owner;
    EXPECT_EQ(SampleKindOf(&owner), 0);
    EXPECT_EQ(SampleKindOf(nullptr), 0);
    SetComponentTag(&owner, 3);
    EXPECT_EQ(SampleKindOf(&owner), 3);
    EXPECT_EQ(owner.property("Tag").toInt(), 3) << "the property the other subsystems set";
}

// The document merge's values as pure functions of (card, addressee,
// lookups): the 63 archive items of one card in a table, then the cases that
// change them (no addressee, copy recipients, the postal recipient, DIVDATA,
// a failing lookup), the items an inspection gives and the decision items.
#include "archive/ArchiveMergeItems.h"

#include "testsupport/QtPrint.h"

#include <QDate>
#include <QMap>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

TRecordValues R(std::initializer_list<std::pair<const char*, const char*>> fields)
{
    TRecordValues r;
    for (const auto& [name, value] : fields)
        r.insert(QString::fromLatin1(name), q(value));
    return r;
}

// Lookups over fixed records.
class FakeLookups : public TArchiveMergeLookups {
public:
    QMap<QString, TRecordValues> addressees;          // by REKV
    QMap<QString, QString> labelNames;
    QMap<QString, QString> postPlaces;
    QMap<QString, TRecordValues> statuses;
    QMap<QString, TRecordValues> contacts;            // REKV + "|" + initials
    QVector<QString> copies;
    QString failing;                                  // the lookup that throws

    std::optional<TRecordValues> Addressee(const QString& rekv) const override
    {
        return addressees.contains(rekv) ? std::optional(addressees[rekv]) : std::nullopt;
    }
    std::optional<TRecordValues> AddresseeByVirid(const QString& virid) const override
    {
        for (const TRecordValues& a : addressees)
            if (a.value(QStringLiteral("VIRID")) == virid)
                return a;
        return std::nullopt;
    }
    QString LabelName(const QString& rekv) const override { return labelNames.value(rekv); }
    std::optional<QString> PostPlace(const QString& postnr) const override
    {
        return postPlaces.contains(postnr) ? std::optional(postPlaces[postnr]) : std::nullopt;
    }
    QString OfficerName(const QString& code) const override
    {
        if (failing == QLatin1String("officer"))
            throw std::runtime_error("NMK50 er skadet");
        return code == QLatin1String("KBH") ? q("Kari Bakken Holm") : QString();
    }
    QString OfficerTitle(const QString& code) const override
    {
        return code == QLatin1String("KBH") ? q("Miljørådgiver") : QString();
    }
    QString MunicipalityName(const QString& kommunenr) const override
    {
        return kommunenr == QLatin1String("3305") ? q("RINGERIKE") : QString();
    }
    std::optional<TRecordValues> NewestStatus(const QString& rekv) const override
    {
        return statuses.contains(rekv) ? std::optional(statuses[rekv]) : std::nullopt;
    }
    std::optional<TRecordValues> Contact(const QString& rekv, const QString& initials) const override
    {
        const QString key = rekv + QLatin1Char('|') + initials;
        return contacts.contains(key) ? std::optional(contacts[key]) : std::nullopt;
    }
    QString Office() const override { return q("900001"); }
    QVector<QString> CopyRecipients(const QString& aar, const QString& jrnlnr) const override
    {
        return aar + jrnlnr == QLatin1String("2600012") ? copies : QVector<QString>{};
    }
};

// One card of a case, its addressee and what the lookups know.
struct MergeFixture {
    MergeFixture()
    {
        card = R({{"AAR", "26"},          {"JRNLNR", "00012"},   {"REKV", "100106"},     {"ARKSAK", "450"},
                  {"REGDATO", "06.05.2026"}, {"OVERSKRIFT", "Varsel om tilsyn"}, {"MERKNAD", "Etter klage fra nabo"},
                  {"SAKSBEH", "KBH"},     {"KFELLES", "026"},    {"KFAG", "M83"},        {"KTILLEGG", "&13"},
                  {"ARKSTED", "100107"},  {"KOPIADR1", "100108"}, {"KOPIADR2", ""},     {"UNNTATT", "O13"},
                  {"UNNTREF", "F1"},       {"FRIST", "20.05.2026"}, {"DERESREF", "Deres 55"}, {"SAKAAR", "2026"},
                  {"SAKNR", "2"},         {"DOK", "  3"},        {"TIDLAAR", "26"},       {"TIDLNR", "00007"},
                  {"ATTN", "PER"}});
        adr = R({{"REKV", "100106"}, {"VIRID", "    106"}, {"NAVN", "Kafé Elvebredden"}, {"ADRESSE", "Elvegata 18"},
                 {"POSTNR", "3513"}, {"GODKJTIL", "01.02.2027"}, {"TELEFAX", "32110000"}, {"KONTAKT", "Per Hansen"},
                 {"TILKNYTTET", ""}, {"TELEFON", "32112233"}, {"BRANSJE", "SERV"}, {"KOMMUNENR", "3305"},
                 {"DIVDATA", "  NO123456Serveringssted i sentrum  "}, {"STYRER", "PER"}, {"STEDFORT", "ANN"},
                 {"ADR2", "Elvegata 18, inngang B"}, {"NUMMER", "912345678"}, {"FORETAK", ""}, {"EOS_NR", "N123"}});
        lookups.addressees.insert(q("100106"), adr);
        lookups.addressees.insert(q("100107"), R({{"REKV", "100107"}, {"VIRID", "    107"}, {"ADRESSE", "Viksveien 30"},
                                                  {"POSTNR", "3004"}}));
        lookups.addressees.insert(q("100108"), R({{"REKV", "100108"}, {"VIRID", "    108"}, {"ADRESSE", "Grønland 51"},
                                                  {"POSTNR", "3530"}}));
        lookups.addressees.insert(q("100109"), R({{"REKV", "100109"}, {"VIRID", "    109"}, {"ADRESSE", "Hønefoss bru 1"},
                                                  {"POSTNR", "3513"}}));
        lookups.addressees.insert(q("100110"), R({{"REKV", "100110"}, {"VIRID", "    110"}, {"ADRESSE", "Strandveien 88"},
                                                  {"POSTNR", "3535"}}));
        lookups.labelNames = {{q("100106"), q("Kafé Elvebredden")},
                              {q("100107"), q("Hole kommune, teknisk etat")},
                              {q("100108"), q("Mattilsynet")},
                              {q("100109"), q("Ringerike kommune\r\nVA-etaten")},
                              {q("100110"), q("Krøderen Camping")}};
        lookups.postPlaces = {{q("3513"), q("HØNEFOSS")}, {q("3530"), q("RØYSE")}, {q("3535"), q("KRØDEREN")}};
        lookups.statuses.insert(q("100106"), R({{"MERKNAD", "Godkjent etter tilsyn"}, {"GODKJTIL", "01.02.2027"},
                                                {"DATO", "15.01.2026"}}));
        lookups.contacts = {{q("900001|KBH"), R({{"TELEFON", "32 11 22 44"}, {"EPOST", "kari@rmt.no"}})},
                            {q("100106|PER"), R({{"NAVN", "Per Hansen"}})},
                            {q("100106|ANN"), R({{"NAVN", "Ann Berg"}})}};
        lookups.copies = {q("    109"), q("    999")};
    }

    TMergeValues Items() const { return ArchiveMergeItems(card, adr, lookups, QDate(2026, 4, 30)); }

    TRecordValues card;
    TRecordValues adr;
    FakeLookups lookups;
};

TEST(MergeItems, TheSixtyThreeItemsOfACard)
{
    const TMergeValues v = MergeFixture().Items();
    EXPECT_TRUE(v.Warnings.isEmpty());
    const char* expected[][2] = {
        {"1", "Kafé Elvebredden"},
        {"2", "Elvegata 18"},
        {"3", "3513 HØNEFOSS"},
        {"4", "   00012 / 26"},
        {"5", "450"},
        {"6", "06.05.2026"},
        {"7", "Varsel om tilsyn"},
        {"8", "Etter klage fra nabo"},
        {"9", "Kari Bakken Holm"},
        {"10", "Miljørådgiver"},
        {"11", "100106"},
        {"12", "026 M83 &13"},
        {"13", "01.02.2027"},
        {"14", "32110000"},
        {"15", "100107"},
        {"16", "Kopi til: \rRingerike kommune\r\nVA-etaten, Hønefoss bru 1, 3513 HØNEFOSS\r"},
        {"17", "*** Unntatt offentlighet.Ref. §13 i Offl jfr. §1 i Fvl *** "},
        {"18", "Per Hansen"},
        {"19", "Kafé Elvebredden"},
        {"20", "Elvegata 18"},
        {"21", "3513 HØNEFOSS"},
        {"22", "32112233"},
        {"23", "20.05.2026"},
        {"24", "SERV 3305"},
        {"25", "01.02.2027"},
        {"26", "Deres 55"},
        {"27", "?"},
        {"28", "?"},
        {"29", "*forhåndsvarsel*"},
        {"30", "Godkjent etter tilsyn"},
        {"31", "01.02.2027"},
        {"32", "15.01.2026"},
        {"33", "?"},
        {"34", "NO123456"},
        {"35", "Serveringssted i sen"},
        {"36", "30.04.2026"},
        {"37", ""},
        {"38", "KBH"},
        {"39", "Ringerike"},
        {"40", "26 / 00002-3  "},
        {"41", "26/00007"},
        {"42", "Hole kommune, teknisk etat"},
        {"43", "Viksveien 30"},
        {"44", "3004"},
        {"45", "26/00007"},
        {"46", "32 11 22 44"},
        {"47", "Per Hansen"},
        {"48", "Ann Berg"},
        {"49", "Elvegata 18, inngang B"},
        {"50", "912345678"},
        {"51", "N123"},
        {"52", "kari@rmt.no"},
        {"53", "  3"},
        {"54", ""},
        {"55", ""},
        {"56", ""},
        {"57", ""},
        {"58", ""},
        {"59", ""},
        {"60", "*vedtak*"},
        {"61", "*kontrollpunkter*"},
        {"62", "*start*"},
        {"63", "Attn: Per Hansen"},
    };
    ASSERT_EQ(v.Items.size(), qsizetype(std::size(expected)));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(v.Items[qsizetype(i)].first, q(expected[i][0]));
        EXPECT_EQ(v.Items[qsizetype(i)].second, q(expected[i][1])) << "item " << expected[i][0];
    }
}

// Each case changes the fixture and names the items that change with it.
TEST(MergeItems, WhatChangesThem)
{
    struct Case {
        const char* what;
        std::function<void(MergeFixture&)> change;
        std::vector<std::pair<const char*, const char*>> items;   // "39" -> nullptr: no such item
        std::vector<int> warnings;
    };
    const Case cases[] = {
        {"no copy rows, two fixed copy addressees",
         [](MergeFixture& t) {
             t.lookups.copies.clear();
             t.card[q("KOPIADR2")] = q("100110");
         },
         {{"16", "Kopi til: Mattilsynet, Grønland 51, 3530 RØYSE\r\rKrøderen Camping, Strandveien 88, 3535 KRØDEREN"}},
         {}},
        {"no copy rows, one known fixed copy addressee",
         [](MergeFixture& t) { t.lookups.copies.clear(); },
         {{"16", "Kopi til: Mattilsynet, Grønland 51, 3530 RØYSE\r"}},
         {}},
        {"no copies at all",
         [](MergeFixture& t) {
             t.lookups.copies.clear();
             t.card[q("KOPIADR1")] = q("999999");
         },
         {{"16", ""}},
         {}},
        {"an attached addressee receives the post",
         [](MergeFixture& t) { t.adr[q("TILKNYTTET")] = q("100110"); },
         {{"19", "Krøderen Camping"}, {"20", "Strandveien 88"}, {"21", "3535 KRØDEREN"}},
         {}},
        {"DIVDATA of 20 characters: only its first part",
         [](MergeFixture& t) { t.adr[q("DIVDATA")] = q("NO123456Servering123"); },
         {{"34", "NO123456"}, {"35", ""}},
         {}},
        {"DIVDATA shorter than 8", [](MergeFixture& t) { t.adr[q("DIVDATA")] = q("NO12"); }, {{"34", ""}, {"35", ""}}, {}},
        {"a municipality without a name gives no item 39",
         [](MergeFixture& t) { t.adr[q("KOMMUNENR")] = q("9999"); },
         {{"39", nullptr}, {"24", "SERV 9999"}},
         {}},
        {"a card of no case, not exempt, without company archive",
         [](MergeFixture& t) {
             t.card[q("SAKAAR")] = QString();
             t.card[q("SAKNR")] = QString();
             t.card[q("UNNTATT")] = QString();
             t.card[q("ARKSTED")] = QString();
         },
         {{"40", ""}, {"17", ""}, {"15", "100106"}, {"42", ""}, {"43", ""}, {"44", ""}},
         {}},
        {"company archive with a registered postcode",
         [](MergeFixture& t) { t.card[q("ARKSTED")] = q("100108"); },
         {{"42", "Mattilsynet"}, {"44", "3530 RØYSE"}},
         {}},
        {"no case officer contact, no attention",
         [](MergeFixture& t) {
             t.card[q("SAKSBEH")] = q("OLS");
             t.card[q("ATTN")] = QString();
         },
         {{"46", ""}, {"52", "Ingen epost tilgjenglig"}, {"63", "Attn: "}, {"9", ""}},
         {}},
        {"an organisation number beside a company number",
         [](MergeFixture& t) { t.adr[q("FORETAK")] = q("987654321"); },
         {{"50", "987654321"}},
         {}},
        {"no status recorded",
         [](MergeFixture& t) { t.lookups.statuses.clear(); },
         {{"25", ""}, {"30", ""}, {"31", ""}, {"32", ""}},
         {}},
        {"a failing lookup: its item is empty, the others are made",
         [](MergeFixture& t) { t.lookups.failing = q("officer"); },
         {{"9", ""}, {"10", "Miljørådgiver"}, {"63", "Attn: Per Hansen"}},
         {9}},
    };
    for (const Case& c : cases) {
        MergeFixture fixture;
        c.change(fixture);
        const TMergeValues v = fixture.Items();
        bool has39 = false;
        for (const auto& item : v.Items)
            has39 = has39 || item.first == QLatin1String("39");
        for (const auto& [name, value] : c.items) {
            if (!value)
                EXPECT_FALSE(has39) << c.what;
            else
                EXPECT_EQ(v.Value(q(name)), q(value)) << c.what << ": item " << name;
        }
        EXPECT_EQ(std::vector<int>(v.Warnings.begin(), v.Warnings.end()), c.warnings) << c.what;
    }
}

// A card whose addressee is missing: warning 0 once, the card's own values.
TEST(MergeItems, AMissingAddresseeWarnsOnceAndKeepsTheCardsValues)
{
    const MergeFixture f;
    const TMergeValues v = ArchiveMergeItems(f.card, std::nullopt, f.lookups);
    EXPECT_EQ(std::vector<int>(v.Warnings.begin(), v.Warnings.end()), std::vector<int>{0});
    EXPECT_EQ(v.Value(q("7")), q("Varsel om tilsyn"));
    EXPECT_EQ(v.Value(q("2")), QString());
    EXPECT_EQ(v.Value(q("18")), QString());
    EXPECT_EQ(v.Value(q("47")), QString());
    EXPECT_EQ(v.Value(q("36")), QString());
    EXPECT_EQ(v.Items.size(), 62);   // no municipality: no item 39
}

TEST(InspectionMergeItems, TheInspectionGivesFiveItems)
{
    const TRecordValues inspection = R({{"MERKNAD", "Uanmeldt inspeksjon"}, {"REPRESENT", "Hotellsjef"},
                                        {"GJELDER", "I"}, {"OMRADE", "Kjøkken og lager"}});
    const struct {
        const char* item;
        const char* value;
    } cases[] = {{" 8", "Uanmeldt inspeksjon"}, {" 9", "Ola L. Svendsen"}, {" 27", "Hotellsjef"},
                 {" 28", "I"},                   {" 55", "Kjøkken og lager"}};
    for (const auto& c : cases)
        EXPECT_EQ(InspectionItemValue(q(c.item), inspection, q("Ola L. Svendsen")).value_or(q("-")), q(c.value)) << c.item;
    EXPECT_FALSE(InspectionItemValue(q(" 7"), inspection, QString()).has_value());
}

TEST(InspectionMergeItems, AnOrderGivesFourteenItems)
{
    const TRecordValues order = R({{"PLGID", "      3"}, {"TSNID", "     12"}, {"KONKL", "Fettfilter mangler"},
                                   {"FHVDATO", "01.03.2026"}, {"FRISTFHV", "15.03.2026"}, {"FRIST", "01.05.2026"},
                                   {"VEDTAK", "M"}, {"RESULTAT", "E"}, {"RESDATO", "02.05.2026"}, {"MIDDEL", "S"},
                                   {"GJELDER", "Lukt fra ventilasjon"}});
    const auto items = DecisionMergeItems(order, q("Hansen, Kari"));
    ASSERT_EQ(items.size(), 14);
    const char* expected[] = {"      3",    "     12",    "Fettfilter mangler", "", "01.03.2026", "15.03.2026",
                              "01.05.2026", "Mulkt",      "Etterkommet",        "02.05.2026", "", "S",
                              "Lukt fra ventilasjon", "Kari Hansen"};
    for (int i = 0; i < 14; ++i) {
        EXPECT_EQ(items[i].first, QString::number(i + 1));
        EXPECT_EQ(items[i].second, q(expected[i])) << "item " << i + 1;
    }
}

} // namespace

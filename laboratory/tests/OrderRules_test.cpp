// The rules of a laboratory order that need no window: the order number with
// its check digit, the customers an order of an addressee may be for, what an
// order belongs to, the customer on the order sheet, and the sheet itself
// filled from the office's page.
#include "laboratory/LabTextFile.h"
#include "laboratory/OrderRules.h"
#include "laboratory/OrderSheet.h"

#include <gtest/gtest.h>

// The id is trimmed and joined after the type, and a check digit is appended. Digits from the
// right are weighted 2, 1, 2, and so on, and the check digit lifts the sum to a multiple of ten.
// For "113": 3*2 + 1 + 1*2 = 9, so the check digit is 1. A blank id gives an empty number. A type
// and id that do not form an integer give an error text quoting them.
TEST(OrderRules, TheOrderNumberIsKindIdAndCheckDigit)
{
    const struct {
        const char* type;
        const char* id;
        const char* number;
    } cases[] = {
        {"3", "     42", "3426"},   // "342": 2*2 + 4 + 3*2 = 14, check digit 6
        {"1", "      1", "117"},
        {"1", "     13", "1131"},
        {"4", "    100", "41004"},
        {"3", "", ""},             // a new order has no number yet
        {"3", "       ", ""},
        {"3", "    4A2", "'34A2' er ikke et gyldig heltall"},
        {" ", "     42", "' 42' er ikke et gyldig heltall"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + "|" + c.id);
        EXPECT_EQ(OrderNumberText(QString::fromLatin1(c.type), QString::fromLatin1(c.id)), QString::fromUtf8(c.number));
    }
}

// Code 1 always comes first. 'J' and '1' both count as yes in the categories. The order of the
// codes is not numeric, as "1 4 3" shows. An empty categories string gives only "1".
TEST(OrderRules, AnAddresseesOrderIsForTheCustomersItsCategoriesAllow)
{
    const struct {
        const char* kategorier;
        const char* inspsted;
        const char* codes;
    } cases[] = {
        {"J0J ", " ", "1 2 4"},     // categories 1 and 3, none in 4, no place of inspection
        {"1001", "H", "1 2 3"},     // the record window's "1" reads as yes too
        {"0000", "M", "1 2"},       // a place of inspection is inspected
        {"0000", "H", "1"},
        {"NNJJ", "", "1 4 3"},
        {"", "", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.kategorier) + "|" + c.inspsted);
        EXPECT_EQ(OrderCustomerCodes(QString::fromLatin1(c.kategorier), QString::fromLatin1(c.inspsted)).join(QLatin1Char(' ')),
                  QString::fromLatin1(c.codes));
    }
}

TEST(OrderRules, WhatAnOrderBelongsToAndWhoIsTheCustomerOnItsSheet)
{
    // The addressee's Address and Inspection fields hold several lines, so the cases show that
    // line breaks are kept in the assignment text.
    TOrderAddressee a;
    a.Name = QStringLiteral("Hønefoss vannverk");
    a.Address = QStringLiteral("Vannverksveien 12\n3511 HØNEFOSS");
    a.Inspection = QStringLiteral("Dato: 01.03.2026\nOmråde: Drikkevann");
    a.Import = QStringLiteral("Dato: 02.03.2026\nOmråde: Nordic Fjord Seafood");
    // Types 1 and 5 give the name and address, 3 the inspection and 4 the import, each after its
    // own label. Type 2 gives only its label, and an unknown type gives empty text.
    const struct {
        const char* type;
        const char* text;
    } assignments[] = {
        {"1", "Adressat: Hønefoss vannverk\nVannverksveien 12\n3511 HØNEFOSS"},
        {"2", "Tilsyn: "},
        {"3", "MHV-tilsyn: Dato: 01.03.2026\nOmråde: Drikkevann"},
        {"4", "Import-tilsyn: Dato: 02.03.2026\nOmråde: Nordic Fjord Seafood"},
        {"5", "Kjøttkontroll: Hønefoss vannverk\nVannverksveien 12\n3511 HØNEFOSS"},
        {"9", ""},
    };
    for (const auto& c : assignments)
        EXPECT_EQ(OrderAssignmentText(QString::fromLatin1(c.type), a), QString::fromUtf8(c.text)) << c.type;

    // An oppdrag of 2, 3 or 4 picks its setting whatever the kind. An oppdrag of 1 gives an empty
    // setting even for kind 3. An empty oppdrag falls back to the kind, where kind 1 gives empty.
    const struct {
        int kind;
        const char* oppdrag;
        const char* setting;
    } customers[] = {
        {1, "", ""},       {2, "", "LABKUN"}, {3, "", "MHVKUN"},       {4, "", "IMPKUN"},
        {5, "", "KJKKUN"}, {1, "2", "LABKUN"}, {1, "3", "MHVKUN"},     {1, "4", "IMPKUN"},
        {1, "1", ""},      {3, "1", ""},       // the order's customer decides over the window's kind
    };
    for (const auto& c : customers)
        EXPECT_EQ(OrderSheetCustomerSetting(c.kind, QString::fromLatin1(c.oppdrag)), QString::fromLatin1(c.setting))
            << c.kind << " " << c.oppdrag;
}

TEST(OrderSheet, EveryPlaceholderIsFilledWithItsValueEscaped)
{
    // The placeholders are stored HTML-escaped as &lt;%=name%&gt;. ordrenr appears twice, so the
    // check covers every occurrence being filled, not only the first.
    const QString page = QStringLiteral(
        "<p>&lt;%=oppdrag%&gt;</p><p>&lt;%=leverand%&gt;</p><p>&lt;%=ordrenr%&gt;|&lt;%=ordrenr%&gt;</p>"
        "<p>&lt;%=saksbeh%&gt;</p><p>&lt;%=merket%&gt;</p><p>&lt;%=merknader%&gt;</p><p>&lt;%=type%&gt;</p>"
        "<p>&lt;%=OPPDRAG%&gt; &lt;%=annet%&gt;</p>");
    TOrderSheet s;
    s.CustomerCode = QStringLiteral("900001");
    s.CustomerLines = {QStringLiteral("Ringerike Miljøtilsyn IKS"), QStringLiteral("Kongens gate 2"),
                       QStringLiteral("3510 HØNEFOSS")};
    s.SupplierCode = QStringLiteral("100112");
    s.SupplierLines = {QStringLiteral("Pizzeria <Roma> & Co"), QStringLiteral("Stangs gate 9")};
    s.OrderNumber = QStringLiteral("1131");
    s.Printed = QDate(2026, 5, 6);
    s.CaseOfficer = QStringLiteral("Ola Lie Sundby");
    s.Marking = QStringLiteral("VAM-2231");
    s.Remarks = QStringLiteral("Kylling\r\nog pizzafyll");
    s.SampleCategory = QStringLiteral("Produktprøver");
    // Each code is put in parentheses before its lines, which are joined with <br>. The supplier's
    // <, > and & are escaped. ordrenr becomes the number, "<BR>" and the printed date as
    // dd.MM.yyyy. CRLF in the remarks becomes <br>.
    EXPECT_EQ(FillOrderSheet(page, s),
              QStringLiteral("<p>(900001)<br>Ringerike Miljøtilsyn IKS<br>Kongens gate 2<br>3510 HØNEFOSS</p>"
                             "<p>(100112)<br>Pizzeria &lt;Roma&gt; &amp; Co<br>Stangs gate 9</p>"
                             "<p>1131<BR>06.05.2026|1131<BR>06.05.2026</p>"
                             "<p>Ola Lie Sundby</p><p>VAM-2231</p><p>Kylling<br>og pizzafyll</p><p>Produktprøver</p>"
                             // Placeholders are matched as written; others are left as they are.
                             "<p>&lt;%=OPPDRAG%&gt; &lt;%=annet%&gt;</p>"));
    // A page with no complete placeholder comes back unchanged, including a lone "&lt;%=".
    const QString plain = QStringLiteral("<html><body><h1>Ordre</h1>\r\n<p>Uten felter &lt;%=</p></body></html>");
    EXPECT_EQ(FillOrderSheet(plain, s), plain);
}

TEST(OrderSheet, APageInTheWindowsCodePageReadsAsOneInUtf8)
{
    // Valid UTF-8 is read as UTF-8.
    EXPECT_EQ(DecodeTextFile(QStringLiteral("Prøvested – ÆØÅ").toUtf8()), QStringLiteral("Prøvested – ÆØÅ"));
    // Bytes that are not valid UTF-8 are read in the Windows code page, so both encodings of the
    // same text give the same string.
    EXPECT_EQ(DecodeTextFile(QByteArray("Pr\xf8vested \x96 \xc6\xd8\xc5")), QStringLiteral("Prøvested – ÆØÅ"));
}

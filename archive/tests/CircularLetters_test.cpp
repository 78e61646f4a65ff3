// The rules of circular letters: the card addressee's name split into its
// lines, the questions and explanations, the card a document belongs to, the
// rows of the circular tabs and the attachment name.
#include "archive/CircularLetters.h"

#include "testsupport/QtPrint.h"

#include <gtest/gtest.h>

using namespace CircularLetters;

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

TEST(CircularLetters, TheNameIsSplitAtItsFirstLineBreak)
{
    const struct {
        const char* name;
        const char* first;
        const char* second;
    } cases[] = {{"Krøderen Camping ", "Krøderen Camping ", ""},
                 {"Ringerike kommune\r\nVA-etaten", "Ringerike kommune", "VA-etaten"},
                 {"Bryggerhuset\n  avd. Bragernes \nandre", "Bryggerhuset", "avd. Bragernes \nandre"},
                 {"", "", ""}};
    for (const auto& c : cases) {
        const auto [first, second] = SplitName(q(c.name));
        EXPECT_EQ(first, q(c.first)) << c.name;
        EXPECT_EQ(second, q(c.second).trimmed()) << c.name;
    }
}

TEST(CircularLetters, RecipientsWithoutAddressAreNamedInTheQuestion)
{
    EXPECT_EQ(MissingEmailsQuestion({}), QString());
    EXPECT_EQ(MissingEmailsQuestion({q("Hønefoss vannverk "), q("Kafé Elvebredden")}),
              q("Det mangler e-postadresser for:\rHønefoss vannverk   \rKafé Elvebredden   \r... vil du likevel fortsette?"));
}

TEST(CircularLetters, TheCardOfADocumentIsReadFromItsName)
{
    const struct {
        const char* path;
        bool ok;
        const char* aar;
        const char* jrnlnr;
    } cases[] = {{"/dok/2026/05/A2600012.DOC", true, "26", "00012"},
                 {"/dok/Arkiv/2026/05/a9900007.doc", true, "99", "00007"},
                 {"/dok/2026/05/M2600012.TXT", false, "", ""},
                 {"/dok/2026/05/A26012.DOC", false, "", ""}};
    for (const auto& c : cases) {
        QString aar, jrnlnr;
        EXPECT_EQ(JournalKeyOfDocument(q(c.path), aar, jrnlnr), c.ok) << c.path;
        EXPECT_EQ(aar, q(c.aar)) << c.path;
        EXPECT_EQ(jrnlnr, q(c.jrnlnr)) << c.path;
    }
    EXPECT_EQ(AttachmentName(q("/dok/2026/05/A2600012.DOC")), q("A2600012.odt"));
}

TEST(CircularLetters, TheExplanationNamesWhatTheLetterMustHold)
{
    const QString text = PrepareFailureText(q("Fant ikke navnet i brevet."), q("100110"), q("Krøderen Camping"),
                                            q("Strandveien 88"), q("3535 KRØDEREN"));
    EXPECT_TRUE(text.startsWith(q("Fant ikke navnet i brevet.\r---"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(q("\rKode:    100110\rNavn:    Krøderen Camping\rAdresse: Strandveien 88\rPoststed:3535 KRØDEREN")))
        << text.toStdString();
    EXPECT_EQ(LetterRecipientText(q("Hønefoss vannverk "), q(""), q("Vannverksveien 12"), q("3511"), q("HØNEFOSS")),
              q("Hønefoss vannverk , Vannverksveien 12 ,3511 HØNEFOSS"));
}

} // namespace

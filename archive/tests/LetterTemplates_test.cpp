#include "archive/LetterTemplates.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace LetterTemplates;

namespace {

QString q(const char* s)
{
    return QString::fromUtf8(s);
}

TEST(LetterTemplates, TheFileOfATemplateRecordFollowsItsCodeAndKind)
{
    const struct {
        const char* kode;
        char kind;
        bool nynorsk;
        const char* file;   // "" for none
    } cases[] = {
        {"U7    ", 'A', false, "/dok/brev7.DOT"},   // archive templates by their second character
        {"U7", 'A', true, "/dok/brev7n.DOT"},
        {"H1", 'H', false, "/dok/brevH1.DOT"},      // the others by their whole code
        {"H1", 'H', true, "/dok/brevH1n.DOT"},
        {"N2", 'B', false, "/dok/brevN2.DOT"},
        {"S1", 'H', false, "/dok/brevS1.DOT"},
        {"U", 'A', false, "/dok/brevU.DOT"},
        {"", 'A', false, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TemplatePath(q("/dok"), q(c.kode), QLatin1Char(c.kind), c.nynorsk), q(c.file)) << c.kode;
    EXPECT_EQ(BokmalPath(q("/dok/brev7n.DOT")), q("/dok/brev7.DOT"));
    EXPECT_EQ(BokmalPath(q("/dok/brevH1n.DOT")), q("/dok/brevH1.DOT"));
    EXPECT_EQ(DecisionTemplatePath(q("/dok/brevH1.DOT")), q("/dok/brevS1.DOT"));
    EXPECT_EQ(DecisionTemplatePath(q("/dok/BREVH2.dot")), q("/dok/BREVS2.dot"));
    EXPECT_EQ(CodeLetterForKind(QLatin1Char('A')), q("U"));
    EXPECT_EQ(CodeLetterForKind(QLatin1Char('H')), q("H"));
    EXPECT_EQ(CodeLetterForKind(QLatin1Char('B')), q("N"));
}

TEST(LetterTemplates, ATemplateIsFoundInAnyLetterCase)
{
    QTemporaryDir dir;
    QFile(dir.filePath(q("BREV3.dot"))).open(QIODevice::WriteOnly);
    EXPECT_EQ(ExistingFile(dir.filePath(q("brev3.DOT"))), dir.filePath(q("BREV3.dot")));
    EXPECT_EQ(ExistingFile(dir.filePath(q("brev4.DOT"))), QString());
    EXPECT_EQ(ExistingFile(QString()), QString());
}

TEST(LetterTemplates, TheEditorChecksTheCodeAgainstItsUse)
{
    const struct {
        int use;   // 0 Arkiv, 1 MHV, 2 Pålegg/vedtak/Fhv
        const char* kode;
        bool fits;
        const char* label;
    } cases[] = {
        {0, "U4", true, ".../brev4.DOT"},   {1, "H2", true, ".../brevH2.DOT"}, {2, "S1", true, ".../brevS1.DOT"},
        {1, "S1", false, ".../brevS1.DOT"}, {0, "H1", false, ".../brevH1.DOT"}, {2, "", false, "..."},
        {0, "U12", true, "..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kode);
        EXPECT_EQ(CodeFitsUse(c.use, q(c.kode)), c.fits);
        EXPECT_EQ(EditorFileLabel(q(c.kode)), q(c.label));
    }
    EXPECT_EQ(EditorTemplatePath(q("/dok"), q("U4")), q("/dok/brev4.DOT"));
    EXPECT_EQ(EditorTemplatePath(q("/dok"), q("S1")), q("/dok/brevS1.DOT"));
    EXPECT_EQ(EditorTemplatePath(q("/dok"), q("U")), QString());
    EXPECT_TRUE(CodeRuleText().startsWith(q("Hvis \"Ved bruk\" = \"Arkiv\" skal \"Kode\" begynne med \"U\",\r")));
}

TEST(LetterTemplates, AnItemNamesItsFieldAndDescription)
{
    const struct {
        const char* item;
        const char* field;
        const char* description;
    } cases[] = {
        {"01_Navn", "1", "Navn"},
        {"62_Startposisjon etter fletting", "62", "Startposisjon etter fletting"},
        {"10_Resultatdato ", "10", "Resultatdato"},
        {"Dato1", "Dato1", ""},
        {" ", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FieldName(q(c.item)), q(c.field)) << c.item;
        EXPECT_EQ(FieldDescription(q(c.item)), q(c.description)) << c.item;
    }
    QStringList tags;
    for (const FieldGroup& g : FieldGroups())
        tags << g.caption + QLatin1Char('=') + QString::number(g.tag) + QLatin1Char('/') + QString::number(g.items.size());
    EXPECT_EQ(tags, (QStringList{q("Generelt=1/11"), q("Arkiv=2/39"), q("Miljørettet helsevern=3/10"),
                                 q("Forhåndsvarsel/pålegg/vedtak=5/14")}));
}

TEST(LetterTemplates, AFieldGoesToTheClipboardAsAWordProcessorsMergeField)
{
    EXPECT_EQ(FieldAsRtf(q("1"), q("Navn"), true),
              QByteArray("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Liberation Serif;}}"
                         "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue255;}"
                         "{\\field{\\*\\fldinst MERGEFIELD 1 }{\\fldrslt \\u171?1\\u187?}}{\\v\\cf2 Navn} }"));
    EXPECT_TRUE(FieldAsRtf(q("1"), q("Navn"), false).endsWith("\\u187?}} }"));
    EXPECT_TRUE(FieldAsRtf(q("60"), q("Pålegg/vedtak {x}"), true).contains("{\\v\\cf2 P\\u229?legg/vedtak \\{x\\}}"));
}

TEST(LetterTemplates, TheTestMergeHasOneRowForEveryColumn)
{
    const QDateTime now(QDate(2026, 5, 6), QTime(9, 5));
    const QStringList columns = TestColumns();
    const QStringList values = TestValues(now);
    ASSERT_EQ(columns.size(), 20);
    ASSERT_EQ(values.size(), columns.size());
    auto value = [&](const char* column) { return values.at(columns.indexOf(q(column))); };
    EXPECT_EQ(value("1"), q("Testmalbedrift AS"));
    EXPECT_EQ(value("3"), value("KontorPost"));
    EXPECT_EQ(value("6"), q("06.05.2026"));
    EXPECT_EQ(value("11"), q("REKV99"));
    EXPECT_EQ(value("Dato1"), q("06.05.2026"));
    EXPECT_EQ(value("Dato2"), q("06. mai 2026"));
    EXPECT_EQ(value("Dato3"), q("onsdag 06. mai 2026"));
    EXPECT_EQ(value("Tid"), q("kl. 09:05"));
    EXPECT_EQ(value("4"), QString());
}

} // namespace

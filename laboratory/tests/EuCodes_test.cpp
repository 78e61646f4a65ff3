// The EU code tree of eukode.txt and the assignment of material codes to EU
// codes, as the conversion window edits it.
#include "laboratory/EuCodes.h"

#include <gtest/gtest.h>

namespace {

// Joins the codes in list order, so one comparison checks both the members and their order.
QString Codes(const QList<TEuMaterial>& materials)
{
    QStringList out;
    for (const TEuMaterial& m : materials)
        out << m.Code;
    return out.join(QLatin1Char(' '));
}

// Each pair reads EuCode=Material, e.g. "0100=MELK".
QString Codes(const QList<TEuCodePair>& pairs)
{
    QStringList out;
    for (const TEuCodePair& p : pairs)
        out << p.EuCode + QLatin1Char('=') + p.Material;
    return out.join(QLatin1Char(' '));
}

} // namespace

TEST(EuCodes, TheTreeShowsHeadingsAndCodesAndKeepsTheProposalsApart)
{
    // The input mixes CRLF and LF endings and has a blank line, a proposal padded with spaces ("
    // OST ") and a last line without an ending.
    const TEuCodeTree tree = ParseEuCodeTree(QStringLiteral("Næringsmidler\r\n"
                                                            "\t0100 Melk og meieriprodukter\r\n"
                                                            "\t\tMELK\t\t\r\n"
                                                            "\t\t OST \r\n"
                                                            "\r\n"
                                                            "\t0400 Fisk\r\n"
                                                            "Vann\n"
                                                            "\t9100 Drikkevann fra vannverk\n"
                                                            "\t\tDV"));
    // Only headings and coded lines become nodes; the deeper-indented proposal lines go to
    // DefaultPairs under the code above them.
    ASSERT_EQ(tree.Nodes.size(), 5);
    const struct {
        int level;
        const char* text;
        const char* code;
    } nodes[] = {{0, "Næringsmidler", ""},
                 {1, "0100 Melk og meieriprodukter", "0100"},
                 {1, "0400 Fisk", "0400"},
                 {0, "Vann", ""},
                 {1, "9100 Drikkevann fra vannverk", "9100"}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tree.Nodes[i].Level, nodes[i].level);
        EXPECT_EQ(tree.Nodes[i].Text, QString::fromUtf8(nodes[i].text));
        // A heading has no code; a coded line keeps its full text and takes its number as the
        // code.
        EXPECT_EQ(tree.Nodes[i].Code, QString::fromLatin1(nodes[i].code));
    }
    // A proposal that ends in tabs is read without them.
    EXPECT_EQ(Codes(tree.DefaultPairs), QStringLiteral("0100=MELK 0100=OST 9100=DV"));
}

// Each step of a conversion and what the lists and the save see after it.
TEST(EuCodes, AConversionStepByStep)
{
    // The materials are given as {code, text, stored EU code}: DV and IS have a code, while MELK
    // and BAKE have a blank one.
    TEuCodeAssignment a({{QStringLiteral("DV"), QStringLiteral("Drikkevann"), QStringLiteral("9100")},
                         {QStringLiteral("MELK"), QStringLiteral("Melk og meieriprodukter"), QString()},
                         {QStringLiteral("BAKE"), QStringLiteral("Brød og bakervarer"), QString()},
                         {QStringLiteral("IS"), QStringLiteral("Is til konsum"), QStringLiteral("1300")}});
    const struct {
        const char* step;
        std::function<void(TEuCodeAssignment&)> act;
        const char* unassigned;   // sorted by text
        const char* pairs;        // what a save writes
    } steps[] = {
        {"at start: a material with a blank EU code is unassigned only", [](TEuCodeAssignment&) {},
         "BAKE MELK", "9100=DV 1300=IS"},
        {"dragged onto 0100", [](TEuCodeAssignment& x) { x.Assign(QStringLiteral("0100"), {QStringLiteral("MELK")}); },
         "BAKE", "9100=DV 1300=IS 0100=MELK"},
        {"moved to another code on the tree",
         [](TEuCodeAssignment& x) { x.Move({QStringLiteral("MELK")}, QStringLiteral("0700")); }, "BAKE",
         "9100=DV 1300=IS 0700=MELK"},
        {"removed: a stored code is left as it was, not written",
         [](TEuCodeAssignment& x) { EXPECT_TRUE(x.Remove(QStringLiteral("IS"))); }, "BAKE IS", "9100=DV 0700=MELK"},
        {"a material without a pair cannot be removed",
         [](TEuCodeAssignment& x) { EXPECT_FALSE(x.Remove(QStringLiteral("BAKE"))); }, "BAKE IS", "9100=DV 0700=MELK"},
    };
    // The steps act on one assignment in turn, so each row expects the effects of all the rows
    // above it.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        s.act(a);
        EXPECT_EQ(Codes(a.Unassigned()), QString::fromLatin1(s.unassigned));
        // In these steps the stored pairs come first and a new pair comes after them; a moved pair
        // keeps its place.
        EXPECT_EQ(Codes(a.ToWrite()), QString::fromLatin1(s.pairs));
    }
    // PairsOf lists the pairs of one EU code; after the move, MELK is under 0700.
    EXPECT_EQ(Codes(a.PairsOf(QStringLiteral("0700"))), QStringLiteral("0700=MELK"));
    // Trailing blanks are ignored, but a shorter code does not match.
    EXPECT_TRUE(SameMaterialCode(QStringLiteral("MELK"), QStringLiteral("MELK  ")));
    EXPECT_FALSE(SameMaterialCode(QStringLiteral("MELK"), QStringLiteral("MEL")));
}

#include "archive/PostListRules.h"

#include <QTextDocument>

#include <gtest/gtest.h>

using namespace PostList;

namespace {

TOptions TimeMode(const QString& from, const QString& to)
{
    TOptions o;
    o.date1 = from;
    o.date2 = to;
    return o;
}

} // namespace

TEST(PostListRules, TheSettingsGiveTheFilterAndTitle)
{
    struct Case {
        const char* what;
        TOptions options;
        const char* filter;
        const char* title;
        bool publicList;
    };
    TOptions byNumber;
    byNumber.byNumber = true;
    byNumber.fromJnr = QStringLiteral("2004-00500");
    byNumber.toJnr = QStringLiteral("2005-00100");
    TOptions officer = TimeMode(QStringLiteral("01.12.2026"), QStringLiteral("14.12.2026"));
    officer.publicMode = false;
    officer.dateField = QStringLiteral("FRIST");
    officer.saksbeh = QStringLiteral("KBH\" OR .T. OR \"");
    officer.status = QStringLiteral("B");
    officer.statusText = QStringLiteral("Behandlet");
    officer.innUt = 1;
    TOptions incoming = TimeMode(QStringLiteral("01.12.2026"), QStringLiteral("14.12.2026"));
    incoming.statusDateBlank = true;
    incoming.innUt = 2;
    TOptions publicIn;
    publicIn.publicPage = true;
    publicIn.incoming = true;
    publicIn.date3 = QStringLiteral("07.12.2026");
    publicIn.date4 = QStringLiteral("14.12.2026");
    TOptions publicOut = publicIn;
    publicOut.incoming = false;
    const QString cancelled = QStringLiteral(" (SubStr(overskrift,1,15) <> \"****** Makulert\")");
    const Case cases[] = {
        {"a period of the public list", TimeMode(QStringLiteral("01.12.2026"), QStringLiteral("14.12.2026")),
         " (REGDATO >=  CTOD(\"01.12.2026\"))  AND  (REGDATO <=  CTOD(\"14.12.2026\"))  AND ",
         "01.12.2026 - 14.12.2026 / Utg.+Innk. ", true},
        {"journal numbers, year and number apart", byNumber,
         " ((IF(AAR>\"70\",\"19\"+AAR,\"20\"+AAR) >= \"2004\")  AND  (JRNLNR >= \"00500\"))  AND  "
         "((IF(AAR>\"70\",\"19\"+AAR,\"20\"+AAR) <= \"2005\")  AND  (JRNLNR <= \"00100\"))  AND ",
         " / Off. - 2004-00500 -> 2005-00100 / Utg.+Innk. ", true},
        {"the office's journal of one officer's outgoing post by status date", officer,
         " (FRIST >=  CTOD(\"01.12.2026\"))  AND  (FRIST <=  CTOD(\"14.12.2026\"))  AND  "
         "(SAKSBEH = \"KBH OR .T. OR \")  AND  (Status = \"B\")  AND  ((InnUt = \"U\") OR (InnUt = \"K\") OR "
         "(InnUt = \"L\") OR (InnUt = \"M\") OR (InnUt = \"S\") OR (InnUt = \"B\") OR (InnUt = \"Y\"))  AND ",
         "01.12.2026 - 14.12.2026 / Status: Behandlet / Utg. ", false},
        {"incoming post without a status date", incoming,
         " (REGDATO >=  CTOD(\"01.12.2026\"))  AND  (REGDATO <=  CTOD(\"14.12.2026\"))  AND  (Frist = CTOD(\"\"))  AND  "
         "((InnUt = \"G\") OR (InnUt = \"I\") OR (InnUt = \"P\") OR (InnUt = \"R\") OR (InnUt = \"T\") OR "
         "(InnUt = \"X\"))  AND ",
         "01.12.2026 - 14.12.2026 / Innk. ", true},
        {"the public page's incoming post", publicIn,
         " (Regdato >=  CTOD(\"07.12.2026\"))  AND  (Regdato <=  CTOD(\"14.12.2026\"))  AND  "
         "((InnUt = \"G\") OR (InnUt = \"I\") OR (InnUt = \"P\") OR (InnUt = \"R\") OR (InnUt = \"T\") OR "
         "(InnUt = \"X\"))  AND ",
         "Innkommende post: 07.12.2026 - 14.12.2026", false},
        {"the public page's outgoing post that is dealt with", publicOut,
         " (Frist >=  CTOD(\"07.12.2026\"))  AND  (Frist <=  CTOD(\"14.12.2026\"))  AND  ((InnUt = \"U\" and "
         "Status=\"B\") OR (InnUt = \"K\" and Status=\"B\") OR (InnUt = \"L\" and Status=\"B\") OR (InnUt = \"M\" and "
         "Status=\"B\") OR (InnUt = \"S\" and Status=\"B\") OR (InnUt = \"B\" and Status=\"B\") OR (InnUt = \"Y\" and "
         "Status=\"B\"))  AND ",
         "Utgående post: 07.12.2026 - 14.12.2026", false},
    };
    for (const Case& c : cases) {
        const TFilter f = BuildFilter(c.options, false);
        EXPECT_EQ(f.filter, QString::fromUtf8(c.filter) + cancelled) << c.what;
        EXPECT_EQ(f.title, QString::fromUtf8(c.title)) << c.what;
        EXPECT_EQ(f.publicList, c.publicList) << c.what;
    }
    // The public page leaves the list's mode as it was.
    EXPECT_TRUE(BuildFilter(publicIn, true).publicList);
}

TEST(PostListRules, OnlyCasesToBeDealtWithOfIncomingPostAskForABlankStatusDate)
{
    TOptions o;
    o.status = QStringLiteral("S");
    o.innUt = 2;
    EXPECT_TRUE(AsksForBlankStatusDate(o));
    o.statusDateBlank = true;
    EXPECT_FALSE(AsksForBlankStatusDate(o));
    o.statusDateBlank = false;
    o.innUt = 0;
    EXPECT_FALSE(AsksForBlankStatusDate(o));
}

TEST(PostListRules, PeriodsStartOnAMondayOrTheFirstOfAMonthAndEndToday)
{
    struct Case {
        QDate today;
        int item;
        QDate start;
    };
    const Case cases[] = {
        {QDate(2026, 12, 14), 0, QDate(2026, 12, 14)}, // a Monday
        {QDate(2026, 12, 18), 0, QDate(2026, 12, 14)}, // Friday
        {QDate(2026, 12, 20), 0, QDate(2026, 12, 14)}, // Sunday: the week that ends today
        {QDate(2026, 12, 18), 1, QDate(2026, 12, 7)},
        {QDate(2026, 12, 18), 2, QDate(2026, 11, 23)},
        {QDate(2026, 12, 18), 3, QDate(2026, 12, 1)},
        {QDate(2027, 1, 5), 4, QDate(2026, 12, 1)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PeriodStart(c.today, c.item), c.start) << c.today.toString().toStdString() << " " << c.item;
}

TEST(PostListRules, ACardsTextsFollowTheListsMode)
{
    TAddresseeTexts adr;
    adr.name = [](const QString& rekv) { return rekv == QLatin1String("100106") ? QStringLiteral("Kafé Elvebredden") : QString(); };
    adr.labelName = [](const QString& rekv) { return rekv.trimmed().isEmpty() ? QString() : QStringLiteral("Ola <Nordmann>"); };
    adr.tradeAndMunicipality = [](const QString& rekv, QString& trade, QString& municipality) {
        if (rekv != QLatin1String("100106")) return false;
        trade = QStringLiteral("1234");
        municipality = QStringLiteral("0709");
        return true;
    };
    TCard card;
    card.aar = QStringLiteral("26");
    card.jrnlnr = QStringLiteral("00036");
    card.rekv = QStringLiteral("100106");
    card.status = QStringLiteral("T");
    card.kfelles = QStringLiteral("026 ");
    card.kfag = QStringLiteral("M83");
    card.kopiadr1 = QStringLiteral("100101");
    CardTexts(card, false, adr);
    EXPECT_EQ(card.fullSak, QStringLiteral("/0-"));
    EXPECT_EQ(card.fullJrnlnr, QStringLiteral("   36/26"));
    EXPECT_EQ(card.adressat, QStringLiteral("Kafé Elvebredden"));
    EXPECT_EQ(card.koder, QStringLiteral("026M83"));
    EXPECT_EQ(card.statusT, QStringLiteral("Til etterretni"));
    EXPECT_EQ(card.bransje, QStringLiteral("1234.0709"));
    EXPECT_EQ(card.kopie, QStringLiteral("Ola <Nordmann> / "));
    EXPECT_TRUE(card.offentlig.isEmpty());

    card.unntatt = QStringLiteral("O13");
    card.unntref = QStringLiteral("F13");
    CardTexts(card, false, adr);
    EXPECT_EQ(card.adressat, QStringLiteral("Kafé Elvebredden"));
    EXPECT_TRUE(card.offentlig.startsWith(QStringLiteral("*** Unntatt offentlighet.Ref. §13"))) << card.offentlig.toStdString();
    const QString exemption = card.offentlig;
    card.overskrift = QStringLiteral("Klage på lukt");
    CardTexts(card, true, adr);
    EXPECT_EQ(card.adressat, exemption);
    EXPECT_TRUE(card.overskrift.isEmpty());
    EXPECT_TRUE(card.koder.isEmpty());
    EXPECT_TRUE(card.statusT.isEmpty());
    EXPECT_TRUE(card.kopie.isEmpty());
    EXPECT_TRUE(card.bransje.isEmpty());
    // Nor the codes of the copy recipients, which name addressees too.
    EXPECT_TRUE(card.kopiadr1.isEmpty());
}

TEST(PostListRules, ThePublicListAlternatesItsRowsAndSaysFromOrTo)
{
    TCard in, out;
    in.innut = QStringLiteral("I");
    in.jrnlnr = QStringLiteral("00001");
    in.aar = QStringLiteral("26");
    in.adressat = QStringLiteral("Bakeriet <på> Torget");
    out.innut = QStringLiteral("M");
    out.jrnlnr = QStringLiteral("00002");
    out.aar = QStringLiteral("26");
    out.arksted = QStringLiteral("100105");
    const QString page = PublicHtml({in, out}, QStringLiteral("Offentlig postliste"), QStringLiteral("Ringerike"),
                                    QStringLiteral("Innkommende post"));
    const int first = page.indexOf(QStringLiteral("00001/26 - I&nbsp;"));
    const int second = page.indexOf(QStringLiteral("00002/26 - U"));
    ASSERT_GT(first, 0);
    ASSERT_GT(second, first);
    EXPECT_LT(page.indexOf(QStringLiteral("#FFFFCC")), first);
    EXPECT_GT(page.indexOf(QStringLiteral("#CCFFFF")), first);
    EXPECT_LT(page.indexOf(QStringLiteral("#CCFFFF")), second);
    EXPECT_GT(page.indexOf(QStringLiteral("Fra: ")), first);
    EXPECT_GT(page.indexOf(QStringLiteral(">Til:<")), second);
    EXPECT_TRUE(page.contains(QStringLiteral("Bedr.Arkiv: 100105")));
    // Stored text is shown as text, never read as markup.
    EXPECT_TRUE(page.contains(QStringLiteral("Bakeriet &lt;på&gt; Torget")));
    EXPECT_TRUE(page.contains(QStringLiteral("Offentlig postliste - Ringerike")));
}

TEST(PostListRules, ThePublicListShowsOfAnExemptCardWhatItsOptionsAllowAndNeverItsPartyOrTitle)
{
    TCard card;
    card.innut = QStringLiteral("I");
    card.jrnlnr = QStringLiteral("00004");
    card.aar = QStringLiteral("26");
    card.regdato = QStringLiteral("20.08.2026");
    card.saksbeh = QStringLiteral("KBH");
    card.kfelles = QStringLiteral("026");
    card.kfag = QStringLiteral("M83");
    card.arksted = QStringLiteral("100106");
    card.unntatt = QStringLiteral("O13");
    card.unntref = QStringLiteral("F13");
    card.overskrift = QStringLiteral("Klage på lukt fra ventilasjonsanlegg");
    // As the office's journal works it out: the party by name.
    card.adressat = QStringLiteral("Kafé Elvebredden");
    card.koder = QStringLiteral("026M83");
    struct Case {
        const char* flags;
        bool codes, officer, partyRow, documentRow;
    };
    const Case cases[] = {
        {"1100", true, true, true, false},   // the dialog's defaults
        {"0000", false, false, true, false}, // nothing ticked: the exemption still stands
        {"0010", false, false, true, false},
        {"0001", false, false, false, true},
        {"1111", true, true, true, true},
    };
    for (const Case& c : cases) {
        const QString page = PublicHtml({card}, QStringLiteral("Offentlig postliste"), QStringLiteral("Ringerike"),
                                        QStringLiteral("Innkommende post"), TPublicOptions::FromFlags(QString::fromLatin1(c.flags)));
        SCOPED_TRACE(c.flags);
        EXPECT_TRUE(page.contains(QStringLiteral("00004/26 - I&nbsp;")));
        EXPECT_TRUE(page.contains(QStringLiteral("Datert: 20.08.2026")));
        EXPECT_FALSE(page.contains(QStringLiteral("Elvebredden")));
        EXPECT_FALSE(page.contains(QStringLiteral("lukt")));
        EXPECT_FALSE(page.contains(QStringLiteral("100106")));
        EXPECT_EQ(page.contains(QStringLiteral("Arkiv: 026M83")), c.codes);
        EXPECT_EQ(page.contains(QStringLiteral("KBH")), c.officer);
        EXPECT_EQ(page.contains(QStringLiteral(">Fra: <")), c.partyRow);
        EXPECT_EQ(page.contains(QStringLiteral(">Dok:<")), c.documentRow);
        EXPECT_EQ(page.count(QStringLiteral("*** Unntatt offentlighet.Ref. §13")), int(c.partyRow) + int(c.documentRow));
    }
    // A card that is not exempt shows its party and title whatever is ticked.
    card.unntatt.clear();
    const QString page = PublicHtml({card}, QStringLiteral("Offentlig postliste"), QStringLiteral("Ringerike"),
                                    QStringLiteral("Innkommende post"), TPublicOptions::FromFlags(QStringLiteral("0000")));
    EXPECT_TRUE(page.contains(QStringLiteral("Kafé Elvebredden")));
    EXPECT_TRUE(page.contains(QStringLiteral("Klage på lukt")));
    EXPECT_TRUE(page.contains(QStringLiteral("Bedr.Arkiv: 100106")));
}

TEST(PostListRules, PaddingCountsTheTrimmedText)
{
    const QString blank(QChar(0x00A0));
    EXPECT_EQ(HtmlPad(QStringLiteral(" ab "), 4), QStringLiteral("ab") + blank.repeated(4));
    EXPECT_EQ(HtmlPad(QStringLiteral("a<b"), 4), QStringLiteral("a&lt;b") + blank.repeated(2));
    EXPECT_EQ(HtmlPad(QStringLiteral("abcdef"), 4), QStringLiteral("abcdef"));
    EXPECT_EQ(HtmlSpaces(2), blank.repeated(2));
}

// Each card's rows are a row group of their own, so a preview in parts cuts
// between cards; the page laid out for print is the same as with no groups:
// the same rows, cells and colours in the same order.
TEST(PostListRules, ThePublicListsCardGroupsLeaveThePrintedPageAsItWas)
{
    QVector<TCard> cards;
    for (int n = 1; n <= 6; ++n) {
        TCard c;
        c.innut = n % 2 ? QStringLiteral("I") : QStringLiteral("U");
        c.jrnlnr = QStringLiteral("0000%1").arg(n);
        c.aar = QStringLiteral("26");
        c.regdato = QStringLiteral("20.08.2026");
        c.saksbeh = QStringLiteral("KBH");
        c.adressat = QStringLiteral("Bakeriet %1").arg(n);
        c.overskrift = QStringLiteral("Søknad %1").arg(n);
        // Exempted cards of two rows among those of three.
        if (n % 3 == 0) c.unntatt = QStringLiteral("O13");
        cards << c;
    }
    for (const char* flags : {"1100", "0001", "1111"}) {
        SCOPED_TRACE(flags);
        const QString page = PublicHtml(cards, QStringLiteral("Offentlig postliste"), QStringLiteral("Ringerike"),
                                        QStringLiteral("Innkommende post"), TPublicOptions::FromFlags(QString::fromLatin1(flags)));
        EXPECT_EQ(page.count(QStringLiteral("<tbody><tr")), cards.size());
        EXPECT_EQ(page.count(QStringLiteral("</tr></tbody>")), cards.size());
        QString plain = page;
        plain.remove(QStringLiteral("<tbody>")).remove(QStringLiteral("</tbody>"));
        QTextDocument grouped, ungrouped;
        grouped.setHtml(page);
        ungrouped.setHtml(plain);
        EXPECT_EQ(grouped.toHtml(), ungrouped.toHtml());
        EXPECT_FALSE(grouped.toPlainText().contains(QStringLiteral("Bakeriet 3")));
        EXPECT_FALSE(grouped.toPlainText().contains(QStringLiteral("Søknad 6")));
        EXPECT_TRUE(grouped.toPlainText().contains(QStringLiteral("Bakeriet 4")));
    }
}

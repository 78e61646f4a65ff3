#include "PostListRules.h"

#include "core/ArchiveCodes.h"
#include "core/uGlobals.h"

#include <QStringList>

namespace PostList {

namespace {

// Incoming e-mail (X) is incoming post and outgoing e-mail (Y) outgoing
// post, in every list and page of the journal.
const QString kIncomingKinds = QStringLiteral("((InnUt = \"G\") OR (InnUt = \"I\") OR (InnUt = \"P\") OR "
                                              "(InnUt = \"R\") OR (InnUt = \"T\") OR (InnUt = \"X\"))");
const char* const kOutgoingKinds[] = {"U", "K", "L", "M", "S", "B", "Y"};

bool IsIncomingKind(const QString& innut)
{
    return !innut.isEmpty() && QStringLiteral("GIPRTX").contains(innut.at(0));
}

QString OutgoingKinds()
{
    QStringList kinds;
    for (const char* k : kOutgoingKinds)
        kinds << QStringLiteral("(InnUt = \"%1\")").arg(QLatin1String(k));
    return QLatin1Char('(') + kinds.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

// The card's archive codes: its K-codes, else its archive key.
QString OwnCodes(const TCard& c)
{
    const QString codes = c.kfelles.trimmed() + c.kfag.trimmed() + c.ktillegg.trimmed();
    return codes.isEmpty() ? c.arksak : codes;
}

// A value typed by the user goes into the expression as a literal only:
// a quote would end the literal and let the rest be read as expression.
QString Literal(const QString& value)
{
    QString v = value;
    v.remove(QLatin1Char('"'));
    return v;
}

// The conditions stand separated by two blanks, AND and two blanks.
class TChain {
public:
    void AddAnd()
    {
        if (!text_.isEmpty())
            text_ += QStringLiteral(" AND ");
    }
    void Add(const QString& condition) { text_ += QLatin1Char(' ') + condition + QLatin1Char(' '); }
    void AddJoined(const QString& condition)
    {
        AddAnd();
        Add(condition);
    }
    QString& Text() { return text_; }

private:
    QString text_;
};

QString Esc(const QString& text)
{
    return text.toHtmlEscaped();
}

} // namespace

bool AsksForBlankStatusDate(const TOptions& o)
{
    return !o.publicPage && o.status == QLatin1String("S") && o.innUt == 2 && !o.statusDateBlank;
}

TFilter BuildFilter(const TOptions& o, bool publicListBefore)
{
    TFilter result;
    result.publicList = publicListBefore;
    TChain chain;
    if (!o.publicPage) {
        result.publicList = o.publicMode;
        result.title += o.publicMode ? QStringLiteral(" / Off.") : QStringLiteral(" / Unntatt Off.");
        const QString d = o.dateField == QLatin1String("FRIST") ? QStringLiteral("FRIST") : QStringLiteral("REGDATO");
        if (o.byNumber) {
            const QString y1 = Literal(o.fromJnr.mid(0, 4)), n1 = Literal(o.fromJnr.mid(5, 5));
            const QString y2 = Literal(o.toJnr.mid(0, 4)), n2 = Literal(o.toJnr.mid(5, 5));
            const QString year = QStringLiteral("IF(AAR>\"70\",\"19\"+AAR,\"20\"+AAR)");
            chain.Add(QStringLiteral("((%1 >= \"%2\")").arg(year, y1));
            chain.AddJoined(QStringLiteral("(JRNLNR >= \"%1\"))").arg(n1));
            chain.AddJoined(QStringLiteral("((%1 <= \"%2\")").arg(year, y2));
            chain.AddJoined(QStringLiteral("(JRNLNR <= \"%1\"))").arg(n2));
            result.title += QStringLiteral(" - ") + o.fromJnr + QStringLiteral(" -> ") + o.toJnr;
        } else {
            chain.Add(QStringLiteral("(%1 >=  CTOD(\"%2\"))").arg(d, Literal(o.date1)));
            chain.AddJoined(QStringLiteral("(%1 <=  CTOD(\"%2\"))").arg(d, Literal(o.date2)));
            result.title = o.date1 + QStringLiteral(" - ") + o.date2;
        }
        if (!o.saksbeh.trimmed().isEmpty())
            chain.AddJoined(QStringLiteral("(SAKSBEH = \"%1\")").arg(Literal(o.saksbeh.trimmed())));
        if (o.statusDateBlank)
            chain.AddJoined(QStringLiteral("(Frist = CTOD(\"\"))"));
        if (!o.status.isEmpty()) {
            chain.AddJoined(QStringLiteral("(Status = \"%1\")").arg(Literal(o.status)));
            result.title += QStringLiteral(" / Status: ") + o.statusText;
        }
        result.title += o.innUt == 1 ? QStringLiteral(" / Utg. ")
                        : o.innUt == 2 ? QStringLiteral(" / Innk. ")
                                       : QStringLiteral(" / Utg.+Innk. ");
        if (o.innUt == 1)
            chain.AddJoined(OutgoingKinds());
        else if (o.innUt == 2)
            chain.AddJoined(kIncomingKinds);
    } else {
        const QString s = Literal(o.date3), e = Literal(o.date4);
        if (o.incoming) {
            result.title = QStringLiteral("Innkommende post: ") + o.date3 + QStringLiteral(" - ") + o.date4;
            chain.Add(QStringLiteral("(Regdato >=  CTOD(\"%1\"))").arg(s));
            chain.AddJoined(QStringLiteral("(Regdato <=  CTOD(\"%1\"))").arg(e));
            chain.AddJoined(kIncomingKinds);
        } else {
            result.title = QStringLiteral("Utgående post: ") + o.date3 + QStringLiteral(" - ") + o.date4;
            chain.Add(QStringLiteral("(Frist >=  CTOD(\"%1\"))").arg(s));
            chain.AddJoined(QStringLiteral("(Frist <=  CTOD(\"%1\"))").arg(e));
            QStringList kinds;
            for (const char* k : kOutgoingKinds)
                kinds << QStringLiteral("(InnUt = \"%1\" and Status=\"B\")").arg(QLatin1String(k));
            chain.AddJoined(QLatin1Char('(') + kinds.join(QStringLiteral(" OR ")) + QLatin1Char(')'));
        }
    }
    chain.AddAnd();
    chain.Text() += QStringLiteral(" (SubStr(overskrift,1,15) <> \"****** Makulert\")");
    result.filter = chain.Text();
    return result;
}

QDate PeriodStart(const QDate& today, int item)
{
    // Monday of this week. The week runs Monday to Sunday: on a Sunday the
    // week is the one that ends that day, never the one that starts tomorrow
    // (which would leave the period empty).
    const QDate monday = today.addDays(-(today.dayOfWeek() - 1));
    switch (item) {
    case 1: return monday.addDays(-7);
    case 2: return monday.addDays(-21);
    case 3: return QDate(today.year(), today.month(), 1);
    case 4: return QDate(today.year(), today.month(), 1).addMonths(-1);
    default: return monday;
    }
}

// The blanks are the non-breaking space itself rather than "&nbsp;": a
// year's journal pads every card with dozens of them, and its page is less
// than half the size this way.
QString HtmlSpaces(int count)
{
    return QString(qMax(0, count), QChar(0x00A0));
}

QString HtmlPad(const QString& text, int width)
{
    const QString t = text.trimmed();
    return Esc(t) + QString(2 * qMax(0, width - int(t.size())), QChar(0x00A0));
}

QString FullSak(const QString& sakaar, const QString& saknr, const QString& dok)
{
    bool ok = false;
    const int number = saknr.trimmed().toInt(&ok);
    return sakaar + QLatin1Char('/') + QString::number(ok ? number : 0) + QLatin1Char('-') + dok.trimmed();
}

QString FullJrnlnr(const QString& jrnlnr, const QString& aar)
{
    bool ok = false;
    const int number = jrnlnr.trimmed().toInt(&ok);
    return QStringLiteral("%1").arg(ok ? number : 0, 5) + QLatin1Char('/') + aar;
}

QString StatusShort(const QString& status)
{
    return DecodePair(status.trimmed(), ArchiveStatuses()).left(14);
}

QString TradeText(const QString& trade, const QString& municipality)
{
    QString text = trade.trimmed() + QLatin1Char(' ') + municipality.trimmed();
    if (text.size() > 4)
        text[4] = QLatin1Char('.');
    return text;
}

void CardTexts(TCard& c, bool publicMode, const TAddresseeTexts& adr)
{
    c.koder = c.adressat = c.statusT = c.bransje = c.kopie = c.offentlig = c.rekv2 = QString();
    c.fullSak = FullSak(c.sakaar, c.saknr, c.dok);
    c.fullJrnlnr = FullJrnlnr(c.jrnlnr, c.aar);
    const bool exempt = !c.unntatt.trimmed().isEmpty();
    const QString exemption = exempt ? ExemptionText(c.unntatt, c.unntref) : QString();
    if (exempt && !publicMode)
        c.offentlig = exemption;
    if (exempt && publicMode) {
        // Nothing of its own that could name the party or the matter: a
        // page printed from a public list may be handed out.
        c.adressat = exemption;
        c.overskrift.clear();
        c.merknad.clear();
        c.arksted.clear();
        c.kopiadr1.clear();
        c.kopiadr2.clear();
        return;
    }
    if (adr.name)
        c.adressat = adr.name(c.rekv);
    c.koder = OwnCodes(c);
    c.statusT = StatusShort(c.status);
    if (adr.labelName)
        c.kopie = adr.labelName(c.kopiadr1) + QStringLiteral(" / ") + adr.labelName(c.kopiadr2);
    c.rekv2 = c.rekv;
    QString trade, municipality;
    if (adr.tradeAndMunicipality && adr.tradeAndMunicipality(c.rekv, trade, municipality))
        c.bransje = TradeText(trade, municipality);
}

QString JournalHtml(const QVector<TCard>& cards, const QString& caption, const QDate& today, bool withRemarks,
                    const QString& office)
{
    QStringList l;
    l.reserve(cards.size() + 8);
    l << QStringLiteral("<html><head><meta charset=\"utf-8\"><title>eKov: Postliste</title></head>")
      << QStringLiteral("<body bgcolor=\"#C0C0C0\" style=\"font-family: Arial; font-size: 8pt\">")
      << QStringLiteral("<div align=\"left\"><table border=\"0\" width=\"100%\" bgcolor=\"#C0C0C0\">")
      << QStringLiteral("<tr><td width=\"100%\"><font color=\"#000080\" size=\"3\" face=\"Arial\"><b>&nbsp;"
                        "Postliste, Utlistdato: ") +
             today.toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral("</b></font></td></tr>")
      << QStringLiteral("<tr><td width=\"60%\"><font color=\"#000080\" size=\"2\" face=\"Arial\"><b>&nbsp;&nbsp;") +
             Esc(caption) + QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;Antall:&nbsp;") + QString::number(cards.size()) +
             QStringLiteral("</b></font></td></tr>")
      << QStringLiteral("</table></div><br><hr noshade size=\"1\">");
    // Every card closes what it opens: a year's journal holds tens of
    // thousands of cards, and a tag left open would nest all that follow
    // inside it, which makes the page slow to lay out and print.
    const QString navy = QStringLiteral("<font color=\"#000080\">");
    const QString maroon = QStringLiteral("<font color=\"#800000\">");
    const QString end = QStringLiteral("</font>");
    for (const TCard& c : cards) {
        QString card = QStringLiteral("<p style=\"margin-top: 10px; margin-bottom: 10px\">&nbsp;<b>Sak: ") +
                       HtmlPad(c.fullSak, 15) + QStringLiteral("  Jnr: ") + Esc(c.jrnlnr) + QLatin1Char('/') +
                       Esc(c.aar) + QStringLiteral("</b>") + HtmlSpaces(10) + Esc(c.regdato) + HtmlSpaces(1) +
                       Esc(c.saksbeh) + HtmlSpaces(2) + Esc(c.statusT) + HtmlSpaces(1);
        card += QStringLiteral("<br><b>") + HtmlPad(c.koder, 8) + HtmlSpaces(14) + navy + HtmlPad(c.rekv2, 6) + end +
                HtmlSpaces(2) + maroon + HtmlPad(c.innut, 1) + end + HtmlSpaces(4) + navy + Esc(c.adressat) + end +
                QStringLiteral("</b>");
        card += QStringLiteral("<br>") + HtmlSpaces(12) + HtmlPad(c.arksted, 8) + HtmlSpaces(2) + navy +
                HtmlPad(c.bransje, 8) + end + HtmlSpaces(2) + HtmlPad(c.frist, 11) + HtmlSpaces(2);
        if (!c.unntatt.trimmed().isEmpty())
            card += maroon + Esc(c.offentlig) + end;
        if (!c.overskrift.trimmed().isEmpty())
            card += QStringLiteral("<br><b>") + maroon + HtmlSpaces(12) + Esc(c.overskrift) + end + QStringLiteral("</b>");
        if (c.kopie.trimmed().size() > 5)
            card += QStringLiteral("<br>Kopi til:") + HtmlSpaces(2) + Esc(c.kopie);
        if (withRemarks && !c.merknad.trimmed().isEmpty())
            card += QStringLiteral("<br>Merknad:") + HtmlSpaces(2) + Esc(c.merknad);
        card += QStringLiteral("</p><hr noshade size=\"1\">");
        l << card;
    }
    l << QStringLiteral("<h5><font color=\"#000080\" size=\"2\"><b>") + HtmlSpaces(20) + Esc(office) +
             QStringLiteral("</b></font></h5></body></html>");
    return l.join(QLatin1Char('\n'));
}

TPublicOptions TPublicOptions::FromFlags(const QString& flags)
{
    TPublicOptions o;
    bool* const each[] = {&o.arkiv, &o.saksbeh, &o.adressat, &o.dok};
    for (int i = 0; i < 4 && i < flags.size(); ++i)
        *each[i] = flags.at(i) == QLatin1Char('1');
    return o;
}

QString ExemptionText(const QString& unntatt, const QString& unntref)
{
    return QStringLiteral("*** Unntatt offentlighet.Ref. ") + FormatLegalRef(unntatt, unntref) + QStringLiteral(" ***");
}

QString PublicHtml(const QVector<TCard>& cards, const QString& caption, const QString& office,
                   const QString& title, const TPublicOptions& options)
{
    const QString h = Esc(caption + QStringLiteral(" - ") + office);
    QStringList l;
    l << QStringLiteral("<html><head><meta charset=\"utf-8\"><title>") + h + QStringLiteral("</title>")
      << QStringLiteral("<body bgcolor=\"#FFFFFF\"><font face=\"Arial\" size=\"2\"><div align=\"left\">")
      << QStringLiteral("<table border=\"0\" cellpadding=\"1\" cellspacing=\"1\" width=\"100%\" style=\"color: "
                        "#FFFFFF; background-color: #000080\" height=\"62\">")
      << QStringLiteral("<tr><td width=\"100%\"><font face=\"Arial\" size=\"3\"><b>&nbsp;") + h +
             QStringLiteral("</b></font></td></tr><tr>")
      << QStringLiteral("<td width=\"100%\"><font face=\"Arial\" size=\"2\"><b>&nbsp;") + Esc(title) +
             QStringLiteral("</b></font></td></tr></table><br>")
      << QStringLiteral("<table style=\"width: 100%; font: 11 Arial;\"> ");
    for (int i = 0; i < cards.size(); ++i) {
        const TCard& c = cards.at(i);
        const bool exempt = !c.unntatt.trimmed().isEmpty();
        // An exempted card's codes are its own whatever mode the list is in;
        // the company archive is an addressee and never shown for it.
        const QString codes = exempt ? OwnCodes(c) : c.koder;
        QString place = !c.arksted.trimmed().isEmpty() && !exempt ? QStringLiteral("Bedr.Arkiv: ") + c.arksted
                                                                  : QStringLiteral("Arkiv: ") + codes;
        QString officer = c.saksbeh.trimmed();
        if (exempt && !options.arkiv)
            place.clear();
        if (exempt && !options.saksbeh)
            officer.clear();
        const QString exemption = exempt ? ExemptionText(c.unntatt, c.unntref) : QString();
        const QString party = exempt ? exemption : c.adressat;
        const QString document = exempt ? exemption : c.overskrift;
        const bool partyRow = !exempt || options.adressat || !options.dok;
        const bool documentRow = !exempt || options.dok;
        const bool incoming = IsIncomingKind(c.innut);
        const QString direction = incoming ? QStringLiteral("I&nbsp;") : QStringLiteral("U");
        const QString label = incoming ? QStringLiteral("Fra: ") : QStringLiteral("Til:");
        const QString colour = i % 2 == 0 ? QStringLiteral("#FFFFCC") : QStringLiteral("#CCFFFF");
        // Each card's rows are a group of their own: a page shown in parts
        // is cut between cards only.
        l << QStringLiteral("<tbody><tr style= \"font-weight:bold; background-color:") + colour + QStringLiteral(";\">") +
                 QStringLiteral("<td style=\"width: 42px\">JRN:</td>") + QStringLiteral("<td style=\"width: 103px\">") +
                 Esc(c.jrnlnr) + QLatin1Char('/') + Esc(c.aar) + QStringLiteral(" - ") + direction +
                 QStringLiteral("</td>") + QStringLiteral("<td style=\"width: 127px\">Datert: ") + Esc(c.regdato) +
                 QStringLiteral("</td>") + QStringLiteral("<td style=\"width: 140px\">") + HtmlPad(place, 23) +
                 QStringLiteral("</td>") + QStringLiteral("<td>Saksbeh: <font color=\"#000080\">") + Esc(officer) +
                 QStringLiteral("</font></td> ") + QStringLiteral("</tr>") +
                 (partyRow ? QStringLiteral("<tr style=\" background-color:") + colour +
                                 QStringLiteral(";\"><td style=\"width: 42px\">") + label + QStringLiteral("</td>") +
                                 QStringLiteral("<td colspan=\"4\">") + Esc(party) + QStringLiteral("</td></tr>")
                           : QString()) +
                 (documentRow ? QStringLiteral("<tr style=\" background-color:") + colour + QStringLiteral(";\">") +
                                    QStringLiteral("<td style=\"width: 42px;\">Dok:</td>") +
                                    QStringLiteral("<td colspan=\"4\"><font color=\"#000080\">") + Esc(document) +
                                    QStringLiteral("</font></td></tr>")
                              : QString()) +
                 QStringLiteral("</tbody>");
    }
    l << QStringLiteral("</table></div>");
    return l.join(QLatin1Char('\n'));
}

} // namespace PostList

// The post list's rules, apart from its windows: the filter and title the
// settings dialog builds, the period a choice of "Tidsperiode" covers, the
// texts each card shows, and the two HTML pages the list prints ("Skriv ut",
// the office's journal, and "Offentlig postliste", the list the public sees).
#pragma once

#include <QDate>
#include <QString>
#include <QVector>

#include <functional>

namespace PostList {

// What the settings dialog holds when the user presses OK.
struct TOptions {
    // The page "Offentlig postliste" is the one in front.
    bool publicPage = false;
    // Page "Standard". Journal-number mode ("JournalNr-inndeling") or time mode.
    bool byNumber = false;
    QString fromJnr = QStringLiteral("0000-00000");
    QString toJnr;
    // "REGDATO" or "FRIST" (Registreringsdato, Statusdato).
    QString dateField = QStringLiteral("REGDATO");
    QString date1, date2; // dd.mm.yyyy
    QString saksbeh;      // one case officer's code, or empty
    QString status;       // "", "S", "U", "B", "T"
    QString statusText;   // the status item's text
    bool statusDateBlank = false;
    int innUt = 0;        // 0 both, 1 outgoing only, 2 incoming only
    bool publicMode = true; // "Offentlig liste" (true) or "Dagens journal"
    // Page "Offentlig postliste": incoming post (true) or outgoing post
    // that has been dealt with.
    bool incoming = false;
    QString date3, date4;
};

struct TFilter {
    QString filter;
    QString title;
    // The list's mode; the public page leaves the mode as it was.
    bool publicList = false;
};

// The filter in the engine's expression language, the list's title and mode.
// Cancelled cards ("****** Makulert") are never in it.
TFilter BuildFilter(const TOptions& options, bool publicListBefore);

// Whether OK should first ask to keep only cards with a blank status date:
// cases to be dealt with, incoming only, the box not ticked.
bool AsksForBlankStatusDate(const TOptions& options);

// The first day of "Tidsperiode" item `item` (0 this week from Monday, 1 this
// and last week, 2 the last four weeks, 3 this month, 4 this and last month);
// the period always ends today.
QDate PeriodStart(const QDate& today, int item);

// `count` non-breaking blanks.
QString HtmlSpaces(int count);
// `text` trimmed and padded with two non-breaking blanks per missing character.
QString HtmlPad(const QString& text, int width);

// A card as the list shows it: stored fields as text, then the texts worked
// out from them.
struct TCard {
    QString aar, jrnlnr, innut, rekv, regdato, overskrift, arksak, arksted, saksbeh, kfelles, kfag,
        ktillegg, status, frist, kopiadr1, kopiadr2, unntatt, unntref, merknad, sakaar, saknr, dok;
    // Worked out (CardTexts).
    QString koder, adressat, statusT, bransje, kopie, offentlig, rekv2, fullSak, fullJrnlnr;
};

// What the list needs from the addressee register.
struct TAddresseeTexts {
    // Name by addressee code ("" when unknown).
    std::function<QString(const QString& rekv)> name;
    // The name a label shows, by code.
    std::function<QString(const QString& rekv)> labelName;
    // Trade and municipality of the code; false when the code is unknown.
    std::function<bool(const QString& rekv, QString& trade, QString& municipality)> tradeAndMunicipality;
};

// Works out the card's shown texts; in public mode an exempted card shows its
// legal grounds in place of its addressee and nothing else of its own.
void CardTexts(TCard& card, bool publicMode, const TAddresseeTexts& addressees);

QString FullSak(const QString& sakaar, const QString& saknr, const QString& dok);
QString FullJrnlnr(const QString& jrnlnr, const QString& aar);
// The status text, at most 14 characters.
QString StatusShort(const QString& status);
// "1234 0709" with its fifth character a point: "1234.0709".
QString TradeText(const QString& trade, const QString& municipality);

// The journal page ("Skriv ut"): caption, the date of the listing, the cards,
// whether remarks are printed, and the office's name at its foot.
QString JournalHtml(const QVector<TCard>& cards, const QString& caption, const QDate& today, bool withRemarks,
                    const QString& office);
// What the public list shows of a card exempted from public access (the
// dialog's boxes under "Ved \"Unntatt offentlighet\" vises:"). Its party and
// its title are never shown, whatever is ticked: the office publishes the
// list. "Adressat" and "Dok / Overskrift" choose whether the card's "Fra:" /
// "Til:" row and its "Dok:" row stand in the list, each holding the
// exemption text in place of the party or the title; when neither is ticked
// the "Fra:" / "Til:" row stands, so the list always says why the card is
// bare. "Arkiv" shows the card's archive codes (never the company archive,
// an addressee), "Saksbeh" its case officer.
struct TPublicOptions {
    bool arkiv = true;
    bool saksbeh = true;
    bool adressat = false;
    bool dok = false;
    // From the four characters "0"/"1" the list keeps (Arkiv, Saksbeh,
    // Adressat, Dok); a shorter text leaves the defaults for what it lacks.
    static TPublicOptions FromFlags(const QString& flags);
};

// "*** Unntatt offentlighet.Ref. <grounds> ***" of an exempted card.
QString ExemptionText(const QString& unntatt, const QString& unntref);

// The public post list: its heading is the caption and the office's name,
// under it the list's title. It is made from what may be published: an
// exempted card shows what `options` allow and never its party or title.
QString PublicHtml(const QVector<TCard>& cards, const QString& caption, const QString& office,
                   const QString& title, const TPublicOptions& options = {});

// Above this many cards the HTML pages ask first.
constexpr int kAskAbove = 500;

} // namespace PostList

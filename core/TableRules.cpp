#include "TableRules.h"

#include "zvTableConst.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Keys of the code tables, the link tables and the registers' ids. The kind
// of a code-table row is the first part of its tag's key (T+KODE).
constexpr TKeyRule kKeyRules[] = {
    // code tables
    {"NMK50", "NMK50", "KODE", true, false, "k"},
    {"NMK52", "NMK52", "POSTNR", true, true},
    {"NMKLAND", "NMKLAND", "KODE", true},
    {"NMKNACE", "NMKNACE", "KODE", true},
    // link tables: one row a pair
    {"NMK54", "NMK54", "REKV,INITIAL"},
    {"NMK55", "NMK55", "REKV,KOPITIL"},
    {"NMKK51", "NMKK510", "LABID,FRAID"},
    {"NMKK50", "NMKK50", "LABID,FRAID"},
    // an addressee has one sub-unit a trade
    {"NMKUEH", "NMKUEH2", "VIRID,BRANSJE"},
    // a sampling place is one of its addressee's places
    {"NMK60", "NMK60", "REKV,STED"},
    // one row an addressee
    {"NMK56", "NMK56", "REKV"},
    {"NMK57", "NMK57", "REKV"},
    // ids
    {"NMKADR", "NMKADR", "REKV"},
    {"NMKADR", "VIRID", "VIRID"},
    {"NMK24", "NMK24", "PRVID"},
    {"NMK241", "NMK2410", "USID"},
    {"NMKMHT", "NMKMHT", "TSNID"},
    {"NMKMHD", "NMKMHD", "MHDID"},
    {"NMKMHP", "NMKMHP", "PLGID"},
    {"NMKMHR", "NMKMHR", "RAPID"},
    {"NMKAVT", "NMKAVT", "AVTID"},
    {"NMKUEH", "NMKUEH", "UEHID"},
    {"NMKSAK", "NMKSAK", "SAKAAR,SAKNR"},
    {"NMKFAKT", "FID", "FID"},
    {"NMKVARER", "VNR", "VNR"},
    {"NMKVARL", "VLNR", "VLNR"},
    {"NMKKONTO", "KNR", "KNR"},
    // the account number: what articles, invoice lines and ledger entries name
    {"NMKKONTO", "KONTO", "KONTO", true, false, "", true},
    {"NMKKONOVER", "KONR", "KONR"},
    {"NMKORDRE", "ORDREID", "ORDREID"},
    {"NMKSQL", "NMKSQL", "SQLID"},
    // a Norwegian text has one translation a language; the reply-letter
    // library adds the captions of a letter whose language may be blank, so
    // only the text must be there (the window asks for both)
    {"NMKLANG", "NMKLANG", "FRATEXT"},
    // work-list definitions: the table has no order, its rows are read
    {"NMKADEF", "*KODE", "KODE", true},
};

// Which rows name which. Codes are named by their first characters where the
// naming field is shorter than the code field.
constexpr TReferenceRule kReferenceRules[] = {
    // analyses: the inspections' samples by record id, the laboratory's
    // samples (in work and in the year tables a transferred series moves to)
    // by the code's four characters in fifteen analysis places
    {"NMK50", "E", "NMK241;*ANALYSE;TABID"},
    {"NMK50", "E", "NMK21;*AN11;LEFT(KODE,4)"},   {"NMK50", "E", "NMK21;*AN12;LEFT(KODE,4)"},
    {"NMK50", "E", "NMK21;*AN13;LEFT(KODE,4)"},   {"NMK50", "E", "NMK21;*AN14;LEFT(KODE,4)"},
    {"NMK50", "E", "NMK21;*AN15;LEFT(KODE,4)"},   {"NMK50", "E", "NMK21;*AN16;LEFT(KODE,4)"},
    {"NMK50", "E", "NMK21;*AN17;LEFT(KODE,4)"},   {"NMK50", "E", "NMK21;*AN18;LEFT(KODE,4)"},
    {"NMK50", "E", "NMK21;*AN19;LEFT(KODE,4)"},   {"NMK50", "E", "NMK21;*AN20;LEFT(KODE,4)"},
    {"NMK50", "E", "NMK21;*AN21;LEFT(KODE,4)"},   {"NMK50", "E", "NMK21;*AN22;LEFT(KODE,4)"},
    {"NMK50", "E", "NMK21;*AN23;LEFT(KODE,4)"},   {"NMK50", "E", "NMK21;*AN24;LEFT(KODE,4)"},
    {"NMK50", "E", "NMK21;*AN25;LEFT(KODE,4)"},
    {"NMK50", "E", "NMK20yy;*AN11;LEFT(KODE,4)"}, {"NMK50", "E", "NMK20yy;*AN12;LEFT(KODE,4)"},
    {"NMK50", "E", "NMK20yy;*AN13;LEFT(KODE,4)"}, {"NMK50", "E", "NMK20yy;*AN14;LEFT(KODE,4)"},
    {"NMK50", "E", "NMK20yy;*AN15;LEFT(KODE,4)"}, {"NMK50", "E", "NMK20yy;*AN16;LEFT(KODE,4)"},
    {"NMK50", "E", "NMK20yy;*AN17;LEFT(KODE,4)"}, {"NMK50", "E", "NMK20yy;*AN18;LEFT(KODE,4)"},
    {"NMK50", "E", "NMK20yy;*AN19;LEFT(KODE,4)"}, {"NMK50", "E", "NMK20yy;*AN20;LEFT(KODE,4)"},
    {"NMK50", "E", "NMK20yy;*AN21;LEFT(KODE,4)"}, {"NMK50", "E", "NMK20yy;*AN22;LEFT(KODE,4)"},
    {"NMK50", "E", "NMK20yy;*AN23;LEFT(KODE,4)"}, {"NMK50", "E", "NMK20yy;*AN24;LEFT(KODE,4)"},
    {"NMK50", "E", "NMK20yy;*AN25;LEFT(KODE,4)"},
    // ... of work-list definitions
    {"NMK50", "E", "NMKADEF;*ARB11;LEFT(KODE,4)"},  {"NMK50", "E", "NMKADEF;*ARB12;LEFT(KODE,4)"},
    {"NMK50", "E", "NMKADEF;*ARB13;LEFT(KODE,4)"},  {"NMK50", "E", "NMKADEF;*ARB14;LEFT(KODE,4)"},
    {"NMK50", "E", "NMKADEF;*ARB15;LEFT(KODE,4)"},
    // materials (of samples, sampling places, work-list definitions and
    // archive cards; a card's field holds an addressee code on other cards)
    {"NMK50", "D", "NMK24;*MATERIALE;TABID"},
    {"NMK50", "D", "NMK60;*MATERIALE;KODE"},
    {"NMK50", "D", "NMKADEF;*MATERIALE;KODE"},
    {"NMK50", "D", "NMK01;NMK015;KODE", true},
    {"NMK50", "D", "NMK21;*MATERIALE;KODE"},
    {"NMK50", "D", "NMK20yy;*MATERIALE;KODE"},
    // users: the officer fields hold the initials (archive cards and cases,
    // inspections, laboratory series and their samples, contact log and
    // status entries, sub-units, findings, appointments)
    {"NMK50", "I", "NMKADR;NMKADR7;LEFT(KODE,3)"},
    {"NMK50", "I", "NMKMHV;NMKMHV2;LEFT(KODE,3)"},
    {"NMK50", "I", "NMKAVT;NMKAVT3;LEFT(KODE,3)"},
    {"NMK50", "I", "NMK01;*SAKSBEH;LEFT(KODE,3)"},
    {"NMK50", "I", "NMKSAK;*SAKSBEH;LEFT(KODE,3)"},
    {"NMK50", "I", "NMKMHT;*SAKSBEH;LEFT(KODE,3)"},
    {"NMK50", "I", "NMKJR;*SAKSBEH;LEFT(KODE,3)"},
    {"NMK50", "I", "NMKJR;*SAKSBEH1;LEFT(KODE,3)"},
    {"NMK50", "I", "NMKJR;*SAKSBEH2;LEFT(KODE,3)"},
    {"NMK50", "I", "NMK10;*SAKSBEH;LEFT(KODE,3)"},
    {"NMK50", "I", "NMK12;*SAKSBEH;LEFT(KODE,3)"},
    {"NMK50", "I", "NMKMHD;*UTFORTAV;LEFT(KODE,3)"},
    {"NMK50", "I", "NMK24;*VURDAV;LEFT(KODE,3)"},
    // the officer of a code (a trade, an analysis)
    {"NMK50", "I", "NMK50;*SAKSBEH;LEFT(KODE,3)"},
    // a sub-unit's officer field holds two characters of the initials
    {"NMK50", "I", "NMKUEH;*SAKSBEH;LEFT(KODE,2)"},
    // any code by its record id: users as officer of an order and as the
    // analyst of an inspection sample's analysis, the codes the outside
    // laboratory's codes are tied to
    {"NMK50", "", "NMKORDRE;*SAKSBEH;TABID"},
    {"NMK50", "", "NMK241;*UTFORTAV;TABID"},
    {"NMK50", "", "NMKK50;*TILID;TABID"},
    // sample takers of laboratory series
    {"NMK50", "W", "NMKJR;*TATTAV;LEFT(KODE,3)"},
    // geographic places of the laboratory's samples
    {"NMK50", "F", "NMK21;*TRIM(REGKODE);TRIM(KODE)", true},
    {"NMK50", "F", "NMK20yy;*TRIM(REGKODE);TRIM(KODE)", true},
    // the first two characters of addressee codes
    {"NMK50", "A", "NMKADR;NMKADR;LEFT(KODE,2)", true},
    // archive class codes: common, subject and additional class of cards and cases
    {"NMK50", "a", "NMK01;NMK017;LEFT(KODE,3)"},
    {"NMK50", "a", "NMKSAK;NMKSAK7;LEFT(KODE,3)"},
    {"NMK50", "b", "NMK01;NMK018;LEFT(KODE,3)"},
    {"NMK50", "b", "NMKSAK;NMKSAK8;LEFT(KODE,3)"},
    {"NMK50", "c", "NMK01;NMK019;LEFT(KODE,3)"},
    {"NMK50", "c", "NMKSAK;NMKSAK9;LEFT(KODE,3)"},
    // projects: of laboratory series, inspections and status entries
    {"NMK50", "L", "NMKJR;NMKJR4;LEFT(KODE,4)"},
    {"NMK50", "L", "NMKMHT;*PROSJEKT;LEFT(KODE,4)"},
    {"NMK50", "L", "NMK14;*PROSJEKT;LEFT(KODE,4)"},
    // trade codes
    {"NMK50", "B", "NMKADR;NMKADR6;LEFT(KODE,4)"},
    {"NMK50", "B", "NMKUEH;NMKUEH3;LEFT(KODE,4)"},
    {"NMK50", "B", "NMK60;*BRANSJE;LEFT(KODE,4)"},
    // archive codes of cards and cases
    {"NMK50", "M", "NMK01;NMK013;KODE"},
    {"NMK50", "M", "NMKSAK;NMKSAK5;KODE"},
    // analysis set-ups of sampling places and set-up rows
    {"NMK50", "J", "NMK60;*OPPSETT;LEFT(KODE,2)"},
    {"NMK50", "J", "NMK64;*OPPSETT;LEFT(KODE,2)"},
    {"NMK50", "J", "NMK21;*GJELDER;LEFT(KODE,2)"},
    {"NMK50", "J", "NMK20yy;*GJELDER;LEFT(KODE,2)"},
    // chains of addressees and of the laboratory's customers
    {"NMK50", "w", "NMKADR;*KJEDE;LEFT(KODE,4)"},
    {"NMK50", "w", "NMKK51;*KJEDE;LEFT(KODE,4)"},
    // examinations of inspections
    {"NMK50", "H", "NMKMHD;*KODE;LEFT(KODE,4)"},
    // postcodes and countries of addressees and imports
    {"NMK52", "", "NMKADR;*POSTNR;POSTNR"},
    {"NMKLAND", "", "NMKIMP;*LAND;KODE"},
    {"NMK52", "", "NMKK51;*POSTNR;POSTNR"},
    // industry codes of addressees (the field is wider than the code)
    {"NMKNACE", "", "NMKADR;*TRIM(NACE);TRIM(KODE)"},
    // addressees: archive cards, cases, inspection samples, inspection-site
    // data, laboratory series, attached addressees, sub-units, inspections,
    // orders
    {"NMKADR", "", "NMK01;NMK012;REKV"},
    {"NMKADR", "", "NMKSAK;NMKSAK2;VIRID"},
    {"NMKADR", "", "NMK24;NMK242;VIRID"},
    {"NMKADR", "", "NMKMHV;NMKMHV;VIRID"},
    {"NMKADR", "", "NMKJR;NMKJR2;REKV"},
    {"NMKADR", "", "NMKADR;NMKADR5;REKV"},
    {"NMKADR", "", "NMKUEH;NMKUEH2;VIRID"},
    {"NMKADR", "", "NMKMHT;NMKMHT2;VIRID"},
    {"NMKADR", "", "NMKORDRE;TYPE;\"1\"+VIRID"},
    // ... and its contact persons and contact log: an addressee goes once
    // they are gone, so a new addressee given its code never takes them over
    {"NMKADR", "", "NMK54;NMK54;REKV"},
    {"NMKADR", "", "NMK10;NMK10;REKV"},
    // ... its status history, copy-to rows (its own and as a copy-to
    // party), sampling places and online data; a series' customer, copy-to
    // parties and invoice addressee; an archive card's archive place
    {"NMKADR", "", "NMK12;NMK12;REKV"},
    {"NMKADR", "", "NMK55;NMK55;REKV"},
    {"NMKADR", "", "NMK55;*KOPITIL;REKV"},
    {"NMKADR", "", "NMK60;NMK60;REKV"},
    {"NMKADR", "", "NMK57;NMK57;REKV"},
    {"NMKADR", "", "NMKJR;NMKJR3;REKV"},
    {"NMKADR", "", "NMKJR;*KOPITIL1;REKV"},
    {"NMKADR", "", "NMKJR;*KOPITIL2;REKV"},
    {"NMKADR", "", "NMKJR;*FAKTADDR;REKV"},
    {"NMKADR", "", "NMK01;NMK014;REKV"},
    // ... and an addressee's invoice addressee
    {"NMKADR", "", "NMKADR;*FAKTADDR;REKV"},
    // ... appointments, invoices, and the outside laboratory's customers tied to it
    {"NMKADR", "", "NMKAVT;*VIRID;VIRID"},
    {"NMKADR", "", "NMKFAKT;*VIRID;VIRID"},
    {"NMKADR", "", "NMKK51;*TILID;VIRID"},
    // sampling places by the samples taken there
    {"NMK60", "", "NMK21;*REKV;REKV;STED==&STED"},
    {"NMK60", "", "NMK20yy;*REKV;REKV;STED==&STED"},
    // sub-units by their status entries
    {"NMKUEH", "", "NMK12;*UEHID;UEHID"},
    // accounts by articles, invoice lines and ledger entries
    {"NMKKONTO", "", "NMKVARL;KONTO;KONTO"},
    {"NMKKONTO", "", "NMKVARER;*KONTO;KONTO"},
    {"NMKKONTO", "", "NMKKONOVER;KONTO;KONTO"},
    // contact persons: by their initials under the addressee (a series under
    // its customer or its addressee, an addressee as manager or deputy, an
    // archive card as attention person)
    {"NMK54", "", "NMKJR;NMKJR3;REKV;ATTENTION==&INITIAL"},
    {"NMK54", "", "NMKJR;NMKJR2;REKV;ATTENTION==&INITIAL"},
    {"NMK54", "", "NMKADR;NMKADR;REKV;STYRER==&INITIAL"},
    {"NMK54", "", "NMKADR;NMKADR;REKV;STEDFORT==&INITIAL"},
    {"NMK54", "", "NMK01;NMK012;REKV;ATTN==&INITIAL"},
    // laboratory series by their samples in work
    {"NMKJR", "", "NMK21;PRVNR;PAAR+JRNLNR"},
    // invoices by their lines
    {"NMKFAKT", "", "NMKVARER;FID;FID"},
    // inspections: findings, plans, reports, the laboratory's samples and
    // orders of the inspection (kind 3)
    {"NMKMHT", "", "NMKMHD;NMKMHD2;TSNID"},
    {"NMKMHT", "", "NMKMHP;NMKMHP2;TSNID"},
    {"NMKMHT", "", "NMKMHR;NMKMHR2;TSNID"},
    {"NMKMHT", "", "NMK24;NMK246;TSNID;TYPE=\"3\""},
    {"NMKMHT", "", "NMKORDRE;TYPE;\"3\"+TSNID"},
    // cases by their archive cards
    {"NMKSAK", "", "NMK01;NMK016;SAKAAR+SAKNR"},
    // archive cards: copy rows, attachments and circulars of the card
    {"NMK01", "", "NMKKOPI;NMKKOPI;AAR+JRNLNR"},
    {"NMK01", "", "NMKVEDL;NMKVEDL;AAR+JRNLNR"},
    {"NMK01", "", "NMKRSKRV;NMKRSKRV;AAR+JRNLNR"},
    {"NMK01", "", "NMKRSKRVMAIL;NMKRSKRVMA;AAR+JRNLNR"},
};

// The delete checks one data module alone makes: the rule of that register
// (as its window deletes), not of the table.
struct TModuleReference {
    const char* module;
    const char* entry;
};
constexpr TModuleReference kModuleReferences[] = {
    // a sampling place is kept while its addressee is
    {"Uttakssted", "NMKADR;NMKADR;REKV"},
    // a customer tie whose addressee has samples stays: they came through it
    {"TsnLabTilordne", "NMK24;NMK242;TILID"},
    // a sample's analyses: the sample's delete asks, and takes them with it
    {"EdtTsnLab", "NMK241;NMK2411;PRVID"},
};

// Links of the windows whose named row may go.
constexpr TLinkExemption kLinkExemptions[] = {
    {"NMK52", "", "NMK52", "KOMMUNENR",
     "a municipality is the number its postcode rows share, no row of its own: the postcode window renames "
     "every row of the number together"},
    {"NMK52", "", "NMKADR", "KOMMUNENR",
     "a municipality lives in every postcode row of it; deleting one postcode leaves the municipality"},
    {"NMK24", "", "NMK241", "PRVID",
     "a sample's delete asks whether its analyses go with it and deletes them first, all or none, so no "
     "analysis is left without its sample"},
    {"NMK54", "", "NMKMHV", "KONTAKT",
     "the inspection site finds its contact person through the addressee's id, which no row expression of "
     "the map reaches; the contact-person window's own check keeps such a contact"},
};

QString BaseName(const QString& tableFile)
{
    return QFileInfo(tableFile).completeBaseName().toUpper();
}

const TagDef* FindTag(const QString& tableFile, const QString& tag)
{
    const TableDef* def = FindTableDef(BaseName(tableFile).toStdString());
    if (!def)
        return nullptr;
    const QString wanted = tag.left(10).toUpper();
    for (const TagDef& t : def->tags)
        if (QString::fromLatin1(t.name).left(10).toUpper() == wanted)
            return &t;
    return nullptr;
}

} // namespace

std::span<const TKeyRule> KeyRules()
{
    return kKeyRules;
}

std::span<const TReferenceRule> ReferenceRules()
{
    return kReferenceRules;
}

std::span<const TLinkExemption> LinkExemptions()
{
    return kLinkExemptions;
}

const TLinkExemption* LinkExemptionFor(const QString& table, const QString& kind, const QString& namingTable,
                                       const QString& field)
{
    for (const TLinkExemption& e : LinkExemptions())
        if (BaseName(table) == QLatin1String(e.table) && kind == QLatin1String(e.kind)
            && BaseName(namingTable) == QLatin1String(e.namingTable)
            && field.compare(QLatin1String(e.field), Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

namespace {

// Whether the table of an entry ("NMK20yy" for a family of year tables) is `naming`.
bool EntryTableIs(const QString& entryTable, const QString& naming)
{
    if (entryTable.compare(naming, Qt::CaseInsensitive) == 0)
        return true;
    if (!entryTable.endsWith(QStringLiteral("yy"), Qt::CaseInsensitive))
        return false;
    const QString family = entryTable.chopped(2);
    static const QRegularExpression year(QStringLiteral("^\\d\\d$"));
    return naming.startsWith(family, Qt::CaseInsensitive) && year.match(naming.mid(family.size())).hasMatch();
}

// The names an expression reads (function names too; a field is sought among them).
QStringList NamesIn(const QString& expression)
{
    static const QRegularExpression name(QStringLiteral("(&?)([A-Za-z_][A-Za-z0-9_]*)"));
    QStringList names;
    for (auto it = name.globalMatch(expression); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(1).isEmpty())
            names << m.captured(2).toUpper();
    }
    return names;
}

} // namespace

bool ReferenceRuleCovers(const QString& table, const QString& kind, const QString& namingTable, const QString& field)
{
    const QString base = BaseName(table);
    const QString naming = BaseName(namingTable);
    for (const TReferenceRule& r : kReferenceRules) {
        if (base != QLatin1String(r.table) || kind != QLatin1String(r.kind))
            continue;
        const QStringList parts = QString::fromLatin1(r.entry).split(QLatin1Char(';'));
        if (!EntryTableIs(parts[0], naming))
            continue;
        const QString key = parts[1].startsWith(QLatin1Char('*')) ? parts[1].mid(1) : TagExpression(naming, parts[1]);
        if ((NamesIn(key) + NamesIn(parts.value(3))).contains(field.toUpper()))
            return true;
    }
    return false;
}

QList<const TReferenceRule*> CodeReferencesFrom(const QString& namingTableFile)
{
    const QString naming = BaseName(namingTableFile);
    QList<const TReferenceRule*> rules;
    for (const TReferenceRule& r : kReferenceRules) {
        const QStringList parts = QString::fromLatin1(r.entry).split(QLatin1Char(';'));
        if (r.writeUnchecked || parts.size() != 3 || !EntryTableIs(parts[0], naming))
            continue;
        const QList<const TKeyRule*> keys = KeyRulesOf(QString::fromLatin1(r.table));
        if (std::any_of(keys.begin(), keys.end(), [](const TKeyRule* k) { return k->serialised; }))
            rules << &r;
    }
    return rules;
}

QStringList ModuleReferences(const QString& module)
{
    QStringList entries;
    for (const TModuleReference& r : kModuleReferences)
        if (module == QLatin1String(r.module))
            entries << QString::fromLatin1(r.entry);
    return entries;
}

QStringList EveryModuleReference()
{
    QStringList entries;
    for (const TModuleReference& r : kModuleReferences)
        entries << QString::fromLatin1(r.entry);
    return entries;
}

QList<const TKeyRule*> KeyRulesOf(const QString& tableFile)
{
    const QString base = BaseName(tableFile);
    QList<const TKeyRule*> rules;
    for (const TKeyRule& r : kKeyRules)
        if (base == QLatin1String(r.table))
            rules << &r;
    return rules;
}

QString KindFieldOf(const QString& tableFile)
{
    return BaseName(tableFile) == QLatin1String("NMK50") ? QStringLiteral("T") : QString();
}

QStringList ReferencesTo(const QString& tableFile, const QString& kind)
{
    const QString base = BaseName(tableFile);
    QStringList entries;
    for (const TReferenceRule& r : kReferenceRules)
        if (base == QLatin1String(r.table) && (!*r.kind || kind == QLatin1String(r.kind)))
            entries << QString::fromLatin1(r.entry);
    return entries;
}

QString TagExpression(const QString& tableFile, const QString& tag)
{
    if (tag.startsWith(QLatin1Char('*')))
        return tag.mid(1);
    const TagDef* t = FindTag(tableFile, tag);
    return t ? QString::fromLatin1(t->key) : QString();
}

bool TagIsUnique(const QString& tableFile, const QString& tag)
{
    const TagDef* t = FindTag(tableFile, tag);
    return t && t->unique;
}

QString StoredCode(const QString& typed)
{
    qsizetype from = 0;
    while (from < typed.size() && typed.at(from) == QLatin1Char(' '))
        ++from;
    return typed.mid(from);
}

int TypedCodeWidth(const QString& tableFile, const QString& kind)
{
    if (BaseName(tableFile) != QLatin1String("NMK50"))
        return 0;
    if (kind == QLatin1String("H"))
        return 4;
    if (kind == QLatin1String("a") || kind == QLatin1String("b") || kind == QLatin1String("c"))
        return 3;
    return 0;
}

bool StrayCodeCutShort(const QString& tableFile, const QString& expression,
                       const std::function<QString(const QString& field)>& valueOf)
{
    static const QRegularExpression left(
        QStringLiteral("^\\s*LEFT\\s*\\(\\s*([A-Za-z_][A-Za-z0-9_]*)\\s*,\\s*(\\d+)\\s*\\)\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = left.match(expression);
    if (!m.hasMatch())
        return false;
    const QString kindField = KindFieldOf(tableFile);
    const int typed = TypedCodeWidth(tableFile, kindField.isEmpty() ? QString() : valueOf(kindField));
    const int cut = m.captured(2).toInt();
    if (typed == 0 || cut < typed)
        return false;
    QString code = valueOf(m.captured(1).toUpper());
    while (code.endsWith(QLatin1Char(' ')))
        code.chop(1);
    return code.size() > cut;
}

QString RelatedDataText(const QString& relatedTableFile)
{
    return QStringLiteral("Du kan ikke slette denne posten fordi den refererer til data i ") + relatedTableFile
           + QStringLiteral("!");
}

QString TakenKeyText(const QString& code)
{
    return QStringLiteral("Koden ") + code.trimmed() + QStringLiteral(" finnes allerede.");
}

QString MissingCodeText(const QString& code, const QString& fieldTitle, const QString& namedTableFile)
{
    return QStringLiteral("Koden ") + code.trimmed() + QStringLiteral(" i feltet ") + fieldTitle
           + QStringLiteral(" finnes ikke (lenger) i ") + namedTableFile
           + QStringLiteral(". Den kan være slettet av en annen bruker. Velg en kode som finnes.");
}

QString NamedKeyChangeText(const QString& code, const QString& relatedTableFile)
{
    return QStringLiteral("Koden ") + code.trimmed() + QStringLiteral(" kan ikke endres fordi den brukes i ")
           + relatedTableFile + QStringLiteral(".");
}

QString EmptyKeyText(const QString& fieldTitle)
{
    return fieldTitle + QStringLiteral(" kan ikke være tom.");
}

/*
 * Derives template file paths from code-table codes and holds the template editor's fixed data:
 * the use choices, the merge-field lists, the RTF form of a field and the test merge row. Path
 * helpers build "brev" + code + optional "n" + ".DOT" inside the document folder, and ExistingFile
 * then resolves such a path against the disk through Folders::findFile. The lists are
 * function-local statics built on first call and returned by reference. Nothing here touches
 * tables or windows.
 */
#include "LetterTemplates.h"

#include "sys/Folders.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace LetterTemplates {

namespace {

QString q(const char* s)
{
    // Literals are decoded as UTF-8 so the Norwegian letters in them come through intact.
    return QString::fromUtf8(s);
}

QString FileCode(const QString& kode, QChar kind)
{
    const QString code = kode.trimmed();
    // Only kind 'A' with a code of at least two characters is shortened to its second character
    // ("U3" gives "3"). A one-character 'A' code and every other kind keep the whole trimmed code.
    if (kind == QLatin1Char('A') && code.size() >= 2)
        return code.mid(1, 1);
    return code;
}

} // namespace

QString TemplatePath(const QString& docPath, const QString& kode, QChar kind, bool nynorsk)
{
    const QString code = FileCode(kode, kind);
    // A blank code gives an empty path rather than "brev.DOT".
    if (code.isEmpty())
        return {};
    // For example, docPath "/docs", code "U3", kind 'A' and nynorsk give "/docs/brev3n.DOT".
    return QDir(docPath).filePath(QStringLiteral("brev") + code + (nynorsk ? QStringLiteral("n") : QString())
                                  + QStringLiteral(".DOT"));
}

QString ExistingFile(const QString& path)
{
    if (path.isEmpty())
        return {};
    const QFileInfo info(path);
    // A path that already names a file is returned unchanged, without searching.
    if (info.isFile())
        return path;
    // Otherwise the file name is looked up in the same folder. The match must itself be a regular
    // file, so a directory with that name gives an empty result.
    const QString found = zv::sys::Folders::findFile(info.absolutePath(), info.fileName());
    return found.isEmpty() || !QFileInfo(found).isFile() ? QString() : found;
}

QString BokmalPath(const QString& nynorskPath)
{
    const QFileInfo info(nynorskPath);
    QString base = info.completeBaseName();
    // One trailing "n" in either case is removed; a base name without one is kept as it is.
    if (base.endsWith(QLatin1Char('n'), Qt::CaseInsensitive))
        base.chop(1);
    return info.dir().filePath(base + QLatin1Char('.') + info.suffix());
}

QString DecisionTemplatePath(const QString& inspectionTemplate)
{
    const QFileInfo info(inspectionTemplate);
    QString name = info.fileName();
    // Only names starting with "brevh" in any case change: the fifth character becomes "S" in the
    // same case, so "brevh1.dot" gives "brevs1.dot". Any other name comes back unchanged in the
    // same folder.
    if (name.startsWith(QLatin1String("brevh"), Qt::CaseInsensitive))
        name.replace(4, 1, name.at(4).isUpper() ? QLatin1Char('S') : QLatin1Char('s'));
    return info.dir().filePath(name);
}

QString CodeLetterForKind(QChar kind)
{
    // 'A' and every unknown kind fall through to "U".
    if (kind == QLatin1Char('B'))
        return QStringLiteral("N");
    if (kind == QLatin1Char('H'))
        return QStringLiteral("H");
    return QStringLiteral("U");
}

// ---------------------------------------------------------------- the editor

const QVector<Use>& Uses()
{
    // The order here is the index CodeFitsUse receives.
    static const QVector<Use> uses{
        {q("Arkiv"), q("U")},
        {q("MHV"), q("H")},
        {q("Pålegg/vedtak/Fhv"), q("S")},
    };
    return uses;
}

bool CodeFitsUse(int use, const QString& kode)
{
    // An index out of range never fits. The prefix test is case-sensitive against the trimmed
    // code, so "u1" does not fit "Arkiv".
    return use >= 0 && use < Uses().size() && kode.trimmed().startsWith(Uses().at(use).letter);
}

QString CodeRuleText()
{
    return q("Hvis \"Ved bruk\" = \"Arkiv\" skal \"Kode\" begynne med \"U\",\r"
             "Hvis \"Ved bruk\" = \"Vedtak\" skal \"Kode\" begynne med \"S\",\r"
             "Hvis \"Ved bruk\" = \"MHV\" skal \"Kode\" begynne med \"H\",");
}

QString EditorTemplatePath(const QString& docPath, const QString& kode)
{
    const QString code = kode.trimmed();
    if (code.size() < 2)
        return {};
    // A code starting with "U" is treated as archive kind, named by its second character; every
    // other code is named in full. The path is always the bokmål one: "U3" gives brev3.DOT and
    // "S1" gives brevS1.DOT.
    return TemplatePath(docPath, code, code.startsWith(QLatin1Char('U')) ? QLatin1Char('A') : QLatin1Char('H'), false);
}

QString EditorFileLabel(const QString& kode)
{
    const QString code = kode.trimmed();
    if (code.size() != 2)
        return QStringLiteral("...");
    // The path is built under "/" only to take its file name: "H1" shows ".../brevH1.DOT".
    return QStringLiteral(".../") + QFileInfo(EditorTemplatePath(QStringLiteral("/"), code)).fileName();
}

const QVector<FieldGroup>& FieldGroups()
{
    // A numbered item inserts its number, a bare name inserts itself, and a lone blank is a
    // separator for which FieldName gives an empty string.
    static const QVector<FieldGroup> groups{
        {q("Generelt"), 1,
         {q("Dato1"), q("Dato2"), q("Dato3"), q("Tid"), q(" "), q("Kontornavn"), q("KontorAdresse"),
          q("KontorTelefon"), q("KontorPost"), q(" "), q("BrukerNavn")}},
        {q("Arkiv"), 2,
         {q("01_Navn"), q("02_Postadresse"), q("03_Postnummer poststed"), q("04_Brevjournalnummer"),
          q("05_Saksarkiv"), q("06_Registreringsdato"), q("07_Overskrift på brev"), q("08_Sammendrag på arkivkortet"),
          q("09_Saksbehandler navn"), q("10_Saksbehandlers tittel"), q("11_Adressatens kode"), q("12_K-koder"),
          q("13_Godkjent til dato"), q("14_Telefaks nummer"), q("15_Stedsarkiv/Gjelder bedrift"), q("16_Kopi-til"),
          q("17_Unntatt offentlighet"), q("18_Diverse opplysninger på adressatkortet"),
          q("19_Tilknyttet virksomhet, navn"), q("20_Tilknyttet virksomhet, postadresse"),
          q("21_Tilknyttet virksomhet, postnr poststed"), q("22_Telefonnummer"), q("23_Statusdato, arkivkortet"),
          q("24_Bransje og kommunekode"), q("26_Deres referanse"), q("38_Saksbehandler, kode på arkivkortet "),
          q("39_Kommunenavnet til virksomheten"), q("40_Sak år/nummer/dokumentnummer "),
          q("41_Henvisning til tidligere journalnummer "), q("42_Navn på virksomhet i stedsarkivet (objekt) "),
          q("43_Adresse på viksomhet i stedsarkivet "), q("44_Postnummer og poststed på virksomhet i stedsarkivet "),
          q("45_Lab.nummer ved journalføring av lab.data "), q("46_Telefonnummer til saksbehandler på arkivkortet"),
          q("49_Besøksadresse til virksomheten "), q("50_Foretaksnummer "), q("52_Egen saksbehandlers e-post adresse "),
          q("53_Dokumentnummer i gjeldende sak"), q("62_Startposisjon etter fletting")}},
        {q("Miljørettet helsevern"), 3,
         {q("27_Kontaktperson "), q("28_Metode, tilsynsform "), q("29_Plassen i malen der Forhåndsvarsler flettes inn"),
          q("30_Grunnlag for godkjenning"), q("31_Godkjent til dato "), q("32_Status dato "), q("36_Tilsynsdato "),
          q("47_Styrer "), q("48_Stedfortreder "), q("60_Pålegg/vedtak ")}},
        {q("Forhåndsvarsel/pålegg/vedtak"), 5,
         {q("01_vedtaksnummer, løpenummer "), q("02_tilsynsnummer, løpenummer "), q("03_begrunnelse, fritekstfeltet "),
          q("04_kode for årsrapport til SNT (ikke MHV)"), q("05_Dato for forhåndsvarsel "),
          q("06_Frist for utbedring "), q("07_Frist for forhåndsvarsel "), q("08_Vedtak "), q("09_Resultat "),
          q("10_Resultatdato "), q("11_Opprinnelig vedtak, løpenummer "), q("12_Forhåndsvarslet tvangsmiddel (Ikke MHV)"),
          q("13_Forholdet gjelder "), q("14_Virksomhetens navn (snudd om komma)")}},
    };
    return groups;
}

QString FieldName(const QString& item)
{
    // Only the first underscore splits the item; the description may contain more.
    const qsizetype bar = item.indexOf(QLatin1Char('_'));
    if (bar < 0)
        return item.trimmed();
    QString name = item.left(bar).trimmed();
    // At most one leading zero is removed: "01" gives "1", and "10" is unchanged.
    if (name.startsWith(QLatin1Char('0')))
        name.remove(0, 1);
    return name;
}

QString FieldDescription(const QString& item)
{
    const qsizetype bar = item.indexOf(QLatin1Char('_'));
    return bar < 0 ? QString() : item.mid(bar + 1).trimmed();
}

namespace {

// Text in RTF: its control characters escaped, letters beyond ASCII as
// Unicode with a "?" for readers that lack them.
QByteArray RtfText(const QString& text)
{
    QByteArray out;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}')
            out += '\\' + QByteArray(1, char(u));
        else if (u < 0x80)
            out += char(u);
        else
            out += "\\u" + QByteArray::number(int(int16_t(u))) + '?';
    }
    return out;
}

} // namespace

QByteArray FieldAsRtf(const QString& name, const QString& description, bool helpText)
{
    // Colour table entry 2 is blue, which the help text selects with \cf2.
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Liberation Serif;}}"
                     "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue255;}"
                     "{\\field{\\*\\fldinst MERGEFIELD ";
    // The field instruction names the field, and its shown result is the name between the
    // guillemets « and » (U+00AB and U+00BB).
    rtf += RtfText(name) + " }{\\fldrslt \\u171?" + RtfText(name) + "\\u187?}}";
    // The help text is hidden (\v) and is added only when it is asked for and the description is
    // not empty.
    if (helpText && !description.isEmpty())
        rtf += "{\\v\\cf2 " + RtfText(description) + "}";
    rtf += " }";
    return rtf;
}

QStringList TestColumns()
{
    // The 20 columns are the numbered fields 1–11 and then the nine "Generelt" names, in the same
    // order as TestValues.
    return q("1;2;3;4;5;6;7;8;9;10;11;Dato1;Dato2;Dato3;Tid;Kontornavn;KontorAdresse;KontorTelefon;KontorPost;BrukerNavn")
        .split(QLatin1Char(';'));
}

QStringList TestValues(const QDateTime& now)
{
    // A fixed bokmål locale gives Norwegian month and weekday names whatever the system locale is.
    const QLocale bokmal(QLocale::NorwegianBokmal, QLocale::Norway);
    const QDate today = now.date();
    const QString post = q("3510 Hønefoss");
    // The positions match TestColumns one to one: fields 4 and 5 stay empty, and 12–14 are
    // Dato1–Dato3 in increasingly long forms.
    return {q("Testmalbedrift AS"),
            q("Testmalgata 34"),
            post,
            QString(),
            QString(),
            today.toString(QStringLiteral("dd.MM.yyyy")),
            q("Undersøk i.f.m. testmal: Overskrift"),
            q("Dette er en maltest, her skal stå bemerkninger."),
            q("Kari Testesen"),
            q("Diplomert testperson"),
            q("REKV99"),
            today.toString(QStringLiteral("dd.MM.yyyy")),
            bokmal.toString(today, QStringLiteral("dd. MMMM yyyy")),
            bokmal.toString(today, QStringLiteral("dddd dd. MMMM yyyy")),
            QStringLiteral("kl. ") + now.time().toString(QStringLiteral("hh:mm")),
            q("Miljøkontoret i Testkommunen"),
            q("Rådhusgata 1"),
            q("32 11 22 33"),
            post,
            q("Ola Testesen")};
}

} // namespace LetterTemplates

// The part of mkdemo that gives the post journal of a new demo data folder
// its documents: the main documents of a few outgoing letters (written as
// the document merge writes them, the addressee's lines first), files
// attached to a few cards in the cards' attachment archives, copy
// recipients, a circular letter sent by post and by e-mail, and documents of
// three inspections, each archived as a card of its own and tied to its
// inspection.
#pragma once

#include "DemoLetterTemplates.h"

#include "office/ZipArchive.h"
#include "xbase/Date.h"

#include <QFile>
#include <QHash>
#include <QTemporaryDir>

namespace demo {

using DemoRecord = QHash<QString, QString>;

// The records of a table as text (dates "yyyyMMdd"), memos left out.
inline std::vector<DemoRecord> ReadDemoTable(const QString& folder, const char* file)
{
    // Walks the table from first() while next() succeeds, so an empty table gives an empty vector;
    // each record becomes a hash from field name to text.
    std::vector<DemoRecord> out;
    auto cursor = xb::Cursor::open(QDir(folder).filePath(QString::fromLatin1(file)).toStdString());
    const xb::Schema& schema = cursor->table().schema();
    for (bool ok = cursor->first(); ok; ok = cursor->next()) {
        DemoRecord r;
        for (size_t i = 0; i < schema.fields.size(); ++i) {
            // Memo fields are skipped, so their names are missing from the record and value() on
            // them returns an empty string.
            if (schema.fields[i].type == 'M')
                continue;
            const xb::Value v = cursor->record().fieldValue(int(i));
            QString text;
            // Only a date with a positive julian day is turned into yyyyMMdd; any other date falls
            // to the text branch below.
            if (v.isDate() && v.julian > 0) {
                int y = 0, m = 0, d = 0;
                xb::ymdFromJulian(v.julian, y, m, d);
                text = QDate(y, m, d).toString(QStringLiteral("yyyyMMdd"));
            } else {
                // Other values are converted from the table's code page to UTF-8 and trimmed, so
                // later lookups can compare them with unpadded strings such as "100101".
                text = QString::fromStdString(xb::toUtf8(v.str, schema.codePage)).trimmed();
            }
            r.insert(QString::fromStdString(schema.fields[i].name), text);
        }
        out.push_back(r);
    }
    return out;
}

// Returns the first record whose field equals the value exactly, or nullptr. The pointer points
// into the vector and stays valid only while the vector is unchanged.
inline const DemoRecord* FindDemoRecord(const std::vector<DemoRecord>& records, const char* field, const QString& value)
{
    for (const DemoRecord& r : records)
        if (r.value(QString::fromLatin1(field)) == value)
            return &r;
    return nullptr;
}

// A letter to an addressee: name, address and post line on lines of their
// own, then the title and the text.
inline zv::office::TextDocument DemoLetter(const QStringList& addressLines, const QString& reference,
                                           const QString& title, const QStringList& paragraphs)
{
    // The template is kept only for its body declarations. Every other child of the body is
    // removed before the letter's own paragraphs are added.
    DemoTemplate shape{"", "", "", ""};
    zv::office::TextDocument doc = DemoTemplateDocument(shape);
    zv::office::XmlNode& body = doc.body();
    // Runs from the last child down, so taking a child does not shift the indexes still to be
    // visited.
    for (int i = body.childCount() - 1; i >= 0; --i)
        if (!zv::office::isBodyDeclaration(*body.child(i)))
            body.take(body.child(i));
    QStringList lines = addressLines;
    // With two address lines and one paragraph, this gives 12 paragraphs: the 2 address lines,
    // then a blank, the reference, a blank, "#"+title and a blank (5), then the paragraph and a
    // blank (2), then the greeting, a blank and the signature (3).
    lines << QString() << reference << QString() << QStringLiteral("#") + title << QString();
    for (const QString& p : paragraphs)
        lines << p << QString();
    lines << QStringLiteral("Med hilsen") << QString() << QStringLiteral("Ringerike Miljøtilsyn IKS");
    // Each line, empty ones included, becomes one paragraph in the "Standard" style.
    for (const QString& line : lines)
        AddTemplateParagraph(doc, line, QStringLiteral("Standard"));
    return doc;
}

// Pairs a card title with the text of its letter. The card is looked up among this year's cards by
// an exact title match.
struct DemoDocumentCard {
    const char* overskrift;   // the card, by its title
    const char* text;         // the letter's text
};

// An entry whose title matches no card of this year is skipped without a letter.
inline const DemoDocumentCard kDemoDocumentCards[] = {
    {"Varsel om tilsyn ved Hønefoss vannverk",
     "Ringerike Miljøtilsyn IKS varsler med dette revisjon av internkontrollen for vannbehandlingen ved vannverket."},
    {"Pålegg om utbedring av klorering",
     "Prøvene av bassengvannet viste for lite fritt klor. Doseringen skal justeres og nye prøver tas innen fristen."},
    {"Krav om prøvetaking av drikkevann",
     "Drikkevannet fra private brønner som forsyner allmennheten skal prøvetas jevnlig. Vi ber om at prøver tas "
     "og sendes laboratoriet innen fire uker."},
    {"Vedtak om skjenkebevilling", "Søknaden om skjenkebevilling er behandlet. Bevillingen gis på vilkårene nedenfor."},
};

// The card is found by its title, overskrift. The file name is used both inside the card's ZIP and
// as FILNAVN in NMKVEDL. The title goes to MERKNAD, and the text becomes the file's contents.
struct DemoAttachment {
    const char* overskrift;
    const char* file;
    const char* title;
    const char* text;
};

// The first two entries name the same card, so that card's archive receives two files, added in
// two separate open and commit passes.
inline const DemoAttachment kDemoAttachments[] = {
    {"Søknad om skjenkebevilling", "Soknadsskjema.txt", "Utfylt søknadsskjema",
     "Søknad om skjenkebevilling\nPizzeria Roma Hønefoss\nSkjenketider: 12.00-01.00\nStyrer: Marco Bianchi\n"},
    {"Søknad om skjenkebevilling", "Plantegning.txt", "Plantegning av serveringsarealet",
     "Serveringsareal 85 m2, uteservering 30 m2, 60 sitteplasser.\n"},
    {"Klage på lukt fra ventilasjonsanlegg i Elvegata", "Luktlogg.txt", "Luktlogg fra nabo, mars",
     "Dato;Klokkeslett;Styrke\n03.03;18:30;sterk\n05.03;19:00;middels\n09.03;18:45;sterk\n"},
};

// Copy recipients of cards: the card's title and the addressees' codes.
inline const std::pair<const char*, std::vector<const char*>> kDemoCopies[] = {
    {"Varsel om tilsyn etter klage på lukt", {"100107"}},
    {"Vedtak om skjenkebevilling", {"100108", "100109"}},
    {"Pålegg om utbedring av klorering", {"100109"}},
};

// The circular: the card sent, the recipients by post and those by e-mail.
inline const char* const kDemoCircular = "Krav om prøvetaking av drikkevann";
// The first two codes are also in the mail list, so those addressees get both a post row and a
// mail row for the circular.
inline const char* const kDemoCircularPost[] = {"100101", "100102", "100110"};
inline const char* const kDemoCircularMail[] = {"100101", "100102"};

// Only an entry with status "B" gets a FRIST on its card row and a write-protected letter.
struct DemoInspectionDocument {
    const char* rekv;         // the inspection is the first of this addressee
    const char* overskrift;
    const char* over;         // the inspection document's title (20 characters)
    const char* status;
};

// An entry is skipped when its addressee has no inspection in NMKMHT.
inline const DemoInspectionDocument kDemoInspectionDocuments[] = {
    {"100101", "Tilsynsrapport - revisjon av internkontroll", "Tilsynsrapport", "B"},
    {"100106", "Tilsynsrapport etter befaring", "Befaringsrapport", "U"},
    {"100111", "Rapport fra prøveuttak i bassengene", "Prøveuttaksrapport", "U"},
};

// Reads the four tables once at the start. Every lookup below searches these snapshots, so the
// cards added at the end are never seen by thisYearsCard. The steps run in this order: letters,
// attachments, copy recipients, circular, inspection cards.
inline void AddArchiveDocumentDemo(const QString& folder, int firstTabId)
{
    int tabid = firstTabId;
    const QString documents = DemoDocumentFolder(folder, tabid);
    const std::vector<DemoRecord> adr = ReadDemoTable(folder, "NMKADR.DBF");
    const std::vector<DemoRecord> post = ReadDemoTable(folder, "NMK52.DBF");
    std::vector<DemoRecord> cards = ReadDemoTable(folder, "NMK01.DBF");
    const std::vector<DemoRecord> inspections = ReadDemoTable(folder, "NMKMHT.DBF");
    // Returns an empty list when the REKV is unknown. NAVN2 is added only when it is not empty.
    // The last line is the postcode, a space and the place name; when the postcode is missing from
    // NMK52 the line ends after the space.
    auto addresseeLines = [&](const QString& rekv) {
        const DemoRecord* a = FindDemoRecord(adr, "REKV", rekv);
        if (!a)
            return QStringList{};
        QStringList lines{a->value(QStringLiteral("NAVN"))};
        if (!a->value(QStringLiteral("NAVN2")).isEmpty())
            lines << a->value(QStringLiteral("NAVN2"));
        const DemoRecord* p = FindDemoRecord(post, "POSTNR", a->value(QStringLiteral("POSTNR")));
        lines << a->value(QStringLiteral("ADRESSE"))
              << a->value(QStringLiteral("POSTNR")) + QLatin1Char(' ') + (p ? p->value(QStringLiteral("POSTSTED")) : QString());
        return lines;
    };
    // Builds documents/20<AAR>/<month>/A<AAR><JRNLNR><extension>. The month is characters 4 and 5
    // of REGDATO in yyyyMMdd form. Example: AAR "24", REGDATO "20240315" and JRNLNR "00012" give
    // documents/2024/03/A2400012.DOC. The folder is created on every call.
    auto cardPath = [&](const DemoRecord& card, const char* extension) {
        const QString aar = card.value(QStringLiteral("AAR"));
        const QString regdato = card.value(QStringLiteral("REGDATO"));
        const QString folderOfCard = QDir(documents).filePath(QStringLiteral("20") + aar + QLatin1Char('/') + regdato.mid(4, 2));
        QDir().mkpath(folderOfCard);
        return QDir(folderOfCard).filePath(QStringLiteral("A") + aar + card.value(QStringLiteral("JRNLNR"))
                                           + QString::fromLatin1(extension));
    };
    // Returns the first card of year() whose OVERSKRIFT equals the UTF-8 title exactly, or
    // nullptr.
    auto thisYearsCard = [&](const char* title) -> const DemoRecord* {
        for (const DemoRecord& c : cards)
            if (c.value(QStringLiteral("AAR")) == year() && c.value(QStringLiteral("OVERSKRIFT")) == QString::fromUtf8(title))
                return &c;
        return nullptr;
    };
    // The reference line reads "Vår ref.: <JRNLNR> / <AAR>". The save replaces any file already at
    // the card's .DOC path.
    auto writeLetter = [&](const DemoRecord& card, const QString& text) {
        const QString path = cardPath(card, ".DOC");
        DemoLetter(addresseeLines(card.value(QStringLiteral("REKV"))),
                   QStringLiteral("Vår ref.: ") + card.value(QStringLiteral("JRNLNR")) + QStringLiteral(" / ")
                       + card.value(QStringLiteral("AAR")),
                   card.value(QStringLiteral("OVERSKRIFT")), {text})
            .save(path, zv::office::TextDocument::SaveMode::Replace);
        // A handled card's document is write-protected, as the card window leaves it.
        if (card.value(QStringLiteral("STATUS")) == QLatin1String("B"))
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    };

    for (const DemoDocumentCard& d : kDemoDocumentCards)
        if (const DemoRecord* card = thisYearsCard(d.overskrift))
            writeLetter(*card, QString::fromUtf8(d.text));

    // The attachment texts are written here before they are zipped; QTemporaryDir removes the
    // folder when it goes out of scope at the end of the function.
    QTemporaryDir scratch;
    Rows attachments(folder, QStringLiteral("NMKVEDL.DBF"));
    for (const DemoAttachment& a : kDemoAttachments) {
        const DemoRecord* card = thisYearsCard(a.overskrift);
        if (!card)
            continue;
        // A file that cannot be opened for writing stops the whole demo with an exception.
        const QString file = scratch.filePath(QString::fromLatin1(a.file));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            throw std::runtime_error("kunne ikke skrive " + file.toStdString());
        out.write(QString::fromUtf8(a.text).toUtf8());
        out.close();
        // Each attachment opens the card's .ZIP archive, adds the file under its bare name and
        // commits before the next attachment is handled.
        zv::office::ZipArchive archive = zv::office::ZipArchive::open(cardPath(*card, ".ZIP"), true);
        archive.addFile(file, QString::fromLatin1(a.file));
        archive.commit();
        // The attachment's DATO is the card's registration date, changed from yyyyMMdd to ISO
        // form.
        const QDate attached = QDate::fromString(card->value(QStringLiteral("REGDATO")), QStringLiteral("yyyyMMdd"));
        attachments.add({{"DATO", attached.toString(Qt::ISODate)},
                         {"AAR", card->value(QStringLiteral("AAR"))},
                         {"JRNLNR", card->value(QStringLiteral("JRNLNR"))},
                         {"FILNAVN", QString::fromLatin1(a.file)},
                         {"MERKNAD", QString::fromUtf8(a.title)}});
    }

    // Writes one NMKKOPI row for each recipient code of each card that is found.
    Rows copies(folder, QStringLiteral("NMKKOPI.DBF"));
    for (const auto& [title, recipients] : kDemoCopies)
        if (const DemoRecord* card = thisYearsCard(title))
            for (const char* rekv : recipients)
                copies.add({{"AAR", card->value(QStringLiteral("AAR"))},
                            {"JRNLNR", card->value(QStringLiteral("JRNLNR"))},
                            {"VIRID", AdrVirid(rekv)}});
    // Added whether or not any card was found.
    Rows fixed(folder, QStringLiteral("NMK55.DBF"));
    fixed.add({{"REKV", "100106"}, {"KOPITIL", "100108"}, {"INSPDEL", "J"}});

    // Nothing of the circular is written when its card is missing this year.
    if (const DemoRecord* card = thisYearsCard(kDemoCircular)) {
        // RSKID continues one past the highest key already in the table and is right-justified
        // with spaces to 7 characters; a last key of 12 gives "     13". The mail table keeps its
        // own counter.
        int rskid = LastKey(folder, "NMKRSKRV.DBF", "RSKID") + 1;
        Rows letters(folder, QStringLiteral("NMKRSKRV.DBF"));
        for (const char* rekv : kDemoCircularPost)
            letters.add({{"RSKID", QString::number(rskid++).rightJustified(7)}, {"VIRID", AdrVirid(rekv)},
                         {"DATO", DemoDate(3)}, {"AAR", card->value(QStringLiteral("AAR"))},
                         {"JRNLNR", card->value(QStringLiteral("JRNLNR"))}});
        int mailId = LastKey(folder, "NMKRSKRVMAIL.DBF", "RSKID") + 1;
        Rows mails(folder, QStringLiteral("NMKRSKRVMAIL.DBF"));
        for (const char* rekv : kDemoCircularMail)
            mails.add({{"RSKID", QString::number(mailId++).rightJustified(7)}, {"VIRID", AdrVirid(rekv)},
                       {"DATO", DemoDate(2)}, {"AAR", card->value(QStringLiteral("AAR"))},
                       {"JRNLNR", card->value(QStringLiteral("JRNLNR"))}});
    }

    // Inspection documents: a card of their own after the journal's last,
    // and the row that ties it to the inspection.
    std::set<int> taken = JournalNumbersOnFile(folder);
    // One past the highest journal number in the set, or 1 when the set is empty. Each number is
    // zero-padded to 5 digits, so 42 becomes "00042".
    int number = taken.empty() ? 1 : *taken.rbegin() + 1;
    int rapid = LastKey(folder, "NMKMHR.DBF", "RAPID") + 1;
    Rows newCards(folder, QStringLiteral("NMK01.DBF"));
    Rows rows(folder, QStringLiteral("NMKMHR.DBF"));
    // Goes down by one only for entries that get a card, so the created cards are dated 3, 2 and 1
    // days back whatever entries are skipped.
    int daysBack = 3;
    for (const DemoInspectionDocument& d : kDemoInspectionDocuments) {
        const QString virid = AdrVirid(d.rekv);
        // Compared after trimming, because ReadDemoTable trimmed the stored VIRID values.
        const DemoRecord* inspection = FindDemoRecord(inspections, "VIRID", virid.trimmed());
        if (!inspection)
            continue;
        // A record in memory that mirrors the new card for cardPath and writeLetter. REGDATO is
        // changed from DemoDate's ISO form to yyyyMMdd because cardPath takes the month from that
        // form.
        DemoRecord card{{QStringLiteral("AAR"), year()},
                        {QStringLiteral("JRNLNR"), QString::number(number++).rightJustified(5, QLatin1Char('0'))},
                        {QStringLiteral("REGDATO"), QDate::fromString(DemoDate(daysBack), Qt::ISODate).toString(QStringLiteral("yyyyMMdd"))},
                        {QStringLiteral("REKV"), QString::fromLatin1(d.rekv)},
                        {QStringLiteral("OVERSKRIFT"), QString::fromUtf8(d.overskrift)},
                        {QStringLiteral("STATUS"), QString::fromLatin1(d.status)}};
        // The row written to NMK01. Its dates are kept in the ISO form that DemoDate returns.
        Row row{{"AAR", card.value(QStringLiteral("AAR"))},
                {"JRNLNR", card.value(QStringLiteral("JRNLNR"))},
                {"INNUT", "M"},
                {"REKV", QString::fromLatin1(d.rekv)},
                {"VIRID", virid},
                {"ARKSTED", QString::fromLatin1(d.rekv)},
                {"PRIMARK", "B"},
                {"REGDATO", DemoDate(daysBack)},
                {"DOKDATO", DemoDate(daysBack)},
                {"OVERSKRIFT", QString::fromUtf8(d.overskrift)},
                {"SAKSBEH", inspection->value(QStringLiteral("SAKSBEH"))},
                {"STATUS", QString::fromLatin1(d.status)},
                {"KFELLES", "233"},
                {"KFAG", "M83"},
                {"KTILLEGG", "&18"}};
        // A handled card also gets FRIST, one day after its registration date.
        if (QByteArray(d.status) == "B")
            row.push_back({"FRIST", DemoDate(daysBack - 1)});
        newCards.add(row);
        // The letter reads, for example, "Rapporten gjelder tilsynet 10.03.2024. <OMRADE>." when
        // TSNDATO is "20240310".
        writeLetter(card, QStringLiteral("Rapporten gjelder tilsynet ") + QDate::fromString(inspection->value(QStringLiteral("TSNDATO")), QStringLiteral("yyyyMMdd")).toString(QStringLiteral("dd.MM.yyyy"))
                              + QStringLiteral(". ") + inspection->value(QStringLiteral("OMRADE")) + QLatin1Char('.'));
        // Ties the new card (AAR, JRNLNR) to the inspection's TSNID. RAPID and TSNID are
        // right-justified to 7 characters.
        rows.add({{"RAPID", QString::number(rapid++).rightJustified(7)},
                  {"TSNID", inspection->value(QStringLiteral("TSNID")).rightJustified(7)},
                  {"AAR", card.value(QStringLiteral("AAR"))},
                  {"JRNLNR", card.value(QStringLiteral("JRNLNR"))},
                  {"OVER", QString::fromUtf8(d.over)}});
        daysBack -= 1;
    }
}

} // namespace demo

// The part of mkdemo that lets every report be previewed in a new demo data
// folder: the layout table ZORVRAPP with the shipped layouts, the logos of the
// reply letter, and a small made-up laboratory and inspection practice
// (addressees, code records, series with samples and results, inspections,
// orders, archive cards, a work list, translations into English).
#pragma once

#include "core/zvTableConst.h"
#include "labtext/LabCodeFields.h"
#include "printing/Layouts.h"

#include "xbase/CodePage.h"
#include "xbase/Cursor.h"
#include "xbase/Table.h"

#include <QDate>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

namespace demo {

using Row = std::vector<std::pair<const char*, QString>>;

// Appends rows to a table of the folder. Values are given as text: dates as
// "yyyy-MM-dd" or as days from today ("+14", "-30"), numbers as digits, and
// character and memo fields as UTF-8 (stored in the table's code page).
class Rows {
public:
    // Opens the table file in the folder through a cursor held for the object's lifetime. Every
    // add goes through that cursor.
    Rows(const QString& folder, const QString& file)
        : cursor_(xb::Cursor::open(QDir(folder).filePath(file).toStdString()))
    {
    }

    // Builds a record from table.blank(), sets each named field according to its dBase type, and
    // appends the record. Fields the row doesn't name keep their blank values. Returns *this so
    // that calls can be chained.
    Rows& add(const Row& row)
    {
        xb::Table& table = cursor_->table();
        const xb::Schema& schema = table.schema();
        xb::Record rec = table.blank();
        for (const auto& [name, text] : row) {
            const int index = schema.find(name);
            // A misspelled or absent field name stops the whole run, with the table path and field
            // name in the message, rather than being dropped silently.
            if (index < 0)
                throw std::runtime_error(table.path() + " mangler feltet " + name);
            const xb::Field& f = schema.fields[size_t(index)];
            // The text is converted to the table's code page before the switch, though only memo
            // and the default character case use these bytes.
            const std::string bytes = xb::fromUtf8(text.toStdString(), schema.codePage);
            switch (f.type) {
            // Dates go through dateOf, so both day offsets such as "-30" and ISO text end up as a
            // Julian day number.
            case 'D': table.setValue(rec, index, xb::Value::date(dateOf(text))); break;
            case 'N':
            case 'F': table.setValue(rec, index, xb::Value::number(text.toDouble(), f.width, f.decimals)); break;
            // Memo text is handed to the table's memo store, not placed in the record's fixed
            // fields.
            case 'M': table.setMemo(rec, index, bytes); break;
            // Every other type takes the converted bytes as character data, with any padding in
            // the text kept, such as the leading spaces of keys.
            default: table.setValue(rec, index, xb::Value::chars(bytes)); break;
            }
        }
        cursor_->append(rec);
        return *this;
    }

private:
    // Turns a day offset or an ISO date into a Julian day number.
    static int32_t dateOf(const QString& text)
    {
        // A leading sign marks a day offset: "+14" gives today plus 14 days and "-30" gives today
        // minus 30. A number without a sign, such as "5", is not read as an offset and falls
        // through to the ISO parse.
        if (text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-')))
            return int32_t(QDate::currentDate().addDays(text.toInt()).toJulianDay());
        return int32_t(QDate::fromString(text, Qt::ISODate).toJulianDay());
    }

    std::unique_ptr<xb::Cursor> cursor_;
};

inline QString year()
{
    return QDate::currentDate().toString(QStringLiteral("yy"));
}

// The highest number among the keys of a field, 0 for an empty table.
inline int LastKey(const QString& folder, const char* table, const char* field)
{
    // Scans every record of the table. Keys are stored right-aligned, so the text is trimmed
    // before toInt: "     12" gives 12. Text that toInt can't read counts as 0.
    auto cursor = xb::Cursor::open(QDir(folder).filePath(QString::fromLatin1(table)).toStdString());
    const int index = cursor->table().schema().find(field);
    int last = 0;
    for (bool ok = cursor->first(); ok; ok = cursor->next())
        last = std::max(last, QString::fromStdString(cursor->record().fieldValue(index).str).trimmed().toInt());
    return last;
}

inline void AddLayouts(const QString& folder)
{
    // Creates ZORVRAPP with a 40-character NAME and a memo TEMPLATE. The loop below then adds one
    // row per built-in layout, in the QMap's key order.
    const std::string path = QDir(folder).filePath(QStringLiteral("ZORVRAPP.DBF")).toStdString();
    xb::Table::create(path, xb::Table::parseFieldDefinitions("NAME,C,40,0,TEMPLATE,M,10,0"));
    Rows table(folder, QStringLiteral("ZORVRAPP.DBF"));
    const QMap<QString, QString> layouts = zv::printing::builtInLayouts();
    for (auto it = layouts.begin(); it != layouts.end(); ++it)
        table.add({{"NAME", it.key()}, {"TEMPLATE", it.value()}});
}

// The office's logo and the accreditation mark, drawn without text.
inline void AddLogos(const QString& folder)
{
    // The firm logo, 360 by 140 pixels on white: a blue disc, a lighter wave clipped to the disc,
    // a green leaf over it, and three bars of shrinking width to its right.
    QImage firm(360, 140, QImage::Format_RGB32);
    firm.fill(Qt::white);
    {
        // The painter lives in its own block so that it has finished with the image before save is
        // called.
        QPainter p(&firm);
        p.setRenderHint(QPainter::Antialiasing);
        // No outlines are drawn; every shape is filled by its brush alone.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x1f, 0x5f, 0x99));
        p.drawEllipse(QRectF(10, 10, 120, 120));
        QPainterPath wave;
        wave.moveTo(10, 80);
        wave.cubicTo(50, 50, 90, 110, 130, 80);
        // The wave is closed down to the disc's bottom edge and then intersected with the disc's
        // own path, so only the part inside the circle is filled.
        wave.lineTo(130, 140);
        wave.lineTo(10, 140);
        p.setBrush(QColor(0x4c, 0xa6, 0xd8));
        p.drawPath(wave.intersected([] {
            QPainterPath c;
            c.addEllipse(QRectF(10, 10, 120, 120));
            return c;
        }()));
        p.setBrush(QColor(0x3a, 0x8e, 0x3a));
        QPainterPath leaf;
        leaf.moveTo(70, 30);
        leaf.cubicTo(110, 35, 100, 70, 70, 72);
        leaf.cubicTo(45, 65, 45, 40, 70, 30);
        p.drawPath(leaf);
        p.setBrush(QColor(0x1f, 0x5f, 0x99));
        p.drawRect(QRectF(150, 40, 200, 14));
        p.setBrush(QColor(0x4c, 0xa6, 0xd8));
        p.drawRect(QRectF(150, 64, 160, 10));
        p.drawRect(QRectF(150, 84, 120, 10));
    }
    // QImage::save picks the format from the ".bmp" suffix.
    firm.save(QDir(folder).filePath(QStringLiteral("firmalogo.bmp")));

    // The accreditation mark: a rounded frame with an 8-pixel pen and a 14-pixel tick inside it.
    QImage na(200, 140, QImage::Format_RGB32);
    na.fill(Qt::white);
    {
        QPainter p(&na);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0x00, 0x33, 0x66), 8));
        p.drawRoundedRect(QRectF(8, 8, 184, 124), 16, 16);
        // Round caps and joins keep the tick's two ends and its bend smooth at this pen width.
        p.setPen(QPen(QColor(0x00, 0x33, 0x66), 14, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(50, 72), QPointF(85, 105), QPointF(150, 35)}));
    }
    na.save(QDir(folder).filePath(QStringLiteral("na-logo.bmp")));
}

// The internal id of a demo addressee of this practice: its numeric code,
// right-aligned as the program stores ids, so new addressees are numbered
// after them.
inline QString AdrVirid(const char* rekv)
{
    // For example, "100101" becomes " 100101", seven characters wide. AddInspectionRows uses the
    // same function, so its VIRIDs match the ones written here.
    return QString::fromLatin1(rekv).rightJustified(7);
}

inline QString divdata(const QString& language)
{
    // Puts 42 spaces before the language code, so the code is the 43rd character of DIVDATA. "E"
    // gives 42 spaces followed by "E".
    return QString(42, QLatin1Char(' ')) + language;
}

inline void AddAddressees(const QString& folder)
{
    // Postal places are written first. Every POSTNR of the addressees below appears among them.
    Rows post(folder, QStringLiteral("NMK52.DBF"));
    const char* places[][4] = {{"3510", "HØNEFOSS", "3305", "Ringerike"},  {"3511", "HØNEFOSS", "3305", "Ringerike"},
                               {"3513", "HØNEFOSS", "3305", "Ringerike"},  {"3530", "RØYSE", "3310", "Hole"},
                               {"3533", "TYRISTRAND", "3305", "Ringerike"}, {"3535", "KRØDEREN", "3318", "Krødsherad"},
                               {"3004", "DRAMMEN", "3301", "Drammen"},      {"3370", "VIKERSUND", "3316", "Modum"},
                               {"3531", "KROKKLEIVA", "3310", "Hole"}};
    for (const auto& p : places)
        post.add({{"POSTNR", p[0]}, {"POSTSTED", QString::fromUtf8(p[1])}, {"KOMMUNENR", p[2]},
                  {"KOMMUNE", QString::fromUtf8(p[3])}});

    Rows adr(folder, QStringLiteral("NMKADR.DBF"));
    // The eleven columns are listed in the comment below. REKV also yields VIRID, and ADR2 repeats
    // ADRESSE.
    const char* rows[][11] = {
        // rekv, navn, adresse, postnr, saksbeh, language, postadr, bransje, kommunenr, inspsted, kategorier
        {"900001", "Ringerike Miljøtilsyn IKS", "Kongens gate 2", "3510", "ADM", "B", "Postboks 123", "OFF", "3305", "A", "0000"},
        {"100101", "Hønefoss vannverk", "Vannverksveien 12", "3511", "KBH", "B", "Postboks 4010", "VANN", "3305", "H", "1001"},
        {"100102", "Tyristrand vannverk SA", "Tyribakken 3", "3533", "KBH", "B", "", "VANN", "3305", "H", "1001"},
        {"100103", "Sundvollen Hotell AS", "Dronningveien 2", "3531", "OLS", "B", "", "HOT", "3310", "H", "1010"},
        {"100104", "Nordic Fjord Seafood AS", "Storgata 40", "3510", "OLS", "E", "P.O. Box 77", "FISK", "3305", "H", "0011"},
        {"100105", "Bakeriet på Torget AS", "Søndre torg 5", "3510", "OLS", "B", "", "BAKE", "3305", "H", "0010"},
        {"100106", "Kafé Elvebredden", "Elvegata 18", "3513", "KBH", "B", "", "SERV", "3305", "H", "0010"},
        {"100107", "Hole kommune, teknisk etat", "Viksveien 30", "3530", "ADM", "B", "Postboks 6", "OFF", "3310", "A", "0001"},
        {"100108", "Mattilsynet, avd. Buskerud", "Grønland 51", "3004", "ADM", "B", "Postboks 383", "OFF", "3301", "A", "0000"},
        {"100109", "Ringerike kommune, VA-etaten", "Hønefoss bru 1", "3510", "ADM", "B", "Postboks 123", "OFF", "3305", "A", "0001"},
        {"100110", "Krøderen Camping", "Strandveien 88", "3535", "KBH", "B", "", "CAMP", "3318", "H", "1000"},
        {"100111", "Vikersund Bad", "Badeveien 1", "3370", "KBH", "B", "", "BAD", "3316", "H", "1001"},
        {"100112", "Pizzeria Roma Hønefoss", "Stangs gate 9", "3510", "OLS", "B", "", "SERV", "3305", "H", "0010"},
    };
    for (const auto& r : rows)
        adr.add({{"REKV", r[0]},
                 {"VIRID", AdrVirid(r[0])},
                 {"NAVN", QString::fromUtf8(r[1])},
                 {"ADRESSE", QString::fromUtf8(r[2])},
                 {"ADR2", QString::fromUtf8(r[2])},
                 {"POSTNR", r[3]},
                 {"SAKSBEH", r[4]},
                 {"DIVDATA", divdata(QString::fromLatin1(r[5]))},
                 {"POSTADR", QString::fromUtf8(r[6])},
                 {"BRANSJE", r[7]},
                 {"KOMMUNENR", r[8]},
                 {"INSPSTED", r[9]},
                 {"KATEGORIER", r[10]},
                 {"AKTIV", "J"},
                 {"STATUS", "A"}});

    // Contacts and copy recipients refer to addressees by REKV. The INITIAL values "JHA" and "TBR"
    // are the ATTENTION values of series 102 and 101 in AddSeries.
    Rows contacts(folder, QStringLiteral("NMK54.DBF"));
    contacts.add({{"REKV", "100104"}, {"INITIAL", "JHA"}, {"NAVN", "John Hansen"}, {"STILLING", "Quality manager"}});
    contacts.add({{"REKV", "100101"}, {"INITIAL", "TBR"}, {"NAVN", "Tone Brekke"}, {"STILLING", "Driftsleder"}});
    // KOPITIL names another addressee's REKV: the water works copies to the municipality's water
    // department, the seafood company to the food authority.
    Rows copies(folder, QStringLiteral("NMK55.DBF"));
    copies.add({{"REKV", "100101"}, {"KOPITIL", "100109"}, {"LABDEL", "J"}});
    copies.add({{"REKV", "100104"}, {"KOPITIL", "100108"}, {"LABDEL", "J"}});

    // Sampling sites per addressee, numbered by STED within each addressee. The samples in
    // AddSeries name them by REKV and STED. PK_PUNKT runs from 1 to 6 across all sites.
    Rows steder(folder, QStringLiteral("NMK60.DBF"));
    const char* sites[][6] = {{"100101", "01", "Inntak råvann", "RV", "6665120", "568410"},
                              {"100101", "02", "Høydebasseng Ve", "DV", "6669810", "571250"},
                              {"100101", "03", "Nettprøve sentrum", "DV", "6670300", "572010"},
                              {"100102", "01", "Utgående vann", "DV", "", ""},
                              {"100111", "01", "Hovedbasseng", "BV", "", ""},
                              {"100111", "02", "Barnebasseng", "BV", "", ""}};
    int id = 1;
    for (const auto& s : sites)
        steder.add({{"REKV", s[0]}, {"STED", s[1]}, {"TEKST", QString::fromUtf8(s[2])}, {"MATERIALE", s[3]},
                    {"NORD", s[4]}, {"OST", s[5]}, {"PK_PUNKT", QString::number(id++).rightJustified(7)}});
}

// Draws six characters with the system random generator from a 32-character alphabet. Using sizeof
// alphabet - 1 leaves out the terminating null, so bounded returns an index from 0 to 31.
inline QString password()
{
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString text;
    for (int i = 0; i < 6; ++i)
        text += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof alphabet - 1))]);
    return text;
}

// Writes the code records to NMK50, each taking the next TABID. Optional arguments of add that are
// left out are written as empty PLSU, DIVERSE and MERKNAD.
inline void AddCodes(const QString& folder)
{
    // Record ids after those on file (the user and the master password).
    int tabid = LastKey(folder, "NMK50.DBF", "TABID") + 1;
    Rows codes(folder, QStringLiteral("NMK50.DBF"));
    auto add = [&](const char* t, const QString& kode, const QString& tekst, const QString& plsu = {},
                   const QString& diverse = {}, const QString& merknad = {}) {
        codes.add({{"T", t}, {"KODE", kode}, {"TEKST", tekst}, {"PLSU", plsu}, {"DIVERSE", diverse},
                   {"MERKNAD", merknad}, {"TABID", QString::number(tabid++).rightJustified(7)}});
    };
    // KONTOR names the office's own addressee, REKV "900001" from AddAddressees.
    add("*", QStringLiteral("KONTOR"), QStringLiteral("900001"));
    add("*", QStringLiteral("KONNAV"), QStringLiteral("Ringerike Miljøtilsyn IKS"));
    // Case officers sign the letters; their passwords are never shown.
    const char* officers[][3] = {{"KBH", "Kari Bakken Holm", "Avdelingsingeniør"},
                                 {"OLS", "Ola Lie Sundby", "Overingeniør"},
                                 {"ASL", "Anne Solberg Lunde", "Laboratorieleder"}};
    // Each officer gets kind "I", initials as KODE, name as TEKST and title as PLSU. DIVERSE holds
    // a fresh random password followed by twelve nines, so the passwords differ from run to run.
    for (const auto& o : officers)
        add("I", QString::fromLatin1(o[0]), QString::fromUtf8(o[1]), QString::fromUtf8(o[2]),
            password() + QString(12, QLatin1Char('9')));

    // Analyses: the unit, the number format of answers, the method and the
    // accreditation mark ("J") in PLSU, the detection limit and the footnote
    // in DIVERSE, each at its position (TAnalysisCode). A detection limit is
    // a number with "." as its separator, as the answers are compared with it.
    struct DemoAnalysis {
        const char* kode;
        const char* tekst;
        const char* unit;
        const char* format;
        const char* method;
        bool accredited;
        const char* detection;
        const char* footnote;
    };
    const DemoAnalysis analyses[] = {
        {"1101", "Koliforme bakterier", "/100 ml", "999", "M1101", true, "1", ""},
        {"1102", "E. coli", "/100 ml", "999", "M1101", true, "1", ""},
        {"1103", "Intestinale enterokokker", "/100 ml", "999", "M1103", true, "1", ""},
        {"1104", "Kimtall 22 °C", "/ml", "99+9", "M1104", true, "", ""},
        {"1105", "Clostridium perfringens", "/100 ml", "999", "M1105", false, "1", "1"},
        {"1201", "Farge", "mg Pt/l", "999", "M1201", true, "2", ""},
        {"1202", "Turbiditet", "FNU", "99.99", "M1202", true, "0.1", ""},
        {"1203", "pH", "", "99.9", "M1203", true, "", ""},
        {"1204", "Konduktivitet", "mS/m", "999.9", "M1204", false, "", ""},
        {"1301", "Jern", "µg/l", "9999", "M1301", false, "10", "2"},
        {"1302", "Mangan", "µg/l", "999", "M1301", false, "2", "2"},
        {"1401", "Listeria monocytogenes", "/25 g", "!", "M1401", true, "", ""},
        {"1402", "Salmonella", "/25 g", "!", "M1402", true, "", ""},
        {"9801", "Intern kontrollprøve", "", "", "", false, "", ""},
    };
    // A fresh TAnalysisCode for each analysis places every value at its position in PLSU and
    // DIVERSE. No value from one analysis carries over to the next.
    for (const DemoAnalysis& a : analyses) {
        TAnalysisCode code;
        code.SetUnit(QString::fromUtf8(a.unit));
        code.SetNumberFormat(QString::fromLatin1(a.format));
        code.SetMethod(QString::fromLatin1(a.method));
        code.SetAccredited(a.accredited);
        code.SetDetectionLimit(QString::fromLatin1(a.detection));
        code.SetFootnote(QString::fromLatin1(a.footnote));
        add("E", QString::fromLatin1(a.kode), QString::fromUtf8(a.tekst), code.Plsu(), code.Diverse());
    }
    // Kind "Z" rows give the text of each method code. Every method named by an analysis above has
    // a row here; 9801 names none.
    const char* methods[][2] = {{"M1101", "NS-EN ISO 9308-1"},  {"M1103", "NS-EN ISO 7899-2"},
                                {"M1104", "NS-EN ISO 6222"},    {"M1105", "NS-EN ISO 14189"},
                                {"M1201", "NS-EN ISO 7887"},    {"M1202", "NS-EN ISO 7027-1"},
                                {"M1203", "NS-EN ISO 10523"},   {"M1204", "NS-EN 27888"},
                                {"M1301", "NS-EN ISO 17294-2"}, {"M1401", "NMKL 136"},
                                {"M1402", "NMKL 71"}};
    for (const auto& m : methods)
        add("Z", QString::fromLatin1(m[0]), QString::fromLatin1(m[1]));
    add("N", QStringLiteral("A1"), QStringLiteral("Analysen er utført av"),
        QStringLiteral("akkreditert underleverandør"));
    add("N", QStringLiteral("A2"), QStringLiteral("Metallanalysene er utført ved"), QStringLiteral("ICP-MS"));
    // Material codes that the sites and samples use in MATERIALE.
    const char* materials[][2] = {{"DV", "Drikkevann"}, {"RV", "Råvann"}, {"BV", "Badevann"},
                                  {"MAT", "Næringsmiddel"}, {"IS", "Is til konsum"}};
    for (const auto& m : materials)
        add("D", QString::fromLatin1(m[0]), QString::fromUtf8(m[1]));
    // Kind "W" codes; KBH and KU are the TATTAV values the series use.
    add("W", QStringLiteral("KBH"), QStringLiteral("Kari Bakken Holm"));
    add("W", QStringLiteral("KU"), QStringLiteral("Kunden selv"));
    // The project "DV" plus the two-digit year, which every series gets as OPPFOLGING.
    add("L", QStringLiteral("DV") + year(), QStringLiteral("Drikkevannstilsyn 20") + year());
    // KOM matches the REGKODE that every sample gets.
    add("F", QStringLiteral("KOM"), QStringLiteral("Kommunalt vannverk"));
    add("F", QStringLiteral("PRIV"), QStringLiteral("Privat vannverk"));
}

// Five series of this year: two answered (their samples in NMK20yy), three in work (NMK21).
inline void AddSeries(const QString& folder)
{
    // Read once, so the series, the samples and the name of the answered-sample file all agree on
    // the year.
    const QString yy = year();
    Rows series(folder, QStringLiteral("NMKJR.DBF"));
    struct Series {
        const char* jrnlnr;
        const char* rekv;
        const char* kunde;
        const char* besvart;
        const char* kopitil;
        const char* attention;
        const char* ordre;
        const char* tekst;
    };
    // JRNLNR is text with a leading space, as stored. besvart "F" marks the two answered series
    // and "U" the three in work, matching the file their samples go to below.
    const Series list[] = {
        {" 101", "100101", "100101", "F", "100107", "TBR", "VV-2611",
         "Prøvene er tatt som del av den ordinære overvåkingen etter drikkevannsforskriften. Alle parametere "
         "er innenfor grenseverdiene, unntatt farge på råvannet, som er som forventet etter mye nedbør."},
        {" 102", "100104", "100104", "F", "", "JHA", "NFS-4471", ""},
        {" 103", "100111", "", "U", "", "", "", "Badevann, ukentlig kontroll."},
        {" 104", "100102", "", "U", "100109", "", "TV-118", ""},
        {" 105", "100103", "", "U", "", "", "", ""},
    };
    // key runs from 1 to 5 and gives both PK_SERIE and the dates. PDATO and STARTDATO are -30 + 5
    // × key days, so series 1 is dated 25 days ago and series 5 five days ago. Answered series get
    // SVARDATO six days later, for example -19 for series 1. These values keep their minus sign
    // only up to key 5.
    int key = 1;
    // Only series 2 is sampled by the customer (TATTAV "KU") and written in language "E", the
    // language given to its addressee 100104.
    for (const Series& s : list)
        series.add({{"PAAR", yy},
                    {"JRNLNR", s.jrnlnr},
                    {"REKV", s.rekv},
                    {"KUNDE", s.kunde},
                    {"BESVART", s.besvart},
                    {"SAKSBEH", "KBH"},
                    {"SAKSBEH1", "ASL"},
                    {"TATTAV", key == 2 ? "KU" : "KBH"},
                    {"OPPFOLGING", QStringLiteral("DV") + yy},
                    {"PDATO", QString::number(-30 + 5 * key)},
                    {"STARTDATO", QString::number(-30 + 5 * key)},
                    {"SVARDATO", QByteArray(s.besvart) == "F" ? QString::number(-24 + 5 * key) : QString()},
                    {"KOPITIL1", s.kopitil},
                    {"ATTENTION", s.attention},
                    {"ORDRE", s.ordre},
                    {"PROSEDYRE", "E"},
                    {"GJELDER", "R"},
                    {"FAKTURA", "F"},
                    {"SVARBREV", "I"},
                    {"ANTSVAR", "1"},
                    {"SPRACHE", key == 2 ? "E" : "B"},
                    {"TEKST", QString::fromUtf8(s.tekst)},
                    {"PK_SERIE", QString::number(key++).rightJustified(7)}});

    // A sample with its results as pairs of analysis code and answer. An empty answer writes an
    // empty SV field next to the analysis code.
    struct Sample {
        const char* jrnlnr;
        const char* prvnr;
        const char* rekv;
        const char* materiale;
        const char* sted;
        const char* referanse;
        std::vector<std::pair<const char*, const char*>> results;
    };
    // Samples of the answered series 101 and 102. Their STED values match the sites written by
    // AddAddressees.
    const std::vector<Sample> answered = {
        {" 101", "  1", "100101", "RV", "01", "Råvann, 30 m dyp",
         {{"1101", "12"}, {"1102", "<1"}, {"1103", "-"}, {"1201", "28"}, {"1202", "0.62"}, {"1203", "7.1"}, {"1301", "48"}}},
        {" 101", "  2", "100101", "DV", "02", "Etter UV-anlegg",
         {{"1101", "0"}, {"1102", "0"}, {"1104", "5+1"}, {"1105", "-"}, {"1201", "12"}, {"1203", "7.6"}, {"9801", "0"}}},
        {" 101", "  3", "100101", "DV", "03", "Tappekran, Stangs gate 9",
         {{"1101", "0"}, {"1102", "0"}, {"1104", "3"}, {"1302", "<2"}, {"1204", "8.4"}}},
        {" 102", "  1", "100104", "MAT", "", "Røkt laks, parti 2611-A",
         {{"1401", "-"}, {"1402", "-"}, {"1104", "F"}}},
        {" 102", "  2", "100104", "MAT", "", "Gravlaks, parti 2611-B", {{"1401", "+"}, {"1402", "-"}}},
    };
    const std::vector<Sample> working = {
        {" 103", "  1", "100111", "BV", "01", "Hovedbasseng, dyp ende", {{"1102", "<1"}, {"1103", ""}, {"1104", ""}}},
        {" 103", "  2", "100111", "BV", "02", "Barnebasseng", {{"1102", ""}, {"1103", ""}, {"1104", ""}}},
        {" 104", "  1", "100102", "DV", "01", "Utgående vann", {{"1101", ""}, {"1102", ""}, {"1104", ""}, {"1202", ""}}},
        {" 105", "  1", "100103", "IS", "", "Ismaskin bar", {{"1101", ""}, {"1102", ""}}},
        {" 105", "  2", "100103", "DV", "", "Kjøkken, kran ved oppvask", {{"1101", ""}, {"1102", ""}, {"1104", ""}}},
    };
    // Shared by both fills, so PK_PROVE runs from 1 to 10 across the two sample files without
    // repeating.
    int prove = 1;
    auto fill = [&](const QString& file, const std::vector<Sample>& samples) {
        Rows rows(folder, file);
        for (const Sample& s : samples) {
            // PRONR is a single character: the trimmed sample number plus 47. "  1" gives
            // character code 48, "0", and "  2" gives "1".
            const QString pronr(QChar(QString::fromLatin1(s.prvnr).trimmed().toInt() + 47));
            // IDENT joins the trimmed journal and sample numbers, so " 101" and "  2" give
            // "ID-101-2".
            Row row = {{"PAAR", yy},         {"JRNLNR", s.jrnlnr},          {"PRONR", pronr},
                       {"PARNR", "0"},       {"PRVNR", s.prvnr},            {"MATERIALE", s.materiale},
                       {"REKV", s.rekv},     {"STED", s.sted},              {"REFERANSE", QString::fromUtf8(s.referanse)},
                       {"REGKODE", "KOM"},   {"IDENT", QStringLiteral("ID-") + QString::fromLatin1(s.jrnlnr).trimmed() + QLatin1Char('-') + QString::fromLatin1(s.prvnr).trimmed()},
                       {"TATTDATO", "-31"},  {"TATTKL", "08:30"},
                       {"PK_PROVE", QString::number(prove++).rightJustified(7)}};
            static const char* an[] = {"AN11", "AN12", "AN13", "AN14", "AN15", "AN16", "AN17", "AN18"};
            static const char* sv[] = {"SV11", "SV12", "SV13", "SV14", "SV15", "SV16", "SV17", "SV18"};
            // Results fill the pairs AN11/SV11 to AN18/SV18 in order. A sample with more than
            // eight results keeps only the first eight.
            for (size_t i = 0; i < s.results.size() && i < 8; ++i) {
                row.emplace_back(an[i], QString::fromLatin1(s.results[i].first));
                row.emplace_back(sv[i], QString::fromLatin1(s.results[i].second));
            }
            rows.add(row);
        }
    };
    // Answered samples go to the file named NMK20 plus the two-digit year; samples in work go to
    // NMK21.
    fill(QStringLiteral("NMK20") + yy + QStringLiteral(".DBF"), answered);
    fill(QStringLiteral("NMK21.DBF"), working);

    // A work list of the bacteria in the series in work, as the work list
    // window builds it: every material, a row per sample with one of the
    // list's analyses, a blocked cell where the sample lacks one.
    Rows definitions(folder, QStringLiteral("NMKADEF.DBF"));
    // The list definition KO names 1101, 1102 and 1104 in ARB11 to ARB13, and the columns below
    // use the same slots.
    definitions.add({{"KODE", "KO"}, {"TEKST", "Koliforme og E. coli"}, {"ARB11", "1101"}, {"ARB12", "1102"},
                     {"ARB13", "1104"}, {"TYPELISTE", "J"}});
    // NMKARBKO is created from its registered field definitions. Without a definition the work
    // list is skipped, and the translations below are still written.
    const TableDef* def = FindTableDef("NMKARBKO");
    if (def) {
        xb::Table::create(QDir(folder).filePath(QStringLiteral("NMKARBKO.DBF")).toStdString(),
                          xb::Table::parseFieldDefinitions(def->fields));
        Rows list(folder, QStringLiteral("NMKARBKO.DBF"));
        // Each slot is the analysis code, the ARB field that receives it, and the SRV field for
        // the answer.
        static const char* const columns[][3] = {{"1101", "ARB11", "SRV11"}, {"1102", "ARB12", "SRV12"},
                                              {"1104", "ARB13", "SRV13"}};
        for (const Sample& s : working) {
            const QString pronr(QChar(QString::fromLatin1(s.prvnr).trimmed().toInt() + 47));
            Row row = {{"PAAR", yy}, {"JRNLNR", s.jrnlnr}, {"PRONR", pronr}, {"PARNR", "0"}, {"PRVNR", s.prvnr},
                       {"MATERIALE", s.materiale}, {"REFERANSE", QString::fromUtf8(s.referanse)}};
            // For series 104 all three analyses exist, so each slot gets its code and answer.
            // Sample 103/1 lacks 1101, so ARB11 stays blank and SRV11 gets "/////".
            for (const auto& slot : columns) {
                const auto has = std::find_if(s.results.begin(), s.results.end(),
                                              [&](const auto& r) { return QByteArray(r.first) == slot[0]; });
                if (has == s.results.end()) {
                    row.emplace_back(slot[2], "/////");
                } else {
                    row.emplace_back(slot[1], slot[0]);
                    row.emplace_back(slot[2], QString::fromLatin1(has->second));
                }
            }
            list.add(row);
        }
    }

    // English translations (LANG "E") of the Norwegian report texts, each row mapping FRATEXT to
    // TILTEXT.
    Rows lang(folder, QStringLiteral("NMKLANG.DBF"));
    const char* english[][2] = {
        {"Analyseresultater", "Analytical report"}, {"Prøver fra", "Samples from"},   {"Labserie", "Lab series"},
        {"Side", "Page"},                           {"Skrevet ut", "Printed"},        {"Prøve", "Sample"},
        {"Analyse", "Analysis"},                    {"Metode", "Method"},             {"Benevning", "Unit"},
        {"Resultat", "Result"},                     {"Akkred", "Accr."},              {"Tatt ut", "Sampled"},
        {"Prøvetaker", "Sampled by"},               {"Ordre", "Order"},               {"Normer", "Limits"},
        {"Analyseperiode", "Analysis period"},      {"Prøvemottak", "Received"},      {"Uttaksprosedyre", "Sampling procedure"},
        {"Med vennlig hilsen", "Yours sincerely"},  {"Påvist", "Detected"},           {"Ikke påvist", "Not detected"},
        {"For mange til å telle", "Too many to count"}, {"U.arbeid", "In progress"},
        {"av", "of"},                               {"Att.:", "Attn.:"},              {"Prosjekt", "Project"},
        {"Fotnoter", "Footnotes"},                  {"Kopi til:", "Copy to:"},
        {"Analyseresultatene gjelder bare de undersøkte prøvene.", "The results apply only to the samples analysed."},
        {"Rapporten må ikke gjengis i utdrag uten skriftlig godkjenning.",
         "The report must not be reproduced in part without written approval."}};
    for (const auto& e : english)
        lang.add({{"LANG", "E"}, {"FRATEXT", QString::fromUtf8(e[0])}, {"TILTEXT", QString::fromUtf8(e[1])}});
}

// Inspections with their next date, open orders and archive cards with deadlines.
inline void AddInspections(const QString& folder)
{
    // Planned visits per addressee: DATO is the last visit, in the past, and NESTE the next one,
    // ahead.
    Rows visits(folder, QStringLiteral("NMK14.DBF"));
    const char* plan[][4] = {{"100103", "KBH", "-200", "+20"}, {"100105", "OLS", "-120", "+45"},
                             {"100106", "KBH", "-300", "+5"},  {"100110", "KBH", "-400", "+90"},
                             {"100111", "KBH", "-60", "+120"}, {"100112", "OLS", "-30", "+150"},
                             {"100104", "OLS", "-90", "+60"}};
    for (const auto& p : plan)
        visits.add({{"REKV", p[0]}, {"SAKSBEH", p[1]}, {"DATO", p[2]}, {"NESTE", p[3]}, {"GJELDER", "M"},
                    {"KONTAKT", "Daglig leder"}, {"AAR", year()}});

    Rows tilsyn(folder, QStringLiteral("NMKMHT.DBF"));
    // Fixed keys 1 and 2, right-aligned in seven characters as Key() would give them. The orders
    // below link to these keys by TSNID.
    tilsyn.add({{"TSNID", "      1"}, {"VIRID", AdrVirid("100105")}, {"TSNDATO", "-40"}, {"OMRADE", "Produksjonslokaler"},
                {"GJELDER", "I"}, {"SAKSBEH", "OLS"}});
    tilsyn.add({{"TSNID", "      2"}, {"VIRID", AdrVirid("100112")}, {"TSNDATO", "-25"}, {"OMRADE", "Kjøkken og lager"},
                {"GJELDER", "B"}, {"SAKSBEH", "OLS"}});
    Rows orders(folder, QStringLiteral("NMKMHP.DBF"));
    // The three orders cover the deadline cases: one due in two weeks, one three days overdue with
    // no result, and one past its deadline with a result and result date.
    orders.add({{"PLGID", "      1"}, {"TSNID", "      1"}, {"GJELDER", "Rengjøring av ventilasjon over stekeovn"},
                {"FRIST", "+14"}});
    orders.add({{"PLGID", "      2"}, {"TSNID", "      2"}, {"GJELDER", "Temperaturlogg for kjølerom"},
                {"FRIST", "-3"}});
    orders.add({{"PLGID", "      3"}, {"TSNID", "      2"}, {"GJELDER", "Skadedyrkontroll"}, {"FRIST", "-10"},
                {"RESULTAT", "E"}, {"RESDATO", "-8"}});
    Rows cards(folder, QStringLiteral("NMK01.DBF"));
    // Two archive cards, one with SENEST a week ahead and one two days past.
    cards.add({{"AAR", year()}, {"JRNLNR", "00012"}, {"INNUT", "I"}, {"REKV", "100112"}, {"REGDATO", "-12"},
               {"OVERSKRIFT", "Søknad om skjenkebevilling - uttalelse"}, {"SAKSBEH", "OLS"}, {"SENEST", "+7"},
               {"STATUS", "S"}});
    cards.add({{"AAR", year()}, {"JRNLNR", "00015"}, {"INNUT", "I"}, {"REKV", "100110"}, {"REGDATO", "-20"},
               {"OVERSKRIFT", "Klage på drikkevann ved campingplassen"}, {"SAKSBEH", "KBH"}, {"SENEST", "-2"},
               {"STATUS", "S"}});
}

// The steps run in this order, each opening its own tables. AddCodes numbers TABIDs after those on
// file when it runs, and AddInspections writes the fixed keys 1 and 2 to NMKMHT and NMKMHP.
inline void AddReportDemo(const QString& folder)
{
    AddLayouts(folder);
    AddLogos(folder);
    AddAddressees(folder);
    AddCodes(folder);
    AddSeries(folder);
    AddInspections(folder);
}

} // namespace demo

// The rules of the laboratory import that need no table, and its report:
// the order number a laboratory quotes back, the uncertainty written with an
// answer, the kind of a sample from its customer, the names the import
// takes from a zip and keeps an imported file under, and the report
// tsnlab.xml, well-formed whatever the laboratory's data hold.
#include "laboratory/LabImportReport.h"
#include "laboratory/LabImportRules.h"

#include "labtext/LabCodeFields.h"

#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

TEST(LabImportRules, AQuotedOrderNumberHoldsWhenItsCheckDigitDoes)
{
    // The first digit is the kind and the last is the check digit; the digits between them are the
    // order id, right-aligned in seven places, so "41004" gives kind 4 and "    100". Blanks
    // around the number are ignored. A blank or a letter inside the number gives no kind and no
    // id, and so does "34", which has nothing between its two digits.
    const struct {
        const char* ordre;
        bool holds;
        const char* kind;
        const char* id;
    } cases[] = {
        {"3426", true, "3", "     42"},        // kind 3, order 42, check digit of 342
        {"3425", false, "3", "     42"},       // a wrong check digit
        {"  3426      ", true, "3", "     42"},// as the series stores it
        {"117", true, "1", "      1"},
        {"41004", true, "4", "    100"},
        {"34", false, "", ""},                 // no order id between kind and check digit
        {"", false, "", ""},
        {"34A26", false, "", ""},
        {"3 426", false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ordre);
        const TQuotedOrder order = ReadQuotedOrder(QString::fromLatin1(c.ordre));
        // A wrong check digit still gives a kind and an id; only CheckDigitHolds is false.
        EXPECT_EQ(order.CheckDigitHolds, c.holds);
        // Kind is a QChar, and a null one is compared as an empty string.
        EXPECT_EQ(QString(order.Kind.isNull() ? QString() : QString(order.Kind)), QString::fromLatin1(c.kind));
        EXPECT_EQ(order.OrderId, QString::fromLatin1(c.id));
    }
}

TEST(LabImportRules, TheUncertaintyFollowsTheAnswerAgainstTheThreshold)
{
    // DIVERSE: detection limit 1-5, uncertainty below 6-10, at or above 11-15, threshold 16-20.
    const struct {
        const char* diverse;
        const char* answer;
        const char* uncertainty;
    } cases[] = {
        {"0,1  10%  5%   100  ", "150", "5    "},    // at or above: the second, "%" made a blank
        {"0,1  10%  5%   100  ", "100", "5    "},
        {"0,1  10%  5%   100  ", "99.5", "10   "},   // below: the first
        {"0,1  2,5  1,5  1,0  ", "0.5", "2.5  "},    // decimal commas read as points
        {"0,1  10%  5%        ", "150", "10%  "},    // no threshold: the first as stored
        {"0,1  10%  5%   100  ", "<10", "10%  "},    // an answer that is no number: the first as stored
        {"", "12", ""},
    };
    // The uncertainty keeps its five-character column width. An answer of 150 or 100 reaches the
    // threshold of 100 and takes the second column, "5%", with its % blanked. An answer of 99.5
    // takes the first column, so "10%" becomes "10   ". With no threshold, or with an answer that
    // is not a number, the first column comes back with its %. An empty DIVERSE gives an empty
    // result.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.diverse) + "|" + c.answer);
        EXPECT_EQ(ImportUncertainty(TAnalysisCode(QString(), QString::fromLatin1(c.diverse)), QString::fromLatin1(c.answer)),
                  QString::fromLatin1(c.uncertainty));
    }
}

TEST(LabImportRules, ASamplesKindIsThatOfItsCustomer)
{
    // The four customers stand for kinds 2 to 5 in order; the unset third one, kind 4, matches
    // nothing, not even a blank customer.
    const TKindCustomers customers{QStringLiteral("100108"), QStringLiteral("900001"), QString(),
                                   QStringLiteral("KJK1")};
    const struct {
        const char* rekv;
        const char* type;
    } cases[] = {
        {"100108", "2"}, {"900001", "3"}, {"KJK1  ", "5"}, {"KJK1", "5"}, {"100105", "1"}, {"", "1"}, {"      ", "1"},
    };
    // Trailing blanks in the customer are ignored, and any customer not listed, or a blank one, is
    // kind 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rekv);
        EXPECT_EQ(SampleTypeOfCustomer(QString::fromLatin1(c.rekv), customers), QString::fromLatin1(c.type));
    }
}

TEST(LabImportRules, OnlyTheExchangeTablesAreTakenFromAZip)
{
    const struct {
        const char* entry;
        const char* file;
    } cases[] = {
        {"zorjr.dbf", "ZORJR.DBF"},     {"ZORJR.DBF", "ZORJR.DBF"},     {"Zor50.Fpt", "ZOR50.FPT"},
        {"zorlab.dbf", "ZORLAB.DBF"},   {"zor51.dbf", "ZOR51.DBF"},     {"zor60.dbf", "ZOR60.DBF"},
        {"ZOR2026.DBF", "ZOR2026.DBF"}, {"zor2026.fpt", "ZOR2026.FPT"},
        {"zorjr.cdx", ""},                  // the zip's own index is never trusted
        {"ZOR2026.CDX", ""},
        {"data/zorjr.dbf", ""},             // no folders
        {"../zorjr.dbf", ""},
        {"/tmp/zorjr.dbf", ""},
        {"C:zorjr.dbf", ""},
        {"..\\zorjr.dbf", ""},
        {"zor20261.dbf", ""},
        {"zor52.dbf", ""},
        {"zorjr.dbf.exe", ""},
        {"readme.txt", ""},
    };
    // Only ZORJR, ZORLAB, ZOR50, ZOR51, ZOR60 and ZOR followed by four digits pass, as .DBF or
    // .FPT in any case, and they come back upper-cased. An index, a path, a drive, a further
    // extension or another number gives an empty name.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(ExchangeTableFileName(QString::fromLatin1(c.entry)), QString::fromLatin1(c.file));
    }
    // The data file is ZOR_DATA with some extension, in any case; a name with no extension, or
    // with anything before ZOR_DATA, fails.
    EXPECT_TRUE(IsLabDataFileName(QStringLiteral("ZOR_DATA.001")));
    EXPECT_TRUE(IsLabDataFileName(QStringLiteral("zor_data.zip")));
    EXPECT_FALSE(IsLabDataFileName(QStringLiteral("ZOR_DATA")));
    EXPECT_FALSE(IsLabDataFileName(QStringLiteral("XZOR_DATA.001")));
}

TEST(LabImportRules, AnImportedFileNeverTakesTheNameOfAnother)
{
    const QDateTime when(QDate(2026, 3, 5), QTime(9, 30, 15));
    // The name is the day of the month without a leading zero, then hhmmss: 5 March at 09:30:15
    // gives 5093015, and the 25th at 23:05:00 gives 25230500.
    EXPECT_EQ(ImportedFileName(when, {}), QStringLiteral("5093015.zip"));
    // A name already taken, compared without case, moves the new one to -2, then to -3; other
    // files in the list, such as LastErr.zip, do not count.
    EXPECT_EQ(ImportedFileName(when, {QStringLiteral("5093015.ZIP")}), QStringLiteral("5093015-2.zip"));
    EXPECT_EQ(ImportedFileName(when, {QStringLiteral("5093015.zip"), QStringLiteral("5093015-2.zip"),
                                      QStringLiteral("LastErr.zip")}),
              QStringLiteral("5093015-3.zip"));
    EXPECT_EQ(ImportedFileName(QDateTime(QDate(2026, 3, 25), QTime(23, 5, 0)), {}), QStringLiteral("25230500.zip"));
}

namespace {

// Every value of a well-formed document, in order, as a parser reads it.
QStringList ParsedValues(const QByteArray& xml, QString* error)
{
    // Adjacent character tokens are joined into one text, which is kept unless it is blank, and
    // each attribute is added as name=value. The values come back unescaped, so they can be
    // compared with the raw strings.
    QXmlStreamReader reader(xml);
    QStringList values;
    QString text;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isCharacters()) {
            text += reader.text();
            continue;
        }
        if (!text.trimmed().isEmpty())
            values << text;
        text.clear();
        if (reader.isStartElement())
            for (const QXmlStreamAttribute& a : reader.attributes())
                values << a.name().toString() + QLatin1Char('=') + a.value().toString();
    }
    // Reading stops at the first error; its message goes to `error`, and the values read before it
    // are still returned.
    if (reader.hasError())
        *error = reader.errorString();
    return values;
}

} // namespace

TEST(LabImportReport, TheReportIsWellFormedWhateverTheDataHold)
{
    // The values cover markup characters, a CDATA terminator, letters inside and outside
    // ISO-8859-1, control characters and an empty string. Each one goes into every field, the
    // version and a failure.
    const QString nasty[] = {
        QStringLiteral("<10"),                      // an answer below the detection limit
        QStringLiteral("<<5 & >3"),
        QStringLiteral("Bakeriet \"På Torget\" & Co's <b>"),
        QStringLiteral("]]> <![CDATA[ x"),
        QStringLiteral("Ærlig ØL Åpent"),           // inside ISO-8859-1
        QStringLiteral("Łódź – 5 µg/m³ ≤ 10 €"),    // outside it
        QStringLiteral("bell\x07 and\x01nul"),      // control characters from a damaged table
        QStringLiteral(""),
    };
    for (const QString& value : nasty) {
        SCOPED_TRACE(value.toStdString());
        // The value is also the report's version, which lands in an attribute.
        TLabImportReport report(QDate(2026, 3, 5), value);
        TReportSample s;
        s.LabNr = value;
        s.Addressee = value;
        s.Place = value.isEmpty() ? QString() : QStringLiteral("Kran ") + value;
        s.Received = QStringLiteral("01.03.2026");
        s.SampleNr = value;
        s.Material = value;
        s.Reference = value;
        s.Analyses = {{value, value, value, value}};
        report.AddSample(s);
        report.AddFailure(value);
        QString error;
        const QStringList values = ParsedValues(report.Xml(), &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        QString shown = value;
        // Characters 1 and 7 are not allowed in XML 1.0, so they are expected to be left out.
        // Everything else must read back unchanged, even though the report is encoded in
        // ISO-8859-1.
        shown.remove(QChar(7)).remove(QChar(1));
        // An empty value is only required to parse.
        if (!shown.isEmpty()) {
            // LABNR checks the value as an attribute, and the plain contains check looks for it as
            // element text.
            EXPECT_TRUE(values.contains(QStringLiteral("LABNR=") + shown));
            EXPECT_TRUE(values.contains(shown)) << values.join(QLatin1Char('|')).toStdString();
        }
    }
}

TEST(LabImportReport, TheReportListsTheSamplesInItsOwnLayout)
{
    TLabImportReport report(QDate(2026, 3, 5), QStringLiteral("1.0.0.1"));
    // The fields in order are: lab number, addressee, place, received, answered, sample number,
    // taken, material, reference, and the analyses as {code, name, answer, unit}.
    TReportSample s{QStringLiteral("26/ 108"), QStringLiteral("Hønefoss vannverk"), QStringLiteral("Høydebasseng Ve"),
                    QStringLiteral("20.02.2026"), QStringLiteral("25.02.2026"), QStringLiteral("2"),
                    QStringLiteral("19.02.2026"), QStringLiteral("Drikkevann"), QStringLiteral("Høydebasseng Ve"),
                    {{QStringLiteral("1102"), QStringLiteral("Koliforme bakterier"), QStringLiteral("<1"),
                      QStringLiteral("/100 ml")}}};
    report.AddSample(s);
    // Xml gives ISO-8859-1 bytes, hence the Latin-1 reading.
    const QString xml = QString::fromLatin1(report.Xml());
    // The addressee and the place share ADRESSAT with <Br/> between them, "<1" is escaped, the
    // dates stand as given, and Dato is the report date as dd.MM.yyyy.
    EXPECT_EQ(xml,
              QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
                             "<?xml-stylesheet type=\"text/xsl\" href=\"tsnlab.xsl\"?>\n"
                             "<Virksomhet Dato=\"05.03.2026\" Versjon=\"1.0.0.1\">\n"
                             "<Labdata LABNR=\"26/ 108\">\n"
                             "<ADRESSAT>Hønefoss vannverk<Br/>Høydebasseng Ve</ADRESSAT>\n"
                             "<MOTTATT>20.02.2026</MOTTATT>\n"
                             "<SVARDATO>25.02.2026</SVARDATO>\n"
                             "<Prove PRVNR=\"2\">\n"
                             "<TATTDATO>19.02.2026</TATTDATO>\n"
                             "<MATERIALE>Drikkevann</MATERIALE>\n"
                             "<REFERANSE>Høydebasseng Ve</REFERANSE>\n"
                             "<Analyse KODE=\"1102\">\n"
                             "<ANALYSE>Koliforme bakterier</ANALYSE>\n"
                             "<SVAR>&lt;1</SVAR>\n"
                             "<BENEVNING>/100 ml</BENEVNING>\n"
                             "</Analyse>\n"
                             "</Prove>\n"
                             "</Labdata>\n"
                             "</Virksomhet>\n"));

    // Saved whole, in ISO-8859-1, replacing an older report.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tsnlab.xml"));
    // An older report is saved first, so the second Save must replace the file, not add to it.
    ASSERT_TRUE(TLabImportReport(QDate(2026, 3, 4), QString()).Save(path));
    ASSERT_TRUE(report.Save(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), report.Xml());
    // The ø is stored as the single byte 0xF8, not as its two UTF-8 bytes.
    EXPECT_TRUE(report.Xml().contains("H\xf8nefoss"));
}

TEST(LabImportReport, AMessageLineIsALabelAndATextAtItsFirstSemicolon)
{
    TLabImportReport report(QDate(2026, 3, 5), QString());
    report.AddMessage(QStringLiteral("Feil!;Fant ikke materialkoden i konverteringstabellen!"));
    report.AddMessage(QStringLiteral("Labnr;26/ 108 Kunne ikke; låse"));
    report.AddMessage(QStringLiteral("__; "));
    report.AddMessage(QStringLiteral("Materiale til jnr. 26/ 108-  1 er ikke angitt."));
    // Each line is split at its first semicolon only. Later semicolons stay in the text, a blank
    // text stays as it is, and a line without any semicolon gets an empty label.
    const QList<QPair<QString, QString>> rows = report.MessageRows();
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0], qMakePair(QStringLiteral("Feil!"), QStringLiteral("Fant ikke materialkoden i konverteringstabellen!")));
    EXPECT_EQ(rows[1], qMakePair(QStringLiteral("Labnr"), QStringLiteral("26/ 108 Kunne ikke; låse")));
    EXPECT_EQ(rows[2], qMakePair(QStringLiteral("__"), QStringLiteral(" ")));
    EXPECT_EQ(rows[3], qMakePair(QString(), QStringLiteral("Materiale til jnr. 26/ 108-  1 er ikke angitt.")));
}

TEST(LabImportClosing, EachUnfinishedFileSaysWhereItLiesAndWhy)
{
    // One series reads "serie"; several read "seriene", with the numbers joined by ", ".
    EXPECT_EQ(MissingYearText(QStringLiteral("ZOR2026.DBF"), {QStringLiteral("26/105")}),
              QStringLiteral("Fant ikke årsfilen ZOR2026.DBF i importfilen: serie 26/105 ble ikke importert."));
    EXPECT_EQ(MissingYearText(QStringLiteral("ZOR2026.DBF"), {QStringLiteral("26/105"), QStringLiteral("26/106")}),
              QStringLiteral("Fant ikke årsfilen ZOR2026.DBF i importfilen: seriene 26/105, 26/106 ble ikke importert."));
    EXPECT_EQ(LostAnswersText(QStringLiteral("26/105-1"), 1, 3), QStringLiteral("Prøve 26/105-1: 1 av 3 svar ble ikke lagret."));
    // When every answer is lost, the text says "ingen" and gives the count in brackets.
    EXPECT_EQ(LostAnswersText(QStringLiteral("26/105-1"), 2, 2),
              QStringLiteral("Prøve 26/105-1: ingen av svarene ble lagret (2)."));

    QStringList many;
    for (int i = 1; i <= 12; ++i)
        many << QStringLiteral("Grunn %1").arg(i);
    // Each file is given as its name, then the folder it still lies in or the path it was moved
    // to, then its reasons.
    const QString text = UnfinishedImportText(
        {{QStringLiteral("ZOR_DATA.003"), QStringLiteral("/data/Labdata"), {}, {QStringLiteral("Ikke en zip-fil")}},
         {QStringLiteral("ZOR_DATA.004"), {}, QStringLiteral("/data/Labdata/Imported/LastErr.zip"), many}});
    // The lines are split on \r, and an empty line separates the heading from each file.
    const QStringList lines = text.split(QLatin1Char('\r'));
    EXPECT_EQ(lines.value(0), QStringLiteral("Importen er ikke fullført."));
    EXPECT_EQ(lines.value(2), QStringLiteral("ZOR_DATA.003 ble ikke importert og ligger fortsatt i /data/Labdata:"));
    EXPECT_EQ(lines.value(3), QStringLiteral("- Ikke en zip-fil"));
    EXPECT_EQ(lines.value(5),
              QStringLiteral("ZOR_DATA.004 ble ikke importert og er flyttet til /data/Labdata/Imported/LastErr.zip:"));
    // Of the twelve reasons, ten are listed and the other two are counted in one closing line.
    EXPECT_EQ(lines.value(15), QStringLiteral("- Grunn 10"));
    EXPECT_EQ(lines.value(16), QStringLiteral("- og 2 til (se meldingene fra importen)"));
    EXPECT_EQ(lines.size(), 17);
}

// A file that stored part of itself says how much; one imported whole in
// the same run is named with its numbers; one that stored nothing "ble ikke
// importert".
TEST(LabImportClosing, EachFileSaysWhatOfItWasStored)
{
    // The two counts are the stored samples and answers, and the last flag marks a file imported
    // whole.
    const struct {
        TUnfinishedImport file;
        const char* said;
    } cases[] = {
        {{QStringLiteral("ZOR_DATA.001"), QStringLiteral("/lab"), {}, {QStringLiteral("Prøve 26/108-1: 1 av 4 svar ble ikke lagret.")}, 2, 7},
         "ZOR_DATA.001 ble bare delvis importert: 2 prøver og 7 svar ble lagret. Filen ligger fortsatt i /lab. "
         "Dette ble ikke lagret:\r- Prøve 26/108-1: 1 av 4 svar ble ikke lagret."},
        {{QStringLiteral("ZOR_DATA.002"), {}, QStringLiteral("/lab/Imported/LastErr.zip"), {QStringLiteral("Grunn")}, 1, 0},
         "ZOR_DATA.002 ble bare delvis importert: 1 prøve og 0 svar ble lagret. Filen er flyttet til "
         "/lab/Imported/LastErr.zip. Dette ble ikke lagret:\r- Grunn"},
        {{QStringLiteral("ZOR_DATA.003"), QStringLiteral("/lab"), {}, {}, 3, 9, true},
         "ZOR_DATA.003 er importert: 3 prøver og 9 svar ble lagret."},
        {{QStringLiteral("ZOR_DATA.004"), QStringLiteral("/lab"), {}, {QStringLiteral("Ikke en zip-fil")}},
         "ZOR_DATA.004 ble ikke importert og ligger fortsatt i /lab:\r- Ikke en zip-fil"},
    };
    // Every text starts with the heading and a blank line. "prøve" follows its count and is
    // singular for 1, and the reasons come after "Dette ble ikke lagret:", one per line.
    for (const auto& c : cases)
        EXPECT_EQ(UnfinishedImportText({c.file}), QStringLiteral("Importen er ikke fullført.\r\r") + QString::fromUtf8(c.said));
}

// A reason of several lines stands on one line of the report, its parts apart.
TEST(LabImportReport, AFailureOfSeveralLinesIsOneLineWithItsPartsApart)
{
    const struct {
        const char* text;
        const char* line;
    } cases[] = {
        {"Kunne ikke pakke ut importfiler /lab/ZOR_DATA.B01\rIkke en zip-fil",
         "Kunne ikke pakke ut importfiler /lab/ZOR_DATA.B01: Ikke en zip-fil"},
        {"Tabeller er ikke korrekt importert!\rAvslutter import!", "Tabeller er ikke korrekt importert! Avslutter import!"},
        {"Kunne ikke åpne årsfil ZOR2026.DBF\r\n\r\n  feil i tabellen  \n", "Kunne ikke åpne årsfil ZOR2026.DBF: feil i tabellen"},
        {"Importen ble avbrutt.", "Importen ble avbrutt."},
    };
    for (const auto& c : cases) {
        TLabImportReport report(QDate(2026, 3, 5), QString());
        report.AddFailure(QString::fromUtf8(c.text));
        // Blank lines and the blanks around the text are dropped. The first case joins its lines
        // with ": ", and the second, whose first line ends in "!", joins them with a space. The
        // expected line is escaped the way the report escapes it and must stand alone in a Feil
        // element.
        EXPECT_TRUE(report.Xml().contains("\n<Feil>" + TLabImportReport::Escaped(QString::fromUtf8(c.line)) + "</Feil>\n"))
            << c.text;
    }
}

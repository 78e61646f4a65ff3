// Labels: the geometry of label sheets, the text of address, folder and
// template labels, their layout on the paper, and the label dialog as the
// list and record windows and the lookup edits reach it.
#include "framework/LabelSheet.h"
#include "framework/LabelText.h"
#include "framework/SystemPrinters.h"
#include "framework/VxLookDlg.h"
#include "framework/VxLookUp.h"
#include "framework/uPrintDlg.h"
#include "framework/uLabelDlg.h"

#include "TestRegister.h"
#include "testsupport/PdfPrinters.h"
#include "core/tests/LookupFixture.h"
#include "report/Fonts.h"
#include "report/Output.h"
#include "report/PdfFile.h"
#include "sys/Registry.h"
#include "sys/testing/TestDialogs.h"

#include <QAction>
#include <QApplication>
#include <QTabWidget>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QTemporaryDir>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

using zv::db::TableDataSet;
using zv::sys::DialogButton;
using zv::sys::TestDialogs;

// ---------------------------------------------------------------- geometry

TEST(LabelSheet, SizesColumnsRowsAndPlaces)
{
    // Each case gives a label type and paper and the geometry expected in millimetres. On roll
    // paper the single place is the label itself, turned landscape. On an A4 sheet the places are
    // the label's size and touch each other. For type 0 the first place is at (16, 4.5) and the
    // last at 16 + 89 = 105 across and 4.5 + 7 × 36 = 256.5 down, which ends at 292.5, inside the
    // 297 of the paper.
    const struct {
        int type;
        TLabelPaper paper;
        double paperWidth, paperHeight;
        bool landscape;
        int columns, rows;
        QRectF first, last;   // the first and the last place of a page
    } cases[] = {
        {0, TLabelPaper::Roll, 89, 36, true, 1, 1, {0, 0, 89, 36}, {0, 0, 89, 36}},
        {1, TLabelPaper::Roll, 101, 54, true, 1, 1, {0, 0, 101, 54}, {0, 0, 101, 54}},
        {2, TLabelPaper::Roll, 190, 38, true, 1, 1, {0, 0, 190, 38}, {0, 0, 190, 38}},
        {3, TLabelPaper::Roll, 190, 59, true, 1, 1, {0, 0, 190, 59}, {0, 0, 190, 59}},
        {0, TLabelPaper::A4Sheet, 210, 297, false, 2, 8, {16, 4.5, 89, 36}, {105, 256.5, 89, 36}},
        {1, TLabelPaper::A4Sheet, 210, 297, false, 2, 5, {4, 13.5, 101, 54}, {105, 229.5, 101, 54}},
        {2, TLabelPaper::A4Sheet, 210, 297, false, 1, 7, {10, 15.5, 190, 38}, {10, 243.5, 190, 38}},
        {3, TLabelPaper::A4Sheet, 210, 297, false, 1, 4, {10, 30.5, 190, 59}, {10, 207.5, 190, 59}},
        // No type chosen: the first address label.
        {-1, TLabelPaper::A4Sheet, 210, 297, false, 2, 8, {16, 4.5, 89, 36}, {105, 256.5, 89, 36}},
    };
    for (const auto& c : cases) {
        // The trace names the type and the paper so that a failure shows which of the nine cases
        // broke.
        SCOPED_TRACE(std::to_string(c.type) + (c.paper == TLabelPaper::Roll ? " rull" : " A4"));
        const TLabelSheet s = LabelSheet(LabelTypeAt(c.type), c.paper);
        EXPECT_EQ(s.paperWidth, c.paperWidth);
        EXPECT_EQ(s.paperHeight, c.paperHeight);
        EXPECT_EQ(s.landscape, c.landscape);
        EXPECT_EQ(s.columns, c.columns);
        EXPECT_EQ(s.rows, c.rows);
        // place(0) and place(perSheet() - 1) are the two ends of a page, so checking both ties the
        // rows and columns to the expected positions.
        EXPECT_EQ(s.place(0), c.first);
        EXPECT_EQ(s.place(s.perSheet() - 1), c.last);
        // Every place lies on the paper inside the margin.
        const QRectF last = s.place(s.perSheet() - 1);
        // The last place has the greatest left and top of the page in every case above, so its
        // right and bottom edges are the ones that could pass the paper's edge.
        EXPECT_LE(last.right(), s.paperWidth);
        EXPECT_LE(last.bottom(), s.paperHeight);
    }
    // The captions come in the order of the type numbers used above: two address labels, then two
    // folder labels.
    EXPECT_EQ(LabelTypeCaptions(), (QStringList{QStringLiteral("AdresseEtikett 1"), QStringLiteral("AdresseEtikett 2"),
                                                QStringLiteral("MappeEtikett 1"), QStringLiteral("MappeEtikett 2")}));
}

TEST(LabelSheet, StartPlaceFillsAPartlyUsedSheetThenGoesOn)
{
    // Type 0 on A4 has 16 places, numbered 0 to 15 by place() and 1 to 16 by the start place.
    const TLabelSheet a4 = LabelSheet(LabelTypeAt(0), TLabelPaper::A4Sheet);   // 2 x 8
    // The start is the 1-based place where the first label goes. Labels fill the sheet from there
    // on and then go on from place 0 of the next page. A start of 0, or one past the 16 places,
    // begins at place 0. For example, start 15 with 3 labels gives places 14 and 15 on page 0,
    // then place 0 on page 1.
    const struct {
        int count, start;
        std::vector<std::pair<int, int>> pagePlace;   // page, place on that page
    } cases[] = {
        {3, 1, {{0, 0}, {0, 1}, {0, 2}}},
        {3, 15, {{0, 14}, {0, 15}, {1, 0}}},   // the last two places, then a new sheet
        {1, 16, {{0, 15}}},
        {2, 0, {{0, 0}, {0, 1}}},              // outside the sheet: from the start
        {2, 17, {{0, 0}, {0, 1}}},
    };
    for (const auto& c : cases) {
        // LabelPlaces gives one place per label, with its page and the rectangle on that page.
        const std::vector<TLabelPlace> places = LabelPlaces(a4, c.count, c.start);
        ASSERT_EQ(places.size(), c.pagePlace.size()) << c.start;
        for (size_t i = 0; i < places.size(); ++i) {
            EXPECT_EQ(places[i].page, c.pagePlace[i].first) << c.start << " " << i;
            // The rectangle is compared with a4.place(), so a later page reuses the same
            // rectangles as the first.
            EXPECT_EQ(places[i].rect, a4.place(c.pagePlace[i].second)) << c.start << " " << i;
        }
    }
    // On the roll each label is a page of its own.
    const std::vector<TLabelPlace> roll = LabelPlaces(LabelSheet(LabelTypeAt(0), TLabelPaper::Roll), 3, 5);
    // A start place of 5 does not move the roll's pages: the three labels land on pages 0, 1 and
    // 2.
    ASSERT_EQ(roll.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(roll[size_t(i)].page, i);
}

// ---------------------------------------------------------------- label text

std::string Describe(const TLabel& label)
{
    // Each line is written as its text, a slash and its point size, then "b", "i" and "u" for its
    // flags. The family is added only when it is not Arial, and every line ends with a bar, so a
    // bold 16-point Arial line reads "Berg/16b|".
    std::string s;
    for (const TLabelLine& l : label)
        s += l.text.toStdString() + "/" + std::to_string(int(l.size)) + (l.bold ? "b" : "") + (l.italic ? "i" : "")
             + (l.underline ? "u" : "") + (l.family == QLatin1String("Arial") ? "" : "/" + l.family.toStdString()) + "|";
    return s;
}

TEST(LabelText, AddressAndFolderLabelsByType)
{
    // The name holds two lines split by CR LF, and the address ends in a space. The expected
    // labels show the name as two label lines and the address trimmed.
    TAddresseeLabel a;
    a.labelName = QStringLiteral("Kari Nordmann\r\nc/o Berg");
    a.address = QStringLiteral("Storgata 1 ");
    a.postnr = QStringLiteral("0150");
    a.poststed = QStringLiteral("OSLO");
    a.bransje = QStringLiteral("12");
    a.bransjeText = QStringLiteral("Bakeri");
    a.rekv = QStringLiteral("A100");
    a.telefon = QStringLiteral("22 33 44 55");
    // Types 0 and 1 are address labels with a bold name, the street line and a bold 18-point
    // postal line; type 1 sets the name in 18 instead of 16. Types 2 and 3 are folder labels: they
    // leave out the street and add the trade and a "Rekv:"/"Tlf:" line. Type -1 prints like type
    // 0.
    const struct {
        int type;
        const char* label;
    } cases[] = {
        {0, "Kari Nordmann/16b|c/o Berg/16b|Storgata 1/16|0150 OSLO/18b|"},
        {1, "Kari Nordmann/18b|c/o Berg/18b|Storgata 1/16|0150 OSLO/18b|"},
        {-1, "Kari Nordmann/16b|c/o Berg/16b|Storgata 1/16|0150 OSLO/18b|"},
        {2, "Kari Nordmann/14|c/o Berg/14|0150 OSLO/16|12 Bakeri/14|Rekv: A100      Tlf: 22 33 44 55/14|"},
        {3, "Kari Nordmann/16|c/o Berg/16|0150 OSLO/16|12 Bakeri/14|Rekv: A100      Tlf: 22 33 44 55/14|"},
    };
    for (const auto& c : cases) EXPECT_EQ(Describe(AddresseeLabel(c.type, a)), c.label) << c.type;
    // A trade without text shows its code alone.
    a.bransjeText.clear();
    // On a type 2 label with a two-line name, index 3 is the trade line: two name lines, then the
    // postal line, then the trade.
    EXPECT_EQ(AddresseeLabel(2, a)[3].text, QStringLiteral("12"));
}

TEST(LabelText, TemplateLinesTakeTagsExpressionsAndLiterals)
{
    // The evaluator knows only two expressions. Any other text returns nullopt, and the expected
    // results show that text printed as it stands.
    const auto evaluate = [](const QString& text) -> std::optional<QString> {
        if (text == QLatin1String("NAVN")) return QStringLiteral("Berg <&> Sønn");
        if (text == QLatin1String("TRIM(POSTNR)+' '+POSTSTED")) return QStringLiteral("0150 OSLO");
        return std::nullopt;
    };
    QStringList complaints;
    const auto complain = [&](const QString& t) { complaints << t; };
    // Lines start as Arial 10 and plain. {FONT}, {SIZE} and {STYLE} are matched without regard to
    // case and may stand before or after the text. A value that is not valid keeps the default and
    // sends one complaint that begins with a space. An unclosed tag stays in the text.
    const struct {
        const char* line;
        const char* label;
        const char* complaint;
    } cases[] = {
        {"{FONT Arial}{SIZE 12}{STYLE BOLD}NAVN", "Berg <&> Sønn/12b|", ""},
        {"{font Times New Roman}{size 9}{style italic underline}Hilsen", "Hilsen/9iu/Times New Roman|", ""},
        {"TRIM(POSTNR)+' '+POSTSTED{STYLE Bold}", "0150 OSLO/10b|", ""},
        {"Med vennlig hilsen", "Med vennlig hilsen/10|", ""},
        {"", "/10|", ""},
        {"{SIZE stor}NAVN", "Berg <&> Sønn/10|", " stor er ikke en gyldig fontstørrelse!"},
        {"{STYLE FET}NAVN", "Berg <&> Sønn/10|", " FET er ikke en gyldig fontstil!"},
        {"{FONT IngenSlikSkrift}NAVN", "Berg <&> Sønn/10|", " IngenSlikSkrift er ikke en gyldig font!"},
        {"{SIZE 12 NAVN", "{SIZE 12 NAVN/10|", ""},   // an unclosed tag is text
    };
    for (const auto& c : cases) {
        complaints.clear();
        // Each case passes one template line, so the label holds exactly one line.
        EXPECT_EQ(Describe(FillFromTemplate({QString::fromUtf8(c.line)}, evaluate, complain)), c.label) << c.line;
        // Complaints are joined with nothing between them, so an empty result means none was made.
        EXPECT_EQ(complaints.join(QString()).toStdString(), c.complaint) << c.line;
    }
}

// A lookup edit whose form names no label lines labels what it finds: its
// key in bold and the lines of its result label, each an expression of the
// find table (lines with a field the table lacks are left out).
TEST(LabelText, ALookupEditsOwnLabelLinesFollowItsKeyAndResultLabel)
{
    // These are the find table's fields. BRANSJE and KOMMUNENR are not among them, which is why
    // the fifth case loses its second part.
    const QStringList fields = {"KODE", "TEKST", "NAVN", "NAVN2", "ADRESSE", "POSTNR", "STED", "VIRID"};
    // A bare field name is valid. Anything else is valid only when every ALLTRIM(name) in it names
    // a known field and the expression begins with ALLTRIM( or a quote.
    const auto valid = [&](const QString& expression) {
        static const QRegularExpression names(QStringLiteral("ALLTRIM\\((\\w+)\\)"));
        if (fields.contains(expression)) return true;
        for (auto m = names.globalMatch(expression); m.hasNext();)
            if (!fields.contains(m.next().captured(1))) return false;
        return expression.startsWith(QLatin1String("ALLTRIM(")) || expression.startsWith(QLatin1Char('"'));
    };
    const QString bold = QStringLiteral("{FONT Arial}{SIZE 12}{STYLE BOLD}");
    const QString plain = QStringLiteral("{FONT Arial}{SIZE 12}");
    // The expected result starts with an empty line, then the key in bold, then one plain line for
    // each '#'-separated part of the evaluation string. A part's '+' pieces are joined with a
    // space inside ALLTRIM, and <text> becomes a quoted literal. A part equal to the key, in any
    // case, is left out. With no key and no valid part the list is empty.
    const struct {
        const char* key;
        const char* eval;
        QStringList lines;
    } cases[] = {
        {"KODE", "TEKST", {"", bold + "KODE", plain + "ALLTRIM(TEKST)"}},
        {"VIRID", "NAVN+NAVN2#ADRESSE#POSTNR+STED",
         {"", bold + "VIRID", plain + "ALLTRIM(ALLTRIM(NAVN) + \" \" + ALLTRIM(NAVN2))", plain + "ALLTRIM(ADRESSE)",
          plain + "ALLTRIM(ALLTRIM(POSTNR) + \" \" + ALLTRIM(STED))"}},
        {"VIRID", "virid", {"", bold + "VIRID"}},                            // the key once
        {"KODE", "<Kode: >+TEKST", {"", bold + "KODE", plain + "ALLTRIM(\"Kode: \" + \" \" + ALLTRIM(TEKST))"}},
        {"KODE", "TEKST#BRANSJE+\"/\"+KOMMUNENR", {"", bold + "KODE", plain + "ALLTRIM(TEKST)"}},   // no such fields
        {"", "BRANSJE", {}},                                                   // nothing left to print
    };
    for (const auto& c : cases)
        EXPECT_EQ(LookupLabelLines(QString::fromLatin1(c.key), QString::fromLatin1(c.eval), valid), c.lines)
            << c.key << " " << c.eval;
}

TEST(LabelText, TheTextBoxKeepsLinesAndFonts)
{
    // The three lines cover bold, italic and underline, two families and two sizes, so the round
    // trip must keep each of them.
    TLabel label(3);
    label[0] = {QStringLiteral("Berg"), QStringLiteral("Arial"), 16, true, false, false};
    label[1] = {QStringLiteral("Storgata 1"), QStringLiteral("Arial"), 16, false, true, false};
    label[2] = {QStringLiteral("0150 OSLO"), QStringLiteral("Times New Roman"), 18, true, false, true};
    QTextDocument doc;
    // The document's plain text has one paragraph per label line, as the next check shows.
    LabelToDocument(label, doc);
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("Berg\nStorgata 1\n0150 OSLO"));
    // Reading back gives a label equal to the one written, fonts and flags included, not only the
    // same text.
    EXPECT_EQ(LabelFromDocument(doc), label);
}

TEST(LabelText, LabelsAreLaidOutInsideTheirPlacesNeverCut)
{
    // Eight bold 18-point lines are too tall for an 89 × 36 place, and the ninth line is too wide
    // for it. Both force the layout to shrink the text.
    TLabel big;
    for (int i = 0; i < 8; ++i) big.push_back({QStringLiteral("Linje %1").arg(i), QStringLiteral("Arial"), 18, true});
    big.push_back({QStringLiteral("En svært lang linje som ikke får plass i bredden av en adresselapp"),
                   QStringLiteral("Arial"), 16});
    const TLabelSheet a4 = LabelSheet(LabelTypeAt(0), TLabelPaper::A4Sheet);
    // The third argument is the number of copies and the fourth the 1-based start place. Start 16
    // is the last place, so the second copy goes to a new sheet.
    const zv::report::Document doc = LabelDocument({big}, a4, 2, 16);
    ASSERT_EQ(doc.pages.size(), 2u);   // the last place of one sheet, the first of the next
    EXPECT_EQ(doc.page.paperWidth(), 210);
    EXPECT_EQ(doc.page.paperHeight(), 297);
    const struct {
        int page;
        QRectF place;
    } placed[] = {{0, a4.place(15)}, {1, a4.place(0)}};
    for (const auto& p : placed) {
        const auto& items = doc.pages[size_t(p.page)].items;
        // The layout makes one item for each label line, the over-long line included, so no line
        // is dropped.
        ASSERT_EQ(items.size(), big.size());
        for (const zv::report::Item& item : items) {
            // Every item lies inside its place, and its text width in millimetres fits its
            // rectangle within 0.01 mm, so shrinking keeps each line whole rather than cut.
            EXPECT_TRUE(p.place.contains(item.rect)) << item.text.toStdString();
            EXPECT_LE(zv::report::textWidthMm(item.font, item.text), item.rect.width() + 0.01) << item.text.toStdString();
        }
        EXPECT_LT(items.front().font.size, 18) << "made smaller to fit the height";
    }
    // Roll paper: the label's own size, turned onto the roll.
    const zv::report::Document roll = LabelDocument({big}, LabelSheet(LabelTypeAt(0), TLabelPaper::Roll), 3);
    EXPECT_EQ(roll.pages.size(), 3u);
    EXPECT_TRUE(roll.page.landscape);
    EXPECT_EQ(roll.page.paperWidth(), 89);
    EXPECT_EQ(roll.page.paperHeight(), 36);
}

// ---------------------------------------------------------------- the dialog

QString PdfText(const QString& file)
{
    // pdftotext writes to standard output ("-") and is given at most ten seconds. If it does not
    // run, the output is empty and the text checks that follow fail.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// An addressee register for the labels, and lists that name its addressees.
class Labels : public zv::lookuptest::LookupTest {
protected:
    void SetUp() override
    {
        // The rows go into the lookup tables before openLookup() so that the lookups see them.
        // NMK50 holds the trades, NMK52 the postal places and NMKADR the addressees.
        LookupTest::SetUp();
        // A100 has trade 12 and a telephone number, B200 has postnr 5003, which NMK52 turns into
        // BERGEN, and C300 has a second name line in NAVN2.
        appendRows("NMK50", {{{"T", "B"}, {"KODE", "12"}, {"TEKST", "Bakeri"}, {"TABID", "      1"}}});
        appendRows("NMK52", {{{"POSTNR", "0150"}, {"POSTSTED", "OSLO"}}, {{"POSTNR", "5003"}, {"POSTSTED", "BERGEN"}}});
        appendRows("NMKADR", {
            {{"REKV", "A100"}, {"VIRID", "     11"}, {"NAVN", "Berg & Sønn <AS>"}, {"ADRESSE", "Storgata 1"},
             {"POSTNR", "0150"}, {"BRANSJE", "12"}, {"TELEFON", "22334455"}},
            {{"REKV", "B200"}, {"VIRID", "     12"}, {"NAVN", "Nordmann, Kari"}, {"ADRESSE", "Bryggen 5"},
             {"POSTNR", "5003"}},
            {{"REKV", "C300"}, {"VIRID", "     13"}, {"NAVN", "Åsen bakeri"}, {"NAVN2", "avd. Sentrum"},
             {"ADRESSE", "Torget 2"}, {"POSTNR", "0150"}},
        });
        openLookup();
        // The register folder holds the tables the test windows open, among them HOST, TESTREG and
        // the K tables made below.
        regDir = makeFolder(QStringLiteral("reg"));
        testreg::Folder() = regDir;
        testreg::CreateTables(regDir);
        // Printing is caught here: each document and the name of its printer are kept instead of
        // being sent to a printer.
        SetLabelPrinterOutput([this](const zv::report::Document& doc, const QString& printer) {
            printed.push_back(doc);
            printers << printer;
        });
        // An empty runner brings back the dialog's own way of running, until a test sets one.
        SetLabelDialogRunner({});
    }
    void TearDown() override
    {
        // The output hook holds this fixture through its lambda, so it has to be cleared before
        // the fixture goes away. The runner and the PDF chooser are reset so that no test sees
        // another's hooks.
        SetLabelPrinterOutput({});
        SetLabelDialogRunner({});
        zv::report::SetPdfFileChooser({});
        LookupTest::TearDown();
    }

    // The texts of every page printed, one line a page.
    QStringList PrintedPages() const
    {
        // Each page of every printed document becomes one entry, with its texts joined by bars.
        QStringList pages;
        for (const zv::report::Document& doc : printed)
            for (int p = 0; p < int(doc.pages.size()); ++p) pages << doc.texts(p).join(QLatin1Char('|'));
        return pages;
    }

    // A list over the table HOST (REKV, TSNID, NAVN) with these addressees.
    void HostRows(std::initializer_list<const char*> rekvs)
    {
        // The records go straight into HOST.DBF in the register folder, one per REKV, with TSNID
        // counting 1, 2, 3 as text. Every other field is left blank.
        auto cursor = xb::Cursor::open(QDir(regDir).filePath(QStringLiteral("HOST.DBF")).toStdString());
        int i = 0;
        for (const char* rekv : rekvs) {
            xb::Record rec = cursor->table().blank();
            cursor->table().setValue(rec, cursor->table().schema().find("REKV"), xb::Value::chars(rekv));
            cursor->table().setValue(rec, cursor->table().schema().find("TSNID"),
                                     xb::Value::chars(std::to_string(++i)));
            cursor->append(rec);
        }
    }

    // There are two installed printers, Kontor-Laser as the default and one whose name the dialog
    // offers as a label printer.
    TFixedPrinters systemPrinters{{QStringLiteral("Kontor-Laser"), QStringLiteral("CoStar LabelWriter")},
                                  QStringLiteral("Kontor-Laser")};
    // The printers are declared first, so they are built before the scoped service that installs
    // them and are destroyed after it.
    zv::sys::ScopedService<TSystemPrinters> usePrinters{systemPrinters};
    QString regDir;
    std::vector<zv::report::Document> printed;
    QStringList printers;
};

TEST_F(Labels, TheLabelPrinterComesFromTheSettingsOrTheCostarQuestion)
{
    const QString kPrinters = QStringLiteral("Settings\\Printers");
    // A stored printer that is installed is used without a question. With nothing stored, or with
    // a stored printer that is not installed, the CoStar printer is offered: Yes takes it and No
    // keeps the default.
    const struct {
        const char* stored;
        std::optional<bool> yes;   // the answer to the CoStar question, when asked
        const char* selected;
        const char* notice;
    } cases[] = {
        {"Kontor-Laser", std::nullopt, "Kontor-Laser", ""},
        {"", true, "CoStar LabelWriter", ""},
        {"", false, "Kontor-Laser", ""},
        {"Borte", true, "CoStar LabelWriter", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        zv::sys::Registry::application().writeString(kPrinters, QStringLiteral("Label"), QString::fromUtf8(c.stored));
        TestDialogs dialogs;
        if (c.yes) dialogs.answer(*c.yes ? DialogButton::Yes : DialogButton::No);
        TfrmLabelDlg dlg;
        EXPECT_EQ(dlg.SelectedPrinter(), QString::fromUtf8(c.selected));
        // A question is expected exactly when the case gives an answer, so an unasked question or
        // an extra one both fail here.
        EXPECT_EQ(dialogs.texts().isEmpty(), !c.yes.has_value());
        if (c.yes) {
            EXPECT_EQ(dialogs.texts().front(),
                      QStringLiteral("Det er ikke angitt etikettskriver.\rVil du bruke: CoStar LabelWriter ?"));
        }
    }
    // Without a CoStar printer nothing is asked; a stored printer that is gone is said.
    TFixedPrinters plain{{QStringLiteral("Kontor-Laser")}, QStringLiteral("Kontor-Laser")};
    // With no CoStar printer installed there is nothing to offer, so the two checks below show the
    // plain fallback.
    zv::sys::ScopedService<TSystemPrinters> usePlain(plain);
    {
        zv::sys::Registry::application().writeString(kPrinters, QStringLiteral("Label"), QString());
        TestDialogs dialogs;
        TfrmLabelDlg dlg;
        EXPECT_EQ(dlg.SelectedPrinter(), QStringLiteral("Kontor-Laser"));
        EXPECT_TRUE(dialogs.texts().isEmpty());
        // The list holds the installed printers and ends with the "PDF-fil" entry.
        EXPECT_EQ(dlg.PrinterList(), (QStringList{QStringLiteral("Kontor-Laser"), QStringLiteral("PDF-fil")}));
    }
    // A stored printer that is gone, with no CoStar to offer, gives a notice naming both printers
    // and falls back to the default.
    zv::sys::Registry::application().writeString(kPrinters, QStringLiteral("Label"), QStringLiteral("Borte"));
    TestDialogs dialogs;
    TfrmLabelDlg dlg;
    EXPECT_EQ(dlg.SelectedPrinter(), QStringLiteral("Kontor-Laser"));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Skriveren \"Borte\" (etikettskriver) er ikke installert på "
                                                          "denne maskinen.\rUtskriften går til standardskriveren "
                                                          "\"Kontor-Laser\".")});
}

TEST_F(Labels, TheKeyFieldIsTheCustomerTheAddresseeOrTheInternalId)
{
    // A stored, installed label printer keeps the dialog from asking anything while it binds.
    zv::sys::Registry::application().writeString(QStringLiteral("Settings\\Printers"), QStringLiteral("Label"),
                                                  QStringLiteral("CoStar LabelWriter"));
    // KUNDE is used when it holds a value, and an empty KUNDE falls back to REKV. VIRID is matched
    // with its leading spaces, as "     13" finds C300. The first line is the addressee's name
    // from NMKADR.
    const struct {
        const char* fields;
        std::map<std::string, std::string> row;
        const char* keyField;
        const char* firstLine;
    } cases[] = {
        {"KUNDE,C,6,0,REKV,C,6,0", {{"KUNDE", "B200"}, {"REKV", "A100"}}, "KUNDE", "Kari Nordmann"},
        {"KUNDE,C,6,0,REKV,C,6,0", {{"REKV", "A100"}}, "REKV", "Berg & Sønn <AS>"},
        {"VIRID,C,7,0,NAVN,C,10,0", {{"VIRID", "     13"}}, "VIRID", "Åsen bakeri"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyField);
        // Each case makes its own table, K1, K2 and K3, in the shared register folder.
        const QString name = QStringLiteral("K%1").arg(++n);
        testreg::CreateTable(regDir, qPrintable(name), c.fields, {});
        auto cursor = xb::Cursor::open(QDir(regDir).filePath(name + QStringLiteral(".DBF")).toStdString());
        xb::Record rec = cursor->table().blank();
        for (const auto& [f, v] : c.row)
            cursor->table().setValue(rec, cursor->table().schema().find(f), xb::Value::chars(v));
        cursor->append(rec);
        // The direct cursor is closed before the same file is opened through the data set.
        cursor.reset();
        std::unique_ptr<TableDataSet> t(testreg::OpenTable(nullptr, regDir, name, {}));
        t->first();
        zv::db::DataSource source(t.get());
        TfrmLabelDlg dlg;
        // Binding succeeds only when the table has an addressee field, as the last part of this
        // test shows.
        ASSERT_TRUE(dlg.BindDataSource(&source));
        EXPECT_EQ(dlg.KeyField(), QString::fromLatin1(c.keyField));
        ASSERT_FALSE(dlg.CurrentLabel().empty());
        EXPECT_EQ(dlg.CurrentLabel().front().text, QString::fromUtf8(c.firstLine));
    }
    // A table without any addressee field cannot have labels.
    std::unique_ptr<TableDataSet> t(testreg::OpenTable(nullptr, regDir, QStringLiteral("TESTREG"), {}));
    zv::db::DataSource source(t.get());
    TestDialogs dialogs;
    TfrmLabelDlg dlg;
    EXPECT_FALSE(dlg.BindDataSource(&source));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Det finnes ikke \"REKV\" eller \"VIRID\" i tabellen.")});
}

TEST_F(Labels, TheRecordWindowPrintsItsAddresseeAndTheDialogPrintsCopies)
{
    zv::sys::Registry::application().writeString(QStringLiteral("Settings\\Printers"), QStringLiteral("Label"),
                                                  QStringLiteral("CoStar LabelWriter"));
    // There are two A100 rows, so a hand edit can be carried across records of the same addressee.
    // ZZZ is in no register.
    HostRows({"A100", "A100", "B200", "ZZZ"});
    testreg::TfrmEdtTest edit(nullptr, QStringLiteral("HOST"), QStringLiteral("HREKV"));
    TableDataSet* t = edit.EditTable();
    t->first();   // A100
    // acLabelprint prints at once with the stored settings, while acLabelDlg opens the dialog.
    auto* print = edit.findChild<QAction*>(QStringLiteral("acLabelprint"));
    auto* setup = edit.findChild<QAction*>(QStringLiteral("acLabelDlg"));
    ASSERT_TRUE(print && setup);
    EXPECT_TRUE(print->isVisible());
    print->trigger();
    ASSERT_EQ(PrintedPages().size(), 1);
    // The default type 0 prints the name, the street and the postal line. A100 has no NAVN2, so
    // the name is a single line.
    EXPECT_EQ(PrintedPages()[0], QStringLiteral("Berg & Sønn <AS>|Storgata 1|0150 OSLO"));
    EXPECT_EQ(printers, QStringList{QStringLiteral("CoStar LabelWriter")});

    // The dialog: folder label, an edit by hand that survives a record of the
    // same addressee, three copies, and the dialog left on the first record.
    printed.clear();
    // The runner takes the place of the dialog's own run, and its return value is the dialog's
    // result.
    SetLabelDialogRunner([&](TfrmLabelDlgBase& dlg) {
        dlg.SetLabelType(2);
        // A folder label has no street line, so with a one-line name the trade comes at index 2.
        EXPECT_EQ(dlg.CurrentLabel()[2].text, QStringLiteral("12 Bakeri"));
        TLabel edited = dlg.CurrentLabel();
        edited[0].text = QStringLiteral("Berg & Sønn (rettet)");
        dlg.SetLabelText(edited);
        // The dialog is shown so that the key clicks below reach it. Shift+Right steps to the next
        // record.
        dlg.show();
        QTest::keyClick(&dlg, Qt::Key_Right, Qt::ShiftModifier);   // the second A100
        EXPECT_EQ(dlg.CurrentLabel()[0].text, QStringLiteral("Berg & Sønn (rettet)"));
        dlg.SetCopies(3);
        // bSkriv prints the three copies and leaves the dialog open, so the record walk goes on
        // afterwards.
        dlg.findChild<QPushButton*>(QStringLiteral("bSkriv"))->click();
        QTest::keyClick(&dlg, Qt::Key_Right, Qt::ShiftModifier);   // B200
        EXPECT_EQ(dlg.CurrentLabel()[0].text, QStringLiteral("Kari Nordmann"));
        {
            TestDialogs dialogs;
            QTest::keyClick(&dlg, Qt::Key_Right, Qt::ShiftModifier);   // ZZZ: no such addressee
            EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Adressaten finnes ikke !")});
        }
        return int(QDialog::Accepted);
    });
    setup->trigger();
    // Three pages carry the edited name: one for each copy, all from the single press of bSkriv.
    EXPECT_EQ(PrintedPages(), (QStringList(3, QStringLiteral("Berg & Sønn (rettet)|0150 OSLO|12 Bakeri|"
                                                             "Rekv: A100      Tlf: 22334455"))));
    // TSNID 1 tells the first A100 row from the second, which REKV alone cannot. The dialog has
    // stepped the table on, and the check shows it back on the first row.
    EXPECT_EQ(t->field(QStringLiteral("REKV")).asString().trimmed(), QStringLiteral("A100"));
    EXPECT_EQ(t->field(QStringLiteral("TSNID")).asString().trimmed(), QStringLiteral("1"));
}

TEST_F(Labels, MarkedAddresseesOfAListPrintInOneGoAndReadBackFromThePdf)
{
    auto reg = zv::sys::Registry::application();
    reg.writeString(QStringLiteral("Settings\\Printers"), QStringLiteral("Label"), QStringLiteral("CoStar LabelWriter"));
    // A4 paper puts both marked labels on one sheet instead of one roll page each.
    reg.writeString(QStringLiteral("Settings\\Printers"), QStringLiteral("LabelPaper"), QStringLiteral("A4"));
    HostRows({"A100", "B200", "C300"});
    testreg::TfrmBrwTest list(nullptr, QStringLiteral("HOST"), QStringLiteral("HREKV"));
    auto* print = list.findChild<QAction*>(QStringLiteral("acLabelprint"));
    ASSERT_NE(print, nullptr);
    EXPECT_TRUE(print->isVisible());
    EXPECT_EQ(print->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+E")));
    // The user marks the first and the last row with Ctrl+click.
    list.show();
    auto* grid = list.findChild<QTableView*>(QStringLiteral("dbgBrowse"));
    ASSERT_NE(grid, nullptr);
    // Ctrl+click marks a row without dropping the marks already made, so rows 0 and 2 end up
    // marked.
    for (int row : {0, 2})
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          grid->visualRect(grid->model()->index(row, 0)).center());
    ASSERT_EQ(list.Model()->markedCount(), 2);
    print->trigger();
    ASSERT_EQ(printed.size(), 1u) << "one print for every marked row";
    ASSERT_EQ(printed[0].pages.size(), 1u) << "one A4 sheet";

    // path() puts the file in the fixture's own folder.
    const QString file = path(QStringLiteral("etiketter.pdf"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(zv::report::toPdf(printed[0], {QStringLiteral("Etiketter"), QString()}));
    }
    const QString text = PdfText(file);
    for (const char* line : {"Berg & Sønn <AS>", "Storgata 1", "Åsen bakeri", "avd. Sentrum", "Torget 2", "0150 OSLO"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(line))) << line << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Kari Nordmann"))) << "not marked";
    // Two columns of the sheet: the two labels side by side.
    const QStringList lines = text.split(QLatin1Char('\n'));
    // Returns the index of the first layout line that holds the text, or -1 when none does.
    const auto lineOf = [&](const char* t) {
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].contains(QString::fromUtf8(t))) return i;
        return -1;
    };
    // pdftotext -layout keeps the page's rows, so the two names on one line means the labels stand
    // side by side.
    EXPECT_EQ(lineOf("Berg & Sønn"), lineOf("Åsen bakeri"));
}

TEST_F(Labels, ASheetIsUsedUpPrintAfterPrint)
{
    auto reg = zv::sys::Registry::application();
    // An ordinary printer with A4 paper takes sheets, so the start place applies.
    reg.writeString(QStringLiteral("Settings\\Printers"), QStringLiteral("Label"), QStringLiteral("Kontor-Laser"));
    reg.writeString(QStringLiteral("Settings\\Printers"), QStringLiteral("LabelPaper"), QStringLiteral("A4"));
    HostRows({"B200"});
    testreg::TfrmEdtTest edit(nullptr, QStringLiteral("HOST"), QStringLiteral("HREKV"));
    edit.EditTable()->first();
    SetLabelDialogRunner([&](TfrmLabelDlgBase& dlg) {
        EXPECT_EQ(dlg.Paper(), TLabelPaper::A4Sheet);
        dlg.SetStartPlace(15);   // two places left on a sheet of 2 x 8
        dlg.SetCopies(3);
        dlg.findChild<QPushButton*>(QStringLiteral("bSkriv"))->click();
        // Three labels from place 15 take places 14 and 15, then place 0 of page 1. The next free
        // place, counted from 1, is therefore 2.
        EXPECT_EQ(dlg.StartPlace(), 2) << "the next print goes on after the last label";
        return int(QDialog::Accepted);
    });
    edit.findChild<QAction*>(QStringLiteral("acLabelDlg"))->trigger();
    ASSERT_EQ(printed.size(), 1u);
    ASSERT_EQ(printed[0].pages.size(), 2u);
    const TLabelSheet a4 = LabelSheet(LabelTypeAt(0), TLabelPaper::A4Sheet);
    // Items come in label order, so the first item of page 0 belongs to the first label and the
    // last to the second. Each sits in its own place.
    EXPECT_TRUE(a4.place(14).contains(printed[0].pages[0].items.front().rect));
    EXPECT_TRUE(a4.place(15).contains(printed[0].pages[0].items.back().rect));
    EXPECT_TRUE(a4.place(0).contains(printed[0].pages[1].items.front().rect));
    EXPECT_EQ(printers, QStringList{QStringLiteral("Kontor-Laser")});
}

// Every label type, on the roll and on a sheet, through the printer path to
// printers of each kind: the label lies whole on the paper, nothing at its edge.
TEST_F(Labels, EveryLabelTypePrintsWholeOnEveryKindOfPrinter)
{
    // Clearing the capture sends the labels down the real printer path to the PDF printers.
    SetLabelPrinterOutput({});
    QTemporaryDir out;
    zv::test::PdfPrinters pdf(out.path());
    const zv::report::ScopedPrinters usePdf(pdf.shared());
    // The fixture's fixed list gives way here to the standard system printers, which the kinds'
    // names are selected against.
    zv::sys::ScopedService<TSystemPrinters> useThem{TSystemPrinters::standard()};
    HostRows({"C300"});   // a name of two lines
    testreg::TfrmEdtTest edit(nullptr, QStringLiteral("HOST"), QStringLiteral("HREKV"));
    edit.EditTable()->first();
    for (const zv::test::PrinterKind& kind : zv::test::printerKinds())
        for (int type = 0; type < int(LabelTypes().size()); ++type)
            for (TLabelPaper paper : {TLabelPaper::Roll, TLabelPaper::A4Sheet}) {
                const std::string what = kind.name.toStdString() + ", " + LabelTypeAt(type).caption +
                                         (paper == TLabelPaper::Roll ? ", rull" : ", ark");
                // The runner holds kind, type and paper by reference. That is enough, because
                // trigger() runs it before the loop moves on.
                SetLabelDialogRunner([&](TfrmLabelDlgBase& dlg) {
                    dlg.SetLabelType(type);
                    dlg.SetPaper(paper);
                    EXPECT_TRUE(dlg.SelectPrinter(kind.name));
                    dlg.findChild<QPushButton*>(QStringLiteral("bSkriv"))->click();
                    return int(QDialog::Accepted);
                });
                const size_t before = pdf.files().size();
                edit.findChild<QAction*>(QStringLiteral("acLabelDlg"))->trigger();
                // Each trigger must add exactly one file, so the file checked below is this
                // case's.
                ASSERT_EQ(pdf.files().size(), before + 1) << what;
                const std::vector<zv::test::PdfPage> pages = zv::test::pdfWords(pdf.files().back());
                ASSERT_EQ(pages.size(), 1u) << what;
                QStringList words;
                for (const zv::test::PdfWord& w : pages[0].words) {
                    // Word boxes may stand up to half a point past the page, to allow for rounding
                    // in the PDF reader.
                    EXPECT_TRUE(QRectF(QPointF(0, 0), pages[0].size).adjusted(-0.5, -0.5, 0.5, 0.5).contains(w.box))
                        << what << ": " << w.text.toStdString();
                    words << w.text;
                }
                for (const char* word : {"Åsen", "bakeri", "Sentrum", "OSLO"})
                    EXPECT_TRUE(words.contains(QString::fromUtf8(word))) << what << " lacks " << word;
                EXPECT_TRUE(zv::test::pagesInkedAtTheEdge(pdf.files().back()).empty()) << what;
            }
}

TEST_F(Labels, ThePdfEntryWritesTheLabelsToAFile)
{
    HostRows({"C300"});
    testreg::TfrmEdtTest edit(nullptr, QStringLiteral("HOST"), QStringLiteral("HREKV"));
    edit.EditTable()->first();
    const QString file = path(QStringLiteral("lapp.pdf"));
    // The chooser returns the fixed path, so no file dialog opens.
    zv::report::SetPdfFileChooser([&](const QString&) { return file; });
    SetLabelDialogRunner([&](TfrmLabelDlgBase& dlg) {
        dlg.SelectPrinter(TfrmLabelDlgBase::PdfFileEntry());
        dlg.findChild<QPushButton*>(QStringLiteral("bSkriver"))->click();   // the default from now on
        // bSkrivLukk prints and closes, and the runner hands the dialog's result back.
        dlg.findChild<QPushButton*>(QStringLiteral("bSkrivLukk"))->click();
        return dlg.result();
    });
    {
        TestDialogs dialogs;   // no stored printer, CoStar offered: No
        dialogs.answer(DialogButton::No);
        edit.findChild<QAction*>(QStringLiteral("acLabelDlg"))->trigger();
    }
    // Writing to the PDF entry goes around the printer output, so nothing is captured.
    EXPECT_TRUE(printed.empty());
    const QString text = PdfText(file);
    EXPECT_TRUE(text.contains(QStringLiteral("Åsen bakeri"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("0150 OSLO"))) << text.toStdString();
    // The label printer of the settings is left as it was for the reports.
    EXPECT_EQ(zv::sys::Registry::application().readString(QStringLiteral("Settings\\Printers"), QStringLiteral("Label")),
              QString());

    // Printed at once, the labels go to a file again without a question.
    QFile::remove(file);
    // No answer is queued: the print at once has to go to the file without a question.
    TestDialogs none;
    edit.findChild<QAction*>(QStringLiteral("acLabelprint"))->trigger();
    EXPECT_TRUE(PdfText(file).contains(QStringLiteral("Åsen bakeri")));
}

TEST_F(Labels, NoPrinterChosenAsksForOneAndPrintsNothing)
{
    // There are no printers and no default, so no label printer can be chosen.
    TFixedPrinters none{{}, {}};
    zv::sys::ScopedService<TSystemPrinters> useNone(none);
    HostRows({"A100"});
    testreg::TfrmEdtTest edit(nullptr, QStringLiteral("HOST"), QStringLiteral("HREKV"));
    edit.EditTable()->first();
    int shownOnPage = -1;
    // The runner notes the page the dialog opens on and cancels, so nothing is printed.
    SetLabelDialogRunner([&](TfrmLabelDlgBase& dlg) {
        shownOnPage = dlg.PageIndex();
        return int(QDialog::Rejected);
    });
    TestDialogs dialogs;
    edit.findChild<QAction*>(QStringLiteral("acLabelprint"))->trigger();
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Du har ikke valgt etikettskriver!\rTrykk OK for å velge skriver, og forsøk igjen!")});
    EXPECT_EQ(shownOnPage, 1) << "the dialog opens on the page \"Skriver\"";
    EXPECT_TRUE(printed.empty());
}

// A lookup edit on a record window offers "Etikett" in its find dialog even
// where its form names no label lines: the label shows the key and the text.
TEST_F(Labels, AnyLookupEditsFindDialogOffersALabelOfWhatItFinds)
{
    zv::sys::Registry::application().writeString(QStringLiteral("Settings\\Printers"), QStringLiteral("Label"),
                                                  QStringLiteral("CoStar LabelWriter"));
    QWidget window;
    // The window owns the edit, and the edit must be in a shown window to take focus and the key
    // press.
    auto* edit = new TVxLookUp(&window);
    // The find table is the postal table, with POSTNR as the key and POSTSTED as the evaluated
    // text. The form gives no label lines of its own.
    edit->FindTable = dmLookup->tbPost;
    edit->FindResultKey = QStringLiteral("POSTNR");
    edit->FindEvalString = QStringLiteral("POSTSTED");
    window.show();
    QStringList lines;
    bool offered = false;
    // RunDialog stands in for running the find dialog. It reads what was offered, finds 5003 and
    // presses Etikett.
    edit->RunDialog = [&](TfrmLookDlg& dlg) {
        lines = dlg.LabelLines;
        offered = dlg.Etikett1->isVisible();
        dlg.Search(QStringLiteral("5003"));
        SetLabelDialogRunner([&](TfrmLabelDlgBase& d) {
            d.findChild<QPushButton*>(QStringLiteral("bSkrivLukk"))->click();
            return d.result();
        });
        TestDialogs dialogs;
        dialogs.answer(DialogButton::No);   // this row only, through the label dialog
        dlg.Etikett1->trigger();
        return int(QDialog::Rejected);
    };
    edit->setFocus();
    // Alt+Down opens the lookup's find dialog.
    QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
    EXPECT_TRUE(offered);
    // Three lines: the empty first line, the bold key and the place name.
    EXPECT_EQ(lines.size(), 3);
    EXPECT_EQ(PrintedPages(), QStringList{QStringLiteral("5003|BERGEN")});
    // The first printed item is the key, in bold as its label line sets it.
    EXPECT_TRUE(printed.at(0).pages.at(0).items.at(0).font.bold);
}

TEST_F(Labels, TheLookupDialogPrintsItsLabelLinesForOneRowOrAll)
{
    zv::sys::Registry::application().writeString(QStringLiteral("Settings\\Printers"), QStringLiteral("Label"),
                                                  QStringLiteral("CoStar LabelWriter"));
    zv::db::TableDataSet& adr = *dmLookup->tAdr;
    // The NMKADR index puts A100, B200 and C300 in that order, which sets the order of the labels
    // for the whole list.
    adr.setIndexName(QStringLiteral("NMKADR"));
    TfrmLookDlg dlg(&adr, {});
    // Lines set by hand replace any the form would give: the name in bold at 14 points, then a
    // literal.
    dlg.LabelLines = QStringList{QStringLiteral("{SIZE 14}{STYLE BOLD}NAVN"), QStringLiteral("Hilsen")};
    adr.first();
    adr.next();   // B200
    {
        TestDialogs dialogs;
        // Yes prints one label for every row of the list without opening the label dialog.
        dialogs.answer(DialogButton::Yes);
        dlg.Etikett1->trigger();
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Vil du skrive ut etiketter for hele listen?")});
    }
    EXPECT_EQ(PrintedPages(), (QStringList{QStringLiteral("Berg & Sønn <AS>|Hilsen"), QStringLiteral("Nordmann, Kari|Hilsen"),
                                           QStringLiteral("Åsen bakeri|Hilsen")}));
    EXPECT_EQ(printed[0].pages[0].items[0].font.bold, true);
    EXPECT_EQ(adr.field(QStringLiteral("REKV")).asString().trimmed(), QStringLiteral("B200")) << "back on the row";

    printed.clear();
    // After No, only the current row goes through the label dialog, which prints and closes.
    SetLabelDialogRunner([&](TfrmLabelDlgBase& d) {
        d.findChild<QPushButton*>(QStringLiteral("bSkrivLukk"))->click();
        return d.result();
    });
    TestDialogs dialogs;
    dialogs.answer(DialogButton::No);
    dlg.Etikett1->trigger();
    EXPECT_EQ(PrintedPages(), QStringList{QStringLiteral("Nordmann, Kari|Hilsen")});
}

} // namespace

namespace {

// Pictures of the print dialog and the label dialog, and a sheet of labels as
// a PDF, for review: run with ZV_SCREENSHOT_DIR set (on a real or virtual
// display); skipped otherwise.
TEST_F(Labels, Screens)
{
    const QString out = qEnvironmentVariable("ZV_SCREENSHOT_DIR");
    // Without the folder the test is skipped, so an ordinary run writes no files.
    if (out.isEmpty()) GTEST_SKIP() << "ZV_SCREENSHOT_DIR not set";
    auto reg = zv::sys::Registry::application();
    reg.writeString(QStringLiteral("Settings\\Printers"), QStringLiteral("Common"), QStringLiteral("Kontor-Laser"));
    reg.writeString(QStringLiteral("Settings\\Printers"), QStringLiteral("Label"), QStringLiteral("CoStar LabelWriter"));
    {
        TfrmPrintDlg dlg;
        dlg.SetItemIndex(2);
        dlg.show();
        // Events are processed so that the dialog is laid out and painted before grab() takes its
        // picture.
        QApplication::processEvents();
        dlg.grab().save(QDir(out).filePath(QStringLiteral("print-dialog.png")));
    }
    HostRows({"A100", "B200", "C300", "A100", "B200"});
    testreg::TfrmBrwTest list(nullptr, QStringLiteral("HOST"), QStringLiteral("HREKV"));
    SetLabelDialogRunner([&](TfrmLabelDlgBase& dlg) {
        dlg.show();
        QApplication::processEvents();
        dlg.grab().save(QDir(out).filePath(QStringLiteral("label-dialog.png")));
        // Tab 1 is the printer page, the page "Skriver" that the dialog opens on when no printer
        // is set.
        dlg.findChild<QTabWidget*>()->setCurrentIndex(1);
        QApplication::processEvents();
        dlg.grab().save(QDir(out).filePath(QStringLiteral("label-printer.png")));
        return int(QDialog::Rejected);
    });
    list.findChild<QAction*>(QStringLiteral("acLabelDlg"))->trigger();
    // A sheet: five labels from the third place on.
    reg.writeString(QStringLiteral("Settings\\Printers"), QStringLiteral("LabelPaper"), QStringLiteral("A4"));
    // This dialog is bound to the list's table directly, without being run, to build the labels
    // for the sheet.
    TfrmLabelDlg dlg;
    zv::db::DataSource source(list.ListTable());
    ASSERT_TRUE(dlg.BindDataSource(&source));
    dlg.SetStartPlace(3);
    // One label for each bookmarked row, so the two repeated addressees give five labels.
    const std::vector<TLabel> labels = dlg.LabelsForRows(list.ListTable()->bookmarks());
    // One copy from place 3, so the five labels fill places 2 to 6 of the sheet.
    const zv::report::Document sheet = LabelDocument(labels, LabelSheet(LabelTypeAt(0), TLabelPaper::A4Sheet), 1, 3);
    QFile pdf(QDir(out).filePath(QStringLiteral("label-sheet.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.write(zv::report::toPdf(sheet, {QStringLiteral("Etiketter"), QString()}));
    pdf.close();
    // The fields are given in the order labelName, address, postnr, poststed, bransje,
    // bransjeText, rekv, telefon. The CR LF gives a name of two lines.
    TLabel folder = AddresseeLabel(3, {QStringLiteral("Åsen bakeri\r\navd. Sentrum"), QStringLiteral("Torget 2"),
                                       QStringLiteral("0150"), QStringLiteral("OSLO"), QStringLiteral("12"),
                                       QStringLiteral("Bakeri"), QStringLiteral("C300"), QStringLiteral("22334455")});
    QFile roll(QDir(out).filePath(QStringLiteral("label-roll.pdf")));
    ASSERT_TRUE(roll.open(QIODevice::WriteOnly));
    // Without copies or a start place the roll document holds the one folder label on a page of
    // its own.
    roll.write(zv::report::toPdf(LabelDocument({folder}, LabelSheet(LabelTypeAt(3), TLabelPaper::Roll)),
                                 {QStringLiteral("Etiketter"), QString()}));
}

} // namespace

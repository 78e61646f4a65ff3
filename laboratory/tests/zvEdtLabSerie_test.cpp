// The windows of laboratory series driven as a user drives them, on a copy
// of the demo folder: the list of series opened, a series created in its
// record window by typing and saved, a sample added with its analyses from
// the sampling place's set-up and its answers typed under their formats,
// the status moved through the approval dialog, a series copied, the reply
// letter saved as PDF; each result read back from the table file.
#include "SeriesFixture.h"

#include "laboratory/DBMaskEdit.h"
#include "laboratory/frAnalyse.h"
#include "laboratory/zvBrwLab.h"
#include "laboratory/zvBrwProver.h"
#include "laboratory/zvDlgBesvart.h"
#include "laboratory/zvDlgOppsett.h"
#include "laboratory/zvEdtLabSerie.h"
#include "laboratory/zvEdtProver.h"
#include "laboratory/zvdmEdtProver.h"

#include "framework/FormClassRegistry.h"
#include "framework/PrintLibraries.h"
#include "framework/VlxEdit.h"
#include "framework/VxDbLookUp.h"
#include "framework/VxLookUp.h"
#include "framework/uPrintDlg.h"

#include "db/TableDataSet.h"
#include "labtext/LabCodeFields.h"
#include "report/PdfFile.h"
#include "sys/testing/RecordingShell.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>

using zv::db::TableDataSet;
using zv::sys::DialogButton;

namespace {

// Fixture for the laboratory series windows, adding a lookup of one series row in table NMKJR by
// its journal number; journal numbers are compared as stored, right-aligned to four characters
// with leading spaces, as in " 107".
class SeriesWindows : public seriestest::SeriesListTest {
protected:
    // Returns the fields of the first NMKJR row whose JRNLNR matches, or an empty map when there
    // is none, so callers check empty() before reading fields with at().
    std::map<std::string, QString> series(const char* jrnlnr) const
    {
        return rowWhere(QStringLiteral("NMKJR"), "JRNLNR", QString::fromLatin1(jrnlnr)).value_or(std::map<std::string, QString>{});
    }

};

TEST_F(SeriesWindows, TheListShowsTheYearsSeriesButThoseFromOutsideAndTheLastIsCurrent)
{
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Laboratorieprøver"));
    // The list's dataset is read directly, so the expected counts and fields are those of the
    // table behind the list, not of what is painted.
    TableDataSet& t = *list->ListTable();
    // KBH's user record does not let her see series from outside (" 114").
    EXPECT_EQ(t.recordCount(), 13);
    // The current record after opening is the last one, " 113"; " 114" is the series from outside
    // that is hidden, so 113 is the highest visible number.
    EXPECT_EQ(t.field(QStringLiteral("JRNLNR")).asString(), QStringLiteral(" 113"));
    // The lab number is "20", the two-digit year yy and the padded journal number, e.g. "2024-
    // 113" when yy is "24".
    EXPECT_EQ(t.field(QStringLiteral("Labnr")).asString(), QStringLiteral("20") + yy + QStringLiteral("- 113"));
    EXPECT_EQ(t.field(QStringLiteral("Rekvirent")).asString(), QStringLiteral("Bakeriet på Torget AS"));
    // The samples of the current series, and its analyses on their tab.
    ASSERT_NE(list->SampleList(), nullptr);
    EXPECT_EQ(list->SampleList()->ListTable()->recordCount(), 1);
    // Page index 2 is the analyses tab; each entry reads code|name|unit|answer, joined by pipes.
    list->Pages()->setCurrentIndex(2);
    EXPECT_EQ(list->ShownAnalyses(),
              (QStringList{QStringLiteral("1401|Listeria monocytogenes|/25 g|Ikke påvist"),
                           QStringLiteral("1402|Salmonella|/25 g|Ikke påvist"),
                           QStringLiteral("1104|Kimtall 22 °C|/ml|For mange til å telle")}));
    // A finished series shows its samples from the year's table.
    ASSERT_TRUE(t.locate({QStringLiteral("JRNLNR")}, {QStringLiteral(" 112")}));
    // Moving to another series needs the samples page chosen and UpdateRelations called before the
    // sample list is read again.
    list->Pages()->setCurrentIndex(1);
    list->UpdateRelations();
    EXPECT_EQ(list->SampleList()->ListTable()->recordCount(), 2);
    // Series 112 is finished, so its samples come from the year table NMK20 followed by yy,
    // matched without regard to case.
    EXPECT_TRUE(list->SampleList()->ListTable()->tableName().contains(QStringLiteral("NMK20") + yy, Qt::CaseInsensitive));
    EXPECT_EQ(list->SampleCaption(), QStringLiteral("1 (1) Drikkevann")) << "the last row, a second set-up";
}

TEST_F(SeriesWindows, ANewSeriesIsTypedTakesItsDefaultsAndIsNumberedWhenSaved)
{
    // Inserting from the list opens the record window, which is reached afterwards through the
    // list's EditForm.
    trigger(list, "DataSetInsert1");
    auto* w = qobject_cast<TfrmEdtLabSerie*>(list->EditForm.data());
    ASSERT_NE(w, nullptr);
    // The window is made active so that focus changes and typed keys below reach its editors.
    ShowActive(w);
    // Saved without a sampling place: what is missing is said.
    trigger(w, "DataSetPost1");
    // Saving an empty record is refused, and the single message names each required field,
    // separated by carriage returns.
    EXPECT_EQ(dialogs->texts().value(0), QStringLiteral("Du må minst fylle ut:\r- Leverandør \r- Type fakturering\r"
                                                         "- Type svarbrev\r- Mottaksdato\r- Analysedato"));
    // Cleared so that the failure message on the later ASSERT shows only texts from the second
    // save.
    dialogs->clear();
    // The sampling place typed and left: its defaults and the office's.
    TypeAndLeave(child<TVxDbLookUp>(w, "edRekv"), QStringLiteral("vv1001"));
    TypeAndLeave(child<QLineEdit>(w, "dbeOrdre"), QStringLiteral("VV-3001"), Qt::Key_Return);
    trigger(w, "DataSetPost1");
    // The new series is numbered one past the highest existing one, " 114" from outside, giving "
    // 115".
    const auto row = series(" 115");
    ASSERT_FALSE(row.empty()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(row.at("REKV"), QStringLiteral("VV1001"));
    // PAAR holds the same two-digit year yy used in the lab number.
    EXPECT_EQ(row.at("PAAR"), yy);
    EXPECT_EQ(row.at("BESVART"), QStringLiteral("U"));
    EXPECT_EQ(row.at("FAKTURA"), QStringLiteral("F"));
    EXPECT_FALSE(row.at("SVARBREV").trimmed().isEmpty());
    // These values were never typed, so they can only come from the place's and the office's
    // defaults; TATTAV is the user the tests run as.
    EXPECT_EQ(row.at("GJELDER"), QStringLiteral("R"));
    EXPECT_EQ(row.at("PROSEDYRE"), QStringLiteral("E"));
    EXPECT_EQ(row.at("TATTAV"), QStringLiteral("KBH"));
    EXPECT_EQ(row.at("ORDRE").trimmed(), QStringLiteral("VV-3001"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Labserie - [") + yy + QStringLiteral("/115]"));
    EXPECT_EQ(w->SeriesText(), yy + QStringLiteral("/115"));
    EXPECT_EQ(w->StatusText(), QStringLiteral("Under arbeid"));
    // Panel 0 of the status bar shows the series key PK_SERIE, panel 2 the status in words.
    EXPECT_EQ(w->StatusBarText(0), QStringLiteral("Serie: ") + row.at("PK_SERIE"));
    EXPECT_EQ(w->StatusBarText(2), QStringLiteral("Under arbeid"));
}

TEST_F(SeriesWindows, ASampleGetsItsPlacesSetUpAndItsAnswersAsTyped)
{
    TfrmEdtLabSerie* w = openSeries(" 106");
    ASSERT_NE(w, nullptr);
    TfrmBrwProver* samples = w->SampleList();
    ASSERT_NE(samples, nullptr);
    // Series 106 starts with two samples; after the save the list is expected to hold three.
    EXPECT_EQ(samples->ListTable()->recordCount(), 2);
    trigger(samples, "DataSetInsert1");
    auto* s = qobject_cast<TfrmEdtProver*>(samples->EditForm.data());
    ASSERT_NE(s, nullptr);
    ShowActive(s);
    // The water works takes its own samples: the place brings material,
    // set-up and the set-up's analyses.
    TypeAndLeave(child<TVxDbLookUp>(s, "edSted"), QStringLiteral("01"));
    // VxDbLookUp2 is the set-up lookup; leaving it with Tab accepts the set-up the place filled in
    // and loads its analysis rows.
    QTest::keyClick(child<TVxDbLookUp>(s, "VxDbLookUp2"), Qt::Key_Tab);
    // Four rows, addressed by their number 11 to 14, which match the fields AN11/SV11 to AN14/SV14
    // of the sample row.
    ASSERT_EQ(s->AnalysisRows().size(), 4);
    EXPECT_EQ(s->AnalysisRow(11)->AnalysisText(), QStringLiteral("Koliforme bakterier /100 ml"));
    // The answers, typed row by row; Return and Tab go on to the next row.
    // pH takes two places before its point: "125" typed goes on past it.
    const struct {
        const char* typed;
        Qt::Key leave;
    } answers[] = {{"0", Qt::Key_Return}, {"0", Qt::Key_Tab}, {"12+3", Qt::Key_Return}, {"125", Qt::Key_Tab}};
    // Typing begins in the answer editor of row 11; each later answer goes to whatever editor has
    // focus after the previous Return or Tab.
    s->AnalysisRow(11)->edSvar->setFocus();
    for (const auto& a : answers) {
        QWidget* focused = QApplication::focusWidget();
        // Asserting a mask editor has focus stops the loop as soon as Return or Tab fails to move
        // on to the next answer.
        ASSERT_NE(qobject_cast<TDBMaskEdit*>(focused), nullptr);
        QTest::keyClicks(focused, QString::fromLatin1(a.typed));
        QTest::keyClick(focused, a.leave);
    }
    // Row 13's answer "12+3" is shown in its info as 12000, that is 12 followed by three more
    // places.
    EXPECT_EQ(s->AnalysisRow(13)->InfoText(), QStringLiteral("12000"));
    trigger(s, "DataSetPost1");
    const auto row = *rowWhere(QStringLiteral("NMK21"), "PK_PROVE", s->Module()->tNmkAar->field(QStringLiteral("PK_PROVE")).asString());
    EXPECT_EQ(row.at("JRNLNR"), QStringLiteral(" 106"));
    // The third sample after the two already in the series, right-aligned to three characters.
    EXPECT_EQ(row.at("PRVNR"), QStringLiteral("  3"));
    EXPECT_EQ(row.at("STED"), QStringLiteral("01"));
    // Material and set-up were not typed; they come from the place "01", the material padded to
    // six characters.
    EXPECT_EQ(row.at("MATERIALE"), QStringLiteral("DV    "));
    EXPECT_EQ(row.at("GJELDER"), QStringLiteral("01"));
    // Answers are stored padded to five characters: "12+3" as "12+3 " and pH "125" as "12.5 ";
    // AN15 stays four spaces because the set-up has only four analyses.
    const std::pair<const char*, const char*> stored[] = {{"AN11", "1101"}, {"SV11", "0    "}, {"SV12", "0    "},
                                                          {"AN13", "1104"}, {"SV13", "12+3 "}, {"AN14", "1203"},
                                                          {"SV14", "12.5 "}, {"AN15", "    "}};
    for (const auto& [field, value] : stored)
        EXPECT_EQ(row.at(field), QString::fromLatin1(value)) << field;
    EXPECT_EQ(samples->ListTable()->recordCount(), 3);
}

TEST_F(SeriesWindows, TheTimeASampleWasTakenIsCheckedWhenItIsLeft)
{
    TfrmEdtLabSerie* w = openSeries(" 107");
    ASSERT_NE(w, nullptr);
    // Opens the sample row that is current in the series' sample list.
    w->SampleList()->OpenRow();
    auto* s = qobject_cast<TfrmEdtProver*>(w->SampleList()->EditForm.data());
    ASSERT_NE(s, nullptr);
    ShowActive(s);
    auto* time = child<QLineEdit>(s, "DBMaskEdit1");
    time->setFocus();
    time->selectAll();
    // 25:00 is past the last hour of a day, so leaving the field brings up the message with the
    // typed value after a carriage return.
    QTest::keyClicks(time, QStringLiteral("25:00"));
    QTest::keyClick(time, Qt::Key_Tab);
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Det er ikke mer enn 24 timer i døgnet!\r25:00")});
    // A short wait lets queued events run before checking that focus was put back on the time
    // field.
    QTest::qWait(20);
    EXPECT_EQ(QApplication::focusWidget(), time);
    time->selectAll();
    QTest::keyClicks(time, QStringLiteral("7:05"));
    // "7:05" is accepted and stored with a leading zero as "07:05".
    QTest::keyClick(time, Qt::Key_Return);
    trigger(s, "DataSetPost1");
    // The sample row the window holds (the series has two: a second set-up).
    const QString key = s->Module()->tNmkAar->field(QStringLiteral("PK_PROVE")).asString();
    EXPECT_EQ(rowWhere(QStringLiteral("NMK21"), "PK_PROVE", key)->at("TATTKL"), QStringLiteral("07:05"));
}

TEST_F(SeriesWindows, TheStatusMovesThroughTheApprovalOfTheCaseOfficers)
{
    // Every answer given: "Besvart" at once, signed by the officers typed.
    TfrmEdtLabSerie* w = openSeries(" 107");
    ASSERT_NE(w, nullptr);
    // RunApproval replaces running the approval dialog; the lambda fills in two officer codes in
    // lower case and presses OK, returning the dialog's result to the window.
    w->RunApproval = [](TfrmDlgBesvart& dlg) {
        dlg.show();
        QTest::keyClicks(dlg.Officer(0), QStringLiteral("asl"));
        QTest::keyClicks(dlg.Officer(1), QStringLiteral("kbh"));
        dlg.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
        return dlg.result();
    };
    trigger(w, "acStatus");
    auto row = series(" 107");
    EXPECT_EQ(row.at("BESVART"), QStringLiteral("B"));
    // The officer codes are stored in upper case; the unused third slot SAKSBEH2 stays three
    // spaces.
    EXPECT_EQ(row.at("SAKSBEH"), QStringLiteral("ASL"));
    EXPECT_EQ(row.at("SAKSBEH1"), QStringLiteral("KBH"));
    EXPECT_EQ(row.at("SAKSBEH2"), QStringLiteral("   "));
    // The answer date is stored as yyyyMMdd, while the status text shows it as dd.MM.yyyy after
    // "Besvart ".
    EXPECT_EQ(row.at("SVARDATO"), QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
    EXPECT_EQ(w->StatusText(), QStringLiteral("Besvart ") + QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
    EXPECT_TRUE(dialogs->texts().isEmpty());

    // Back to work after the question; the answer date goes.
    dialogs->answer(DialogButton::Yes);
    trigger(w, "acStatus");
    row = series(" 107");
    EXPECT_EQ(row.at("BESVART"), QStringLiteral("U"));
    EXPECT_EQ(row.at("SVARDATO"), QString());
    EXPECT_EQ(dialogs->texts(),
              QStringList{QStringLiteral("Denne serien har status BESVART. Vil du endre status til UBESVART?")});

    // An approval that names nobody who works here changes nothing.
    w->RunApproval = [](TfrmDlgBesvart& dlg) {
        dlg.show();
        QTest::keyClicks(dlg.Officer(0), QStringLiteral("xyz"));
        dlg.findChild<QPushButton*>(QStringLiteral("BitBtn1"))->click();
        // OK with an unknown code leaves the dialog not accepted; Cancel then closes it, and its
        // non-accepted result leaves the status as "U".
        EXPECT_FALSE(dlg.result() == QDialog::Accepted);
        dlg.findChild<QPushButton*>(QStringLiteral("BitBtn2"))->click();
        return dlg.result();
    };
    dialogs->clear();
    trigger(w, "acStatus");
    EXPECT_EQ(series(" 107").at("BESVART"), QStringLiteral("U"));
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Finner ingen saksbehandler med koden XYZ.")});
    w->close();

    // Answers missing: a temporary answer when the user wants one.
    w = openSeries(" 106");
    ASSERT_NE(w, nullptr);
    // The approval is accepted without showing the dialog, so only the question about unanswered
    // analyses is raised, and Yes makes the status "M".
    w->RunApproval = [](TfrmDlgBesvart&) { return int(QDialog::Accepted); };
    dialogs->clear();
    dialogs->answer(DialogButton::Yes);
    trigger(w, "acStatus");
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral(
                                    "Det finnes ubesvarte analyser på denne serien. Vil du ha midlertidig svar?")});
    EXPECT_EQ(series(" 106").at("BESVART"), QStringLiteral("M"));
    w->close();

    // A finished series is the transfer's: no status change.
    w = openSeries(" 112");
    ASSERT_NE(w, nullptr);
    // For a finished series the status action is disabled, so it cannot be triggered from this
    // window.
    EXPECT_FALSE(w->findChild<QAction*>(QStringLiteral("acStatus"))->isEnabled());
}

TEST_F(SeriesWindows, ACopyOfASeriesIsANewSeriesWithItsSamplesWithoutTheirAnswers)
{
    TfrmEdtLabSerie* w = openSeries(" 108");
    ASSERT_NE(w, nullptr);
    // Yes answers the copy's confirmation question; the copy takes the next free journal number, "
    // 115".
    dialogs->answer(DialogButton::Yes);
    trigger(w, "acGenerate");
    const auto copy = series(" 115");
    ASSERT_FALSE(copy.empty());
    EXPECT_EQ(copy.at("REKV"), QStringLiteral("100101"));
    EXPECT_EQ(copy.at("BESVART"), QStringLiteral("U"));
    EXPECT_EQ(copy.at("SVARDATO"), QString());
    // PDATO of the copy is the current date in yyyyMMdd, not the source's.
    EXPECT_EQ(copy.at("PDATO"), QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
    int samples = 0;
    // The copy is in work, so its samples are looked for in NMK21, and each must keep its analysis
    // code but have no answer.
    for (const auto& r : tableRows(QStringLiteral("NMK21"))) {
        if (r.at("JRNLNR") != QLatin1String(" 115"))
            continue;
        ++samples;
        EXPECT_FALSE(r.at("AN11").trimmed().isEmpty());
        EXPECT_TRUE(r.at("SV11").trimmed().isEmpty()) << "a copy is not analysed yet";
    }
    EXPECT_EQ(samples, 2);
    // The window's sample list still holds two rows after the copy.
    EXPECT_EQ(w->SampleList()->ListTable()->recordCount(), 2);
}

TEST_F(SeriesWindows, TheReplyLetterIsPrintedAndSavedAsPdf)
{
    TfrmEdtLabSerie* w = openSeries(" 101");
    ASSERT_NE(w, nullptr);
    // A value no list index can have, so the check below fails if the print dialog runner is never
    // called.
    int destination = -9;
    SetPrintDialogRunner([&](TfrmPrintDlg& dlg) {
        // The preselected index is recorded before index 0 is chosen, so the check below sees what
        // the dialog offered.
        destination = dlg.ItemIndex();
        dlg.SetItemIndex(0);   // "F&il"
        return int(QDialog::Accepted);
    });
    const QString file = path(QStringLiteral("svarbrev.pdf"));
    int asked = 0;
    QString suggested;
    // The chooser counts its calls, records the suggested name and always returns the test's own
    // path.
    zv::report::SetPdfFileChooser([&](const QString& name) {
        ++asked;
        suggested = name;
        return file;
    });
    trigger(w, "acSvabrev");
    EXPECT_EQ(destination, 2) << "the common printer comes preselected";
    EXPECT_EQ(asked, 1) << "asked once where the letter goes";
    // The suggested name ends in "Svarbrev ", the year yy, an underscore, the journal number
    // without padding and ".pdf", e.g. "Svarbrev 24_101.pdf".
    EXPECT_TRUE(suggested.endsWith(QStringLiteral("Svarbrev ") + yy + QStringLiteral("_101.pdf"))) << suggested.toStdString();
    QFile pdf(file);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly)) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    // Only the first four bytes are checked; a PDF file begins with "%PDF".
    EXPECT_TRUE(pdf.read(4).startsWith("%PDF"));
}

// "Svarbrev", "Skriv ut" (the work sheet) and "Etiketter: Skriv ut" of the
// series window, each saved as PDF through "F&il": the second set-up of a
// sample is on the letter and the sheet of a series in work (107) and of a
// transferred one (112), and the labels of the transferred series carry its
// sample.
TEST_F(SeriesWindows, LetterSheetAndLabelsOfASeriesCarryEverySetUpFromTheTableItsSamplesAreIn)
{
    // Every print in this test goes to file, and the chooser ignores the suggested name, so each
    // output overwrites the same file.
    SetPrintDialogRunner([](TfrmPrintDlg& dlg) {
        dlg.SetItemIndex(0);   // "F&il"
        return int(QDialog::Accepted);
    });
    const QString file = path(QStringLiteral("utskrift.pdf"));
    zv::report::SetPdfFileChooser([&](const QString&) { return file; });
    // Removes the file first so a PDF left from an earlier print cannot pass for this one;
    // pdftotext with "-layout" writes the text to standard output ("-"), waiting up to 20 seconds.
    auto printed = [&](QWidget* w, const char* action) {
        QFile::remove(file);
        trigger(w, action);
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
        EXPECT_TRUE(p.waitForFinished(20000));
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    // Series 107 is in work, with its samples in NMK21, and 112 is transferred, with its samples
    // in the year table, so both sources are covered.
    for (const char* jrnlnr : {" 107", " 112"}) {
        SCOPED_TRACE(jrnlnr);
        TfrmEdtLabSerie* w = openSeries(jrnlnr);
        ASSERT_NE(w, nullptr);
        // The series number as printed, e.g. "24/107" when yy is "24"; a label of sample 1 reads
        // that followed by "-1".
        const QString number = yy + QLatin1Char('/') + QString::fromLatin1(jrnlnr).trimmed();
        const QString letter = printed(w, "acSvabrev");
        const QString sheet = printed(w, "acPrint");
        const QString labels = printed(w, "acLabelprint");
        // The letter and the work sheet must each carry analyses from both set-ups of the sample,
        // with their answers.
        for (const QString& text : {letter, sheet})
            for (const char* t : {"Koliforme bakterier", "Jern", "35", "Mangan", "<2"})
                EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << t << "\n" << text.toStdString();
        EXPECT_TRUE(sheet.contains(QStringLiteral("Arbeidsskjema"))) << sheet.toStdString();
        EXPECT_TRUE(labels.contains(number + QStringLiteral("-1"))) << labels.toStdString();
        // The sample list's "Skriv ut" prints the same labels.
        ASSERT_NE(w->SampleList(), nullptr);
        const QString fromList = printed(w->SampleList(), "acPrint");
        EXPECT_TRUE(fromList.contains(number + QStringLiteral("-1"))) << fromList.toStdString();
        // No message may appear during any of the four prints of a series.
        EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
        w->close();
    }
}

TEST_F(SeriesWindows, ASeriesOfAProjectIsRegisteredLikeItsLastOneWithItsSamplesUnanswered)
{
    trigger(list, "DataSetInsert1");
    auto* w = qobject_cast<TfrmEdtLabSerie*>(list->EditForm.data());
    ASSERT_NE(w, nullptr);
    ShowActive(w);
    // The place must be filled before the project, since the series saved below keeps REKV
    // "VV1001".
    TypeAndLeave(child<TVxDbLookUp>(w, "edRekv"), QStringLiteral("VV1001"));
    // The project's last series is " 114" (from outside, in food samples);
    // the user is told the number the new series gets, not the source's.
    dialogs->answer(DialogButton::Yes);
    // The Yes queued above answers the question that leaving the project field raises.
    TypeAndLeave(child<TVxDbLookUp>(w, "edProsjekt"), QStringLiteral("DV") + yy);
    // The second text tells the number the new series gets, 115, which is one past the project's
    // last series, 114.
    EXPECT_EQ(dialogs->texts(), (QStringList{QStringLiteral("Vil du registrere som tidligere prosjekter?"),
                                             QStringLiteral("Registreres som serie ") + yy + QStringLiteral("/115")}));
    const auto row = series(" 115");
    ASSERT_FALSE(row.empty());
    EXPECT_EQ(row.at("REKV"), QStringLiteral("VV1001"));
    EXPECT_EQ(row.at("GJELDER"), QStringLiteral("E")) << "the earlier series' kind";
    EXPECT_EQ(row.at("FAKTURA"), QStringLiteral("E"));
    // The sample copied from the project's last series keeps its analysis but not its answer or
    // reference, and is dated today.
    const auto sample = rowWhere(QStringLiteral("NMK21"), "JRNLNR", QStringLiteral(" 115"));
    ASSERT_TRUE(sample.has_value());
    EXPECT_EQ(sample->at("AN11"), QStringLiteral("1401"));
    EXPECT_TRUE(sample->at("SV11").trimmed().isEmpty());
    EXPECT_TRUE(sample->at("REFERANSE").trimmed().isEmpty());
    EXPECT_EQ(sample->at("TATTDATO"), QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
}

TEST_F(SeriesWindows, ASampleIsCopiedWithItsSetUpRowsAndGetsAFurtherSetUp)
{
    TfrmEdtLabSerie* w = openSeries(" 112");   // finished: its samples are in the year's table
    ASSERT_NE(w, nullptr);
    TfrmBrwProver* samples = w->SampleList();
    // Series 112 holds sample 1 twice, with PARNR 0 and 1, one row per set-up.
    ASSERT_EQ(samples->ListTable()->recordCount(), 2);
    samples->ListTable()->first();
    samples->OpenRow();
    auto* s = qobject_cast<TfrmEdtProver*>(samples->EditForm.data());
    ASSERT_NE(s, nullptr);
    ShowActive(s);
    // Two copies of sample 1 with both of its set-up rows.
    dialogs->answerInput(QStringLiteral("2"));
    trigger(s, "acGenerate");
    std::vector<QString> copies;
    for (const auto& r : tableRows(QStringLiteral("NMK20") + yy))
        if (r.at("JRNLNR") == QLatin1String(" 112"))
            copies.push_back(r.at("PRVNR") + QLatin1Char('/') + r.at("PARNR") + QLatin1Char('/') + r.at("AN11") + QLatin1Char('/')
                             + r.at("SV11").trimmed());
    // Two copies of sample 1 become samples 2 and 3, each with both set-up rows, PARNR 0 and 1,
    // their analysis codes kept and their answers left empty.
    EXPECT_EQ(copies, (std::vector<QString>{QStringLiteral("  1/0/1101/0"), QStringLiteral("  1/1/1301/35"),
                                            QStringLiteral("  2/0/1101/"), QStringLiteral("  2/1/1301/"),
                                            QStringLiteral("  3/0/1101/"), QStringLiteral("  3/1/1301/")}));
    // A number of copies that is no number is refused.
    dialogs->clear();
    // "to" is not a number; the refusal is expected as the second recorded text.
    dialogs->answerInput(QStringLiteral("to"));
    trigger(s, "acGenerate");
    EXPECT_EQ(dialogs->texts().value(1), QStringLiteral("Du må angi et riktig antall prøver!"));

    // A further set-up for the sample shown: a row of its own with the set-up's analyses.
    ASSERT_TRUE(s->EditTable()->locate({QStringLiteral("PRVNR"), QStringLiteral("PARNR")},
                                       {QStringLiteral("  3"), QStringLiteral("0")}));
    const QString prvnr = s->EditTable()->field(QStringLiteral("PRVNR")).asString();
    dialogs->clear();
    // Yes answers the question whether the sample should have more than one set-up.
    dialogs->answer(DialogButton::Yes);
    // RunSetupDialog replaces running the set-up dialog: it chooses "05", checks the three
    // analyses listed for it and accepts.
    s->RunSetupDialog = [](TfrmDlgOppsett& dlg) {
        EXPECT_TRUE(dlg.Choose(QStringLiteral("05")));
        EXPECT_EQ(dlg.ListedAnalyses(), (QStringList{QStringLiteral("1101 Koliforme bakterier"),
                                                     QStringLiteral("1102 E. coli"), QStringLiteral("1201 Farge")}));
        return int(QDialog::Accepted);
    };
    trigger(s, "acOppsett");
    EXPECT_EQ(s->AnalysisRows().size(), 3);
    trigger(s, "DataSetPost1");
    bool added = false;
    for (const auto& r : tableRows(QStringLiteral("NMK20") + yy))
        if (r.at("JRNLNR") == QLatin1String(" 112") && r.at("PRVNR") == prvnr && r.at("PARNR") == QLatin1String("2")) {
            added = true;
            EXPECT_EQ(r.at("GJELDER"), QStringLiteral("05"));
            EXPECT_EQ(r.at("AN13"), QStringLiteral("1201"));
        }
    EXPECT_TRUE(added);
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Vil du ha mer enn ett oppsett?")});
}

TEST_F(SeriesWindows, AnotherSetUpReplacesTheAnalysesAndTheirAnswersWhenTheUserSaysSo)
{
    TfrmEdtLabSerie* w = openSeries(" 109");
    ASSERT_NE(w, nullptr);
    w->SampleList()->ListTable()->first();
    w->SampleList()->OpenRow();
    auto* s = qobject_cast<TfrmEdtProver*>(w->SampleList()->EditForm.data());
    ASSERT_NE(s, nullptr);
    ShowActive(s);
    // Series 109's first sample starts with three analysis rows, and set-up 05 also has three.
    ASSERT_EQ(s->AnalysisRows().size(), 3);
    auto* setup = child<TVxDbLookUp>(s, "VxDbLookUp2");
    setup->setFocus();
    setup->selectAll();
    // Yes answers the question whether the set-up in use should be overwritten.
    dialogs->answer(DialogButton::Yes);
    QTest::keyClicks(setup, QStringLiteral("05"));
    QTest::keyClick(setup, Qt::Key_Tab);
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Vil du skrive over gjeldende oppsett?")});
    ASSERT_EQ(s->AnalysisRows().size(), 3);
    trigger(s, "DataSetPost1");
    const auto row = *rowWhere(QStringLiteral("NMK21"), "PK_PROVE", s->EditTable()->field(QStringLiteral("PK_PROVE")).asString());
    // AN11 to AN13 now hold the three codes of set-up 05 in order: 1101, 1102, 1201.
    EXPECT_EQ(row.at("AN11") + row.at("AN12") + row.at("AN13"), QStringLiteral("110111021201"));
    EXPECT_TRUE(row.at("SV11").trimmed().isEmpty()) << "the earlier analysis' answer goes with it";
}

TEST_F(SeriesWindows, ThePricesOfTheAnalysesAreRaisedAndLogged)
{
    // Two priced analyses: 1101 at 30 kr, 1102 at 9 kr.
    {
        // The code table is opened by hand and kept in this block, so the dataset is gone before
        // acPrice runs on the same table.
        zv::db::TableDataSet codes;
        codes.setDatabaseName(dataDir);
        codes.setTableName(QStringLiteral("NMK50"));
        codes.setIndexName(QStringLiteral("NMK50"));
        codes.open();
        for (const auto& [kode, price] : {std::pair{"1101  ", 30}, {"1102  ", 9}}) {
            // Codes are keyed by "E" followed by the code padded to six characters.
            ASSERT_TRUE(codes.findKey(QStringLiteral("E") + QString::fromLatin1(kode), true));
            // The price is set through TAnalysisCode and written back as its PLSU text, so only
            // the price part of PLSU is changed.
            TAnalysisCode code(codes.field(QStringLiteral("PLSU")).asString(), QString());
            code.SetPrice(price);
            codes.edit();
            codes.field(QStringLiteral("PLSU")).setValue(code.Plsu());
            codes.post();
        }
    }
    zv::sys::RecordingShell recorded;
    // The percentage, 5, and the Yes to the confirmation are queued before the price action runs.
    dialogs->answerInput(QStringLiteral("5"));
    dialogs->answer(DialogButton::Yes);
    trigger(list, "acPrice");
    const auto coliforms = rowWhere(QStringLiteral("NMK50"), "KODE", QStringLiteral("1101  "));
    ASSERT_TRUE(coliforms.has_value());
    // 30 raised by 5% is 31.5 and is expected as 32; 9 raised by 5% is 9.45 and is expected to
    // stay 9.
    EXPECT_EQ(TAnalysisCode(coliforms->at("PLSU"), QString()).Price(), 32);
    QFile log(QDir(localDir).filePath(QStringLiteral("priser.txt")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("Rapport - prisjustering 5% "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Endret pris: 1101 Koliforme bakterier /100 ml fra 30 til 32")))
        << text.toStdString();
    // A code whose price does not change is still logged, as "fra 9 til 9".
    EXPECT_TRUE(text.contains(QStringLiteral("Endret pris: 1102 E. coli /100 ml fra 9 til 9"))) << text.toStdString();
    // Exactly one entry is expected in the recording shell's opened list after the price run.
    EXPECT_EQ(recorded.opened.size(), 1u);

    // A percentage that is no whole number is refused at once.
    dialogs->clear();
    // "2,5" is not a whole number; the refusal, quoting the input, is expected as the second
    // recorded text.
    dialogs->answerInput(QStringLiteral("2,5"));
    trigger(list, "acPrice");
    EXPECT_EQ(dialogs->texts().value(1), QStringLiteral("Prosentvis prisøkning må være et helt tall: 2,5"));
}

// Pictures to look at by hand (ZV_SHOT_DIR): the list, the series window of
// a series in work and the answers of one of its samples being typed.
TEST_F(SeriesWindows, DISABLED_PicturesOfTheSeriesWindows)
{
    // Google Test skips tests prefixed DISABLED_ unless they are asked for; this one also needs
    // ZV_SHOT_DIR set to a folder for the pictures.
    const QString dir = qEnvironmentVariable("ZV_SHOT_DIR");
    ASSERT_FALSE(dir.isEmpty());
    host->resize(1300, 760);
    ASSERT_TRUE(list->ListTable()->locate({QStringLiteral("JRNLNR")}, {QStringLiteral(" 106")}));
    list->UpdateRelations();
    // The waits let the windows paint before they are grabbed.
    QTest::qWait(600);
    host->grab().save(dir + QStringLiteral("/series-list.png"));
    TfrmEdtLabSerie* w = openSeries(" 106");
    ASSERT_NE(w, nullptr);
    QTest::qWait(600);
    w->grab().save(dir + QStringLiteral("/series-window.png"));
    w->SampleList()->ListTable()->last();
    w->SampleList()->OpenRow();
    auto* s = qobject_cast<TfrmEdtProver*>(w->SampleList()->EditForm.data());
    ASSERT_NE(s, nullptr);
    ShowActive(s);
    // Row 12 gets "0" and Return, and "7+2" is typed into the next answer so the picture shows
    // typing in progress.
    s->AnalysisRow(12)->edSvar->setFocus();
    QTest::keyClicks(s->AnalysisRow(12)->edSvar, QStringLiteral("0"));
    QTest::keyClick(s->AnalysisRow(12)->edSvar, Qt::Key_Return);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7+2"));
    QTest::qWait(600);
    s->grab().save(dir + QStringLiteral("/sample-answers.png"));
    // The sample edit is cancelled so the typed answers are not saved.
    s->EditTable()->cancel();
    // ZV_SHOT_WAIT, in milliseconds, keeps the windows open for looking at after the pictures are
    // taken.
    if (qEnvironmentVariableIsSet("ZV_SHOT_WAIT"))
        QTest::qWait(qEnvironmentVariableIntValue("ZV_SHOT_WAIT"));
}

} // namespace

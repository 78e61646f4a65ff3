// What belongs together in a series sample stays together, typed into the
// sample window ("Labprøver") of a series on a copy of the demo folder: a
// set-up picked in its dialog fills the analyses as a typed one does; "Ny
// analyse" adds the code chosen and nothing else; a change dropped with
// "Avbryt" takes its analysis rows with it; answers keep every digit typed
// and the "<" or ">" in front of a number. Every stored row is read back
// from the table file.
#include "SeriesFixture.h"

#include "laboratory/DBMaskEdit.h"
#include "laboratory/frAnalyse.h"
#include "laboratory/zvBrwLab.h"
#include "laboratory/zvBrwProver.h"
#include "laboratory/zvDlgOppsett.h"
#include "laboratory/zvEdtLabSerie.h"
#include "laboratory/zvEdtProver.h"
#include "laboratory/zvdmEdtProver.h"

#include "framework/VxDbLookUp.h"
#include "framework/VxLookDlg.h"

#include "db/TableDataSet.h"
#include "xbase/Cursor.h"

#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

using zv::sys::DialogButton;

namespace {

class SampleEntries : public seriestest::SeriesListTest {
protected:
    // "Ny" in the series' sample list: the new sample's window, active.
    TfrmEdtProver* newSample(const char* jrnlnr)
    {
        TfrmEdtLabSerie* w = openSeries(jrnlnr);
        if (!w || !w->SampleList())
            return nullptr;
        w->SampleList()->findChild<QAction*>(QStringLiteral("DataSetInsert1"))->trigger();
        auto* s = qobject_cast<TfrmEdtProver*>(w->SampleList()->EditForm.data());
        if (s)
            ShowActive(s);
        return s;
    }

    // The series' first sample in its window, active.
    TfrmEdtProver* firstSample(const char* jrnlnr)
    {
        TfrmEdtLabSerie* w = openSeries(jrnlnr);
        if (!w || !w->SampleList())
            return nullptr;
        w->SampleList()->ListTable()->first();
        w->SampleList()->OpenRow();
        auto* s = qobject_cast<TfrmEdtProver*>(w->SampleList()->EditForm.data());
        if (s)
            ShowActive(s);
        return s;
    }

    static QStringList rowCodes(TfrmEdtProver& s)
    {
        QStringList codes;
        for (TfrAnalyse* row : s.AnalysisRows())
            codes << row->edAnalyse->text().trimmed();
        return codes;
    }

    // PRONR of each first row of series `jrnlnr`'s samples in work, as the
    // byte stored, by the sample's number.
    std::map<int, int> storedSampleBytes(const char* jrnlnr) const
    {
        std::map<int, int> bytes;
        auto cursor = xb::Cursor::open(dataFile("NMK21.DBF"));
        xb::Table& t = cursor->table();
        t.setHideDeleted(true);
        const xb::Schema& schema = t.schema();
        for (bool ok = cursor->first(); ok; ok = cursor->next()) {
            const auto text = [&](const char* field) { return t.fieldValue(cursor->record(), schema.find(field)).str; };
            if (text("JRNLNR") != jrnlnr || text("PARNR") != "0")
                continue;
            const std::string pronr = text("PRONR");
            EXPECT_EQ(pronr.size(), 1u);
            bytes[std::stoi(text("PRVNR"))] = pronr.empty() ? -1 : int(uint8_t(pronr[0]));
        }
        return bytes;
    }

    std::map<std::string, QString> storedSample(TfrmEdtProver& s) const
    {
        return rowWhere(QStringLiteral("NMK21"), "PK_PROVE", s.EditTable()->field(QStringLiteral("PK_PROVE")).asString())
            .value_or(std::map<std::string, QString>{});
    }

};

TEST_F(SampleEntries, ASetUpPickedInItsDialogFillsTheAnalysesAsATypedOneDoes)
{
    QStringList typedCodes;
    for (const bool picked : {false, true}) {
        SCOPED_TRACE(picked ? "picked" : "typed");
        TfrmEdtProver* s = newSample(" 106");
        ASSERT_NE(s, nullptr);
        TypeAndLeave(child<TVxDbLookUp>(s, "edMateriale"), QStringLiteral("DV"));
        auto* setup = child<TVxDbLookUp>(s, "VxDbLookUp2");
        if (picked) {
            s->RunSetupDialog = [](TfrmDlgOppsett& dlg) {
                EXPECT_TRUE(dlg.Choose(QStringLiteral("01")));
                return int(QDialog::Accepted);
            };
            QTest::mouseClick(setup->Button(), Qt::LeftButton);
            // Filled at once, before the field is left.
            EXPECT_EQ(rowCodes(*s), typedCodes);
        } else {
            TypeAndLeave(setup, QStringLiteral("01"));
            typedCodes = rowCodes(*s);
            ASSERT_EQ(typedCodes.size(), 4);
        }
        trigger(s, "DataSetPost1");
        const auto row = storedSample(*s);
        ASSERT_FALSE(row.empty()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(row.at("GJELDER"), QStringLiteral("01"));
        EXPECT_EQ(row.at("AN11") + row.at("AN12") + row.at("AN13") + row.at("AN14"), typedCodes.join(QString()));
        s->close();
    }
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
}

// "Ny analyse": the code chosen in the analyses' find dialog (typed, then
// Return) is added to the sample; no record window of the code opens.
TEST_F(SampleEntries, NyAnalyseAddsTheChosenCodeAndOpensNoOtherWindow)
{
    TfrmEdtProver* s = firstSample(" 109");
    ASSERT_NE(s, nullptr);
    const QStringList before = rowCodes(*s);
    ASSERT_EQ(before.size(), 3);
    QStringList modals;
    QTimer answer;
    answer.setInterval(20);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (auto* dlg = qobject_cast<TfrmLookDlg*>(modal); dlg && !modals.contains(dlg->objectName())) {
            modals << dlg->objectName();
            QTest::keyClicks(dlg->edSok, QStringLiteral("9801"));
            QTest::keyClick(dlg->edSok, Qt::Key_Return);
            return;
        }
        // Anything else that opens is noted and closed.
        modals << modal->windowTitle();
        modal->close();
    });
    answer.start();
    trigger(s, "acNew");
    answer.stop();
    EXPECT_EQ(modals, QStringList{QStringLiteral("frmLookDlg")});
    EXPECT_EQ(rowCodes(*s), before + QStringList{QStringLiteral("9801")});
    trigger(s, "DataSetPost1");
    EXPECT_EQ(storedSample(*s).at("AN14"), QStringLiteral("9801"));
    // The code's own record keeps its text.
    const auto code = rowWhere(QStringLiteral("NMK50"), "KODE", QStringLiteral("9801  "));
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(code->at("TEKST").trimmed(), QStringLiteral("Intern kontrollprøve"));
}

// Another set-up typed over the sample's and taken with "Ja", then dropped
// with "Avbryt": the rows are the sample's own again, none without its code.
TEST_F(SampleEntries, AChangeDroppedWithAvbrytTakesItsAnalysisRowsWithIt)
{
    TfrmEdtProver* s = firstSample(" 109");
    ASSERT_NE(s, nullptr);
    const QStringList before = rowCodes(*s);
    ASSERT_EQ(before.size(), 3);
    auto* setup = child<TVxDbLookUp>(s, "VxDbLookUp2");
    setup->setFocus(Qt::OtherFocusReason);
    setup->selectAll();
    dialogs->answer(DialogButton::Yes);
    QTest::keyClicks(setup, QStringLiteral("01"));
    QTest::keyClick(setup, Qt::Key_Tab);
    ASSERT_EQ(rowCodes(*s).size(), 4);
    trigger(s, "DataSetCancel1");
    EXPECT_EQ(rowCodes(*s), before);
    for (TfrAnalyse* row : s->AnalysisRows())
        EXPECT_FALSE(row->edAnalyse->text().trimmed().isEmpty());
}

// Answers typed key by key into the rows of a sample at the water works'
// first place: coliforms counted "99+9" (row 13), pH "99.9" (row 14).
TEST_F(SampleEntries, AnswersTakeEveryDigitTypedAndKeepTheirBoundSign)
{
    TfrmEdtProver* s = newSample(" 106");
    ASSERT_NE(s, nullptr);
    TypeAndLeave(child<TVxDbLookUp>(s, "edSted"), QStringLiteral("01"));
    QTest::keyClick(child<TVxDbLookUp>(s, "VxDbLookUp2"), Qt::Key_Tab);
    ASSERT_EQ(s->AnalysisRows().size(), 4);
    trigger(s, "DataSetPost1");
    const struct {
        int row;
        const char* typed;
        const char* stored;   // nullptr: refused with a message, nothing stored
    } cases[] = {
        {13, "123", "12+3 "}, {14, "125", "12.5 "}, {14, "<0,5", "<0.5 "}, {14, ">9", ">9   "},
        {14, "7,4", "7.4  "}, {14, "<", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + " " + c.typed);
        dialogs->clear();
        TDBMaskEdit* answer = s->AnalysisRow(c.row)->edSvar;
        answer->setFocus(Qt::OtherFocusReason);
        answer->selectAll();
        QTest::keyClicks(answer, QString::fromLatin1(c.typed));
        trigger(s, "DataSetPost1");
        const QString field = QStringLiteral("SV") + QString::number(c.row);
        if (!c.stored) {
            EXPECT_TRUE(s->EditTable()->editing());
            EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("Svaret < passer ikke til formatet 99.9.")});
            EXPECT_EQ(QApplication::focusWidget(), answer);
            trigger(s, "DataSetCancel1");
            continue;
        }
        EXPECT_EQ(storedSample(*s).at(field.toStdString()), QString::fromLatin1(c.stored));
        EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    }
}

// A series takes samples as long as the one byte of PRONR (the number + 47)
// holds the number: past sample 80 too, made by "Generere" and by "Ny" by
// hand; a batch that would pass the last number is refused whole, before
// any copy is made, and so is a sample made by hand past it.
TEST_F(SampleEntries, ASeriesHoldsEverySampleItsNumberByteAllowsAndSaysWhereItEnds)
{
    TfrmEdtLabSerie* w = openSeries(" 110");
    ASSERT_NE(w, nullptr);
    TfrmBrwProver* samples = w->SampleList();
    ASSERT_NE(samples, nullptr);
    ASSERT_EQ(storedSampleBytes(" 110").size(), 1u);
    auto generate = [&](int times) {
        samples->ListTable()->first();
        samples->OpenRow();
        auto* s = qobject_cast<TfrmEdtProver*>(samples->EditForm.data());
        ASSERT_NE(s, nullptr);
        ShowActive(s);
        dialogs->answerInput(QString::number(times));
        trigger(s, "acGenerate");
        s->close();
    };
    auto byHand = [&] {
        samples->findChild<QAction*>(QStringLiteral("DataSetInsert1"))->trigger();
        auto* s = qobject_cast<TfrmEdtProver*>(samples->EditForm.data());
        ASSERT_NE(s, nullptr);
        ShowActive(s);
        TypeAndLeave(child<TVxDbLookUp>(s, "edMateriale"), QStringLiteral("DV"));
        trigger(s, "DataSetPost1");
        if (s->EditTable()->editing())
            trigger(s, "DataSetCancel1");
        s->close();
    };
    generate(78);                        // samples 2 to 79
    for (int n = 80; n <= 82; ++n)       // by hand across 81, whose byte is 128
        byHand();
    generate(118);                       // 83 to 200
    std::map<int, int> bytes = storedSampleBytes(" 110");
    ASSERT_EQ(bytes.size(), 200u) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    for (const auto& [number, byte] : bytes)
        EXPECT_EQ(byte, number + 47) << "sample " << number;
    EXPECT_EQ(bytes.rbegin()->first, 200);
    for (const QString& text : dialogs->texts())
        EXPECT_FALSE(text.contains(QStringLiteral("kan ikke lagres"))) << text.toStdString();

    // Nine more would pass sample 208: refused whole.
    dialogs->clear();
    generate(9);
    EXPECT_EQ(dialogs->texts().value(1),
              QStringLiteral("En serie kan ha høyst 208 prøver. Serien har prøve 200 som siste, og det er plass til 8 "
                             "til, ikke 9.\rIngen prøver er laget. Legg de nye prøvene i en ny serie."));
    EXPECT_EQ(storedSampleBytes(" 110").size(), 200u);
    // Eight fit, the last on byte 255.
    dialogs->clear();
    generate(8);
    bytes = storedSampleBytes(" 110");
    ASSERT_EQ(bytes.size(), 208u) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(bytes.at(208), 255);
    // By hand past the last number: refused at Lagre, nothing stored.
    dialogs->clear();
    byHand();
    EXPECT_EQ(dialogs->texts().value(0),
              QStringLiteral("En serie kan ha høyst 208 prøver. Serien har prøve 208 som siste.\rIngen prøver er "
                             "laget. Legg de nye prøvene i en ny serie."));
    EXPECT_EQ(storedSampleBytes(" 110").size(), 208u);
}

// A set-up chosen for a sample that has analyses already adds the ones it
// lacks; those it has keep their place and answers.
TEST_F(SampleEntries, ASetUpOnASampleWithAnalysesAddsOnlyThoseItLacks)
{
    TfrmEdtProver* s = firstSample(" 103");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(rowCodes(*s), (QStringList{QStringLiteral("1102"), QStringLiteral("1103"), QStringLiteral("1104")}));
    auto* setup = child<TVxDbLookUp>(s, "VxDbLookUp2");
    setup->setFocus(Qt::OtherFocusReason);
    setup->selectAll();
    QTest::keyClicks(setup, QStringLiteral("03"));
    QTest::keyClick(setup, Qt::Key_Tab);
    EXPECT_EQ(rowCodes(*s), (QStringList{QStringLiteral("1102"), QStringLiteral("1103"), QStringLiteral("1104"),
                                         QStringLiteral("1203")}));
    trigger(s, "DataSetPost1");
    const auto row = storedSample(*s);
    ASSERT_FALSE(row.empty()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(row.at("GJELDER"), QStringLiteral("03"));
    EXPECT_EQ(row.at("AN11") + row.at("AN12") + row.at("AN13") + row.at("AN14"), QStringLiteral("1102110311041203"));
    EXPECT_EQ(row.at("AN15").trimmed(), QString());
    EXPECT_EQ(row.at("SV11"), QStringLiteral("<1   "));
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
}

// Slett on a sample takes every set-up row of it; Slett on a further
// set-up row takes that row only.
TEST_F(SampleEntries, DeletingASampleTakesItsFurtherSetUpRows)
{
    auto rowsOf = [&](const char* jrnlnr) {
        QStringList rows;
        for (const auto& r : tableRows(QStringLiteral("NMK21")))
            if (r.at("JRNLNR") == QLatin1String(jrnlnr))
                rows << r.at("PRVNR").trimmed() + QLatin1Char('/') + r.at("PARNR");
        rows.sort();
        return rows;
    };
    ASSERT_EQ(rowsOf(" 107"), (QStringList{QStringLiteral("1/0"), QStringLiteral("1/1")}));
    TfrmEdtLabSerie* w = openSeries(" 107");
    ASSERT_NE(w, nullptr);
    TfrmBrwProver* samples = w->SampleList();
    ASSERT_NE(samples, nullptr);
    // A copy with both rows, to delete its set-up row alone.
    samples->ListTable()->first();
    samples->OpenRow();
    auto* s = qobject_cast<TfrmEdtProver*>(samples->EditForm.data());
    ASSERT_NE(s, nullptr);
    ShowActive(s);
    dialogs->answerInput(QStringLiteral("1"));
    trigger(s, "acGenerate");
    s->close();
    ASSERT_EQ(rowsOf(" 107"), (QStringList{QStringLiteral("1/0"), QStringLiteral("1/1"), QStringLiteral("2/0"),
                                           QStringLiteral("2/1")}));
    samples->ListTable()->refresh();
    ASSERT_TRUE(samples->ListTable()->locate({QStringLiteral("PRVNR"), QStringLiteral("PARNR")},
                                             {QStringLiteral("  2"), QStringLiteral("1")}));
    dialogs->clear();
    dialogs->answer(DialogButton::Yes);
    trigger(samples, "DataSetDelete1");
    EXPECT_EQ(rowsOf(" 107"), (QStringList{QStringLiteral("1/0"), QStringLiteral("1/1"), QStringLiteral("2/0")}))
        << dialogs->texts().join(QLatin1Char('|')).toStdString();
    // The sample itself: its further set-up goes with it.
    samples->ListTable()->refresh();
    ASSERT_TRUE(samples->ListTable()->locate({QStringLiteral("PRVNR"), QStringLiteral("PARNR")},
                                             {QStringLiteral("  1"), QStringLiteral("0")}));
    dialogs->clear();
    dialogs->answer(DialogButton::Yes);
    trigger(samples, "DataSetDelete1");
    EXPECT_EQ(rowsOf(" 107"), QStringList{QStringLiteral("2/0")}) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(dialogs->texts().size(), 1) << dialogs->texts().join(QLatin1Char('|')).toStdString();
}

} // namespace

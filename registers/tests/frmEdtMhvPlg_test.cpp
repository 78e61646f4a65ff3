// The orders list and record window: open orders in red until they get a
// result date, the list's texts beside the record window's, the header and
// the record page.
#include "MhvWindows.h"

#include "registers/frmBrwMhvPlg.h"
#include "registers/frmEdtMhvPlg.h"

#include "framework/VlxEdit.h"

#include "db/GridModel.h"
#include "sys/testing/TestDialogs.h"

#include <QColor>
#include <QLabel>

using zv::sys::TestDialogs;

namespace {

// Fixture with two orders on inspection 11: order 7 has no result date, and order 8 has a result
// and a result date.
class OrderWindow : public zv::mhvtest::ListAndRecord<TfrmBrwMhvPlg, TfrmEdtMhvPlg> {
protected:
    void SetUp() override
    {
        ListAndRecord::SetUp();
        addPractice();
        appendRows("NMKMHT", {{{"TSNID", "     11"}, {"VIRID", "0100105"}, {"TSNDATO", "20260105"}, {"GJELDER", "B"},
                               {"SAKSBEH", "KBH"}}});
        appendRows("NMKMHP", {{{"PLGID", "      7"}, {"TSNID", "     11"}, {"GJELDER", "Temperaturlogg <kjøl>"},
                               {"VEDTAK", "P"}, {"MIDDEL", "S"}, {"FHVDATO", "20260110"}, {"FRIST", "20260301"}},
                              {{"PLGID", "      8"}, {"TSNID", "     11"}, {"GJELDER", "Skadedyr"}, {"VEDTAK", "M"},
                               {"RESULTAT", "E"}, {"RESDATO", "20260201"}}});
        openLookup();
        // Dialogs raised while the list opens go to this TestDialogs and end with SetUp.
        TestDialogs dialogs;
        openList();
    }

    // The colour of every cell of a row ("" for the view's own).
    QStringList rowColours(int row) const
    {
        QStringList out;
        for (int c = 0; c < list->Model()->columnCount(); ++c) {
            const QVariant v = list->Model()->data(list->Model()->index(row, c), Qt::ForegroundRole);
            out << (v.isValid() ? v.value<QColor>().name() : QString());
        }
        out.removeDuplicates();
        return out;
    }
    // Finds the column by its header title, taking the first match. When no column has the title,
    // the test fails and the result is empty.
    QString cell(int row, const char* title) const
    {
        for (int c = 0; c < list->Model()->columnCount(); ++c)
            if (list->Model()->headerData(c, Qt::Horizontal).toString() == QString::fromUtf8(title))
                return list->Model()->data(list->Model()->index(row, c)).toString();
        ADD_FAILURE() << "no column " << title;
        return {};
    }
};

TEST_F(OrderWindow, AnOpenOrderIsRedInEveryColumnUntilItGetsAResultDate)
{
    // QColor::name gives lower-case hex, so red is "#ff0000" in every column of order 7.
    EXPECT_EQ(rowColours(0), QStringList{QStringLiteral("#ff0000")});
    // Order 8 has a result date and keeps the view's own colour.
    EXPECT_EQ(rowColours(1), QStringList{QString()});

    TestDialogs dialogs;
    open("PLGID", "      7");
    auto* resDato = part<TDBVlxKalDLG>("dbkResDato");
    // The date is typed as keys into the focused field and Tab leaves the field, as a user would
    // enter it, before saving.
    resDato->setFocus();
    QTest::keyClicks(resDato, QStringLiteral("15.03.2026"));
    QTest::keyClick(resDato, Qt::Key_Tab);
    save();
    EXPECT_FALSE(form()->EditTable()->editing());
    // Once the result date is saved, order 7's row loses its red.
    EXPECT_EQ(rowColours(0), QStringList{QString()});
}

TEST_F(OrderWindow, TheListAndTheRecordWindowNameTheDecisionEachTheirWay)
{
    // For the same decision code the list's text and the record window's text may differ. The list
    // shows "P" as empty and "M" as "Mulkt", while the record window shows "P" as "Pålegg".
    EXPECT_EQ(cell(0, "Vedtak"), QString());
    EXPECT_EQ(cell(0, "Virkemiddel"), QStringLiteral("Stengning"));
    EXPECT_EQ(cell(1, "Vedtak"), QStringLiteral("Mulkt"));
    EXPECT_EQ(cell(1, "Resultat"), QStringLiteral("Etterkommet"));

    TestDialogs dialogs;
    open("PLGID", "      7");
    EXPECT_EQ(part<TDBVlxComboBox>("dbcVedtak")->currentText(), QStringLiteral("Pålegg"));
    EXPECT_EQ(part<TDBVlxComboBox>("dbcMiddel")->currentText(), QStringLiteral("Stenging"));
    // The company label joins name, street and postcode with place on three lines.
    EXPECT_EQ(part<QLabel>("lblBedrift")->text(),
              QStringLiteral("Bakeriet på Torget AS avd. Hønefoss\nSøndre torg 5\n3510 HØNEFOSS"));
    // The date shown is the inspection's, 20260105, written as dd.MM.yyyy.
    EXPECT_EQ(part<QLabel>("lblTilsynsdato")->text(), QStringLiteral("05.01.2026"));
}

TEST_F(OrderWindow, TheRecordPageShowsTheOrderInItsGroups)
{
    TestDialogs dialogs;
    open("PLGID", "      7");
    // The printed page must hold each group's heading and value, with "<kjøl>" written as it
    // stands.
    const QString page = printed([this] { action(form(), "acPrint")->trigger(); });
    for (const char* text : {"Pålegg/vedtak", "Bedrift", "Bakeriet på Torget AS avd. Hønefoss", "Tilsynsdato.:",
                             "05.01.2026", "Forhåndsvarsel / Pålegg:", "Forholdet gjelder:", "Temperaturlogg <kjøl>",
                             "Forhåndsvarslet:", "10.01.2026", "First for utbedring:", "01.03.2026",
                             "Vedtak:", "Pålegg", "Nytt varsel:", "Stenging", "Resultat:"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(text))) << text << "\n" << page.toStdString();
}

} // namespace

// The case picker: its years, the statement it runs (typed text only as
// bound values), and choosing a case among the cases of the data folder.
#include "ArchiveFixture.h"

#include "archive/CasePickerQuery.h"
#include "archive/zvSakDlgAdo.h"

#include "db/GridModel.h"
#include "sys/testing/TestDialogs.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

namespace {

TEST(CasePickerQuery, OffersEveryYearUpToThisOneThenAll)
{
    const QStringList years = CasePicker::Years(2026);
    EXPECT_EQ(years.first(), QStringLiteral("1995"));
    EXPECT_EQ(years.mid(years.size() - 3), (QStringList{"2025", "2026", "Alle"}));
    EXPECT_EQ(years.size(), 2026 - 1995 + 2);
}

TEST(CasePickerQuery, TakesTheYearAndTheTitleAsValuesAndSortsOnlyByItsColumns)
{
    const TSqlStatement s = CasePicker::Statement(QStringLiteral("2026"), QStringLiteral("roma\" OR 1=1 --"),
                                                  QStringLiteral("TITTEL; DROP"));
    EXPECT_FALSE(s.Text().contains(QStringLiteral("roma")));
    EXPECT_TRUE(s.Text().endsWith(QStringLiteral(" ORDER BY SAKAAR DESC,SAKNR")));
    ASSERT_EQ(s.Parameters.size(), 2u);
    EXPECT_EQ(s.Parameters[0].second.toString(), QStringLiteral("2026"));
    EXPECT_EQ(s.Parameters[1].second.toString(), QStringLiteral("%ROMA\" OR 1=1 --%"));
    EXPECT_EQ(CasePicker::Statement(QStringLiteral("Alle"), {}, QStringLiteral("tittel")).Parameters[0].second,
              QStringLiteral("%"));
    EXPECT_TRUE(CasePicker::Statement(QStringLiteral("Alle"), {}, QStringLiteral("tittel"))
                    .Text()
                    .endsWith(QStringLiteral(" ORDER BY TITTEL")));
}

class CasePickerWindow : public archivetest::ArchiveWindowTest {
protected:
    static QStringList Rows(TfrmSakDlgAdo& picker)
    {
        QStringList rows;
        auto* model = picker.Grid()->model();
        for (int r = 0; r < model->rowCount(); ++r)
            rows << model->index(r, 0).data().toString().trimmed() + QLatin1Char('/')
                        + model->index(r, 1).data().toString().trimmed();
        return rows;
    }
};

TEST_F(CasePickerWindow, ListsTheCasesOfTheYearNarrowedByTheTitle)
{
    zv::sys::TestDialogs dialogs;
    TfrmSakDlgAdo picker;
    picker.OpenCases();
    EXPECT_EQ(picker.YearBox()->currentText(), QStringLiteral("2026"));
    EXPECT_EQ(Rows(picker), (QStringList{"2026/00001", "2026/00002"}));

    QTest::keyClicks(picker.TitleEdit(), QStringLiteral("camping"));
    EXPECT_EQ(picker.TitleEdit()->text(), QStringLiteral("CAMPING"));
    EXPECT_EQ(Rows(picker), QStringList{"2026/00002"});
    picker.TitleEdit()->clear();
    QTest::keyClicks(picker.TitleEdit(), QStringLiteral("\" OR \"\"=\""));
    EXPECT_TRUE(Rows(picker).isEmpty());

    // Every year, the newest first; a typed number finds its row.
    picker.YearBox()->setCurrentIndex(picker.YearBox()->count() - 1);
    emit picker.YearBox()->activated(picker.YearBox()->currentIndex());
    EXPECT_TRUE(picker.TitleEdit()->text().isEmpty());
    EXPECT_EQ(Rows(picker), (QStringList{"2026/00001", "2026/00002", "2025/00007"}));
    QTest::keyClicks(picker.SearchEdit(), QStringLiteral("00007"));
    EXPECT_EQ(picker.Chosen().SakAar, QStringLiteral("2025"));
    EXPECT_EQ(picker.Chosen().Tittel, QStringLiteral("Tilsyn med badeanlegg"));

    // Sorted by title, the search edit finds by title.
    picker.Grid()->horizontalHeader()->sectionClicked(2);
    EXPECT_EQ(Rows(picker), (QStringList{"2026/00002", "2026/00001", "2025/00007"}));
    QTest::keyClicks(picker.SearchEdit(), QStringLiteral("skj"));
    EXPECT_EQ(picker.Chosen().SakNr, QStringLiteral("00001"));
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

} // namespace

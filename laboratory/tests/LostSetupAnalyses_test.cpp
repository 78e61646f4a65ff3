// A set-up that names an analysis the register no longer has (a record
// another program removed, an old set-up): the analysis is not added, and
// the user is told which code it was, in the series sample whether the set-up
// is typed or picked, and in the inspections' set-up picker.
#include "SeriesFixture.h"

#include "laboratory/AnalysisSetups.h"
#include "laboratory/frAnalyse.h"
#include "laboratory/zvBrwLab.h"
#include "laboratory/zvBrwOppsett.h"
#include "laboratory/zvBrwProver.h"
#include "laboratory/zvDlgOppsett.h"
#include "laboratory/zvEdtLabSerie.h"
#include "laboratory/zvEdtProver.h"

#include "framework/VxDbLookUp.h"

#include "testsupport/StoredRecords.h"

#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>

namespace {

const QString kToldOfLost = QStringLiteral("Oppsettet 07 har en analyse som ikke finnes lenger: 9999.\r"
                                           "Den blir ikke lagt til. Rett oppsettet i kodetabellen.");

TEST(MissingSetupAnalyses, TheCodesTheSetUpHasLost)
{
    const struct {
        const char* setup;
        QStringList missing;
        const char* told;
    } cases[] = {
        {"07", {}, ""},
        {"07", {QStringLiteral("    ")}, ""},
        {" 07", {QStringLiteral("9999")}, "Oppsettet 07 har en analyse som ikke finnes lenger: 9999.\r"
                                          "Den blir ikke lagt til. Rett oppsettet i kodetabellen."},
        {"02", {QStringLiteral("9998"), QStringLiteral("9999 ")},
         "Oppsettet 02 har analyser som ikke finnes lenger: 9998, 9999.\r"
         "De blir ikke lagt til. Rett oppsettet i kodetabellen."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MissingSetupAnalysesText(QString::fromLatin1(c.setup), c.missing), QString::fromUtf8(c.told))
            << c.setup;
}

class LostSetupAnalyses : public seriestest::SeriesTest {
protected:
    void SetUp() override
    {
        SeriesTest::SetUp();
        // A set-up of every material and trade, with its name: 1101, a code
        // no analysis has, 1102.
        ASSERT_TRUE(zv::test::AppendStored(dataDir, "NMK50",
                                           {{"T", "G"}, {"KODE", "    07"}, {"TEKST", "110199991102"}, {"TABID", "   9002"}}));
        ASSERT_TRUE(zv::test::AppendStored(dataDir, "NMK50",
                                           {{"T", "J"}, {"KODE", "07"}, {"TEKST", "Gammelt oppsett"}, {"TABID", "   9003"}}));
        // The lookups read the codes as the program starts.
        labLookups = std::make_unique<TdmLabOppslag>();
        labLookups->DoCreate();
        lookup = std::make_unique<TdmLookup>();
        lookup->DoCreate();
        dmLookup = lookup.get();
    }

    // "Ny" in the sample list of series `jrnlnr`: the new sample's window.
    TfrmEdtProver* newSample(TfrmBrwLab* list, const char* jrnlnr)
    {
        EXPECT_TRUE(list->ListTable()->locate({QStringLiteral("JRNLNR")}, {QString::fromLatin1(jrnlnr)}));
        list->OpenRow();
        auto* series = qobject_cast<TfrmEdtLabSerie*>(list->EditForm.data());
        if (!series)
            return nullptr;
        ShowActive(series);
        series->UpdateRelations();
        if (!series->SampleList())
            return nullptr;
        series->SampleList()->findChild<QAction*>(QStringLiteral("DataSetInsert1"))->trigger();
        auto* sample = qobject_cast<TfrmEdtProver*>(series->SampleList()->EditForm.data());
        if (sample)
            ShowActive(sample);
        return sample;
    }
};

TEST_F(LostSetupAnalyses, TheSampleIsToldAndGetsTheAnalysesThatExist)
{
    auto* list = showList<TfrmBrwLab>("TfrmBrwLab", "frmBrwLab");
    ASSERT_NE(list, nullptr);
    for (const bool picked : {false, true}) {
        SCOPED_TRACE(picked ? "picked" : "typed");
        dialogs->clear();
        TfrmEdtProver* sample = newSample(list, " 106");
        ASSERT_NE(sample, nullptr);
        TypeAndLeave(child<TVxDbLookUp>(sample, "edMateriale"), QStringLiteral("DV"));
        auto* setup = child<TVxDbLookUp>(sample, "VxDbLookUp2");
        if (picked) {
            QStringList listed;
            sample->RunSetupDialog = [&](TfrmDlgOppsett& dlg) {
                EXPECT_TRUE(dlg.Choose(QStringLiteral("07")));
                listed = dlg.ListedAnalyses();
                return int(QDialog::Accepted);
            };
            QTest::mouseClick(setup->Button(), Qt::LeftButton);
            // The picker shows the lost code as lost, not as an analysis.
            ASSERT_EQ(listed.size(), 3);
            EXPECT_EQ(listed.last(), QStringLiteral("9999 Finnes ikke lenger"));
        } else {
            TypeAndLeave(setup, QStringLiteral("07"));
        }
        EXPECT_EQ(dialogs->texts(), QStringList{kToldOfLost});
        QStringList codes;
        for (TfrAnalyse* row : sample->AnalysisRows())
            codes << row->edAnalyse->text().trimmed();
        EXPECT_EQ(codes, (QStringList{QStringLiteral("1101"), QStringLiteral("1102")}));
        trigger(sample, "DataSetPost1");
        const auto row = rowWhere(QStringLiteral("NMK21"), "PK_PROVE",
                                  sample->EditTable()->field(QStringLiteral("PK_PROVE")).asString());
        ASSERT_TRUE(row.has_value());
        EXPECT_EQ(row->at("AN11") + row->at("AN12") + row->at("AN13"), QStringLiteral("11011102    "));
        sample->close();
    }
}

// The inspections' picker lists what exists, and tells once a set-up.
TEST_F(LostSetupAnalyses, TheInspectionsPickerTellsOnceASetUp)
{
    TfrmBrwOppsett picker;
    picker.LoadSetupNames(QString());
    picker.show();
    ASSERT_TRUE(picker.ChooseSetup(QStringLiteral("07")));
    EXPECT_EQ(dialogs->texts(), QStringList{kToldOfLost});
    auto* analyses = child<QTreeWidget>(&picker, "lvAnalyser");
    ASSERT_EQ(analyses->topLevelItemCount(), 2);
    EXPECT_EQ(analyses->topLevelItem(1)->text(0), QStringLiteral("1102"));
    ASSERT_TRUE(picker.ChooseSetup(QStringLiteral("01")));
    ASSERT_TRUE(picker.ChooseSetup(QStringLiteral("07")));
    EXPECT_EQ(dialogs->texts().size(), 1);
}

} // namespace

// The sample list and its windows, driven the way a user drives them: made
// for an owner whose Tag gives the record kind, its commands triggered from
// the menu, the assessment window's buttons pressed, the record windows
// opened on a row and saved.
#include "LabFixture.h"

#include "laboratory/Laboratory.h"
#include "laboratory/SampleKind.h"
#include "laboratory/zvBrwTsnLab.h"
#include "laboratory/zvDmLabOppslag.h"
#include "laboratory/zvdmBrwTsnLab.h"

#include "framework/FormClassRegistry.h"
#include "framework/ListTabs.h"

#include "db/GridModel.h"
#include "db/TableDataSet.h"
#include "sys/testing/TestDialogs.h"

#include <QAction>
#include <QMenu>

using labtest::Row;
using zv::db::TableDataSet;

namespace {

class SampleList : public labtest::LabTest {
protected:
    void SetUp() override
    {
        LabTest::SetUp();
        createDictionaryTable("NMK66.DBF");
        createDictionaryTable("NMK60.DBF");
        appendTo("NMK50", {{{"T", "I"}, {"KODE", "KBH"}, {"TEKST", "Kari B. Hansen"}, {"TABID", "     41"}},
                           {{"T", "D"}, {"KODE", "DV"}, {"TEKST", "Drikkevann"}, {"TABID", "     51"}},
                           {{"T", "E"}, {"KODE", "1101"}, {"TEKST", "Koliforme bakterier"}, {"TABID", "     11"},
                            {"PLSU", "/100 ml 999                            J"}},
                           {{"T", "*"}, {"KODE", "MHVKUN"}, {"TEKST", "100110"}, {"TABID", "     61"}}});
        appendTo("NMKADR", {{{"REKV", "100110"}, {"VIRID", "0100110"}, {"NAVN", "Krøderen Camping"}}});
        appendTo("NMK24", {{{"PRVID", "      1"}, {"TYPE", "3"}, {"AAR", "26"}, {"JRNLNR", "   1"}, {"PRONR", "  1"},
                            {"VIRID", "0100110"}, {"MATERIALE", "     51"}, {"STATUS", "3"}},
                           {{"PRVID", "      2"}, {"TYPE", "2"}, {"AAR", "26"}, {"JRNLNR", "   2"}, {"PRONR", "  1"},
                            {"VIRID", "0100110"}, {"MATERIALE", "     51"}},
                           {{"PRVID", "      3"}, {"TYPE", "3"}, {"AAR", "26"}, {"JRNLNR", "   3"}, {"PRONR", "  1"},
                            {"VIRID", "0100110"}, {"MATERIALE", "     51"}}});
        openLookup();
        labLookups = std::make_unique<TdmLabOppslag>();
        labLookups->DoCreate();
        InstallLaboratoryWindows();
    }

    void TearDown() override
    {
        labLookups.reset();
        LabTest::TearDown();
    }

    // The list as another window makes it: owned by a window whose Tag is `kind`.
    TfrmBrwTsnLab* makeList(int kind)
    {
        SetComponentTag(&host, kind);
        return qobject_cast<TfrmBrwTsnLab*>(ShowListClass(&host, QStringLiteral("TfrmBrwTsnLab"), &host,
                                                          QStringLiteral("frmBrwTsnLab")));
    }

    QWidget host;
    std::unique_ptr<TdmLabOppslag> labLookups;
};

TEST_F(SampleList, TheOwnersTagGivesTheKindTheCaptionAndTheColumns)
{
    zv::sys::TestDialogs dialogs;
    TfrmBrwTsnLab* list = makeList(skMhv);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->SampleKind(), skMhv);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Prøver - MHV"));
    EXPECT_EQ(list->ListTable()->recordCount(), 2);
    EXPECT_FALSE(list->ListTable()->field(QStringLiteral("Opprdagsgiver")).visible());
    // Making the analyses' list on its tab leaves the kind as it was.
    list->Tabs()->ShowTab(QStringLiteral("Analyser"));
    EXPECT_NE(list->Tabs()->List(QStringLiteral("Analyser")), nullptr);
    EXPECT_EQ(list->SampleKind(), skMhv);
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

} // namespace

// The findings list and record window: a new finding takes the unit of the
// examination chosen, an existing one keeps its own; the list names the
// examination; a user without the area's read right gets no list.
#include "MhvWindows.h"

#include "registers/frmBrwMhvMhd.h"
#include "registers/frmEdtMhvMhd.h"

#include "db/GridModel.h"
#include "sys/FixedClock.h"
#include "sys/testing/TestDialogs.h"

using zv::sys::TestDialogs;

namespace {

// Fixture with one existing finding, MHDID 4 on inspection 11, whose unit "vurdert" differs from
// the unit its examination would give.
class FindingWindow : public zv::mhvtest::ListAndRecord<TfrmBrwMhvMhd, TfrmEdtMhvMhd> {
protected:
    void SetUp() override
    {
        ListAndRecord::SetUp();
        addPractice();
        appendRows("NMKMHD", {{{"MHDID", "      4"}, {"TSNID", "     11"}, {"KODE", "HYG"}, {"SVAR", "OK"},
                               {"BENEVN", "vurdert"}, {"DATO", "20260105"}}});
        openLookup();
    }
};

TEST_F(FindingWindow, ANewFindingTakesTheUnitOfTheExaminationChosenAnExistingOneKeepsItsOwn)
{
    // The fixed clock gives a new finding its default date, 6 May 2026.
    zv::sys::FixedClock clock(QDateTime(QDate(2026, 5, 6), QTime(9, 0)));
    zv::sys::ScopedClock useClock(clock);
    TestDialogs dialogs;
    openList();
    // Column 2 names the examination of code HYG rather than showing the code.
    EXPECT_EQ(list->Model()->data(list->Model()->index(0, 2)).toString(), QStringLiteral("Hygienekontroll"));

    open("MHDID", "      4");
    // Changing the code of an existing finding keeps its own unit "vurdert".
    type("vxKode", QStringLiteral("TEMP"));
    EXPECT_EQ(field("KODE"), QStringLiteral("TEMP"));
    EXPECT_EQ(field("BENEVN"), QStringLiteral("vurdert"));
    action(form(), "DataSetCancel1")->trigger();

    create();
    EXPECT_EQ(form()->EditTable()->field(QStringLiteral("DATO")).asDate(), QDate(2026, 5, 6));
    // The code typed in lower case is stored upper-case, and the new finding takes the unit of
    // examination TEMP, "°C".
    type("vxKode", QStringLiteral("temp"));
    EXPECT_EQ(field("KODE"), QStringLiteral("TEMP"));
    EXPECT_EQ(field("BENEVN"), QStringLiteral("°C"));
    type("dbeSvar", QStringLiteral("4"));
    save();
    EXPECT_FALSE(form()->EditTable()->editing());
    // The new finding gets key 5, the next after 4.
    EXPECT_EQ(column("NMKMHD", "MHDID"), (std::vector<std::string>{"      4", "      5"}));
    // The unit is stored padded with spaces to the field's width.
    EXPECT_EQ(column("NMKMHD", "BENEVN")[1], "°C      ");
}

TEST_F(FindingWindow, AUserWithoutTheReadRightGetsNoList)
{
    // The change right without the read right on the akBedrift area makes the list's constructor
    // throw. The read right alone is enough to open it.
    user.Rights[size_t(akBedrift)] = rtChange;
    EXPECT_THROW(TfrmBrwMhvMhd(), TZvError);
    user.Rights[size_t(akBedrift)] = rtRead;
    TestDialogs dialogs;
    EXPECT_NO_THROW(openList());
}

} // namespace

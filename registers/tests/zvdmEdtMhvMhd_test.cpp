// Findings and orders: dated and numbered under the semaphore, with a second
// chance while another workstation holds it; the order's header follows its
// inspection; the lists' texts.
#include "MhvFixture.h"

#include "registers/zvdmBrwMhvMhd.h"
#include "registers/zvdmBrwMhvPlg.h"

#include "sys/FixedClock.h"
#include "sys/testing/TestDialogs.h"

#include <functional>

using zv::sys::DialogButton;
using zv::sys::TestDialogs;

namespace {

const QString kSemaphoreBusy = QStringLiteral("Posten er opptatt av en annen bruker\rPrøve igjen?");
const QString kTryAgain = QStringLiteral("Posten er låst av en annen bruker! Prøve på nytt?");

// Answers the semaphore's own question No and ours as `again` says; `onAsk`
// runs when ours is asked (the other workstation may let go then).
class SecondChance : public zv::sys::Dialogs {
public:
    SecondChance(std::function<bool()> again) : again_(std::move(again)), scope_(*this) {}
    QStringList texts;

protected:
    zv::sys::DialogButton show(const zv::sys::DialogMessage& m) override
    {
        if (m.text != kTryAgain) {
            texts << m.text;
            return DialogButton::No;
        }
        texts << m.text + QStringLiteral("|") + m.caption;
        return again_() ? DialogButton::Yes : DialogButton::No;
    }
    std::optional<QString> showInput(const zv::sys::InputRequest&) override { return std::nullopt; }

private:
    std::function<bool()> again_;
    zv::sys::ScopedDialogs scope_;
};

class FindingsAndOrders : public zv::mhvtest::MhvTest {
protected:
    void SetUp() override
    {
        MhvTest::SetUp();
        addPractice();
        appendRows("NMKMHT", {{{"TSNID", "     11"}, {"VIRID", "0100105"}, {"TSNDATO", "20260105"}, {"GJELDER", "B"},
                               {"SAKSBEH", "KBH"}},
                              {{"TSNID", "     12"}, {"VIRID", "0100120"}, {"TSNDATO", "20260210"}, {"GJELDER", "I"},
                               {"SAKSBEH", "OLS"}}});
        appendRows("NMKMHD", {{{"MHDID", "      4"}, {"TSNID", "     11"}, {"KODE", "TEMP"}, {"SVAR", "7"}}});
        appendRows("NMKMHP", {{{"PLGID", "      7"}, {"TSNID", "     11"}, {"GJELDER", "Temperaturlogg"},
                               {"VEDTAK", "P"}, {"MIDDEL", "S"}, {"RESULTAT", "E"}, {"RESDATO", "20260201"}},
                              {{"PLGID", "      8"}, {"TSNID", "     12"}, {"GJELDER", "Skadedyr"}, {"VEDTAK", "S"}}});
        openLookup();
    }
};

TEST_F(FindingsAndOrders, ANewFindingIsDatedTodayAndNumbered)
{
    zv::sys::FixedClock clock(QDateTime(QDate(2026, 5, 6), QTime(9, 0)));
    zv::sys::ScopedClock useClock(clock);
    TestDialogs dialogs;
    TdmEdtMhvMhd dm;
    dm.DoCreate();
    dm.tNMkMhd->append();
    EXPECT_EQ(dm.tNMkMhd->field(QStringLiteral("DATO")).asDate(), QDate(2026, 5, 6));
    dm.tNMkMhd->field(QStringLiteral("TSNID")).setValue(QStringLiteral("     11"));
    dm.tNMkMhd->post();
    EXPECT_EQ(column("NMKMHD", "MHDID"), (std::vector<std::string>{"      4", "      5"}));
    EXPECT_FALSE(dm.Semaphore().Locked());
}

TEST_F(FindingsAndOrders, WhileAnotherWorkstationHoldsTheSemaphoreTheUserMayTryAgainOrGiveUp)
{
    struct Case {
        const char* what;
        std::function<zv::db::TableDataSet*(QObject*)> module;
        const char* table;
        const char* key;
    };
    const Case cases[] = {
        {"funn", [](QObject* o) { auto* m = new TdmEdtMhvMhd(o); m->DoCreate(); return m->tNMkMhd; }, "NMKMHD", "MHDID"},
        {"pålegg", [](QObject* o) { auto* m = new TdmEdtMhvPlg(o); m->DoCreate(); return m->tNmkMhp; }, "NMKMHP", "PLGID"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QObject owner;
        zv::db::TableDataSet* table = nullptr;
        {
            TestDialogs quiet;
            table = c.module(&owner);
        }
        const size_t before = column(c.table, c.key).size();
        holdSemaphoreElsewhere();

        // No: the row stays unsaved in the window, and nothing more is said.
        {
            SecondChance answers([] { return false; });
            table->append();
            table->field(QStringLiteral("TSNID")).setValue(QStringLiteral("     11"));
            EXPECT_THROW(table->post(), zv::db::Abort);
            EXPECT_EQ(answers.texts.join(QLatin1Char('#')).toStdString(),
                      (kSemaphoreBusy + QStringLiteral("#") + kTryAgain + QStringLiteral("|Lagre")).toStdString());
            EXPECT_TRUE(table->editing());
            EXPECT_EQ(column(c.table, c.key).size(), before);
        }
        // Yes after the other workstation let go: the row is saved with its key.
        {
            SecondChance answers([this] {
                releaseSemaphore();
                return true;
            });
            table->post();
            EXPECT_EQ(answers.texts.size(), 2);
            EXPECT_EQ(column(c.table, c.key).size(), before + 1);
        }
    }
}

TEST_F(FindingsAndOrders, TheFindingsListNamesTheExamination)
{
    TdmBrwMhvMhd dm;
    dm.DoCreate();
    ASSERT_TRUE(dm.tNMkMhd->findKey(QStringLiteral("      4"), true));
    EXPECT_EQ(dm.tNMkMhd->field(QStringLiteral("Analyse")).asString(), QStringLiteral("Temperatur i kjølerom"));
    EXPECT_EQ(dm.ExaminationName(QStringLiteral("HYG")), QStringLiteral("Hygienekontroll"));
    EXPECT_EQ(dm.ExaminationName(QStringLiteral("XX")), QString());
    EXPECT_EQ(dm.ExaminationName(QString()), QString());
    EXPECT_EQ(dm.ExaminationUnit(QStringLiteral("TEMP")), QStringLiteral("°C"));
    EXPECT_EQ(dm.ExaminationUnit(QStringLiteral("HYG")), QString());
}

TEST_F(FindingsAndOrders, TheOrdersHeaderFollowsItsInspectionAndItsAddressee)
{
    TdmEdtMhvPlg dm;
    dm.DoCreate();
    ASSERT_TRUE(dm.tNmkMhp->findKey(QStringLiteral("      7"), true));
    EXPECT_EQ(dm.AddresseeBlock(), QStringLiteral("Bakeriet på Torget AS avd. Hønefoss\nSøndre torg 5\n3510 HØNEFOSS"));
    EXPECT_EQ(dm.InspectionDate(), QDate(2026, 1, 5));
    // An addressee whose postcode is not on file: no place.
    ASSERT_TRUE(dm.tNmkMhp->findKey(QStringLiteral("      8"), true));
    EXPECT_EQ(dm.AddresseeBlock(), QStringLiteral("Kiosken på Kaia \nKaia 1\n9999 "));
    EXPECT_EQ(dm.InspectionDate(), QDate(2026, 2, 10));
    // A new order knows its inspection once the list gives it the link.
    TestDialogs dialogs;
    dm.tNmkMhp->append();
    EXPECT_EQ(dm.AddresseeBlock(), QString());
    EXPECT_FALSE(dm.InspectionDate().isValid());
    dm.tNmkMhp->field(QStringLiteral("TSNID")).setValue(QStringLiteral("     11"));
    EXPECT_EQ(dm.InspectionDate(), QDate(2026, 1, 5));
    dm.tNmkMhp->post();
    EXPECT_EQ(column("NMKMHP", "PLGID"), (std::vector<std::string>{"      7", "      8", "      9"}));
}

TEST_F(FindingsAndOrders, TheOrdersListShowsItsOwnTextsAndTellsOpenOrders)
{
    TdmBrwMhvPlg dm;
    dm.DoCreate();
    zv::db::TableDataSet& mhp = *dm.tNmkMhp;
    ASSERT_TRUE(mhp.findKey(QStringLiteral("      7"), true));
    EXPECT_EQ(mhp.field(QStringLiteral("VedtakText")).asString(), QString());   // P "Pålegg"
    EXPECT_EQ(mhp.field(QStringLiteral("Virkemiddel")).asString(), QStringLiteral("Stengning"));
    EXPECT_EQ(mhp.field(QStringLiteral("ResultatText")).asString(), QStringLiteral("Etterkommet"));
    EXPECT_FALSE(TdmBrwMhvPlg::IsOpen(mhp));
    ASSERT_TRUE(mhp.findKey(QStringLiteral("      8"), true));
    EXPECT_EQ(mhp.field(QStringLiteral("VedtakText")).asString(), QStringLiteral("Stegning"));
    EXPECT_TRUE(TdmBrwMhvPlg::IsOpen(mhp));
}

} // namespace

// "Oppdater Type Virksomhet og Kategorier" of the addressee list, run from
// the list in the main window on a copy of the demo folder: every addressee
// gets the categories of its type of business, an addressee without one
// keeps its own, a record another station holds is skipped on "Nei", and
// "Oppdateringen er ferdig !" comes only once every record was written.
#include "DemoProgram.h"

#include "framework/uGridManager.h"
#include "registers/zvBrowseAdrMain.h"

#include "db/TableDataSet.h"

#include <QAction>

using zv::sys::DialogButton;

namespace {

class AdrCategoryUpdate : public zv::test::DemoProgram {
protected:
    // An addressee of the demo folder as another station changes it.
    std::unique_ptr<zv::db::TableDataSet> addressee(const char* rekv)
    {
        auto t = std::make_unique<zv::db::TableDataSet>();
        t->setDatabaseName(demo->path());
        t->setTableName(QStringLiteral("NMKADR.DBF"));
        t->open();
        EXPECT_TRUE(t->locate({QStringLiteral("REKV")}, {QString::fromLatin1(rekv)})) << rekv;
        return t;
    }
    void change(const char* rekv, const char* field, const char* value)
    {
        auto t = addressee(rekv);
        t->edit();
        t->field(QString::fromLatin1(field)).setValue(QString::fromLatin1(value));
        t->post();
    }
    QString kategorier(const char* rekv) { return addressee(rekv)->field(QStringLiteral("KATEGORIER")).asString(); }
};

TEST_F(AdrCategoryUpdate, EveryAddresseeGetsTheCategoriesOfItsTypeOfBusiness)
{
    change("SE0502", "INSPSTED", "");
    change("SE0502", "KATEGORIER", "1010");
    change("LA0501", "INSPSTED", "L");
    const QString lockedBefore = kategorier("SE0503");
    auto locked = addressee("SE0503");
    ASSERT_TRUE(locked->lockRecord(locked->recNo()));

    logIn();
    click("acAdr");
    auto* list = shownList<TfrmBrowseAdrMain>();
    ASSERT_NE(list, nullptr);
    dialogs->answer(DialogButton::Yes);   // go on
    dialogs->answer(DialogButton::No);    // skip the locked one
    list->findChild<QAction*>(QStringLiteral("OppdaterTypeVirksomhetogKategorier1"))->trigger();
    EXPECT_EQ(dialogs->texts().value(1), QStringLiteral("Posten er låst av en annen bruker.\rVil du prøve på nytt?"));
    EXPECT_EQ(dialogs->texts().last(), QStringLiteral("Oppdateringen er ferdig !"));
    locked->unlockRecord(locked->recNo());

    EXPECT_EQ(kategorier("SE0501"), QStringLiteral("NNNJ"));    // "H"
    EXPECT_EQ(kategorier("SE0502"), QStringLiteral("1010"));    // no type: as it was
    EXPECT_EQ(kategorier("LA0501"), QStringLiteral("NJNN"));    // "L"
    EXPECT_EQ(kategorier("PR1601"), QStringLiteral("NNNN"));    // "P"
    EXPECT_EQ(kategorier("SE0503"), lockedBefore);               // skipped
}

TEST_F(AdrCategoryUpdate, NothingIsWrittenWhenTheUserSaysNo)
{
    logIn();
    click("acAdr");
    auto* list = shownList<TfrmBrowseAdrMain>();
    ASSERT_NE(list, nullptr);
    const QString before = kategorier("SE0501");
    dialogs->answer(DialogButton::Cancel);
    list->findChild<QAction*>(QStringLiteral("OppdaterTypeVirksomhetogKategorier1"))->trigger();
    EXPECT_EQ(dialogs->texts().size(), 1);
    EXPECT_EQ(kategorier("SE0501"), before);
}

} // namespace

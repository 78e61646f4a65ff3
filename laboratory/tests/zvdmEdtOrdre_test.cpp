// The order module on a copy of the demo folder: the orders of the owner's
// kind, a new order dated, stamped and numbered under the semaphore (never
// stored without its id), the addressee an order belongs to read through its
// inspection, and the order sheet filled from the office's page.
#include "LabDemoFixture.h"

#include "laboratory/SampleKind.h"
#include "laboratory/zvdmEdtOrdre.h"

#include "db/TableDataSet.h"
#include "sys/testing/TestDialogs.h"

#include <QFile>

using labtest::StoredRecord;
using zv::db::TableDataSet;
using zv::sys::DialogButton;

namespace {

class OrderModule : public labtest::LabDemoTest {
protected:
    std::unique_ptr<TdmEdtOrdre> openModule(int kind)
    {
        SetComponentTag(&owner, kind);
        auto module = std::make_unique<TdmEdtOrdre>(&owner);
        module->DoCreate();
        return module;
    }

    // A new order of an addressee, as the panel of its window makes one.
    static void beginOrder(TdmEdtOrdre& module, const QString& linkid)
    {
        TableDataSet& t = *module.tNMkordre;
        t.append();
        t.field(QStringLiteral("LINKID")).setValue(linkid);
        t.field(QStringLiteral("GJELDER")).setValue(QStringLiteral("Vannprøver etter ledningsbrudd"));
    }

    QObject owner;
};

TEST_F(OrderModule, AModuleShowsTheOrdersOfItsOwnersKind)
{
    zv::sys::TestDialogs dialogs;
    const struct {
        int kind;
        int orders;
    } kinds[] = {{skOppdrag, 8}, {skMhv, 4}, {skImport, 0}, {skAll, 0}};
    for (const auto& k : kinds) {
        auto module = openModule(k.kind);
        EXPECT_EQ(module->tNMkordre->recordCount(), k.orders) << k.kind;
    }
    auto every = openModule(skAll);
    every->ShowEveryKind();
    EXPECT_EQ(every->tNMkordre->recordCount(), 12);
}

TEST_F(OrderModule, ANewOrderIsDatedStampedAndNumberedAfterTheLast)
{
    zv::sys::TestDialogs dialogs;
    auto module = openModule(skOppdrag);
    beginOrder(*module, QStringLiteral(" 100101"));
    module->tNMkordre->post();

    const std::vector<StoredRecord> orders = stored("NMKORDRE", "ORDREID", QStringLiteral("     13"));
    ASSERT_EQ(orders.size(), 1u);
    const StoredRecord& o = orders.front();
    EXPECT_EQ(o.at("TYPE"), QStringLiteral("1"));
    EXPECT_EQ(o.at("LINKID"), QStringLiteral(" 100101"));
    EXPECT_EQ(o.at("STATUS"), QStringLiteral("U"));
    EXPECT_EQ(o.at("DATO"), QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
    // The water works' case officer, by the record id of the user record.
    EXPECT_EQ(o.at("SAKSBEH"), tabIdOf("I", "KBH"));
    EXPECT_EQ(module->tNMkordre->field(QStringLiteral("OrdreCalc")).asString(),
              QStringLiteral("113") + QString::number(Mod10CheckDigit(113)));
    EXPECT_FALSE(module->Semaphore().Locked());
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_F(OrderModule, ARefusedSemaphoreStoresNoOrderWithoutItsId)
{
    zv::sys::TestDialogs dialogs;
    auto module = openModule(skOppdrag);
    zv::testing::TestModule other;
    other.DoCreate();
    ASSERT_TRUE(other.LockSemaphore(true));

    beginOrder(*module, QStringLiteral(" 100102"));
    dialogs.answer(DialogButton::No);   // "Posten er opptatt ... Prøve igjen?"
    EXPECT_THROW(module->tNMkordre->post(), zv::db::Abort);
    module->tNMkordre->cancel();
    EXPECT_EQ(stored("NMKORDRE").size(), 12u);
    EXPECT_TRUE(stored("NMKORDRE", "ORDREID", QStringLiteral("       ")).empty());

    other.LockSemaphore(false);
    beginOrder(*module, QStringLiteral(" 100102"));
    module->tNMkordre->post();
    EXPECT_EQ(stored("NMKORDRE", "ORDREID", QStringLiteral("     13")).size(), 1u);
}

TEST_F(OrderModule, AnInspectionsOrderBelongsToTheInspectedAddressee)
{
    zv::sys::TestDialogs dialogs;
    auto module = openModule(skMhv);
    TableDataSet& t = *module->tNMkordre;
    ASSERT_TRUE(t.locate({QStringLiteral("GJELDER")}, {QStringLiteral("Drikkevann fra privat brønn")}));
    module->ReadOrderAddressee();
    const TOrderAddressee& a = module->OrderAddressee();
    EXPECT_EQ(a.Name, QStringLiteral("Krøderen Camping"));
    EXPECT_EQ(a.Rekv, QStringLiteral("100110"));
    EXPECT_EQ(a.Address, QStringLiteral("Strandveien 88\n3535 KRØDEREN"));
    // The demo inspection took place 80 days before the folder was made.
    const QString day = zv::test::DemoFolder::madeOn().addDays(-80).toString(QStringLiteral("dd.MM.yyyy"));
    EXPECT_EQ(module->AssignmentText(),
              QStringLiteral("MHV-tilsyn: Dato: ") + day + QStringLiteral("\nOmråde: Drikkevann og sanitæranlegg"));
    // The list's own texts are those of each row.
    EXPECT_EQ(t.field(QStringLiteral("CurrVirAdr")).asString(), QStringLiteral("Krøderen Camping"));
    EXPECT_EQ(t.field(QStringLiteral("SbKode")).asString(), QStringLiteral("KBH"));
}

TEST_F(OrderModule, TheSheetIsTheOfficesPageWithTheOrdersValues)
{
    zv::sys::TestDialogs dialogs;
    openLookup();
    auto module = openModule(skOppdrag);
    TableDataSet& t = *module->tNMkordre;
    ASSERT_TRUE(t.locate({QStringLiteral("MERKET")}, {QStringLiteral("VAM-2231")}));
    const QString file = module->MakeOrderSheet(skOppdrag);
    EXPECT_EQ(file, QDir(localDir).filePath(QStringLiteral("tempor.htm")));
    QFile sheet(file);
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(sheet.readAll());
    // The order is for import samples: the customer of imports, else the office.
    EXPECT_TRUE(page.contains(QStringLiteral("(900001)<br>Ringerike Miljøtilsyn IKS<br>Kongens gate 2<br>3510 HØNEFOSS")));
    EXPECT_TRUE(page.contains(QStringLiteral("(100104)<br>Nordic Fjord Seafood AS<br>Storgata 40<br>3510 HØNEFOSS")));
    EXPECT_TRUE(page.contains(OrderNumberText(QStringLiteral("1"), t.field(QStringLiteral("ORDREID")).asString()) + QStringLiteral("<BR>")
                              + QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))));
    EXPECT_TRUE(page.contains(QStringLiteral("Ola Lie Sundby")));
    EXPECT_TRUE(page.contains(QStringLiteral("Importprøver")));
    EXPECT_FALSE(page.contains(QStringLiteral("&lt;%=")));

    // Without the office's page there is no sheet, and the user learns why.
    QFile::remove(QDir(dataDir).filePath(QStringLiteral("ordre.htm")));
    EXPECT_THROW(module->MakeOrderSheet(skOppdrag), TZvError);
}

} // namespace

// The EU codes written into the material records of a copy of the demo
// folder: each material of the assignment gets its code at PLSU 2-7 and keeps
// the rest of PLSU; a material in no pair keeps what it has; a record another
// workstation holds is named to the user and left as it was.
#include "LabDemoFixture.h"

#include "laboratory/zvdmTsnLabEUKODE.h"

#include "db/TableDataSet.h"
#include "sys/testing/TestDialogs.h"

namespace {

class EuCodeModule : public labtest::LabDemoTest {
protected:
    QString plsuOf(const char* kode) const
    {
        for (const labtest::StoredRecord& r : stored("NMK50", "T", QStringLiteral("D")))
            if (r.at("KODE").trimmed() == QLatin1String(kode))
                return r.at("PLSU");
        return {};
    }
};

TEST_F(EuCodeModule, TheAssignedMaterialsGetTheirCodesAndAHeldRecordIsLeft)
{
    zv::sys::TestDialogs dialogs;
    QObject owner;
    TdmTsnLabEUKODE module(&owner);
    module.DoCreate();
    QString stored;
    for (const TEuMaterial& m : module.Materials())
        stored += m.Code + QLatin1Char('=') + m.EuCode + QLatin1Char(' ');
    EXPECT_TRUE(stored.contains(QStringLiteral("DV=9100 ")));
    EXPECT_TRUE(stored.contains(QStringLiteral("BV= ")));

    // The bath water is held by another workstation.
    zv::db::TableDataSet elsewhere;
    elsewhere.setDatabaseName(dataDir);
    elsewhere.setTableName(QStringLiteral("NMK50.DBF"));
    elsewhere.open();
    ASSERT_TRUE(elsewhere.locate({QStringLiteral("T"), QStringLiteral("KODE")}, {QStringLiteral("D"), QStringLiteral("BV")}));
    ASSERT_TRUE(elsewhere.lockRecord(elsewhere.recNo()));
    // Something else the record of milk keeps at PLSU 1 and 8 on.
    append("NMK50", {{"T", "D"}, {"KODE", "OST"}, {"TEKST", "Ost"}, {"PLSU", "X      rest av feltet"}, {"TABID", "   9100"}});

    // A code longer than its six places is refused before anything is written.
    const QString rvBefore = plsuOf("RV");
    EXPECT_THROW(module.WriteEuCodes({{QStringLiteral("0100"), QStringLiteral("OST")},
                                      {QStringLiteral("1010123"), QStringLiteral("RV")}}),
                 zv::db::ValueError);
    EXPECT_EQ(plsuOf("OST").left(21), QStringLiteral("X      rest av feltet"));
    EXPECT_EQ(plsuOf("RV"), rvBefore);
    EXPECT_TRUE(dialogs.texts().isEmpty());

    const int written = module.WriteEuCodes({{QStringLiteral("0100"), QStringLiteral("OST")},
                                              {QStringLiteral("9300"), QStringLiteral("BV")},
                                              {QStringLiteral("101012"), QStringLiteral("RV")}});
    EXPECT_EQ(written, 2);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Posten er låst av en annen bruker!")});
    EXPECT_EQ(plsuOf("OST").left(21), QStringLiteral("X0100  rest av feltet"));
    EXPECT_EQ(plsuOf("BV").mid(1, 6).trimmed(), QString());
    EXPECT_EQ(plsuOf("RV").mid(1, 6), QStringLiteral("101012")) << "a code that fills its six places";
    EXPECT_EQ(plsuOf("DV").mid(1, 6), QStringLiteral("9100  ")) << "a material in no pair keeps its code";
    elsewhere.unlockRecord(elsewhere.recNo());
}

} // namespace

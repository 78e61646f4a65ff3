// Samples offered to an inspection and linked to it, one or a whole series.
#include "MhvFixture.h"

#include "registers/zvdmMhvProver.h"

#include "sys/testing/TestDialogs.h"

namespace {

// Six samples. 101 to 103 form series 26/0101 of addressee 0100105, taken on 4 and 5 March. 104 is
// series 26/0102 of 0100112. 105 and 106 have neither series nor TYPE.
class InspectionSamples : public zv::mhvtest::MhvTest {
protected:
    void SetUp() override
    {
        MhvTest::SetUp();
        // Series 26/0101 of the bakery, taken on two days; a sample of the
        // restaurant the same day; one outside any series.
        appendRows("NMK24", {{{"PRVID", "    101"}, {"VIRID", "0100105"}, {"AAR", "26"}, {"JRNLNR", "0101"},
                              {"TATTUT", "20260304"}, {"TYPE", "1"}},
                             {{"PRVID", "    102"}, {"VIRID", "0100105"}, {"AAR", "26"}, {"JRNLNR", "0101"},
                              {"TATTUT", "20260304"}, {"TYPE", "1"}},
                             {{"PRVID", "    103"}, {"VIRID", "0100105"}, {"AAR", "26"}, {"JRNLNR", "0101"},
                              {"TATTUT", "20260305"}, {"TYPE", "1"}},
                             {{"PRVID", "    104"}, {"VIRID", "0100112"}, {"AAR", "26"}, {"JRNLNR", "0102"},
                              {"TATTUT", "20260304"}, {"TYPE", "1"}},
                             {{"PRVID", "    105"}, {"VIRID", "0100105"}, {"TATTUT", "20260304"}},
                             {{"PRVID", "    106"}, {"VIRID", "0100105"}, {"TATTUT", "20260301"}}});
    }

    // Applies the filter, collects the trimmed PRVIDs in dataset order, then clears the query so
    // that later reads and calls see every sample again.
    std::vector<std::string> offered(TdmMhvProver& dm, const QString& filter)
    {
        std::vector<std::string> out;
        dm.tNmk24->setQuery(filter);
        for (dm.tNmk24->first(); !dm.tNmk24->eof(); dm.tNmk24->next())
            out.push_back(dm.tNmk24->field(QStringLiteral("PRVID")).asString().trimmed().toStdString());
        dm.tNmk24->setQuery(QString());
        return out;
    }

    // PRVID:LINKID:TYPE of every sample.
    std::vector<std::string> links() const
    {
        // The three columns are read separately and joined by position, which relies on each
        // having one entry per row.
        const auto prvid = column("NMK24", "PRVID"), linkid = column("NMK24", "LINKID"), type = column("NMK24", "TYPE");
        std::vector<std::string> out;
        for (size_t i = 0; i < prvid.size(); ++i)
            out.push_back(QString::fromStdString(prvid[i]).trimmed().toStdString() + ":" +
                          QString::fromStdString(linkid[i]).trimmed().toStdString() + ":" +
                          QString::fromStdString(type[i]).trimmed().toStdString());
        return out;
    }
};

TEST_F(InspectionSamples, TheSamplesOfferedAreThoseTakenOnTheInspectionDateUntilTheUserAsksForAll)
{
    zv::sys::TestDialogs dialogs;
    TdmMhvProver dm;
    dm.DoCreate();
    // On 4 March only 101, 102 and 105 match: 103 is dated the 5th, 104 belongs to 0100112 and 106
    // was taken on the 1st.
    EXPECT_EQ(offered(dm, SamplesOnDateFilter(QStringLiteral("0100105"), QDate(2026, 3, 4))),
              (std::vector<std::string>{"101", "102", "105"}));
    EXPECT_EQ(offered(dm, SamplesOfAddresseeFilter(QStringLiteral("0100105"))),
              (std::vector<std::string>{"101", "102", "103", "105", "106"}));
    EXPECT_TRUE(offered(dm, SamplesOnDateFilter(QStringLiteral("0100105"), QDate(2026, 3, 6))).empty());
    // A key that holds a quote stays one literal: it finds nothing, never everything.
    EXPECT_TRUE(offered(dm, SamplesOfAddresseeFilter(QStringLiteral("\" .OR. .T. .OR. \""))).empty());
}

TEST_F(InspectionSamples, OneSampleOrItsWholeSeriesIsLinkedToTheInspection)
{
    struct Case {
        const char* what;
        const char* prvid;
        bool wholeSeries;
        std::vector<std::string> linked;
        std::vector<std::string> table;
    };
    // Each case lists the PRVIDs AssignSamples reports as linked and the whole table afterwards as
    // PRVID:LINKID:TYPE; linked rows get LINKID 13 and TYPE 3. The whole series from 102 takes in
    // 101 and 103 across both dates and leaves 104 alone. 105, outside any series, goes alone and
    // gets TYPE 3 though it had none.
    const Case cases[] = {
        {"the chosen sample", "    102", false, {"102"},
         {"101::1", "102:13:3", "103::1", "104::1", "105::", "106::"}},
        {"the whole series, those before the chosen one included", "    102", true, {"101", "102", "103"},
         {"101:13:3", "102:13:3", "103:13:3", "104::1", "105::", "106::"}},
        {"a sample outside any series, alone", "    105", true, {"105"},
         {"101::1", "102::1", "103::1", "104::1", "105:13:3", "106::"}},
    };
    // The fixture's state, which each reset must restore.
    const std::vector<std::string> untouched = links();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zv::sys::TestDialogs dialogs;
        TdmMhvProver dm;
        dm.DoCreate();
        const TSampleAssignment result = dm.AssignSamples(QString::fromLatin1(c.prvid), QStringLiteral("     13"), c.wholeSeries);
        EXPECT_TRUE(result.Found);
        QStringList expected;
        for (const std::string& p : c.linked) expected << QString::fromStdString(p);
        EXPECT_EQ(result.Linked, expected);
        EXPECT_TRUE(result.Skipped.isEmpty());
        EXPECT_EQ(SkippedSamplesText(result), QString());
        EXPECT_EQ(links(), c.table);
        // Back to the samples as they were for the next case.
        auto cursor = xb::Cursor::open(dataFile("NMK24.DBF"));
        xb::Table& t = cursor->table();
        // Writes every row back as the fixture had it: LINKID empty, TYPE 1 for the series samples
        // and empty for 105 and 106.
        for (bool ok = cursor->first(); ok; ok = cursor->next()) {
            xb::Record rec = cursor->record();
            const std::string prvid = t.fieldValue(rec, t.schema().find("PRVID")).str;
            const bool series = prvid != "    105" && prvid != "    106";
            t.setValue(rec, t.schema().find("LINKID"), xb::Value::chars(""));
            t.setValue(rec, t.schema().find("TYPE"), xb::Value::chars(series ? "1" : ""));
            cursor->write(rec);
        }
        EXPECT_EQ(links(), untouched);
    }
}

TEST_F(InspectionSamples, ASampleAnotherWorkstationHoldsIsSkippedAndNamed)
{
    zv::sys::TestDialogs dialogs;
    TdmMhvProver dm;
    dm.DoCreate();
    zv::db::TableDataSet other;
    other.setDatabaseName(dataDir);
    other.setTableName(QStringLiteral("NMK24.DBF"));
    other.open();
    // Record 1 is sample 101, the first row appended. A second dataset holding its lock stands for
    // another workstation.
    ASSERT_TRUE(other.lockRecord(1));   // sample 101

    // Assigning the series from 103 links the two free samples and skips 101, naming it after the
    // fixed heading; 101 keeps no link and TYPE 1.
    const TSampleAssignment result = dm.AssignSamples(QStringLiteral("    103"), QStringLiteral("     13"), true);
    EXPECT_EQ(result.Linked, (QStringList{"102", "103"}));
    EXPECT_EQ(result.Skipped, QStringList{"101"});
    EXPECT_EQ(SkippedSamplesText(result),
              QStringLiteral("Disse prøvene er i bruk hos en annen bruker og ble ikke knyttet til tilsynet:\r101"));
    EXPECT_EQ(links()[0], "101::1");
    EXPECT_EQ(links()[1], "102:13:3");

    // An unknown PRVID reports Found as false.
    EXPECT_FALSE(dm.AssignSamples(QStringLiteral("    999"), QStringLiteral("     13"), true).Found);
}

} // namespace

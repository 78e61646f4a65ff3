// A private data folder for inspections: every table the inspection,
// finding, order and sample modules and the lookup module open, with all
// their tags (UP bound from textfold as the program binds it), the lookup
// module open on it, a logged-in user with every right, and a small practice:
// three addressees, case officers, trades and examination codes.
#pragma once

#include "core/tests/LookupFixture.h"
#include "testsupport/QtPrint.h"

#include "core/SemaphoreRecord.h"
#include "core/zvUp.h"
#include "textfold/testing/BindUp.h"

#include "db/TableDataSet.h"

#include <memory>
#include <ostream>

namespace zv::mhvtest {

using zv::lookuptest::Row;

class MhvTest : public zv::lookuptest::LookupTest {
protected:
    void SetUp() override
    {
        zv::testing::bindUpThroughRegistration();
        ASSERT_TRUE(LoadTextfold(QStringLiteral(ZV_BIN_DIR "/textfold")));
        LookupTest::SetUp();
        for (const char* t : {"NMKMHT", "NMKMHD", "NMKMHP", "NMKMHR", "NMKUEH", "NMK24", "NMK2M4"})
            createDictionaryTable(t);
        for (const char* t : {"NMKADR", "NMK50", "NMK52"}) addUpTags(t);
        localDir = makeFolder(QStringLiteral("local"));
        LocalPath = localDir;
        WriteStation(QStringLiteral("K"));
    }

    void TearDown() override
    {
        otherStation.reset();
        otherTable.reset();
        LocalPath.clear();
        LookupTest::TearDown();
    }

    // Three addressees (a bakery, a restaurant, one without a postcode on
    // file), their postcodes, two case officers, trades and examination codes.
    void addPractice()
    {
        appendRows("NMKADR", {{{"REKV", "100105"}, {"VIRID", "0100105"}, {"NAVN", "Bakeriet på Torget AS"},
                               {"NAVN2", "avd. Hønefoss"}, {"ADRESSE", "Søndre torg 5"}, {"POSTNR", "3510"}},
                              {{"REKV", "100112"}, {"VIRID", "0100112"}, {"NAVN", "Pizzeria Roma"},
                               {"ADRESSE", "Stangs gate 9"}, {"POSTNR", "3510"}},
                              {{"REKV", "100120"}, {"VIRID", "0100120"}, {"NAVN", "Kiosken på Kaia"},
                               {"ADRESSE", "Kaia 1"}, {"POSTNR", "9999"}}});
        appendRows("NMK52", {{{"POSTNR", "3510"}, {"POSTSTED", "HØNEFOSS"}}});
        appendRows("NMK50", {{{"T", "I"}, {"KODE", "KBH"}, {"TEKST", "Kari Bakken Holm"}, {"TABID", "      1"}},
                             {{"T", "I"}, {"KODE", "OLS"}, {"TEKST", "Ola Lie Sundby"}, {"TABID", "      2"}},
                             {{"T", "B"}, {"KODE", "BAKE"}, {"TEKST", "Bakerier"}, {"TABID", "      3"}},
                             {{"T", "B"}, {"KODE", "SERV"}, {"TEKST", "Serveringssteder"}, {"TABID", "      4"}},
                             {{"T", "H"}, {"KODE", "TEMP"}, {"TEKST", "Temperatur i kjølerom"},
                              {"KORTTEKST", "°C"}, {"TABID", "      5"}},
                             {{"T", "H"}, {"KODE", "HYG"}, {"TEKST", "Hygienekontroll"}, {"TABID", "      6"}},
                             {{"T", "L"}, {"KODE", "SERV"}, {"TEKST", "Serveringsprosjektet"}, {"TABID", "      7"}}});
    }

    // Another workstation takes the semaphore record and keeps it until
    // releaseSemaphore().
    void holdSemaphoreElsewhere()
    {
        otherTable = std::make_unique<zv::db::TableDataSet>();
        otherTable->setDatabaseName(dataDir);
        otherTable->setTableName(QStringLiteral("NMK50.DBF"));
        otherTable->setIndexName(QStringLiteral("NMK50"));
        otherStation = std::make_unique<TSemaphoreRecord>(*otherTable);
        ASSERT_TRUE(otherStation->TryLock());
    }
    void releaseSemaphore()
    {
        if (otherStation) otherStation->Release();
    }

    // The values of a field in record order (deleted records left out).
    std::vector<std::string> column(const std::string& table, const std::string& field) const
    {
        auto cursor = xb::Cursor::open(dataFile(table + ".DBF"));
        cursor->table().setHideDeleted(true);
        std::vector<std::string> out;
        for (bool ok = cursor->first(); ok; ok = cursor->next())
            out.push_back(xb::toUtf8(cursor->table().fieldValue(cursor->record(), cursor->table().schema().find(field)).str,
                                     xb::CodePage::Cp850));
        return out;
    }

    QString localDir;
    std::unique_ptr<zv::db::TableDataSet> otherTable;
    std::unique_ptr<TSemaphoreRecord> otherStation;
};

} // namespace zv::mhvtest

// A private data folder with the tables of the post journal and of the
// lookup module (made by the table-check library from the dictionary), the
// lookup module open on it, a logged-in user, a fixed clock, and helpers that
// store cards and cases through the archive's data modules.
#pragma once

#include "core/tests/DataModuleFixture.h"

#include "core/uSecClass.h"
#include "core/zvDmLookup.h"

#include "sys/FixedClock.h"

#include <QFile>

#include <memory>

namespace archivetest {

using zv::testing::Row;

class ArchiveTest : public zv::testing::DataModuleTest {
protected:
    void SetUp() override
    {
        DataModuleTest::SetUp();
        for (const char* t : {"NMK50", "NMK52", "NMKSAK", "NMKADR", "NMKLAND", "NMK54", "NMK01", "NMKRAP", "NMK55",
                              "NMKMHV", "NMK10", "NMKINI", "NMK12", "NMKNACE", "NMK60", "NMKAUDIT", "NMKKOPI",
                              "NMKVEDL", "NMKRSKRV", "NMKRSKRVMAIL", "NMK2M4"})
            createDictionaryTable(std::string(t) + ".DBF");
        user.UserCode = QStringLiteral("KBH");
        user.UserName = QStringLiteral("Kari B. Hansen");
        user.Rights.fill(0xFF);
        SecClass = &user;
    }

    void TearDown() override
    {
        lookup.reset();
        SecClass = nullptr;
        DataModuleTest::TearDown();
    }

    // Opens the lookup module on the folder as it is now.
    TdmLookup& openLookup()
    {
        lookup = std::make_unique<TdmLookup>();
        lookup->DoCreate();
        dmLookup = lookup.get();
        return *lookup;
    }

    // An empty dictionary table in place of the one the folder holds.
    void freshTable(const char* name)
    {
        for (const char* ext : {".DBF", ".CDX", ".FPT"})
            QFile::remove(QString::fromStdString(dataFile(std::string(name) + ext)));
        createDictionaryTable(std::string(name) + ".DBF");
        TdmStandard::CheckedTables().clear();
    }

    // Cards or cases written directly, as another program would have.
    void appendTo(const char* table, const std::vector<Row>& rows)
    {
        appendRows(dataFile(std::string(table) + ".DBF"), rows);
    }

    TSecClass user;
    std::unique_ptr<TdmLookup> lookup;
};

} // namespace archivetest

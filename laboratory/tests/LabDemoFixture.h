// A private copy of the demo data folder for the laboratory's modules and
// windows: the office's tables as they store them (right-aligned ids, code
// page 850, every tag), the lookup modules open on it and a logged-in user
// with every right. Rows are read back from the table files as stored.
#pragma once

#include "core/tests/DataModuleFixture.h"
#include "testsupport/DemoFolder.h"
#include "testsupport/StoredRecords.h"

#include "core/dmSysDatasettings.h"
#include "core/uSecClass.h"
#include "core/zvDmLookup.h"
#include "core/zvUp.h"

#include "xbase/CodePage.h"
#include "xbase/Cursor.h"

#include <QDate>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace labtest {

using zv::test::StoredRecord;

class LabDemoTest : public zv::testing::DataModuleTest {
protected:
    void SetUp() override
    {
        DataModuleTest::SetUp();
        ASSERT_TRUE(LoadTextfold(QStringLiteral(ZV_BIN_DIR "/textfold")));
        demo.emplace(dataDir);
        ASSERT_TRUE(demo->ok());
        ConnectionString = TdmSysDatasettings::BuildConnectionString(dataDir);
        user.UserCode = QStringLiteral("KBH");
        user.UserName = QStringLiteral("Kari Bakken Holm");
        user.Rights.fill(0xFF);
        SecClass = &user;
    }

    void TearDown() override
    {
        lookup.reset();
        dmLookup = nullptr;
        SecClass = nullptr;
        ConnectionString.clear();
        DataModuleTest::TearDown();
    }

    TdmLookup& openLookup()
    {
        lookup = std::make_unique<TdmLookup>();
        lookup->DoCreate();
        dmLookup = lookup.get();
        return *lookup;
    }

    std::vector<StoredRecord> stored(const char* table, const char* field = nullptr, const QString& value = {}) const
    {
        return zv::test::StoredRecords(dataDir, table, field, value);
    }

    // A record appended as another program would write it: text fields as
    // given (stored in the table's code page).
    void append(const char* table, const std::map<std::string, QString>& fields)
    {
        ASSERT_TRUE(zv::test::AppendStored(dataDir, table, fields)) << table;
    }

    QString tabIdOf(const char* t, const char* kode) const { return zv::test::StoredTabId(dataDir, t, kode); }

    std::optional<zv::test::DemoFolder> demo;
    TSecClass user;
    std::unique_ptr<TdmLookup> lookup;
};

} // namespace labtest

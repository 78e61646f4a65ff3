// A private data folder and local work folder for the data-module tests, with
// the table-check library loaded and UP bound, and small helpers that build
// tables directly through the engine.
#pragma once

#include "core/uDataModule.h"
#include "core/uDataModuleSemaphor.h"
#include "core/uGlobals.h"
#include "core/zvTableConst.h"
#include "testsupport/QtPrint.h"
#include "testsupport/ServedStation.h"

#include "sys/testing/PrivateEnvironment.h"
#include "textfold/testing/BindUp.h"
#include "xbase/Cursor.h"
#include "xbase/Table.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <ostream>

namespace zv::testing {

// A module whose tables the test declares before creation.
class TestModule : public TdmSemaphor {
public:
    using TdmSemaphor::TdmSemaphor;
    using TdmStandard::AddTable;
};

using Row = std::map<std::string, std::string>;

class DataModuleTest : public zv::sys::test::PrivateEnvironment {
protected:
    void SetUp() override
    {
        PrivateEnvironment::SetUp();
        bindUpThroughRegistration();
        ASSERT_TRUE(LoadCheckDll(QStringLiteral(ZV_BIN_DIR "/zvcheck")));
        setVariable("ZORVO_PROGRAM_DIR", makeFolder(QStringLiteral("program")).toUtf8());
        WriteStation(QStringLiteral("K"));
        dataDir = makeFolder(QStringLiteral("data"));
        localDir = makeFolder(QStringLiteral("local"));
        DataPath = dataDir;
        LocalPath = localDir;
        ServerMode = false;
        ServerDataPath.clear();
        RenewTables = false;
        TdmStandard::CheckedTables().clear();
        station = zv::test::ServedStation::serveIfAsked(dataDir);
        if (station) {
            ASSERT_TRUE(station->ok());
        }
    }

    void TearDown() override
    {
        TdmStandard::CheckedTables().clear();
        DataPath.clear();
        LocalPath.clear();
        ServerMode = false;
        ServerDataPath.clear();
        PrivateEnvironment::TearDown();
    }

    std::string dataFile(const std::string& name) const { return (dataDir + QLatin1Char('/')).toStdString() + name; }

    // A dictionary table, created by the table-check library.
    void createDictionaryTable(const std::string& name)
    {
        const std::string path = dataFile(name);
        ASSERT_GE(CheckDll().TabForny(path.c_str(), TableStruct(path), TableIndexes(path)), 0) << name;
    }

    // A table with the given fields ("NAME,C,7,0,...") and tags (name, key).
    static void createTable(const std::string& path, const std::string& fields,
                            const std::vector<std::pair<std::string, std::string>>& tags)
    {
        xb::Table::create(path, xb::Table::parseFieldDefinitions(fields));
        if (tags.empty())
            return;
        auto cursor = xb::Cursor::open(path, xb::OpenMode::Exclusive);
        for (const auto& [name, key] : tags) {
            xb::TagDefinition t;
            t.name = name;
            t.keyExpression = key;
            cursor->createTag(t);
        }
    }

    static void appendRows(const std::string& path, const std::vector<Row>& rows)
    {
        auto cursor = xb::Cursor::open(path);
        xb::Table& t = cursor->table();
        for (const Row& row : rows) {
            xb::Record rec = t.blank();
            for (const auto& [field, value] : row)
                t.setValue(rec, t.schema().find(field), xb::Value::chars(value));
            cursor->append(rec);
        }
    }

    // The values of a field in record order (deleted records left out).
    static std::vector<std::string> column(const std::string& path, const std::string& field)
    {
        auto cursor = xb::Cursor::open(path);
        cursor->table().setHideDeleted(true);
        std::vector<std::string> out;
        for (bool ok = cursor->first(); ok; ok = cursor->next())
            out.push_back(cursor->table().fieldValue(cursor->record(), cursor->table().schema().find(field)).str);
        return out;
    }

    static std::vector<xb::TagProblem> indexProblems(const std::string& path)
    {
        return xb::Cursor::open(path)->checkIndexes();
    }

    QString dataDir;
    QString localDir;
    // In the server run: the server over the data folder, the station its
    // client; it ends after the modules the test's own members hold.
    std::unique_ptr<zv::test::ServedStation> station;
};

// A module whose new KEYS records are numbered as the registers do it:
// lock, take the key, unlock in the same handler.
inline zv::db::TableDataSet* numberedKeys(TestModule& module, std::function<void()> afterUnlock = {})
{
    zv::db::TableDataSet* keys = module.AddTable(QStringLiteral("tKeys"), QStringLiteral("KEYS"), QStringLiteral("KODE"));
    keys->setHandler(zv::db::DataSetEvent::BeforePost, [&module, keys, afterUnlock](zv::db::DataSet& ds) {
        if (ds.state() != zv::db::DataSetState::Insert)
            return;
        if (!module.LockSemaphore(true))
            throw zv::db::Abort();
        QString key;
        try {
            module.NextKey(*keys, QStringLiteral("KODE"), key, true, QStringLiteral("KODE"));
        } catch (...) {
            module.LockSemaphore(false);
            throw;
        }
        ds.field(QStringLiteral("KODE")).setValue(key);
        module.LockSemaphore(false);
        if (afterUnlock)
            afterUnlock();
    });
    return keys;
}

} // namespace zv::testing

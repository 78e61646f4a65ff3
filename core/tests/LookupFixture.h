// A private data folder holding every table of the lookup module (made from
// the table dictionary, with the tags that need no user function), the
// lookup module open on it, and a logged-in user whose rights a test sets.
#pragma once

#include "core/uGlobals.h"
#include "core/uSecClass.h"
#include "core/zvDmLookup.h"
#include "core/zvTableConst.h"

#include "sys/testing/PrivateEnvironment.h"
#include "testsupport/ServedStation.h"
#include "xbase/CodePage.h"
#include "xbase/Cursor.h"
#include "xbase/Date.h"
#include "xbase/Table.h"

#include <QDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zv::lookuptest {

using Row = std::map<std::string, std::string>;

// The record windows a test registers, opened by the lookup module in place
// of the window framework's registry while the object lives.
class TestRecordWindows : public TRecordWindowOpener {
public:
    using Factory = std::function<std::unique_ptr<TLookupRecordWindow>()>;

    TestRecordWindows() : previous_(SetRecordWindowOpener(this)) {}
    ~TestRecordWindows() override { SetRecordWindowOpener(previous_); }
    TestRecordWindows(const TestRecordWindows&) = delete;
    TestRecordWindows& operator=(const TestRecordWindows&) = delete;

    // Registers (or, with an empty factory, removes) a window class.
    void Register(const QString& className, Factory factory)
    {
        if (factory)
            factories_[className] = std::move(factory);
        else
            factories_.erase(className);
    }
    std::unique_ptr<TLookupRecordWindow> Open(const QString& className) override
    {
        const auto it = factories_.find(className);
        return it == factories_.end() ? nullptr : it->second();
    }
    void Beep() override { ++beeps; }

    int beeps = 0;

private:
    TRecordWindowOpener* previous_;
    std::map<QString, Factory> factories_;
};

class LookupTest : public zv::sys::test::PrivateEnvironment {
protected:
    void SetUp() override
    {
        PrivateEnvironment::SetUp();
        setVariable("ZORVO_PROGRAM_DIR", makeFolder(QStringLiteral("program")).toUtf8());
        dataDir = makeFolder(QStringLiteral("data"));
        DataPath = dataDir;
        for (const char* t : {"NMK50", "NMK52", "NMKSAK", "NMKADR", "NMKLAND", "NMK54", "NMK01", "NMKRAP", "NMK55",
                              "NMKMHV", "NMK10", "NMKINI", "NMK12", "NMKNACE", "NMK60", "NMKAUDIT"})
            createDictionaryTable(t);
        user.UserCode = QStringLiteral("ABC");
        user.UserName = QStringLiteral("Anne B. Carlsen");
        user.Rights.fill(0xFF);
        SecClass = &user;
        station = zv::test::ServedStation::serveIfAsked(dataDir);
        if (station) {
            ASSERT_TRUE(station->ok());
        }
    }

    void TearDown() override
    {
        lookup.reset();
        SecClass = nullptr;
        DataPath.clear();
        PrivateEnvironment::TearDown();
    }

    // Opens the lookup module on the folder as it is now.
    TdmLookup& openLookup()
    {
        lookup = std::make_unique<TdmLookup>();
        lookup->DoCreate();
        dmLookup = lookup.get();
        return *lookup;
    }

    std::string dataFile(const std::string& name) const
    {
        return QDir(dataDir).filePath(QString::fromStdString(name)).toStdString();
    }

    // A dictionary table with its tags whose keys the engine computes alone.
    void createDictionaryTable(const std::string& name)
    {
        const TableDef* def = FindTableDef(name);
        ASSERT_NE(def, nullptr) << name;
        const std::string path = dataFile(name + ".DBF");
        xb::Table::create(path, xb::Table::parseFieldDefinitions(def->fields));
        createTags(name, false);
    }

    // The tags of a dictionary table that createDictionaryTable leaves out
    // (UP), for tests that bind UP.
    void addUpTags(const std::string& name) { createTags(name, true); }

    // The dictionary's tags of `name`: those over UP(), or all others.
    void createTags(const std::string& name, bool overUp)
    {
        const TableDef* def = FindTableDef(name);
        ASSERT_NE(def, nullptr) << name;
        auto cursor = xb::Cursor::open(dataFile(name + ".DBF"), xb::OpenMode::Exclusive);
        for (const TagDef& tag : def->tags) {
            if ((std::string(tag.key).find("UP(") != std::string::npos) != overUp)
                continue;
            xb::TagDefinition t;
            t.name = std::string(tag.name).substr(0, 10);
            t.keyExpression = tag.key;
            t.forExpression = tag.forExpression;
            cursor->createTag(t);
        }
    }

    // Text is written in code page 850, as the program reads every table of
    // the data folder (and as the other programs of the office write them).
    void appendRows(const std::string& table, const std::vector<Row>& rows)
    {
        auto cursor = xb::Cursor::open(dataFile(table + ".DBF"));
        xb::Table& t = cursor->table();
        for (const Row& row : rows) {
            xb::Record rec = t.blank();
            for (const auto& [field, value] : row) {
                const int i = t.schema().find(field);
                EXPECT_GE(i, 0) << table << "." << field;
                const xb::Field& f = t.schema().fields[size_t(i)];
                if (f.type == 'D')
                    t.setValue(rec, i, xb::Value::date(xb::julianFromYmd(std::stoi(value.substr(0, 4)),
                                                                          std::stoi(value.substr(4, 2)),
                                                                          std::stoi(value.substr(6, 2)))));
                else if (f.type == 'N' || f.type == 'F')
                    t.setValue(rec, i, xb::Value::number(std::stod(value)));
                else
                    t.setValue(rec, i, xb::Value::chars(xb::fromUtf8(value, xb::CodePage::Cp850)));
            }
            cursor->append(rec);
        }
    }

    QString dataDir;
    // In the server run: the server over the data folder, the station its
    // client; it ends after the modules and windows of the test.
    std::unique_ptr<zv::test::ServedStation> station;
    TSecClass user;
    TestRecordWindows windows;
    std::unique_ptr<TdmLookup> lookup;
};

} // namespace zv::lookuptest

// A private copy of the demo data folder for the laboratory's modules and
// windows: the office's tables as they store them (right-aligned ids, code
// page 850, every tag), the lookup modules open on it and a logged-in user
// with every right. Rows are read back from the table files as stored.
#pragma once

#include "core/tests/DataModuleFixture.h"
#include "testsupport/DemoFolder.h"

#include "core/dmSysDatasettings.h"
#include "core/uSecClass.h"
#include "core/zvDmLookup.h"
#include "core/zvUp.h"

#include "xbase/CodePage.h"
#include "xbase/Cursor.h"
#include "xbase/Date.h"

#include <QDate>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace labtest {

// The fields of one record of a table as stored (text decoded, not trimmed;
// dates as yyyymmdd).
using StoredRecord = std::map<std::string, QString>;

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

    // Every record of a table whose `field` equals `value` as stored.
    std::vector<StoredRecord> stored(const char* table, const char* field = nullptr, const QString& value = {}) const
    {
        auto cursor = xb::Cursor::open(dataFile(std::string(table) + ".DBF"));
        xb::Table& t = cursor->table();
        t.setHideDeleted(true);
        const xb::Schema& s = t.schema();
        std::vector<StoredRecord> out;
        for (bool ok = cursor->first(); ok; ok = cursor->next()) {
            StoredRecord rec;
            for (size_t i = 0; i < s.fields.size(); ++i) {
                const xb::Value v = t.fieldValue(cursor->record(), int(i));
                if (s.fields[i].type == 'D') {
                    int y = 0, m = 0, d = 0;
                    xb::ymdFromJulian(v.julian, y, m, d);
                    rec[s.fields[i].name] = v.julian == xb::kEmptyDate ? QString() : QDate(y, m, d).toString(QStringLiteral("yyyyMMdd"));
                } else if (s.fields[i].type != 'M') {
                    rec[s.fields[i].name] = QString::fromStdString(xb::toUtf8(v.str, s.codePage));
                }
            }
            if (!field || rec[field] == value)
                out.push_back(rec);
        }
        return out;
    }

    // A record appended as another program would write it: text fields as
    // given (stored in the table's code page).
    void append(const char* table, const std::map<std::string, QString>& fields)
    {
        auto cursor = xb::Cursor::open(dataFile(std::string(table) + ".DBF"));
        xb::Table& t = cursor->table();
        xb::Record rec = t.blank();
        for (const auto& [name, value] : fields) {
            const int field = t.schema().find(name);
            ASSERT_GE(field, 0) << table << "." << name;
            t.setValue(rec, field, xb::Value::chars(xb::fromUtf8(value.toStdString(), t.schema().codePage)));
        }
        cursor->append(rec);
    }

    // The TABID of the code record T + KODE, as stored.
    QString tabIdOf(const char* t, const char* kode) const
    {
        for (const StoredRecord& r : stored("NMK50", "T", QString::fromLatin1(t)))
            if (r.at("KODE").trimmed() == QLatin1String(kode))
                return r.at("TABID");
        return {};
    }

    std::optional<zv::test::DemoFolder> demo;
    TSecClass user;
    std::unique_ptr<TdmLookup> lookup;
};

} // namespace labtest

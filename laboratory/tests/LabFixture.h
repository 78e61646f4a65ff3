// A private data folder with the laboratory's tables and those of the lookup
// module (made by the table-check library from the dictionary), its database
// container, a logged-in user, a fixed clock, and helpers that put rows on
// file as another program would have.
#pragma once

#include "core/tests/DataModuleFixture.h"

#include "core/dmSysDatasettings.h"
#include "core/uSecClass.h"
#include "core/zvDmLookup.h"

#include "sys/FixedClock.h"
#include "xbase/CodePage.h"
#include "xbase/Date.h"

#include <QFile>

#include <memory>
#include <optional>

inline void PrintTo(const QStringList& list, std::ostream* os)
{
    *os << '{' << list.join(QStringLiteral("}, {")).toStdString() << '}';
}

namespace labtest {

using zv::testing::Row;

class LabTest : public zv::testing::DataModuleTest {
protected:
    void SetUp() override
    {
        DataModuleTest::SetUp();
        for (const char* t : {"NMK50", "NMK52", "NMKSAK", "NMKADR", "NMKLAND", "NMK54", "NMK01", "NMKRAP", "NMK55",
                              "NMKMHV", "NMK10", "NMKINI", "NMK12", "NMKNACE", "NMKAUDIT", "NMK2M4", "NMK24",
                              "NMK241", "NMKMHT", "NMKIMP", "NMKK50", "NMKK51"})
            createDictionaryTable(std::string(t) + ".DBF");
        // A served database has the limit and place tables a station makes in
        // a folder at its first start: on a server they are made on its
        // machine, before stations use it.
        if (station)
            for (const char* t : {"NMK60", "NMK66"})
                createDictionaryTable(std::string(t) + ".DBF");
        // The SQL provider opens the folder through its database container.
        xb::Table::create(dataFile("ZOR.DBC"), xb::Table::parseFieldDefinitions("OBJECTID,N,10,0"));
        ConnectionString = TdmSysDatasettings::BuildConnectionString(dataDir);
        user.UserCode = QStringLiteral("KBH");
        user.UserName = QStringLiteral("Kari B. Hansen");
        user.Rights.fill(0xFF);
        SecClass = &user;
        clock.emplace(QDate(2026, 5, 6));
        useClock.emplace(*clock);
    }

    void TearDown() override
    {
        useClock.reset();
        lookup.reset();
        SecClass = nullptr;
        ConnectionString.clear();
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

    // Rows written directly, as another program would have: text as it
    // stands, dates as yyyymmdd, numbers as written ("" leaves a field blank).
    void appendTo(const char* table, const std::vector<Row>& rows)
    {
        auto cursor = xb::Cursor::open(dataFile(std::string(table) + ".DBF"));
        xb::Table& t = cursor->table();
        for (const Row& row : rows) {
            xb::Record rec = t.blank();
            for (const auto& [name, value] : row) {
                const int field = t.schema().find(name);
                EXPECT_GE(field, 0) << table << "." << name;
                if (field < 0 || value.empty())
                    continue;
                switch (t.schema().fields[size_t(field)].type) {
                case 'D':
                    t.setValue(rec, field, xb::Value::date(xb::julianFromYmd(std::stoi(value.substr(0, 4)),
                                                                             std::stoi(value.substr(4, 2)),
                                                                             std::stoi(value.substr(6, 2)))));
                    break;
                case 'N':
                case 'F':
                    t.setValue(rec, field, xb::Value::number(std::stod(value)));
                    break;
                default:
                    t.setValue(rec, field, xb::Value::chars(xb::fromUtf8(value, t.schema().codePage)));
                }
            }
            cursor->append(rec);
        }
    }

    // The values of a field in record order (deleted records left out):
    // text trimmed, dates as yyyymmdd, blank dates empty.
    std::vector<std::string> columnOf(const char* table, const char* field) const
    {
        auto cursor = xb::Cursor::open(dataFile(std::string(table) + ".DBF"));
        xb::Table& t = cursor->table();
        t.setHideDeleted(true);
        const int index = t.schema().find(field);
        std::vector<std::string> out;
        for (bool ok = cursor->first(); ok; ok = cursor->next()) {
            const xb::Value v = t.fieldValue(cursor->record(), index);
            if (v.isDate()) {
                int y = 0, m = 0, d = 0;
                xb::ymdFromJulian(v.julian, y, m, d);
                out.push_back(v.julian == xb::kEmptyDate ? std::string()
                                                          : QDate(y, m, d).toString(QStringLiteral("yyyyMMdd")).toStdString());
            } else {
                out.push_back(QString::fromStdString(xb::toUtf8(v.str, t.schema().codePage)).trimmed().toStdString());
            }
        }
        return out;
    }

    TSecClass user;
    std::unique_ptr<TdmLookup> lookup;
    std::optional<zv::sys::FixedClock> clock;
    std::optional<zv::sys::ScopedClock> useClock;
};

} // namespace labtest

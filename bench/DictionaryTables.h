// Tables of the dictionary filled for a benchmark, and its clock.
#pragma once

#include "GridTiming.h"

#include "core/uDataModule.h"
#include "core/zvTableConst.h"
#include "db/TableDataSet.h"
#include "xbase/CodePage.h"
#include "xbase/Cursor.h"
#include "xbase/Date.h"
#include "xbase/Expression.h"
#include "xbase/Table.h"

#include <QDate>
#include <QDir>
#include <QString>

#include <chrono>
#include <cstdio>
#include <initializer_list>
#include <functional>
#include <map>
#include <string>

namespace bench {

// A dictionary table with its tags (those over UP only when the process has
// UP bound); `rows` gives each record's values by field name (a date as
// yyyyMMdd).
inline void MakeTable(const QString& folder, const char* name, uint32_t count,
                      const std::function<std::map<std::string, std::string>(uint32_t)>& rows)
{
    const TableDef* def = FindTableDef(name);
    const std::string path = QDir(folder).filePath(QString::fromLatin1(name) + QStringLiteral(".DBF")).toStdString();
    xb::Table::create(path, xb::Table::parseFieldDefinitions(def->fields));
    auto cursor = xb::Cursor::open(path, xb::OpenMode::Exclusive);
    xb::Table& t = cursor->table();
    for (uint32_t r = 1; r <= count; ++r) {
        xb::Record rec = t.blank();
        for (const auto& [field, value] : rows(r)) {
            const int i = t.schema().find(field);
            // A date field takes its value as yyyyMMdd.
            if (t.schema().fields[size_t(i)].type == 'D') {
                const QDate d = QDate::fromString(QString::fromStdString(value), QStringLiteral("yyyyMMdd"));
                t.setValue(rec, i, xb::Value::date(d.isValid() ? int32_t(d.toJulianDay()) : xb::kEmptyDate));
            } else {
                t.setValue(rec, i, xb::Value::chars(xb::fromUtf8(value, xb::CodePage::Cp850)));
            }
        }
        cursor->append(rec);
    }
    const bool up = xb::UserFunctions::instance().find("UP") != nullptr;
    for (const TagDef& tag : def->tags)
        if (up || std::string(tag.key).find("UP(") == std::string::npos)
            cursor->createTag({std::string(tag.name).substr(0, 10), tag.key, tag.forExpression, false, false});
    // Made here, as the dictionary says: nothing for the first open to check.
    TdmStandard::CheckedTables() << QString::fromStdString(path).toUpper();
}

// A number right-aligned in `width` characters, as ids are stored.
inline std::string Right(uint32_t n, int width)
{
    return QString::number(n).rightJustified(width).toStdString();
}

// The dictionary's addressee table with `n` made-up addressees: ids 1..n
// right-aligned, names in no order, trades SE00..SE09.
inline void MakeAddressees(const QString& folder, uint32_t n)
{
    MakeTable(folder, "NMKADR", n, [](uint32_t r) {
        const uint32_t k = (r * 2654435761u) % 1000003u;
        return std::map<std::string, std::string>{{"REKV", Right(r, 6)},
                                                  {"NAVN", "Adressat " + std::to_string(k)},
                                                  {"ADR2", "Gate " + std::to_string(k % 977)},
                                                  {"POSTNR", std::to_string(1000 + k % 9000)},
                                                  {"BRANSJE", "SE0" + std::to_string(k % 10)},
                                                  {"SAKSBEH", "KBH"},
                                                  {"AKTIV", "J"}};
    });
}

// The texts of a screen of rows of a list, read upward from its current row
// as the grid does after opening at the last record; prints the time.
inline QString ReadScreen(zv::db::TableDataSet& list, std::initializer_list<const char*> fields)
{
    const auto t = Clock::now();
    QString texts;
    int rows = 0;
    for (; rows < 40 && !list.bof(); ++rows, list.prior())
        for (const char* f : fields)
            texts += list.field(QString::fromLatin1(f)).asString();
    std::printf("texts of a screen of %d rows                     %9.1f ms\n", rows, ms(t));
    return texts;
}

} // namespace bench

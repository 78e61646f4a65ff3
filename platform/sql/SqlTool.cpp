/*
 * Runs one statement over a folder and prints the result as tab-separated text. runSqlTool opens
 * the folder, prepares the statement and writes the column names, then each row through formatted,
 * which renders a value by its own type and escapes text with tsvField. Any exception ends the run
 * with its message on err and a return of 1.
 */
#include "SqlTool.h"

#include "Connection.h"
#include "Functions.h"

#include <cmath>
#include <cstdio>
#include <exception>

namespace zv::sql {

namespace {

std::string formatted(const Value& v, const ColumnInfo& col)
{
    switch (v.type) {
    case Value::Type::Null: return {};
    case Value::Type::Char: return tsvField(v.text);
    case Value::Type::Date: return isoFromJulian(v.julian);
    case Value::Type::Logical: return v.logical ? "T" : "F";
    case Value::Type::Number: {
        // Number columns keep their declared decimals; elsewhere whole numbers get 0 and others 6,
        // so 2.5 prints as 2.500000.
        const int decimals = col.type == ColumnType::Number ? col.decimals : (v.number == std::floor(v.number) ? 0 : 6);
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*f", decimals, v.number);
        return buf;
    }
    }
    return {};
}

} // namespace

std::string tsvField(const std::string& s)
{
    std::string out;
    for (char c : s) {
        // Each escape is two characters, so a field never holds a raw tab or line break.
        switch (c) {
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\\': out += "\\\\"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

int runSqlTool(const std::string& folder, const std::string& sql, std::ostream& out, std::ostream& err)
{
    try {
        Connection conn = Connection::openFolder(folder);
        Query q = conn.prepare(sql);
        const auto& cols = q.columns();
        for (size_t i = 0; i < cols.size(); ++i) out << (i ? "\t" : "") << cols[i].name;
        out << "\n";
        while (q.next()) {
            for (size_t i = 0; i < cols.size(); ++i) out << (i ? "\t" : "") << formatted(q.value(int(i)), cols[i]);
            out << "\n";
        }
        return 0;
    } catch (const std::exception& e) {
        // Rows already written to out stay there.
        err << e.what() << "\n";
        return 1;
    }
}

} // namespace zv::sql

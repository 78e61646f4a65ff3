// Test helper: an in-memory SQLite database with the provider's functions,
// holding plain tables laid out the way the table module shows DBF tables
// (character fields blank-padded with collation MACHINE, dates as ISO text,
// '' for the empty date). Statements are rewritten and run against it, so the
// dialect can be checked without table files.
#pragma once

#include "sql/Dialect.h"
#include "sql/Functions.h"

#include <sqlite3.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace zv::sql::test {

// Owns one in-memory SQLite handle from construction to destruction; copying is deleted so two
// objects never close the same handle. Each table() call creates the SQLite table and also keeps
// its schema under the lowercased name, and rewrite() looks schemas up there, so a table must be
// declared before any statement naming it is rewritten.
class NativeDb {
public:
    NativeDb()
    {
        // The address of settings_ goes to registerFunctions, so the registered functions read
        // today and centuryStart from this object; both are set first, and the object cannot be
        // copied away from that address.
        sqlite3_open(":memory:", &db_);
        settings_.today = 2460000;  // 2023-02-24
        settings_.centuryStart = 2013;
        registerFunctions(db_, &settings_);
    }
    ~NativeDb() { sqlite3_close(db_); }
    NativeDb(const NativeDb&) = delete;
    NativeDb& operator=(const NativeDb&) = delete;

    // defs: "NAME,C,10,0,ANTALL,N,5,0,..." as the table dictionary writes them.
    void table(const std::string& name, const std::string& defs, const std::vector<std::vector<std::string>>& rows = {})
    {
        TableSchema s;
        std::vector<std::string> parts;
        std::string cur;
        // The appended comma ends the last piece like the others, so "KODE,C,6,0" gives exactly
        // four parts.
        for (char c : defs + ",") {
            if (c == ',') { parts.push_back(cur); cur.clear(); }
            else cur.push_back(c);
        }
        std::string create = "CREATE TABLE \"" + name + "\"(";
        // Parts are taken four at a time and a trailing group of fewer than four is ignored:
        // "NAME,C,10,0,ANTALL,N,5,0" gives two columns.
        for (size_t i = 0; i + 3 < parts.size(); i += 4) {
            ColumnInfo c;
            c.name = parts[i];
            const char t = parts[i + 1][0];
            c.width = std::stoi(parts[i + 2]);
            c.decimals = std::stoi(parts[i + 3]);
            // Any type letter other than C, N, D or L becomes Memo.
            c.type = t == 'C' ? ColumnType::Char : t == 'N' ? ColumnType::Number : t == 'D' ? ColumnType::Date
                   : t == 'L' ? ColumnType::Logical : ColumnType::Memo;
            if (i) create += ", ";
            // Only Char columns get MACHINE collation; the others are declared with no type.
            create += "\"" + c.name + "\"" + (c.type == ColumnType::Char ? " TEXT COLLATE MACHINE" : "");
            s.columns.push_back(c);
        }
        exec(create + ")");
        for (const auto& row : rows) {
            std::string sql = "INSERT INTO \"" + name + "\" VALUES(";
            for (size_t i = 0; i < s.columns.size(); ++i) {
                // A row shorter than the schema gets "" for the missing fields, which below
                // becomes blanks, 0 or '' by the column's type.
                const std::string v = i < row.size() ? row[i] : "";
                const ColumnInfo& c = s.columns[i];
                if (i) sql += ", ";
                // The text "NULL" always becomes SQL NULL, whatever the column's type.
                if (v == "NULL") { sql += "NULL"; continue; }
                switch (c.type) {
                case ColumnType::Char: {
                    std::string p = v;
                    // pad by characters, not bytes
                    size_t chars = 0;
                    // Counts the bytes that do not start with the bits 10, i.e. UTF-8 lead bytes:
                    // "Bodø" is five bytes but four characters, so a width of 6 adds two blanks.
                    for (unsigned char ch : p) if ((ch & 0xC0) != 0x80) ++chars;
                    if (chars < size_t(c.width)) p += std::string(size_t(c.width) - chars, ' ');
                    sql += quote(p);
                    break;
                }
                // Numbers and logicals go in unquoted, as given, with "" written as 0.
                case ColumnType::Number: case ColumnType::Logical: sql += v.empty() ? "0" : v; break;
                // Dates and memos go in as quoted text, so "" stores '' as the empty date.
                default: sql += quote(v); break;
                }
            }
            exec(sql + ")");
        }
        // Stored under the lowercased name, which is the key the rewrite() lookup searches.
        schemas_[lower(name)] = s;
    }

    Rewritten rewrite(const std::string& fox)
    {
        return zv::sql::rewrite(fox, [this](const std::string& n) -> const TableSchema* {
            // Unknown names give nullptr; the pointer refers to the entry inside schemas_.
            auto it = schemas_.find(n);
            return it == schemas_.end() ? nullptr : &it->second;
        });
    }

    // Rewrites and prepares; throws std::runtime_error with SQLite's message.
    sqlite3_stmt* prepare(const std::string& fox, Rewritten* out = nullptr)
    {
        Rewritten r = rewrite(fox);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, r.sql.c_str(), -1, &st, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string(sqlite3_errmsg(db_)) + " in: " + r.sql);
        // out is filled only after a successful prepare.
        if (out) *out = r;
        return st;
    }

    // The rows as "a|b|c", text without trailing blanks, NULL as "NULL".
    std::vector<std::string> rows(const std::string& fox, const std::vector<std::string>& params = {})
    {
        sqlite3_stmt* st = prepare(fox);
        for (size_t i = 0; i < params.size(); ++i)
            sqlite3_bind_text(st, int(i + 1), params[i].c_str(), -1, SQLITE_TRANSIENT);
        std::vector<std::string> out;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            std::string line;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                if (c) line += "|";
                switch (sqlite3_column_type(st, c)) {
                case SQLITE_NULL: line += "NULL"; break;
                case SQLITE_INTEGER: line += std::to_string(sqlite3_column_int64(st, c)); break;
                case SQLITE_FLOAT: {
                    char buf[64];
                    // %g keeps six significant digits: 12.5 prints as "12.5", 1234567.0 as
                    // "1.23457e+06".
                    std::snprintf(buf, sizeof buf, "%g", sqlite3_column_double(st, c));
                    line += buf;
                    break;
                }
                default: {
                    std::string t(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
                    while (!t.empty() && t.back() == ' ') t.pop_back();
                    line += t;
                }
                }
            }
            out.push_back(line);
        }
        // The message is read before sqlite3_finalize, and finalize runs before the throw so the
        // statement is released on error too.
        const std::string err = rc == SQLITE_DONE ? "" : sqlite3_errmsg(db_);
        sqlite3_finalize(st);
        if (!err.empty()) throw std::runtime_error(err);
        return out;
    }

    // The handle stays owned by this object and is closed by its destructor.
    sqlite3* db() const { return db_; }

private:
    static std::string lower(std::string s)
    {
        for (auto& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
        return s;
    }
    static std::string quote(const std::string& v)
    {
        std::string q = "'";
        // Doubles each single quote: O'Brien becomes 'O''Brien'.
        for (char c : v) q += c == '\'' ? std::string("''") : std::string(1, c);
        return q + "'";
    }
    void exec(const std::string& sql)
    {
        char* err = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            std::string m = err ? err : "?";
            // The message is allocated by SQLite, so it is freed with sqlite3_free before the copy
            // in m is thrown.
            sqlite3_free(err);
            throw std::runtime_error(m + " in: " + sql);
        }
    }

    sqlite3* db_ = nullptr;
    FunctionSettings settings_;
    std::map<std::string, TableSchema> schemas_;
};

} // namespace zv::sql::test

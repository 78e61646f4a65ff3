// The virtual-table module over engine tables. The methods come in the order
// SQLite uses them: xCreate/xConnect, xBestIndex, xOpen, xFilter, xNext, xEof,
// xColumn, xRowid, xClose, xDisconnect.
#include "TableModule.h"

#include "Functions.h"
#include "Utf8.h"
#include "xbase/CodePage.h"
#include "xbase/Cursor.h"
#include "xbase/Error.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zv::sql {

namespace {

// One part of a tag's key: a field, UPPER(field) or DTOS(field). Keys made
// of parts joined by + are sought on their leading parts.
struct KeyPart {
    int field = -1;
    enum Kind { Plain, Upper, Dtos } kind = Plain;
};

struct TagUse {
    std::string tag;
    std::vector<KeyPart> parts;   // the usable leading parts of the key
    bool wholeKey = false;        // the parts make up the whole key
};

struct FieldInfo {
    xb::Field field;
    int index = 0;          // index in the table's schema
    ColumnType type = ColumnType::Unknown;
};

struct Table {
    sqlite3_vtab base{};    // must come first: SQLite hands back this pointer
    TableContext* ctx = nullptr;
    std::string name;       // the SQLite table name
    std::string path;
    size_t fieldCount = 0;  // fields in the header, system fields included
    xb::CodePage codePage = xb::CodePage::Cp850;
    std::vector<FieldInfo> fields;   // the table's fields as SQLite columns (system fields left out)
    std::vector<TagUse> tags;
    uint32_t records = 0;
};

struct Cursor {
    sqlite3_vtab_cursor base{};   // must come first
    std::unique_ptr<xb::Cursor> cursor;
    bool eof = true;
};

// idxNum: 0 = whole table in record order; 1 = equalities on the leading parts
// of a tag's key; 2 = a range on a one-field key; 3 = a LIKE on the key's first
// part (a scope on the pattern's fixed beginning). idxStr: "<tag index> <op>..."
// with the constraint operator of each argv value in order.

// The constraint operator SQLite gives a LIKE (zv_like(field, pattern)) that
// xFindFunction took over.
constexpr int kLikeConstraint = SQLITE_INDEX_CONSTRAINT_FUNCTION;

ColumnType columnType(const xb::Field& f)
{
    switch (f.type) {
    case 'C': return ColumnType::Char;
    case 'N': case 'F': case 'I': case 'B': case 'Y': return ColumnType::Number;
    case 'D': return ColumnType::Date;
    case 'T': return ColumnType::Char;
    case 'L': return ColumnType::Logical;
    default: return ColumnType::Memo;
    }
}

std::string upperAscii(std::string s)
{
    for (auto& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string normalizedKey(const std::string& key)
{
    std::string out;
    for (char c : key)
        if (c != ' ') out.push_back(char(std::toupper(static_cast<unsigned char>(c))));
    return out;
}

// The leading parts of each tag's key that conditions can seek on. Tags with
// a FOR condition, unique and descending tags hold a part of the table or
// another order: never used.
std::vector<TagUse> usableTags(const std::vector<xb::TagInfo>& tags, const std::vector<FieldInfo>& fields)
{
    std::vector<TagUse> out;
    for (const auto& t : tags) {
        if (!t.forExpression.empty() || t.unique || t.descending) continue;
        TagUse use;
        use.tag = t.name;
        use.wholeKey = true;
        std::string key = normalizedKey(t.keyExpression);
        size_t start = 0;
        while (start <= key.size()) {
            size_t plus = key.find('+', start);
            // a + inside parentheses belongs to a function's argument: no seekable part
            const std::string part = key.substr(start, plus == std::string::npos ? std::string::npos : plus - start);
            KeyPart kp;
            std::string name = part;
            auto inside = [&](const char* fn, KeyPart::Kind kind) {
                const size_t n = std::strlen(fn);
                if (part.size() > n + 1 && part.compare(0, n, fn) == 0 && part[n] == '(' && part.back() == ')') {
                    kp.kind = kind;
                    name = part.substr(n + 1, part.size() - n - 2);
                }
            };
            inside("UPPER", KeyPart::Upper);
            inside("DTOS", KeyPart::Dtos);
            for (size_t i = 0; i < fields.size(); ++i)
                if (upperAscii(fields[i].field.name) == name) kp.field = int(i);
            bool ok = kp.field >= 0;
            if (ok) {
                const xb::Field& f = fields[size_t(kp.field)].field;
                const bool single = start == 0 && plus == std::string::npos;
                if (kp.kind == KeyPart::Upper) ok = f.type == 'C';
                else if (kp.kind == KeyPart::Dtos) ok = f.type == 'D';
                else ok = f.type == 'C' ||
                          (single && (f.type == 'D' || fields[size_t(kp.field)].type == ColumnType::Number));
            }
            if (!ok) { use.wholeKey = false; break; }
            use.parts.push_back(kp);
            if (plus == std::string::npos) break;
            start = plus + 1;
        }
        if (!use.parts.empty()) out.push_back(use);
    }
    return out;
}

std::string unquote(const char* arg)
{
    std::string s = arg ? arg : "";
    if (s.size() >= 2 && (s.front() == '\'' || s.front() == '"') && s.back() == s.front()) {
        const char q = s.front();
        std::string out;
        for (size_t i = 1; i + 1 < s.size(); ++i) {
            out.push_back(s[i]);
            if (s[i] == q && i + 2 < s.size() && s[i + 1] == q) ++i;
        }
        return out;
    }
    return s;
}

void setError(sqlite3_vtab* vtab, const std::string& msg)
{
    sqlite3_free(vtab->zErrMsg);
    vtab->zErrMsg = sqlite3_mprintf("%s", msg.c_str());
}

// ---------------------------------------------------------------- xCreate / xConnect
// SQLite asks for the table's columns (sqlite3_declare_vtab) and a new
// sqlite3_vtab. xCreate runs for CREATE VIRTUAL TABLE, xConnect when an
// existing one is used again; both open the table once to read its header and
// tags, then let the file go (each query opens its own cursor).

int xConnect(sqlite3* db, void* aux, int argc, const char* const* argv, sqlite3_vtab** out, char** err)
{
    if (argc < 4) {
        *err = sqlite3_mprintf("zvtable trenger stien til tabellen");
        return SQLITE_ERROR;
    }
    auto t = std::make_unique<Table>();
    t->ctx = static_cast<TableContext*>(aux);
    t->path = unquote(argv[3]);
    t->name = argv[2];
    std::string declare = "CREATE TABLE x(";
    TableSchema schema;
    try {
        auto c = xb::Cursor::open(t->path, xb::OpenMode::Shared, true);
        const xb::Schema& s = c->table().schema();
        t->codePage = s.codePage;
        t->records = c->table().recordCount();
        t->fieldCount = s.fields.size();
        for (size_t i = 0; i < s.fields.size(); ++i) {
            const xb::Field& f = s.fields[i];
            if (f.flags & 0x01) continue;  // system fields (the null flags) are no columns
            FieldInfo fi{f, int(i), columnType(f)};
            if (!t->fields.empty()) declare += ", ";
            declare += "\"" + f.name + "\" ";
            switch (fi.type) {
            // Declared types give SQLite's affinity only: text stays text when
            // compared with a literal that looks like a number.
            case ColumnType::Char: declare += "TEXT COLLATE MACHINE"; break;
            case ColumnType::Number: declare += "NUMERIC"; break;
            case ColumnType::Logical: declare += "INTEGER"; break;
            default: declare += "TEXT"; break;   // dates, memos
            }
            int width = f.type == 'T' ? 19 : f.isMemo() ? 0 : f.width;
            int decimals = f.decimals;
            if (f.type == 'I') width = 11;
            if (f.type == 'B' || f.type == 'Y') { width = 20; decimals = f.type == 'Y' ? 4 : f.decimals; }
            if (f.type == 'D') width = 8;
            schema.columns.push_back({f.name, fi.type == ColumnType::Unknown ? ColumnType::Memo : fi.type, width, decimals});
            t->fields.push_back(fi);
        }
        t->tags = usableTags(c->tags(), t->fields);
    } catch (const std::exception& e) {
        *err = sqlite3_mprintf("%s", e.what());
        return SQLITE_ERROR;
    }
    declare += ")";
    const int rc = sqlite3_declare_vtab(db, declare.c_str());
    if (rc != SQLITE_OK) {
        *err = sqlite3_mprintf("%s", sqlite3_errmsg(db));
        return rc;
    }
    t->ctx->schemas[t->name] = std::move(schema);
    *out = &t.release()->base;
    return SQLITE_OK;
}

int xCreate(sqlite3* db, void* aux, int argc, const char* const* argv, sqlite3_vtab** out, char** err)
{
    return xConnect(db, aux, argc, argv, out, err);
}

// ---------------------------------------------------------------- xBestIndex
// SQLite offers the WHERE conditions on our columns and asks which it should
// hand to xFilter (argvIndex) and what the plan costs. We take the best tag:
// an equality first, else a range. We never set `omit`: SQLite checks every
// condition again, so a scope only has to hold every row that qualifies.

bool isRange(unsigned char op)
{
    return op == SQLITE_INDEX_CONSTRAINT_LT || op == SQLITE_INDEX_CONSTRAINT_LE ||
           op == SQLITE_INDEX_CONSTRAINT_GT || op == SQLITE_INDEX_CONSTRAINT_GE;
}

bool collationFits(sqlite3_index_info* info, int i, bool ordered)
{
    const char* coll = sqlite3_vtab_collation(info, i);
    if (!coll) return true;
    const std::string c = upperAscii(coll);
    // Equality under these collations is found by a blank-padded seek; an
    // order only under MACHINE, the order of the keys.
    if (ordered) return c == "MACHINE";
    return c == "MACHINE" || c == "BINARY" || c == "RTRIM";
}

int xBestIndex(sqlite3_vtab* vtab, sqlite3_index_info* info)
{
    auto* t = reinterpret_cast<Table*>(vtab);
    int bestTag = -1;
    std::vector<int> best;        // constraint of each argv value, in order
    bool bestIsRange = false;
    double bestCost = 1e300;
    for (size_t k = 0; k < t->tags.size(); ++k) {
        const TagUse& use = t->tags[k];
        // Equalities on the key's leading parts.
        std::vector<int> eqs;
        for (const KeyPart& part : use.parts) {
            const bool text = t->fields[size_t(part.field)].type == ColumnType::Char;
            int found = -1;
            for (int i = 0; i < info->nConstraint && found < 0; ++i) {
                const auto& c = info->aConstraint[i];
                if (c.usable && c.iColumn == part.field && c.op == SQLITE_INDEX_CONSTRAINT_EQ &&
                    (!text || collationFits(info, i, false)))
                    found = i;
            }
            if (found < 0) break;
            eqs.push_back(found);
        }
        if (!eqs.empty()) {
            // A key sought on more of its parts is narrower; parts left open widen it.
            const double cost = 10 + std::log2(double(t->records) + 2) + double(use.parts.size() - eqs.size()) * 100 -
                                double(eqs.size());
            if (cost < bestCost) { bestCost = cost; bestTag = int(k); best = eqs; bestIsRange = false; }
            continue;
        }
        // A range on a key that is one field (or DTOS of one).
        if (use.parts.size() != 1 || !use.wholeKey || use.parts[0].kind == KeyPart::Upper) continue;
        const FieldInfo& f = t->fields[size_t(use.parts[0].field)];
        const bool text = f.type == ColumnType::Char;
        if (text && t->codePage != xb::CodePage::Cp850) continue;
        int lo = -1, hi = -1;
        for (int i = 0; i < info->nConstraint; ++i) {
            const auto& c = info->aConstraint[i];
            if (!c.usable || c.iColumn != use.parts[0].field || !isRange(c.op)) continue;
            if (text && !collationFits(info, i, true)) continue;
            if (c.op == SQLITE_INDEX_CONSTRAINT_GT || c.op == SQLITE_INDEX_CONSTRAINT_GE) lo = i;
            else hi = i;
        }
        if (lo < 0 && hi < 0) continue;
        const double cost = double(t->records) / (lo >= 0 && hi >= 0 ? 10 : 3) + 20;
        if (cost < bestCost) {
            bestCost = cost;
            bestTag = int(k);
            best.clear();
            if (lo >= 0) best.push_back(lo);
            if (hi >= 0) best.push_back(hi);
            bestIsRange = true;
        }
    }
    // A LIKE on the first part of a key, when nothing better was found.
    if (bestTag < 0) {
        for (size_t k = 0; k < t->tags.size() && bestTag < 0; ++k) {
            const KeyPart& first = t->tags[k].parts[0];
            if (first.kind == KeyPart::Dtos || t->fields[size_t(first.field)].type != ColumnType::Char) continue;
            for (int i = 0; i < info->nConstraint; ++i) {
                const auto& c = info->aConstraint[i];
                if (c.usable && c.iColumn == first.field && c.op == kLikeConstraint) {
                    bestTag = int(k);
                    best = {i};
                    bestCost = double(t->records) / 20 + 20;
                    break;
                }
            }
        }
        if (bestTag >= 0) {
            info->aConstraintUsage[best[0]].argvIndex = 1;
            info->idxNum = 3;
            info->idxStr = sqlite3_mprintf("%d %d", bestTag, kLikeConstraint);
            info->needToFreeIdxStr = 1;
            info->estimatedCost = bestCost;
            info->estimatedRows = sqlite3_int64(t->records / 20) + 1;
            return SQLITE_OK;
        }
    }
    if (bestTag < 0) {
        info->idxNum = 0;
        info->estimatedCost = double(t->records) * 2 + 100;
        info->estimatedRows = sqlite3_int64(t->records) + 1;
        return SQLITE_OK;
    }
    std::string plan = std::to_string(bestTag);
    int arg = 0;
    for (int i : best) {
        info->aConstraintUsage[i].argvIndex = ++arg;
        info->aConstraintUsage[i].omit = 0;
        plan += " " + std::to_string(int(info->aConstraint[i].op));
    }
    info->idxNum = bestIsRange ? 2 : 1;
    info->idxStr = sqlite3_mprintf("%s", plan.c_str());
    info->needToFreeIdxStr = 1;
    info->estimatedCost = bestCost;
    info->estimatedRows = bestIsRange ? sqlite3_int64(t->records / 3) + 1 : 10;
    return SQLITE_OK;
}

// ---------------------------------------------------------------- xOpen
// A cursor of ours is a work area of its own on the table, so two scans of
// one table in a statement (a self join, a union) do not disturb each other.

// Whether the table still has the fields the statement was prepared with (a
// table renewed in the meantime may have other fields or other offsets).
bool sameLayout(const Table& t, const xb::Schema& s)
{
    if (s.fields.size() != t.fieldCount) return false;
    for (const FieldInfo& f : t.fields) {
        const xb::Field& now = s.fields[size_t(f.index)];
        if (now.name != f.field.name || now.type != f.field.type || now.width != f.field.width ||
            now.decimals != f.field.decimals || now.offset != f.field.offset)
            return false;
    }
    return true;
}

int xOpen(sqlite3_vtab* vtab, sqlite3_vtab_cursor** out)
{
    auto* t = reinterpret_cast<Table*>(vtab);
    auto c = std::make_unique<Cursor>();
    try {
        // One a run of a statement let go is taken again: each of its
        // answers looks at the files as an open does (xFilter refreshes).
        auto& idle = t->ctx->idle[t->path];
        if (!idle.empty()) {
            c->cursor = std::move(idle.back());
            idle.pop_back();
        } else {
            c->cursor = xb::Cursor::open(t->path, xb::OpenMode::Shared, true);
        }
        c->cursor->table().setHideDeleted(t->ctx->hideDeleted);
        if (!sameLayout(*t, c->cursor->table().schema())) {
            // Forget the table: the next statement reads its new layout.
            t->ctx->schemas.erase(t->name);
            setError(vtab, "Tabellen " + t->name + " er endret siden spørringen ble lest; kjør den på nytt");
            return SQLITE_ERROR;
        }
    } catch (const std::exception& e) {
        setError(vtab, e.what());
        return SQLITE_ERROR;
    }
    *out = &c.release()->base;
    return SQLITE_OK;
}

// ---------------------------------------------------------------- xFilter
// SQLite starts a scan with the plan xBestIndex chose and the values of the
// conditions it handed over. We set the tag and its scope (or record order)
// and step onto the first row.

// The key bytes (or typed value) of a condition value for one key part, or
// nothing when the value cannot be sought (then the table is read whole and
// SQLite filters). `pad` fills a character part to its field's width.
std::optional<xb::Value> partValue(const Table& t, const KeyPart& part, sqlite3_value* v, bool pad)
{
    const FieldInfo& f = t.fields[size_t(part.field)];
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_NULL) return std::nullopt;
    if (f.type == ColumnType::Number) {
        const int nt = sqlite3_value_numeric_type(v);
        if (nt != SQLITE_INTEGER && nt != SQLITE_FLOAT) return std::nullopt;
        return xb::Value::number(sqlite3_value_double(v));
    }
    if (type != SQLITE_TEXT) return std::nullopt;
    std::string text(reinterpret_cast<const char*>(sqlite3_value_text(v)), size_t(sqlite3_value_bytes(v)));
    if (f.field.type == 'D') {
        const int32_t jd = julianFromIso(text);
        if (jd < 0) return std::nullopt;
        if (part.kind != KeyPart::Dtos) return xb::Value::date(jd);
        if (jd == 0) return xb::Value::chars(std::string(8, ' '));
        int y, m, d;
        xb::ymdFromJulian(jd, y, m, d);
        char buf[48];
        std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
        return xb::Value::chars(buf);
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (part.kind == KeyPart::Upper) {
        std::u32string u = utf8::decode(text);
        for (auto& c : u) c = utf8::upper(c);
        text = utf8::encode(u);
    }
    std::string bytes = xb::fromUtf8(text, t.codePage);
    if (bytes.size() > f.field.width) bytes.resize(f.field.width);
    if (pad) bytes.resize(f.field.width, ' ');
    return xb::Value::chars(bytes);
}

// Sets the tag and scope of a plan; false when a value cannot be sought.
bool applyPlan(const Table& t, xb::Cursor& c, int idxNum, const char* idxStr, int argc, sqlite3_value** argv)
{
    char* end = nullptr;
    const long tag = std::strtol(idxStr, &end, 10);
    const TagUse& use = t.tags.at(size_t(tag));
    std::optional<xb::Value> top, bottom;
    if (idxNum == 3) {
        // The pattern's beginning up to its first wildcard: every value that
        // matches begins with it (trailing blanks do not count in LIKE).
        if (argc != 1 || sqlite3_value_type(argv[0]) != SQLITE_TEXT) return false;
        std::string pattern(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])), size_t(sqlite3_value_bytes(argv[0])));
        pattern = pattern.substr(0, pattern.find_first_of("%_"));
        while (!pattern.empty() && pattern.back() == ' ') pattern.pop_back();
        if (pattern.empty()) return false;
        if (use.parts[0].kind == KeyPart::Upper) {
            std::u32string u = utf8::decode(pattern);
            for (auto& ch : u) ch = utf8::upper(ch);
            pattern = utf8::encode(u);
        }
        const std::string bytes = xb::fromUtf8(pattern, t.codePage);
        if (bytes.size() > t.fields[size_t(use.parts[0].field)].field.width) return false;
        top = bottom = xb::Value::chars(bytes);
    } else if (idxNum == 2) {
        for (int i = 0; i < argc; ++i) {
            const int op = int(std::strtol(end, &end, 10));
            auto b = partValue(t, use.parts[0], argv[i], false);
            if (!b) return false;
            if (op == SQLITE_INDEX_CONSTRAINT_GT || op == SQLITE_INDEX_CONSTRAINT_GE) top = b;
            else bottom = b;
        }
    } else if (argc == 1 && use.parts.size() == 1 && use.wholeKey) {
        // A whole key: the field blank-padded, so "AB" does not take "ABC".
        top = bottom = partValue(t, use.parts[0], argv[0], true);
        if (!top) return false;
    } else {
        // Leading parts of a composed key: their padded values joined give
        // the beginning of every key that qualifies.
        std::string prefix;
        for (int i = 0; i < argc; ++i) {
            auto b = partValue(t, use.parts[size_t(i)], argv[i], true);
            if (!b || !b->isChar()) return false;
            prefix += b->str;
        }
        top = bottom = xb::Value::chars(prefix);
    }
    c.setOrder(use.tag);
    c.setScope(top, bottom);
    return true;
}

bool stepped(Cursor* c, bool moved, TableContext* ctx)
{
    c->eof = !moved || c->cursor->eof();
    if (!c->eof) ++ctx->rowsRead;
    return !c->eof;
}

int xFilter(sqlite3_vtab_cursor* cur, int idxNum, const char* idxStr, int argc, sqlite3_value** argv)
{
    auto* c = reinterpret_cast<Cursor*>(cur);
    auto* t = reinterpret_cast<Table*>(cur->pVtab);
    try {
        c->cursor->table().refresh();
        c->cursor->clearScope();
        const bool scoped = idxNum != 0 && idxStr && applyPlan(*t, *c->cursor, idxNum, idxStr, argc, argv);
        if (!scoped) c->cursor->setOrder("");
        stepped(c, c->cursor->first(), t->ctx);
    } catch (const std::exception& e) {
        setError(cur->pVtab, e.what());
        return SQLITE_ERROR;
    }
    return SQLITE_OK;
}

// ---------------------------------------------------------------- xNext / xEof
// SQLite moves to the next row and asks whether the scan has ended.

int xNext(sqlite3_vtab_cursor* cur)
{
    auto* c = reinterpret_cast<Cursor*>(cur);
    try {
        stepped(c, c->cursor->next(), reinterpret_cast<Table*>(cur->pVtab)->ctx);
    } catch (const std::exception& e) {
        setError(cur->pVtab, e.what());
        return SQLITE_ERROR;
    }
    return SQLITE_OK;
}

int xEof(sqlite3_vtab_cursor* cur) { return reinterpret_cast<Cursor*>(cur)->eof ? 1 : 0; }

// ---------------------------------------------------------------- xColumn
// SQLite asks for one column of the current row; only the columns a
// statement uses are asked for, so only those are decoded.

std::string_view fieldBytes(const xb::Record& rec, const xb::Field& f)
{
    const std::string& b = rec.bytes();
    if (f.offset + f.width > b.size()) return {};
    return std::string_view(b).substr(f.offset, f.width);
}

int xColumn(sqlite3_vtab_cursor* cur, sqlite3_context* ctx, int col)
{
    auto* c = reinterpret_cast<Cursor*>(cur);
    auto* t = reinterpret_cast<Table*>(cur->pVtab);
    if (col < 0 || size_t(col) >= t->fields.size()) return SQLITE_RANGE;
    const FieldInfo& fi = t->fields[size_t(col)];
    try {
        const xb::Record& rec = c->cursor->record();
        if (fi.field.type == 'C') {
            const std::string s = xb::toUtf8(fieldBytes(rec, fi.field), t->codePage);
            sqlite3_result_text(ctx, s.data(), int(s.size()), SQLITE_TRANSIENT);
            return SQLITE_OK;
        }
        const xb::Value v = rec.fieldValue(fi.index);
        switch (v.type) {
        case xb::Value::Type::Null: sqlite3_result_null(ctx); break;
        case xb::Value::Type::Number:
            if (v.decimals == 0 && fi.field.type != 'B' && std::fabs(v.num) < 9e15 && v.num == std::floor(v.num))
                sqlite3_result_int64(ctx, sqlite3_int64(v.num));
            else
                sqlite3_result_double(ctx, v.num);
            break;
        case xb::Value::Type::Date: {
            const std::string iso = isoFromJulian(v.julian);
            sqlite3_result_text(ctx, iso.data(), int(iso.size()), SQLITE_TRANSIENT);
            break;
        }
        case xb::Value::Type::Logical: sqlite3_result_int(ctx, v.logical ? 1 : 0); break;
        case xb::Value::Type::Char: {
            const std::string s = xb::toUtf8(v.str, t->codePage);
            sqlite3_result_text(ctx, s.data(), int(s.size()), SQLITE_TRANSIENT);
            break;
        }
        }
    } catch (const std::exception& e) {
        setError(cur->pVtab, e.what());
        return SQLITE_ERROR;
    }
    return SQLITE_OK;
}

// ---------------------------------------------------------------- xRowid
// SQLite asks for a row's id: the record number.

int xRowid(sqlite3_vtab_cursor* cur, sqlite3_int64* rowid)
{
    *rowid = reinterpret_cast<Cursor*>(cur)->cursor->recno();
    return SQLITE_OK;
}

// ---------------------------------------------------------------- xClose / xDisconnect

int xClose(sqlite3_vtab_cursor* cur)
{
    std::unique_ptr<Cursor> c(reinterpret_cast<Cursor*>(cur));
    auto* t = reinterpret_cast<Table*>(cur->pVtab);
    if (c->cursor && t->ctx->statements > 0) {
        auto& idle = t->ctx->idle[t->path];
        if (idle.size() < TableContext::kIdlePerTable) idle.push_back(std::move(c->cursor));
    }
    return SQLITE_OK;
}

int xDisconnect(sqlite3_vtab* vtab)
{
    auto* t = reinterpret_cast<Table*>(vtab);
    sqlite3_free(t->base.zErrMsg);
    delete t;
    return SQLITE_OK;
}

// ---------------------------------------------------------------- xFindFunction
// SQLite asks whether we take over a function called with one of our columns
// as its first argument. We take the dialect's LIKE, so that a LIKE on a key
// field reaches xBestIndex as a condition (the function itself is unchanged).

int xFindFunction(sqlite3_vtab*, int nArg, const char* name, void (**fn)(sqlite3_context*, int, sqlite3_value**),
                  void** arg)
{
    if (nArg != 2 || std::strcmp(name, "zv_like") != 0) return 0;
    *fn = likeFunction;
    *arg = nullptr;
    return kLikeConstraint;
}

const sqlite3_module* module()
{
    static const sqlite3_module m = [] {
        sqlite3_module x{};   // read-only: no xUpdate, no transactions
        x.iVersion = 0;
        x.xCreate = xCreate;
        x.xConnect = xConnect;
        x.xBestIndex = xBestIndex;
        x.xDisconnect = xDisconnect;
        x.xDestroy = xDisconnect;
        x.xOpen = xOpen;
        x.xClose = xClose;
        x.xFilter = xFilter;
        x.xNext = xNext;
        x.xEof = xEof;
        x.xColumn = xColumn;
        x.xRowid = xRowid;
        x.xFindFunction = xFindFunction;
        return x;
    }();
    return &m;
}

} // namespace

void registerTableModule(sqlite3* db, TableContext* ctx)
{
    sqlite3_create_module_v2(db, "zvtable", module(), ctx, nullptr);
}

} // namespace zv::sql

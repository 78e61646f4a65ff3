// The entry points of the table-check library. Each builds what it needs,
// works on the table opened for exclusive use, and releases everything before
// it returns; no exception leaves an entry point.
#include "zvcheck.h"

#include "CheckDefs.h"
#include "CheckHost.h"
#include "FieldCopy.h"
#include "TableFiles.h"
#include "UpBinding.h"

#include "xbase/Cursor.h"
#include "xbase/Expression.h"
#include "xbase/Path.h"
#include "xbase/Table.h"
#include "xbase/TableSwap.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#define ZV_EXPORT extern "C" __attribute__((visibility("default")))

namespace fs = std::filesystem;

namespace zvcheck {

namespace {

std::string str(const char* s) { return s ? std::string(s) : std::string(); }

bool blank(const std::string& s)
{
    for (char c : s)
        if (!std::isspace(static_cast<unsigned char>(c))) return false;
    return true;
}

std::string upper(std::string s)
{
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string trimmedUpper(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ') ++b;
    while (e > b && s[e - 1] == ' ') --e;
    return upper(s.substr(b, e - b));
}

std::string tableName(const std::string& path) { return fs::path(path).filename().string(); }

// Engine settings every table object of the checks works under.
void setUpEngine(xb::Table& table)
{
    table.setHideDeleted(true);
}

std::vector<FldDef> readFields(const std::string& defs)
{
    return parseFields(defs, [](const std::string& item) {
        showMessage("Det er en feildefinisjon i feltet " + item);
    });
}

// The engine's form of the definitions, or the first field it cannot take.
std::optional<std::vector<xb::Field>> engineFields(const std::vector<FldDef>& defs)
{
    std::vector<xb::Field> out;
    for (const FldDef& d : defs) {
        xb::Field f;
        f.name = upper(d.name);
        f.type = char(std::toupper(static_cast<unsigned char>(d.type)));
        f.width = uint16_t(d.width);
        f.decimals = uint8_t(d.decimals);
        bool ok = !f.name.empty() && f.name.size() <= 10 && d.width > 0 && d.width <= 254
                  && d.decimals >= 0 && d.decimals <= 255;
        switch (f.type) {
        case 'C': break;
        case 'N':
        case 'F': ok = ok && d.width <= 20 && (d.decimals == 0 || d.decimals < d.width - 1); break;
        case 'D': ok = ok && d.width == 8; break;
        case 'L': ok = ok && d.width == 1; break;
        case 'M': ok = ok && d.width == 10; break;
        default: ok = false;
        }
        if (!ok) {
            showMessage("Kunne ikke lage feltdefinisjonen \r" + d.name + "\r" + std::string(1, d.type) + "\r"
                        + std::to_string(d.width) + "\r" + std::to_string(d.decimals));
            return std::nullopt;
        }
        out.push_back(f);
    }
    return out;
}

enum class Use { Alone, InUse, InUseByOtherProgram, Unknown };

// Whether another program has the file open: another station of ours, or a
// program of the family that marks its opens only with flock(). Unknown
// (after a message) when the file cannot be opened to tell.
Use tableUse(const std::string& givenPath)
{
    const std::string path = resolveExisting(givenPath);
    if (!fileExists(path)) return Use::Alone;
    try {
        auto table = xb::Table::open(path, xb::OpenMode::Exclusive, true);
        return Use::Alone;
    } catch (const xb::Error& e) {
        if (e.kind() == xb::Error::Kind::Locked)
            return e.detail().find("et annet program") != std::string::npos ? Use::InUseByOtherProgram : Use::InUse;
        showMessage("zvcheck.dll feilet eksklusiv sjekk\r" + std::string(e.what()));
    } catch (const std::exception& e) {
        showMessage("zvcheck.dll feilet eksklusiv sjekk\r" + std::string(e.what()));
    }
    return Use::Unknown;
}

// The common start of the entry points: nobody else may have the table open.
bool prepare(const std::string& path)
{
    bindUp();
    const Use use = tableUse(path);
    if (use == Use::Alone) return true;
    if (use == Use::Unknown) return false;
    showMessage("Kunne ikke lage tabellobjektet!\r" + path
                + (use == Use::InUseByOtherProgram ? " er i bruk av et annet program!" : " er i bruk!") + "\r"
                + "Sørg for å være alene som bruker, og start opp på nytt!");
    return false;
}

std::unique_ptr<xb::Table> openExclusive(const std::string& path)
{
    try {
        auto table = xb::Table::open(path, xb::OpenMode::Exclusive);
        setUpEngine(*table);
        return table;
    } catch (const std::exception& e) {
        showMessage("zvcheck.dll feilet i å opprette " + path + "\r" + e.what());
        return nullptr;
    }
}

xb::TagDefinition tagDefinition(const IdxDef& d)
{
    xb::TagDefinition t;
    t.name = storedTagName(d.tag);
    t.keyExpression = d.expression;
    t.unique = d.unique == 1;
    return t;
}

// The definition that keeps the index from being built: the first whose
// expression does not compile, else the one being built when it failed.
const IdxDef& failedTag(const xb::Table& table, const std::vector<IdxDef>& defs, size_t building)
{
    for (const IdxDef& d : defs)
        if (d.tag.empty() || !xb::Expression::isValid(d.expression, table.schema())) return d;
    return defs[std::min(building, defs.size() - 1)];
}

// Builds the table's structural index anew with `defs`: through a swap (the
// old index stays whole until the new one is), or, for a new table nobody
// sees yet, straight at its name. Nothing changes when a tag fails; the
// message says which. Messages name `shownPath` (the user's table) and end
// with `afterFailure`.
bool buildTags(const std::string& path, const std::vector<IdxDef>& defs, Progress& progress,
               const std::string& shownPath, const std::string& afterFailure, bool throughSwap,
               uint32_t* records = nullptr)
{
    std::unique_ptr<xb::Cursor> cursor;
    try {
        cursor = xb::Cursor::openWithoutIndexes(path, xb::OpenMode::Exclusive);
        setUpEngine(cursor->table());
    } catch (const std::exception& e) {
        showMessage("zvcheck.dll feilet i å opprette " + path + "\r" + e.what());
        return false;
    }
    std::vector<xb::TagDefinition> tags;
    for (const IdxDef& d : defs) tags.push_back(tagDefinition(d));
    progress.show();
    size_t building = 0;
    const auto beforeTag = [&](size_t i) {
        building = i;
        progress.caption("Reindekserer på " + defs[i].tag + " " + defs[i].expression);
    };
    try {
        for (const IdxDef& d : defs)
            if (d.expression.empty() || d.tag.empty()) throw std::runtime_error("tagnavn og uttrykk mangler");
        if (throughSwap) {
            // Whole records an append left after the count belong to the table again.
            cursor->table().takeBackRecordsPastCount();
            cursor->replaceStructuralIndex(tags, beforeTag);
        } else {
            cursor->writeStructuralIndex(tags, beforeTag);
        }
    } catch (const std::exception& e) {
        const IdxDef& d = failedTag(cursor->table(), defs, building);
        showMessage("Kunne ikke lage indeksen " + d.tag + " (" + d.expression + ") på " + shownPath + "\r" + e.what()
                    + afterFailure);
        return false;
    }
    if (records) *records = cursor->table().recordCount();
    return true;
}

int reindex(const std::string& path, const std::vector<IdxDef>& defs)
{
    Progress progress;
    uint32_t records = 0;
    // The mark first: the keys of the tags are made in the code page it names.
    setCodePageMark(path);
    const bool ok = buildTags(path, defs, progress, path, "", true, &records);
    return ok ? int(records) : -1;
}

struct CopyFailure {
    std::string text;
};

// Copies every record that is not deleted from `old` into `fresh` (an empty
// table of the new structure), field by field by name, then reads the copy
// back and checks each value. Returns the number of records copied.
uint32_t copyRecords(xb::Table& old, xb::Table& fresh, const std::string& path, Progress& progress)
{
    const xb::Schema& from = old.schema();
    const xb::Schema& to = fresh.schema();
    std::vector<int> source(to.fields.size(), -1);
    for (size_t j = 0; j < to.fields.size(); ++j)
        for (size_t i = 0; i < from.fields.size(); ++i)
            if (trimmedUpper(from.fields[i].name) == trimmedUpper(to.fields[j].name)) source[j] = int(i);

    auto valueOf = [&](const xb::Record& rec, int i) {
        const xb::Field& f = from.fields[size_t(i)];
        return f.isMemo() ? xb::Value::chars(old.memo(rec, i)) : rec.fieldValue(i);
    };
    auto target = [&](const xb::Record& rec, size_t j, xb::Value& out) {
        std::string why;
        if (!convertForField(valueOf(rec, source[j]), to.fields[j], out, why))
            throw CopyFailure{"Kunne ikke kopiere feltet " + to.fields[j].name + " i post "
                              + std::to_string(rec.recno()) + " av " + path + ":\r" + why};
    };

    const uint32_t total = old.recordCount();
    std::vector<uint32_t> copiedFrom;
    for (uint32_t r = 1; r <= total; ++r) {
        const xb::Record rec = old.read(r);
        if (rec.deleted()) continue;
        progress.step(r, total);
        xb::Record out = fresh.blank();
        for (size_t j = 0; j < to.fields.size(); ++j) {
            if (source[j] < 0) continue;
            xb::Value v;
            target(rec, j, v);
            if (v.type == xb::Value::Type::Null) continue;
            if (to.fields[j].isMemo())
                fresh.setMemo(out, int(j), v.str);
            else
                fresh.setValue(out, int(j), v);
        }
        fresh.append(out);
        copiedFrom.push_back(r);
    }

    if (fresh.recordCount() != copiedFrom.size())
        throw CopyFailure{"Den fornyede tabellen har " + std::to_string(fresh.recordCount()) + " poster, ventet "
                          + std::to_string(copiedFrom.size())};
    for (uint32_t k = 0; k < copiedFrom.size(); ++k) {
        const xb::Record rec = old.read(copiedFrom[k]);
        const xb::Record back = fresh.read(k + 1);
        for (size_t j = 0; j < to.fields.size(); ++j) {
            if (source[j] < 0) continue;
            xb::Value v;
            target(rec, j, v);
            const xb::Field& f = to.fields[j];
            const xb::Value got = f.isMemo() ? xb::Value::chars(fresh.memo(back, int(j))) : back.fieldValue(int(j));
            if (!sameStored(v, got, f))
                throw CopyFailure{"Feltet " + f.name + " i post " + std::to_string(copiedFrom[k]) + " av " + path
                                  + " ble ikke kopiert riktig"};
        }
    }
    return uint32_t(copiedFrom.size());
}

bool anyMemo(const std::vector<xb::Field>& fields)
{
    return std::any_of(fields.begin(), fields.end(), [](const xb::Field& f) { return f.isMemo(); });
}

// Writes the table anew with `fields` and `indexes` (its records copied from
// `old`, when there is one) under private names, and puts it in place in
// one swap: a kill leaves the old table (or none) or the new one, whole.
// `old` stays open for exclusive use until then, so nobody writes to it
// after it was copied. The number of records copied, or -1.
int writeTable(const std::string& path, const std::vector<xb::Field>& fields, const std::string& indexes,
               xb::Table* old)
{
    const std::vector<IdxDef> defs = parseIndexes(indexes);
    const std::string unchanged = old ? "\rTabellen er ikke endret." : "";
    Progress progress;
    uint32_t copied = 0;
    try {
        xb::TableSwap swap(path);
        const std::string fresh = swap.stage(path);
        const std::string oldMemo = companion(path, ".FPT"), oldIndex = companion(path, ".CDX");
        if (anyMemo(fields)) swap.stage(oldMemo);
        else if (fileExists(oldMemo)) swap.removeOnCommit(oldMemo);
        if (!defs.empty()) swap.stage(oldIndex);
        else if (fileExists(oldIndex)) swap.removeOnCommit(oldIndex);
        try {
            xb::CreateOptions options;
            options.fileMode = swap.modeFor(path);
            xb::Table::create(fresh, fields, options);
        } catch (const std::exception&) {
            showMessage("Kunne ikke opprette " + path + "\r" + "Avslutt programmet og prøv igjen!");
            return -1;
        }
        if (old) {
            auto target = xb::Table::open(fresh, xb::OpenMode::Exclusive);
            progress.caption("Fornyer " + path);
            progress.status("Forbereder fornying, vent litt...");
            progress.show();
            copied = copyRecords(*old, *target, path, progress);
        }
        setCodePageMark(fresh);
        if (!defs.empty() && !buildTags(fresh, defs, progress, path, unchanged, false)) return -1;
        swap.commit();
    } catch (const CopyFailure& f) {
        showMessage(f.text + unchanged);
        return -1;
    } catch (const std::exception& e) {
        showMessage("Kunne ikke " + std::string(old ? "fornye " : "opprette ") + path + "\r" + e.what() + unchanged);
        return -1;
    }
    return int(copied);
}

int renew(const std::string& path, const std::vector<xb::Field>& fields, const std::string& indexes)
{
    auto old = openExclusive(path);
    if (!old) return -1;
    old->setHideDeleted(false);
    return writeTable(path, fields, indexes, old.get());
}

int tabForny(const std::string& givenPath, const std::string& fieldDefs, const std::string& indexes)
{
    if (blank(fieldDefs)) return -1;
    const std::string path = resolveExisting(givenPath);
    const bool renewal = fileExists(path);
    if (renewal && !prepare(path)) return -1;
    bindUp();
    const auto fields = engineFields(readFields(fieldDefs));
    if (!fields) return -1;
    return renewal ? renew(path, *fields, indexes) : writeTable(xb::upperCaseName(path), *fields, indexes, nullptr);
}

// After an open that failed: whether the user lets the index go so the table
// opens without it (it is rebuilt later). False when the table cannot be
// opened at all. Without UP an index cannot be read, so it is never taken
// for damaged then.
bool mayDropIndex(const std::string& path, const std::exception& e, bool dropIndexAllowed)
{
    const std::string index = companion(path, ".CDX");
    if (!fileExists(index)) return false;
    const std::string failure = path + " kunne ikke åpnes, feil:" + "\r" + e.what();
    if (!xb::UserFunctions::instance().find("UP")) {
        showMessage(failure);
        return false;
    }
    if (!askYesNo(failure + "\r" + "Forsøke igjen uten indeks?")) return false;
    if (!dropIndexAllowed) return false;
    std::error_code ec;
    fs::remove(index, ec);
    return !ec;
}

// Opens the table with its index, alone. Null when the table cannot be
// opened, or another station has it open.
std::unique_ptr<xb::Cursor> openWithIndex(const std::string& path, bool dropIndexAllowed)
{
    for (;;) {
        try {
            auto cursor = xb::Cursor::open(path, xb::OpenMode::Exclusive);
            setUpEngine(cursor->table());
            return cursor;
        } catch (const xb::Error& e) {
            // Another station opened the table since it was found alone: its
            // index is in use there and is no reason to let it go.
            if (e.kind() == xb::Error::Kind::Locked) return nullptr;
            if (!mayDropIndex(path, e, dropIndexAllowed)) return nullptr;
        } catch (const std::exception& e) {
            if (!mayDropIndex(path, e, dropIndexAllowed)) return nullptr;
        }
    }
}

bool checkStruct(const std::string& givenPath, const std::string& fieldDefs, const std::string& indexes,
                 bool sameCount)
{
    if (blank(fieldDefs)) return false;
    const std::string path = resolveExisting(givenPath);
    if (!fileExists(path)) return tabForny(givenPath, fieldDefs, indexes) >= 0;
    if (!prepare(path)) return false;

    xb::Schema schema;
    {
        auto cursor = openWithIndex(path, true);
        if (!cursor) return false;
        schema = cursor->table().schema();
    }
    const std::vector<FldDef> defs = readFields(fieldDefs);
    if (sameCount && defs.size() != schema.fields.size()) return false;
    if (defs.size() < schema.fields.size()) return false;
    for (size_t i = 0; i < schema.fields.size(); ++i) {
        const xb::Field& f = schema.fields[i];
        const FldDef& d = defs[i];
        // Field names are stored in upper case whatever the definition wrote;
        // type letters are compared as written.
        if (upper(d.name) != upper(f.name) || d.type != f.type || d.width != int(f.width)
            || d.decimals != int(f.decimals))
            return false;
    }
    return true;
}

bool sameExpression(const std::string& a, const std::string& b)
{
    return trimmedUpper(a) == trimmedUpper(b);
}

bool tagsAgree(const std::vector<xb::TagInfo>& tags, const std::vector<IdxDef>& defs)
{
    if (tags.size() != defs.size()) return false;
    for (size_t i = 0; i < tags.size(); ++i) {
        if (!sameExpression(tags[i].keyExpression, defs[i].expression)) return false;
        if (defs[i].unique == 0 && tags[i].unique) return false;
        if (defs[i].unique == 1 && !tags[i].unique) return false;
    }
    return true;
}

// Seeks the key of the last record in every tag; a tag that cannot find it is damaged.
bool indexDamaged(xb::Cursor& cursor)
{
    xb::Table& table = cursor.table();
    const uint32_t last = table.recordCount();
    if (last == 0) return false;
    const bool hid = table.hideDeleted();
    table.setHideDeleted(false);
    bool damaged = false;
    for (const xb::TagInfo& tag : cursor.tags()) {
        if (!tag.forExpression.empty()) continue;
        if (!xb::Expression::isValid(tag.keyExpression, table.schema())) continue;
        cursor.setOrder(tag.name);
        const xb::Record rec = table.read(last);
        const std::string key = cursor.keyOf(rec);
        if (blank(key)) continue;
        if (!cursor.seekKey(key, false, false)) {
            damaged = true;
            break;
        }
    }
    table.setHideDeleted(hid);
    cursor.setOrder("");
    return damaged;
}

bool rebuildWhenAlone(const std::string& path, const std::vector<IdxDef>& defs)
{
    if (AmAlone(path.c_str())) return reindex(path, defs) >= 0;
    showMessage("Indeksfilen mangler til " + path + "\r"
                + "Kunne ikke få eksklusiv tilgang til tabellen for å lage ny indeks!" + "\r"
                + "Avslutt progammet på alle maskiner, og start opp på nytt!");
    return false;
}

// A damaged index rebuilt from the tags it has: the table is opened for
// exclusive use (the user may wait for others to let it go), locked, and
// every tag is built anew from the records.
bool reindexInPlace(const std::string& path)
{
    std::unique_ptr<xb::Cursor> cursor;
    while (!cursor) {
        try {
            cursor = xb::Cursor::open(path, xb::OpenMode::Exclusive);
            setUpEngine(cursor->table());
        } catch (const std::exception& e) {
            if (!askYesNo(path + " kunne ikke åpnes eksklusivt, feil:" + "\r" + e.what() + "\r" + "Forsøke igjen?"))
                return false;
        }
    }
    if (!cursor->table().lockFile()) return false;
    Progress progress;
    progress.caption("Reindekserer " + tableName(path));
    progress.show();
    bool ok = true;
    try {
        cursor->reindex();
    } catch (const std::exception& e) {
        showMessage("Kunne ikke reindeksere " + path + "\r" + e.what());
        ok = false;
    }
    cursor->table().unlockFile();
    return ok;
}

// A damaged index: rebuilt from the definitions when the table is alone and
// there are definitions, else from its own tags.
bool repairDamagedIndex(const std::string& path, const std::vector<IdxDef>& defs)
{
    if (!defs.empty() && AmAlone(path.c_str())) return reindex(path, defs) >= 0;
    return reindexInPlace(path);
}

bool checkIndex(const std::string& givenPath, const std::string& indexes)
{
    const std::string path = resolveExisting(givenPath);
    if (!fileExists(path)) return true;
    if (!prepare(path)) return false;
    const std::vector<IdxDef> defs = parseIndexes(indexes);
    const std::string name = tableName(path);

    bool agree = false;
    bool damaged = false;
    bool hasTags = false;
    {
        auto cursor = openWithIndex(path, !defs.empty());
        if (!cursor) return false;
        const std::vector<xb::TagInfo> tags = cursor->tags();
        hasTags = !tags.empty();
        agree = tagsAgree(tags, defs);
        if (agree && hasTags) {
            try {
                damaged = indexDamaged(*cursor);
            } catch (const std::exception&) {
                damaged = true;
            }
        }
    }
    const bool indexExists = fileExists(companion(path, ".CDX"));

    if ((!hasTags && indexExists) || !agree) {
        if (!AmAlone(path.c_str())) {
            showMessage("Korrupt index-header til :" + name + "\r" + "Kunne ikke åpne eksklusivt for reindeksering."
                        + "\r" + "Lukk TIBRO, ZOR og Faldix på alle maskiner, og start opp på nytt!");
            return false;
        }
        if (defs.empty()) {
            if (!hasTags && !indexExists) return true;
            showMessage("Fant ikke indeksdefinisjonen til " + name + "\r" + "Kunne ikke indeksere tabellen!");
            return false;
        }
        return reindex(path, defs) >= 0;
    }
    if (damaged) return repairDamagedIndex(path, defs);
    if (!defs.empty() && !indexExists) return rebuildWhenAlone(path, defs);
    return true;
}

bool amAlone(const std::string& path)
{
    return tableUse(path) == Use::Alone;
}

template <typename R, typename F>
R guarded(R failure, F&& body)
{
    try {
        return body();
    } catch (const std::exception& e) {
        showMessage(std::string("zvcheck.dll: ") + e.what());
    } catch (...) {
        showMessage("zvcheck.dll: ukjent feil");
    }
    return failure;
}

} // namespace

} // namespace zvcheck

ZV_EXPORT bool AmAlone(const char* path)
{
    return zvcheck::guarded(false, [&] { return zvcheck::amAlone(zvcheck::str(path)); });
}

ZV_EXPORT bool CheckStruct(const char* path, const char* fields, const char* indexes)
{
    return zvcheck::guarded(false, [&] {
        return zvcheck::checkStruct(zvcheck::str(path), zvcheck::str(fields), zvcheck::str(indexes), false);
    });
}

ZV_EXPORT bool CheckStructEx(const char* path, const char* fields, const char* indexes)
{
    return zvcheck::guarded(false, [&] {
        return zvcheck::checkStruct(zvcheck::str(path), zvcheck::str(fields), zvcheck::str(indexes), true);
    });
}

ZV_EXPORT bool CheckIndex(const char* path, const char* indexes)
{
    return zvcheck::guarded(false, [&] { return zvcheck::checkIndex(zvcheck::str(path), zvcheck::str(indexes)); });
}

ZV_EXPORT int TabReindex(const char* path, const char* indexes)
{
    return zvcheck::guarded(-1, [&] {
        const std::string p = zvcheck::resolveExisting(zvcheck::str(path));
        if (!zvcheck::fileExists(p)) return -1;
        if (!zvcheck::prepare(p)) return -1;
        const auto defs = zvcheck::parseIndexes(zvcheck::str(indexes));
        if (defs.empty()) return -1;
        return zvcheck::reindex(p, defs);
    });
}

ZV_EXPORT int TabForny(const char* path, const char* fields, const char* indexes)
{
    return zvcheck::guarded(-1, [&] {
        return zvcheck::tabForny(zvcheck::str(path), zvcheck::str(fields), zvcheck::str(indexes));
    });
}

ZV_EXPORT void ZvCheckSetHost(const ZvCheckHost* host)
{
    zvcheck::setHost(host);
}

ZV_EXPORT const char* ZvFileVersion(void)
{
    return ZVCHECK_FILE_VERSION;
}

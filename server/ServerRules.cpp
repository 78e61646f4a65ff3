#include "ServerRules.h"

#include "core/FieldRules.h"
#include "core/RelationEntry.h"
#include "core/TableRules.h"
#include "core/zvTableConst.h"

#include "remote/Wire.h"
#include "xbase/CodePage.h"
#include "xbase/Cursor.h"
#include "xbase/Date.h"
#include "xbase/Expression.h"
#include "xbase/Path.h"
#include "xbase/TableCheck.h"
#include "xbase/TableCursor.h"

#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <filesystem>
#include <optional>

namespace zv::server {

namespace {

std::string fileName(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string folderOfFile(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

[[noreturn]] void refuse(const std::string& path, const QString& text)
{
    throw xb::Error(xb::Error::Kind::Invalid, fileName(path), zv::remote::kRuleRefusal, text.toStdString());
}

QString decode(std::string_view bytes, xb::CodePage cp)
{
    return QString::fromStdString(xb::toUtf8(bytes, cp));
}

std::string encode(const QString& text, xb::CodePage cp)
{
    return xb::fromUtf8(text.toStdString(), cp);
}

std::string_view bytesOf(const xb::Record& rec, const xb::Field& f)
{
    return std::string_view(rec.bytes()).substr(f.offset, f.width);
}

// A field's title as a dataset of the table shows it.
QString titleOf(const std::string& table, const xb::Field& f)
{
    return ShownTitle(QString(), QString::fromStdString(f.name), table);
}

// A value as the station's dataset gives it to its rules.
QVariant variantOf(const xb::Value& v, xb::CodePage cp)
{
    switch (v.type) {
    case xb::Value::Type::Char: return decode(v.str, cp);
    case xb::Value::Type::Number: return QVariant(v.num);
    case xb::Value::Type::Logical: return QVariant(v.logical);
    default: return QVariant();
    }
}

bool blankValue(const xb::Value& v)
{
    return v.type == xb::Value::Type::Null || (v.isChar() && v.str.find_first_not_of(' ') == std::string::npos)
        || (v.isDate() && v.julian == xb::kEmptyDate);
}

// ---------------------------------------------------------------- values

// Each ruled field the write sets is stored in its one form, or refused.
void applyValueRules(const xb::Table& t, const std::string& name, xb::Record& rec, const xb::Record* before)
{
    const xb::Schema& schema = t.schema();
    for (const TFieldRule* rule : FieldRulesOf(name)) {
        // Answers follow the number formats of their analyses, which the
        // laboratory's stations know.
        if (rule->Kind == TValueKind::Answer) continue;
        const int i = schema.find(rule->Field);
        if (i < 0 || schema.fields[size_t(i)].type != 'C') continue;
        const xb::Field& f = schema.fields[size_t(i)];
        if (before && bytesOf(*before, f) == bytesOf(rec, f)) continue;
        const QString typed = decode(bytesOf(rec, f), schema.codePage);
        const TRuledValue ruled = RuledValue(*rule, typed, f.width, titleOf(name, f));
        if (!ruled.Stored) refuse(t.path(), ruled.Refusal);
        QString stored = *ruled.Stored;
        if (rule->Kind == TValueKind::Logical && stored.isEmpty())
            stored = QString::fromLatin1(before ? rule->No : rule->Untouched);
        std::string bytes = encode(stored, schema.codePage);
        if (bytes.size() > f.width) refuse(t.path(), QStringLiteral("\"") + stored + QStringLiteral("\" får ikke plass i feltet ") + titleOf(name, f) + QLatin1Char('.'));
        bytes.resize(f.width, ' ');
        rec.bytes().replace(f.offset, f.width, bytes);
    }
}

// ---------------------------------------------------------------- keys

// Whether a live row other than `own` holds the key `key` gives `rec`.
bool keyTaken(xb::Table& t, const std::string& name, const char* tag, const xb::Expression& key, const xb::Record& rec,
              uint32_t own)
{
    const std::string wanted = key.key(rec);
    if (!TagIsUnique(QString::fromStdString(name), QString::fromLatin1(tag))) {
        std::unique_ptr<xb::Cursor> look;
        try {
            look = xb::Cursor::open(t.path(), xb::OpenMode::Shared, true);
            look->table().setHideDeleted(true);
            look->setOrder(tag);
        } catch (const xb::Error&) {
            look.reset();   // in exclusive use, or the tag is missing: read below
        }
        if (look) {
            const xb::Value v = key.evaluate(rec);
            look->setScope(v, v);
            for (bool at = look->first(); at && look->recno() != 0; at = look->next())
                if (look->recno() != own && key.key(look->record()) == wanted) return true;
            return false;
        }
    }
    // A unique tag keeps one entry a key, which may be a deleted row's: the
    // live rows are read.
    xb::Record row = t.blank();
    for (uint32_t r = 1; r <= t.recordCount(); ++r) {
        if (r == own) continue;
        t.read(r, row);
        if (!row.deleted() && key.key(row) == wanted) return true;
    }
    return false;
}

// The keys of a row that is live after the write: never empty, held by it
// alone. `before` is the row as it lies in the file (none for an append).
void applyKeyRules(xb::Table& t, const std::string& name, const xb::Record& rec, const xb::Record* before)
{
    if (rec.deleted()) return;
    const xb::Schema& schema = t.schema();
    const QString table = QString::fromStdString(name);
    const bool goesLive = before && before->deleted();
    QString kind;
    if (const QString kindField = KindFieldOf(table); !kindField.isEmpty()) {
        const int k = schema.find(kindField.toStdString());
        if (k >= 0) kind = decode(bytesOf(rec, schema.fields[size_t(k)]), schema.codePage).trimmed();
    }
    for (const TKeyRule* rule : KeyRulesOf(table)) {
        if (!kind.isEmpty() && QString::fromLatin1(rule->keylessKinds).contains(kind)) continue;
        const QString expression = TagExpression(table, QString::fromLatin1(rule->tag));
        std::vector<const xb::Field*> required;
        for (const QString& f : QString::fromLatin1(rule->required).split(QLatin1Char(','))) {
            const int i = schema.find(f.trimmed().toStdString());
            if (i >= 0) required.push_back(&schema.fields[size_t(i)]);
        }
        if (expression.isEmpty() || required.size() != size_t(QString::fromLatin1(rule->required).count(QLatin1Char(',')) + 1))
            continue;
        const xb::Expression key = xb::Expression::compile(expression.toStdString(), schema, t.environment());
        // A row that keeps its key keeps it as it is, even an old empty one.
        if (before && !goesLive && key.key(*before) == key.key(rec)) continue;
        const auto empty = [&](const xb::Field* f) { return decode(bytesOf(rec, *f), schema.codePage).trimmed().isEmpty(); };
        if (rule->blankIsNoKey && std::all_of(required.begin(), required.end(), empty)) continue;
        // A part an old row's key had empty stays so while another part changes.
        const auto emptyBefore = [&](const xb::Field* f) {
            return before && !goesLive && decode(bytesOf(*before, *f), schema.codePage).trimmed().isEmpty();
        };
        for (const xb::Field* f : required)
            if (empty(f) && !emptyBefore(f)) refuse(t.path(), EmptyKeyText(titleOf(name, *f)));
        if (keyTaken(t, name, rule->tag, key, rec, before ? rec.recno() : 0))
            refuse(t.path(), TakenKeyText(decode(bytesOf(rec, *required.back()), schema.codePage)));
    }
}

// ---------------------------------------------------------------- references

// The entries of a reference whose table is a family of year tables
// ("NMK20yy"): one for each year table of the folder.
QStringList entriesOf(const std::string& folder, const QString& entry)
{
    const QString table = entry.section(QLatin1Char(';'), 0, 0).trimmed();
    if (!table.endsWith(QStringLiteral("yy"), Qt::CaseInsensitive)) return {entry};
    const QString family = table.chopped(2).toUpper();
    const QString rest = entry.section(QLatin1Char(';'), 1);
    QStringList files;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const QString file = QString::fromStdString(it->path().filename().string()).toUpper();
        if (file.size() == family.size() + 6 && file.startsWith(family) && file.endsWith(QStringLiteral(".DBF"))
            && file.at(family.size()).isDigit() && file.at(family.size() + 1).isDigit())
            files << file.chopped(4);
    }
    files.sort();
    QStringList entries;
    for (const QString& f : files) entries << f + QLatin1Char(';') + rest;
    return entries;
}

// Why the row may not go for this entry (a row of the entry's table names
// it, or the entry cannot be checked); nothing when nothing names it.
std::optional<QString> namedBy(const xb::Table& t, const std::string& folder, const xb::Record& rec, const QString& entry)
{
    const std::optional<TRelationEntry> r = ParseRelation(entry);
    if (!r) return std::nullopt;
    const QString file = r->table.toUpper() + QStringLiteral(".DBF");
    const std::string path = xb::resolvePath(folder, file.toStdString());
    if (xb::findExisting(path).empty()) return std::nullopt;
    const xb::CodePage cp = t.schema().codePage;
    const QString scanned = ScannedExpression(*r);
    std::unique_ptr<xb::Cursor> look;
    try {
        look = xb::Cursor::open(path, xb::OpenMode::Shared, true);
        look->table().setHideDeleted(true);
        if (scanned.isEmpty()) look->setOrder(r->tag.toStdString());
    } catch (const xb::Error&) {
        return QStringLiteral("Kan ikke slette posten!\rKunne ikke åpne ") + file + QStringLiteral(" for RI sjekk!");
    }
    try {
        const auto valueOf = [&](const QString& expression) {
            return xb::Expression::compile(encode(expression, cp), t.schema(), t.environment()).evaluate(rec);
        };
        const xb::Value value = valueOf(r->expression);
        if (blankValue(value)) return std::nullopt;
        const auto stored = [&](const QString& field) {
            const int i = t.schema().find(field.toStdString());
            return i < 0 ? QString() : decode(bytesOf(rec, t.schema().fields[size_t(i)]), cp);
        };
        if (StrayCodeCutShort(QString::fromStdString(fileName(t.path())), r->expression, stored)) return std::nullopt;
        const std::string condition = encode(
            ConditionFor(r->condition, [&](const QString& field) { return variantOf(valueOf(field), cp); }), cp);
        const xb::Schema& schema = look->table().schema();
        const xb::Environment& env = look->table().environment();
        bool found = false;
        if (!scanned.isEmpty()) {
            std::string filter = "(" + encode(scanned, cp) + ")=="
                + xb::quoteLiteral(value.isChar() ? value.str : encode(variantOf(value, cp).toString(), cp));
            if (!condition.empty()) filter += " .AND. (" + condition + ")";
            const xb::Expression test = xb::Expression::compile(filter, schema, env);
            for (bool at = look->first(); !found && at && look->recno() != 0; at = look->next())
                found = test.test(look->record());
        } else {
            found = look->seek(value, false, false);
            if (found && !condition.empty()) {
                const xb::Expression test = xb::Expression::compile(condition, schema, env);
                found = false;
                look->setScope(value, value);
                for (bool at = look->first(); !found && at && look->recno() != 0; at = look->next())
                    found = test.test(look->record());
            }
        }
        if (found) return RelatedDataText(file);
    } catch (const std::exception& e) {
        return QStringLiteral("Feil i RI-sjekk\r") + QString::fromUtf8(e.what());
    }
    return std::nullopt;
}

void applyReferenceRules(const xb::Table& t, const std::string& name, const xb::Record& rec)
{
    const QString table = QString::fromStdString(name);
    QString kind;
    if (const QString kindField = KindFieldOf(table); !kindField.isEmpty()) {
        const int k = t.schema().find(kindField.toStdString());
        if (k >= 0) kind = decode(bytesOf(rec, t.schema().fields[size_t(k)]), t.schema().codePage);
    }
    const std::string folder = folderOfFile(t.path());
    for (const QString& entry : ReferencesTo(table, kind))
        for (const QString& one : entriesOf(folder, entry))
            if (const auto why = namedBy(t, folder, rec, one)) refuse(t.path(), *why);
}

} // namespace

void checkWrite(xb::LocalTableCursor& c, xb::Record& rec, const std::vector<int>& memosReplaced)
{
    xb::Table& t = c.local()->table();
    const std::vector<std::string> faults = xb::recordFaults(t, rec, memosReplaced);
    if (!faults.empty())
        refuse(t.path(), QStringLiteral("Posten kan ikke lagres fordi den er skadet: ")
                             + QString::fromStdString(faults.front()) + QLatin1Char('.'));
    const std::string name = fileName(t.path());
    std::optional<xb::Record> before;
    if (rec.recno() != 0) {
        t.refresh();
        if (rec.recno() <= t.recordCount()) before = t.read(rec.recno());
    }
    applyValueRules(t, name, rec, before ? &*before : nullptr);
    applyKeyRules(t, name, rec, before ? &*before : nullptr);
}

void checkDeletion(xb::LocalTableCursor& c, uint32_t recno, bool deleted)
{
    xb::Table& t = c.local()->table();
    t.refresh();
    if (recno < 1 || recno > t.recordCount()) return;   // the engine refuses it
    const xb::Record rec = t.read(recno);
    const std::string name = fileName(t.path());
    if (deleted && !rec.deleted()) applyReferenceRules(t, name, rec);
    if (!deleted && rec.deleted()) {
        xb::Record live = rec;
        live.bytes()[0] = ' ';
        applyKeyRules(t, name, live, &rec);
    }
}

} // namespace zv::server

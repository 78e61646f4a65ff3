// The key and reference rules of the data folder's tables, kept beside the
// table dictionary. The data-module base applies them to every table it
// opens, and InstallTableGuards to every other dataset of the data folder,
// on every post and every delete, whatever window, list, grid, import or
// library writes the row:
//
//  - a table's key (the key of one of its dictionary tags) is held by one
//    live row only, new or changed, and its key fields are never empty; a
//    table whose rows come in kinds has the kind as the first part of that
//    key, so a code is unique within its kind;
//  - a row that another table names (by code or by id) is not deleted: the
//    reference map says which tables and fields name a table's rows.
//
// Reference entries have the form of TdmStandard::Relations
// ("TABLE;TAG;EXPRESSION[;CONDITION]", EXPRESSION evaluated on the row that
// is about to go, "*ROWEXPR" in place of TAG for a table without an order on
// the naming field).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <span>

// The key of one table.
struct TKeyRule {
    const char* table;     // file name without extension, upper case
    // The dictionary tag whose key one live row holds; "*EXPRESSION" for a
    // table without an order (its rows are read).
    const char* tag;
    const char* required;  // the key fields, comma separated, the code last; never empty
    // Checked and written under the semaphore record, so two workstations
    // never both store the key (codes typed by users; counted ids are taken
    // under it already).
    bool serialised = false;
    // A row whose key fields are all blank has no key (a municipality
    // without a postcode of its own): it is neither refused nor counted.
    bool blankIsNoKey = false;
    // Kinds whose code is no key: a reply text's code is its place on the
    // letter, and several texts may stand at one place.
    const char* keylessKinds = "";
    // A key that rows of the reference map name is not changed: the rows
    // would be left naming nothing.
    bool fixedWhileNamed = false;
};

// The rows of `table` (of kind `kind` where the table has kinds: "" for all
// kinds) are named by the table of `entry`.
struct TReferenceRule {
    const char* table;
    const char* kind;
    const char* entry;
    // The naming field may hold what is no code of the table (an addressee
    // code only begins with a registered prefix; a sample's registration
    // code is carried as it came): a write is not checked against it.
    bool writeUnchecked = false;
};

std::span<const TKeyRule> KeyRules();
std::span<const TReferenceRule> ReferenceRules();

// A link the program's windows make (a lookup, a combo of a table's codes, a
// list on a tab) whose named row may go while rows name it, and why: the
// naming rows keep a copy of what they need, or the name is a free text
// that only offers the codes.
struct TLinkExemption {
    const char* table;        // the named table
    const char* kind;         // its kind ("" for a table without kinds)
    const char* namingTable;  // the table whose rows name it
    const char* field;        // by this field
    const char* reason;
};
std::span<const TLinkExemption> LinkExemptions();
// The exemption of a link; null when the link has none.
const TLinkExemption* LinkExemptionFor(const QString& table, const QString& kind, const QString& namingTable,
                                       const QString& field);
// Whether a reference rule keeps a row of `table` (of `kind`) while a row of
// `namingTable` names it by `field` (the field is read by the rule's naming
// key or its condition; a family of year tables covers each of its tables).
bool ReferenceRuleCovers(const QString& table, const QString& kind, const QString& namingTable, const QString& field);

// The delete checks that one data module alone makes (its own register's
// rule, not the table's): `module` is the name the module passes.
QStringList ModuleReferences(const QString& module);
// Every entry ModuleReferences gives, for any module.
QStringList EveryModuleReference();

// The key rules of a table file name or path (none for a table without a key).
QList<const TKeyRule*> KeyRulesOf(const QString& tableFile);
// The field whose value is a row's kind ("T" of the code table); empty for a
// table without kinds.
QString KindFieldOf(const QString& tableFile);
// The reference entries that name a row of `kind` of the table (a file name
// or path), in the order they are checked.
QStringList ReferencesTo(const QString& tableFile, const QString& kind = {});
// The tag's key expression as the dictionary gives it (a "*EXPRESSION" tag
// its expression); empty when the table or the tag is unknown.
QString TagExpression(const QString& tableFile, const QString& tag);
// A code as a key stores it: a code users type has no leading blank (" BAD"
// is the code BAD), so it is never a second code that reads the same.
QString StoredCode(const QString& typed);
// Whether the dictionary declares the tag unique (it then keeps one entry a
// key, which may be a deleted row's).
bool TagIsUnique(const QString& tableFile, const QString& tag);

// The rules by which a row of the table (a file name or path) names a code
// (a row of a table whose keys users type: the code table, postcodes,
// countries, accounts), for the check of a write: a row is not stored naming
// a code that no longer exists. Rules with a condition are left out.
QList<const TReferenceRule*> CodeReferencesFrom(const QString& namingTableFile);

// The width the codes of a register are typed in where it is narrower than
// the code field, as the rows that name them hold them (examinations 4
// characters, archive class codes 3); 0 where the code field's width holds.
// A code stored longer than that is a stray: no naming row holds it whole.
int TypedCodeWidth(const QString& tableFile, const QString& kind);
// Whether the row expression of a reference cuts the code of the row to go
// ("LEFT(KODE,4)") where that code is such a stray: the rows naming the
// shorter code it begins with name that code, not this one. `valueOf` gives
// a field of the row to go as stored.
bool StrayCodeCutShort(const QString& tableFile, const QString& expression,
                       const std::function<QString(const QString& field)>& valueOf);

// The messages of the rules, one builder each.
QString RelatedDataText(const QString& relatedTableFile);
QString TakenKeyText(const QString& code);
QString EmptyKeyText(const QString& fieldTitle);
QString MissingCodeText(const QString& code, const QString& fieldTitle, const QString& namedTableFile);
QString NamedKeyChangeText(const QString& code, const QString& relatedTableFile);

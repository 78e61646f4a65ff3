// zvTableConst: the table dictionary. The program carries, compiled in, the
// structure of every table of the data folder: its fields as a field-definition
// string and the tags of its compound index. They are handed, selected by
// table file name, to the table-check library zvcheck, which this unit loads.
#pragma once

#include "tablecheck/zvcheck.h"

#include <QString>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QLibrary;

// One tag of a table's compound index.
struct TagDef {
    const char* name;               // as the dictionary names it; stored on its first 10 characters
    const char* key;                // key expression
    bool unique = false;            // "{1}" in the index-definition string
    const char* forExpression = ""; // "" when the tag takes every record
};

// One table of the dictionary.
struct TableDef {
    const char* name;      // file name without extension, upper case
    int prefixLength;      // 0: the whole name; else a family named by its first letters
    const char* fields;    // field-definition string; "" for tables with tags only
    std::vector<TagDef> tags;

    bool matches(std::string_view upperBaseName) const;
    // The index-definition string of the tags ("" when none).
    const std::string& indexes() const;
};

// Every table, in the order the selection compares them.
const std::vector<TableDef>& TableDictionary();

// The upper-cased file name without folder and extension.
std::string TableBaseName(std::string_view fileName);
// The dictionary entry for a file name or path; the last entry that matches
// wins; null when none does.
const TableDef* FindTableDef(std::string_view fileName);

// The field-definition string of the table, or "". Valid while the program runs.
const char* TableStruct(std::string_view fileName);
// The index-definition string of the table, or "". Valid while the program runs.
const char* TableIndexes(std::string_view fileName);

// Where the table-check library reports its progress: the program's progress
// window while one is installed.
class TCheckProgress {
public:
    virtual ~TCheckProgress() = default;
    virtual void caption(const QString& text) = 0;
    virtual void status(const QString& text) = 0;
    virtual void percent(int percent) = 0;
    virtual void visible(bool shown) = 0;
};
// Installs the receiver (null: progress is not shown). Not owned.
void SetCheckProgress(TCheckProgress* progress);

// The binding of the table-check library.
struct TCheckDll {
    using TAmAlone = bool (*)(const char*);
    using TCheckStruct = bool (*)(const char*, const char*, const char*);
    using TCheckIndex = bool (*)(const char*, const char*);
    using TTabReindex = int (*)(const char*, const char*);
    using TTabForny = int (*)(const char*, const char*, const char*);
    using TSetHost = void (*)(const ZvCheckHost*);

    std::unique_ptr<QLibrary> library;
    bool loaded = false;
    TTabForny TabForny = nullptr;
    TCheckStruct CheckStruct = nullptr;
    TCheckIndex CheckIndex = nullptr;
    TTabReindex TabReindex = nullptr;
    TAmAlone AmAlone = nullptr;

    TCheckDll();
    ~TCheckDll();
};

TCheckDll& CheckDll();

// Loads zvcheck from the program folder (or from `file` when given) unless it
// is loaded, binds its entry points and routes its messages, questions and
// progress to the program's own. A library that cannot be loaded shows
// "Kunne ikke laste zvCheck.dll" and leaves the entry points unset.
bool LoadCheckDll(const QString& file = {});
// Frees the library when it was loaded.
void FreeCheckDll();

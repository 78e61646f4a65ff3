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
namespace zv::db {
class DataSet;
class TableDataSet;
}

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

// The title users see for a field of the table (a file name or path): the
// column title of lists, tabs and find dialogs and the label of the search
// panels. The table's own title for the field, else the title the field has
// in every table; empty when neither knows the field.
QString FieldTitle(std::string_view tableFileName, const QString& fieldName);
// What the rows of the table are, as a window title names them
// ("Adressater"); `indexName` tells the municipalities of the postcode table
// (ordered by municipality) from its postcodes. Empty for an unknown table.
QString TableTitle(std::string_view tableFileName, const QString& indexName = {});
// Whether a field's label is no title at all: empty, or the field's own name
// as the file stores it.
bool IsRawFieldLabel(const QString& label, const QString& fieldName);
// The title a column of `fieldName` labelled `label` is shown under: a label
// that is the field's raw name gives way to the table's title of the field;
// a label written as the files write names ("SIST SENDT") is written as a
// title ("Sist sendt"); any other label is the window's own and stays.
QString ShownTitle(const QString& label, const QString& fieldName, std::string_view tableFileName);
// Gives every field of the dataset its shown title (above).
void ApplyFieldTitles(zv::db::DataSet& dataSet, const QString& tableFileName);
void ApplyFieldTitles(zv::db::TableDataSet& table);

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

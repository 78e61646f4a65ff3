// The SQL functions and the collation that the rewritten statements use
// (see Dialect.h for how values look inside SQLite). Each function gives the
// xBase result: character functions count characters, not bytes; dates are
// 'YYYY-MM-DD' text with '' for the empty date.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_context;
struct sqlite3_value;

namespace zv::sql {

// The longest text PADL, PADR, PADC, SPACE and REPLICATE make, in characters
// (a longer one is an error, never a silent cut), and the most decimals a
// number is described or rounded with. The rewriter describes no column
// wider or with more decimals than these.
constexpr int kMaxTextWidth = 65535;
constexpr int kMaxDecimals = 18;

struct FunctionSettings {
    int32_t today = 0;        // Julian day for DATE(); 0 = the system clock
    int centuryStart = 0;     // first year for two-digit years in CTOD; 0 = ten years before today
};

// Registers the zv_* functions and the MACHINE collation on a connection.
// `settings` must outlive the connection.
void registerFunctions(sqlite3* db, const FunctionSettings* settings);
// Registers zv_up: UP() through the engine's user function of that name.
void registerUpFunction(sqlite3* db);

// zv_like(value, pattern[, escape]): the LIKE of the dialect. The table module
// hands it to SQLite again when it takes a LIKE as a seek condition.
void likeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv);

// MACHINE: trailing blanks ignored, characters ordered by their code-page-850
// byte (characters that code page lacks come after all of them, by code point).
int compareMachine(std::string_view a, std::string_view b);

// Date text of the SQL layer from a Julian day (kEmptyDate gives '') and back
// (-1 for text that is no date).
std::string isoFromJulian(int32_t julian);
int32_t julianFromIso(std::string_view iso);

// CTOD with the month first ("mm/dd/yy", "mm.dd.yyyy", any of / . - between);
// text that is no date gives the empty date.
int32_t julianFromCtod(std::string_view text, int centuryStart);

} // namespace zv::sql

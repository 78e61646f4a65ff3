// UP(): the office's upper-case folding, bound in the engine's table of user
// functions (the same function the index keys use). Kept apart from the other
// SQL functions because it needs the engine's function table.
#include "Functions.h"

#include "xbase/CodePage.h"
#include "xbase/Expression.h"

#include <sqlite3.h>

#include <string>

namespace zv::sql {

namespace {

void fnUp(sqlite3_context* ctx, int, sqlite3_value** v)
{
    if (sqlite3_value_type(v[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    const xb::UserFunction* up = xb::UserFunctions::instance().find("UP");
    if (!up) return sqlite3_result_error(ctx, "Funksjonen UP er ikke registrert", -1);
    try {
        const std::string text(reinterpret_cast<const char*>(sqlite3_value_text(v[0])), size_t(sqlite3_value_bytes(v[0])));
        const xb::Value r = (*up)({xb::Value::chars(xb::fromUtf8(text, xb::CodePage::Cp850))}, xb::CodePage::Cp850);
        const std::string out = xb::toUtf8(r.str, xb::CodePage::Cp850);
        sqlite3_result_text(ctx, out.data(), int(out.size()), SQLITE_TRANSIENT);
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

} // namespace

void registerUpFunction(sqlite3* db)
{
    sqlite3_create_function_v2(db, "zv_up", 1, SQLITE_UTF8, nullptr, fnUp, nullptr, nullptr, nullptr);
}

} // namespace zv::sql

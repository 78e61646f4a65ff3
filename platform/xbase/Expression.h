// xb::Expression: the xBase expression language of index keys, filters, seeks,
// scopes and label templates. Parsed once against a schema, evaluated many times.
// Operators and their precedence are listed in ExprParser.h, the functions in
// ExprBuiltins.cpp; user functions (UP) come from UserFunctions. A compiled
// expression never changes: copies share it, and several threads may evaluate
// it at once. It must be evaluated on records of the schema it was compiled
// against; records that offer their bytes (RecordContext::recordBytes) are read
// without allocating.
#pragma once

#include "Field.h"
#include "Value.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace xb {

// Settings an expression is compiled and evaluated under.
struct Environment {
    bool exact = false;           // SET EXACT: '=' on strings compares the whole right side only when on
    // Today's date for DATE(), as a Julian day; 0 = take the system clock.
    int32_t today = 0;
    // First year of the hundred years that two-digit years fall in (CTOD); 0 = ten years before today.
    int centuryStart = 0;
};

// A user function bound by name (e.g. UP). Takes evaluated arguments.
using UserFunction = std::function<Value(const std::vector<Value>& args, CodePage cp)>;

// Process-wide table of user functions; filled from the registration file or by tests.
class UserFunctions {
public:
    static UserFunctions& instance();
    void add(const std::string& name, UserFunction fn);  // name compared without case
    void remove(const std::string& name);
    const UserFunction* find(std::string_view name) const;
    // Reads a registration file ("[udf01]", "DLLName32=...", "DLLFuncName=...",
    // "xBaseFuncName=..."), loads each named library and binds its function.
    // Returns the number of functions bound; throws xb::Error on a library or
    // function that cannot be loaded.
    int loadRegistrationFile(const std::string& path);
    // Binds `xbaseName` to the function `symbol` (taking `params` texts and
    // returning a text) of `library`, named as a registration file names it
    // ("textfold.dll": the shared library of that base name in the program's
    // folder). Throws xb::Error when the library or function is missing.
    void bindLibraryFunction(const std::string& xbaseName, const std::string& library, const std::string& symbol,
                             int params);

private:
    void bind(const std::string& registration, const std::string& xbaseName, const std::string& library,
              const std::string& symbol, int params);

    std::map<std::string, UserFunction> fns_;
    std::vector<std::shared_ptr<void>> libraries_;
};

class Expression {
public:
    Expression();
    ~Expression();
    Expression(Expression&&) noexcept;
    Expression& operator=(Expression&&) noexcept;
    Expression(const Expression&);
    Expression& operator=(const Expression&);

    // Throws xb::Error(Kind::Syntax) naming the place where reading stopped.
    static Expression compile(std::string_view text, const Schema& schema,
                              const Environment& env = {});
    // True when `text` compiles against `schema` (the check without a record).
    static bool isValid(std::string_view text, const Schema& schema, std::string* why = nullptr);

    const std::string& text() const;
    bool empty() const;

    Value evaluate(const RecordContext& rec) const;
    // Evaluates and requires a logical result (filters, FOR clauses).
    bool test(const RecordContext& rec) const;

    // The type of the result, found by evaluating on a blank record.
    Value::Type resultType() const;
    // Width of a character result on a blank record (the index key length).
    // Where trimming makes the blank record's result shorter than the
    // expression can get (TRIM(A)+TRIM(B)), the full width of the fields is
    // taken instead, so that no key is cut. Numbers and dates: 8; logicals: 1.
    int width() const;

    // The key bytes an index stores for this expression on `rec`: character
    // results padded with blanks to width(), numbers and dates as ordered doubles.
    std::string key(const RecordContext& rec) const;
    // The same into `out`, reusing its storage.
    void key(const RecordContext& rec, std::string& out) const;
    // The key bytes of a value of this expression's type (for seeks). A
    // character value is cut to width() but not padded, so a seek can take it
    // as the beginning of a key. Throws Kind::Type for a value of another type.
    std::string keyOf(const Value& v) const;

    // Names of the fields the expression reads, in order of first use (upper case).
    std::vector<std::string> fieldNames() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// Literal helpers for code that builds filter text from typed input: the text
// becomes a string literal that cannot be ended early.
std::string quoteLiteral(std::string_view bytes);

} // namespace xb

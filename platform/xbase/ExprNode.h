// The compiled form of an expression: a tree of nodes evaluated against one
// record. Values inside an evaluation are `Val`s whose text is a view into the
// record's bytes, a literal of the tree or the evaluation's arena, so reading a
// field or joining texts allocates nothing on the heap once the arena is warm.
// A tree is immutable after compilation and may be evaluated by several
// threads at once (each thread has its own arena).
#pragma once

#include "Field.h"
#include "Value.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace xb::expr {

// Bump allocator for the texts made during one evaluation. Blocks are kept
// for the next evaluation; a Mark taken before an evaluation and released after
// it returns everything that evaluation used.
class Arena {
public:
    struct Mark { size_t block = 0; size_t used = 0; };

    char* allocate(size_t n);
    Mark mark() const { return {current_, used_}; }
    void release(Mark m) { current_ = m.block; used_ = m.used; }
    // After an outermost evaluation: gives back blocks beyond the first once
    // they hold more than `keep` bytes, so one huge text is not kept forever.
    void shrink(size_t keep);

    // The calling thread's arena.
    static Arena& local();

private:
    struct Block { std::unique_ptr<char[]> data; size_t size = 0; };
    std::vector<Block> blocks_;
    size_t current_ = 0;  // index of the block being filled
    size_t used_ = 0;     // bytes used in that block
};

// A value during evaluation. `str` is valid until the evaluation ends.
struct Val {
    Value::Type type = Value::Type::Null;
    bool logical = false;
    int32_t julian = 0;
    double num = 0;
    int width = 0;      // numbers from fields: their width and decimals
    int decimals = 0;
    std::string_view str;

    static Val chars(std::string_view s) { Val v; v.type = Value::Type::Char; v.str = s; return v; }
    static Val number(double n, int w = 0, int d = 0)
    {
        Val v; v.type = Value::Type::Number; v.num = n; v.width = w; v.decimals = d; return v;
    }
    static Val date(int32_t jd) { Val v; v.type = Value::Type::Date; v.julian = jd; return v; }
    static Val boolean(bool b) { Val v; v.type = Value::Type::Logical; v.logical = b; return v; }
    static Val null() { return Val{}; }

    bool isNull() const { return type == Value::Type::Null; }
};

// Settings fixed when an expression is compiled.
struct Settings {
    bool exact = false;
    int32_t today = 0;        // 0 = the system clock
    int centuryStart = 0;     // 0 = ten years before today
    CodePage codePage = CodePage::Cp850;
};

// What a node sees while it is evaluated.
struct Frame {
    const RecordContext& rec;
    const std::string* raw;   // the record's bytes when the context offers them
    Arena& arena;
    const Settings& settings;

    // A copy of `s` in the arena.
    std::string_view keep(std::string_view s)
    {
        if (s.empty()) return {};
        char* p = arena.allocate(s.size());
        std::copy(s.begin(), s.end(), p);
        return {p, s.size()};
    }
    char* allocate(size_t n) { return arena.allocate(n); }
};

class Node {
public:
    virtual ~Node() = default;
    virtual void eval(Frame& f, Val& out) const = 0;

    // Result type known at compile time; Null when only evaluation tells.
    Value::Type type = Value::Type::Null;
    // Largest length of a character result, when known at compile time; -1 otherwise.
    int maxWidth = -1;
    // Literals: their value, which never changes (constant arguments).
    virtual const Val* constantValue() const { return nullptr; }
};

using NodePtr = std::unique_ptr<Node>;

// Type names for messages.
const char* typeName(Value::Type t);

// Errors raised while compiling or evaluating. The expression's text is added
// by Expression, which catches and raises them again.
[[noreturn]] void typeError(const std::string& detail);
[[noreturn]] void valueError(const std::string& detail);

// Comparison of two values of one type (Null sorts first); -1, 0 or 1.
// Texts compare byte by byte, the shorter padded with blanks. '=' and the
// ordering operators follow SET EXACT: with it off, the left text is first cut
// to the length of the right one ("ABC" = "AB"). '==' wants identical texts.
// Throws Kind::Type for values of two types.
enum class CompareRule { SetExactOff, SetExactOn, Identical };
int compareVals(const Val& a, const Val& b, CompareRule rule);

} // namespace xb::expr

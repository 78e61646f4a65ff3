// The expression language: operators, functions, SET EXACT, keys and widths,
// errors, user functions and literal quoting. Every case runs twice: once on a
// record that hands out decoded field values and once on one that also offers
// its raw bytes, so both ways of reading fields must agree.
#include "xbase/CodePage.h"
#include "xbase/Date.h"
#include "xbase/Error.h"
#include "xbase/Expression.h"
#include "xbase/Key.h"
#include "xbase/Table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using xb::CodePage;
using xb::Error;
using xb::Expression;
using xb::Value;

// Text of the tests is written in UTF-8; tables hold code-page bytes.
std::string encode(std::string_view utf8, CodePage cp) { return xb::fromUtf8(utf8, cp); }

// Shorthand for the code page the standard schema uses: makeSchema defaults to CP850, so text
// written in the tests must be turned into CP850 bytes before it is compared with field contents.
std::string cp850(std::string_view utf8) { return encode(utf8, CodePage::Cp850); }

// One field for makeSchema: name, DBF type letter, width and decimals. The name is only a pointer,
// so the string behind it must live until makeSchema has copied it into the Field.
struct FieldSpec {
    const char* name;
    char type;
    int width;
    int decimals;
};

// Packs the fields back to back from offset 1, because byte 0 of a record holds the deletion flag
// that MemRecord::deleted() reads. In the standard schema T sits at 1, KODE at 2 and TEKST at 8,
// and the last field, KATEGORIER, ends at byte 100.
xb::Schema makeSchema(const std::vector<FieldSpec>& specs, CodePage cp = CodePage::Cp850)
{
    xb::Schema s;
    s.codePage = cp;
    uint32_t offset = 1;
    for (const FieldSpec& f : specs) {
        xb::Field field;
        field.name = f.name;
        // Upper-cases each name. Mixed-case names in the dictionary, such as Fork or Adressat,
        // then match keys written in capitals, such as FORK.
        for (char& c : field.name) c = char(std::toupper(uint8_t(c)));
        field.type = f.type;
        field.width = uint16_t(f.width);
        field.decimals = uint8_t(f.decimals);
        field.offset = offset;
        offset += uint32_t(f.width);
        s.fields.push_back(field);
    }
    return s;
}

// Julian day number for a calendar date. Day 0 is the empty date throughout these tests: set()
// writes it as blanks and show() prints it as "D:".
int32_t jd(int y, int m, int d) { return xb::julianFromYmd(y, m, d); }

// A record held as DBF bytes. fieldValue() decodes them the way a table does;
// recordBytes() hands them out only when `raw` is on.
class MemRecord : public xb::RecordContext {
public:
    // Sizes the buffer to the end of the furthest field, at least 1 for the flag byte, and fills
    // it with blanks. Fields never set then read as blank text, an empty date, a number 0 from
    // strtod and a false logical. For the standard schema the buffer is 100 bytes.
    MemRecord(const xb::Schema& s, bool raw) : schema_(s), raw_(raw)
    {
        size_t size = 1;
        for (const auto& f : s.fields) size = std::max<size_t>(size, f.offset + f.width);
        bytes_.assign(size, ' ');
    }

    // Writes a value into the field's bytes in the text form a DBF record uses, so the raw and the
    // decoded reads start from the same bytes. Throws std::runtime_error for an unknown field
    // name. Memo text goes to a side map and leaves the ten bytes in the record blank.
    void set(const char* name, const Value& v)
    {
        const int i = schema_.find(name);
        if (i < 0) throw std::runtime_error(std::string("no field ") + name);
        const xb::Field& f = schema_.fields[size_t(i)];
        char* p = bytes_.data() + f.offset;
        std::string text;
        switch (f.type) {
        case 'M': memos_[i] = v.str; return;
        case 'C': text = v.str; break;
        case 'N': {
            char buf[64];
            // %*.*f right-aligns the number in the field width. ANTALL (5,0) holding 42 becomes "
            // 42", and BELOP (10,2) holding 1234.5 becomes "   1234.50".
            std::snprintf(buf, sizeof buf, "%*.*f", int(f.width), int(f.decimals), v.num);
            text = buf;
            break;
        }
        case 'D':
            // Day 0 leaves the field as eight blanks, which fieldValue() reads back as day 0.
            if (v.julian) {
                int y, m, d;
                xb::ymdFromJulian(v.julian, y, m, d);
                char buf[48];
                std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
                text = buf;
            }
            break;
        // Logical fields get T or F; fieldValue() also accepts Y as true.
        case 'L': text = v.logical ? "T" : "F"; break;
        default: break;
        }
        // Pads or cuts the text to exactly the field width, so memcpy copies width bytes and never
        // touches the neighbouring field.
        text.resize(f.width, ' ');
        std::memcpy(p, text.data(), f.width);
    }

    const xb::Schema& schema() const override { return schema_; }
    uint32_t recno() const override { return recno_; }
    bool deleted() const override { return bytes_[0] == '*'; }
    // With raw off this returns null, so an expression has to fall back to fieldValue(). The same
    // class therefore serves as both the decoded and the raw record in evalStandard.
    const std::string* recordBytes() const override { return raw_ ? &bytes_ : nullptr; }

    // Decodes the field's bytes the way set() wrote them. A Char field keeps its trailing blanks,
    // which is why T+KODE gives "AAB12  ". A number keeps the field's width and decimals.
    Value fieldValue(int index) const override
    {
        const xb::Field& f = schema_.fields[size_t(index)];
        const std::string text = bytes_.substr(f.offset, f.width);
        switch (f.type) {
        case 'C': return Value::chars(text);
        case 'M': {
            auto it = memos_.find(index);
            return Value::chars(it == memos_.end() ? std::string() : it->second);
        }
        // strtod stops at the first character it cannot read, and blanks only give 0, so a blank
        // numeric field reads as 0.
        case 'N': return Value::number(std::strtod(text.c_str(), nullptr), f.width, f.decimals);
        case 'D': {
            if (text == "        ") return Value::date(0);
            return Value::date(jd(std::stoi(text.substr(0, 4)), std::stoi(text.substr(4, 2)), std::stoi(text.substr(6, 2))));
        }
        // T and Y are true; anything else, including a blank byte, is false.
        case 'L': return Value::boolean(text == "T" || text == "Y");
        default: return {};
        }
    }

    // Test hooks for the DELETED()/RECNO() case. setDeleted writes the flag into byte 0 itself, so
    // raw and decoded reads both see it.
    void setRecno(uint32_t r) { recno_ = r; }
    void setDeleted(bool d) { bytes_[0] = d ? '*' : ' '; }

private:
    const xb::Schema& schema_;
    bool raw_;
    std::string bytes_;
    std::map<int, std::string> memos_;
    // Starts at 7 so that RECNO() on the standard record gives the "N:7" the function cases
    // expect.
    uint32_t recno_ = 7;
};

// A readable form of a value for comparisons: "C:text", "N:42", "D:20110603",
// "L:.T.", "NULL".
std::string show(const Value& v)
{
    // Logicals print as .T./.F. and the null value as "NULL", so a wrong type shows up as a
    // different string, not just a different value.
    char buf[64];
    switch (v.type) {
    case Value::Type::Char: return "C:" + v.str;
    // %.10g drops trailing zeros and shows ten significant digits: 42 gives "N:42", 0.5 gives
    // "N:0.5" and 0.1+0.2 gives "N:0.3". Cases that need more digits compare num with EXPECT_NEAR.
    case Value::Type::Number: std::snprintf(buf, sizeof buf, "N:%.10g", v.num); return buf;
    case Value::Type::Date: {
        // Day 0, the empty date, prints as the bare "D:".
        if (!v.julian) return "D:";
        int y, m, d;
        xb::ymdFromJulian(v.julian, y, m, d);
        std::snprintf(buf, sizeof buf, "D:%04d%02d%02d", y, m, d);
        return buf;
    }
    case Value::Type::Logical: return v.logical ? "L:.T." : "L:.F.";
    case Value::Type::Null: break;
    }
    return "NULL";
}

// The sort-key folding an upper-case sort-key library gives for UP(): letters
// to capitals, Norwegian letters to the three characters after Z, accented
// letters to their base letter, the rest to blanks.
std::string foldKey(std::string_view s)
{
    // The folding table is built once, on the first call, by the lambda. Every byte starts as a
    // blank, and only the ranges and groups below overwrite entries.
    static const std::array<char, 256> table = [] {
        std::array<char, 256> t{};
        t.fill(' ');
        // Printable ASCII stays as it is, with a to z moved down 32 to the capitals. Control bytes
        // and 127 stay blank.
        for (int c = 32; c < 127; ++c) t[size_t(c)] = char(c >= 'a' && c <= 'z' ? c - 32 : c);
        t['{'] = '[';
        t['|'] = '\\';
        t['}'] = ']';
        // Braces and the bar above move down 32 as well, to the bracket characters. The
        // apostrophe, caret, backquote and tilde become blanks, so "O'Neil" folds to "O NEIL" and
        // "a~b" to "A B".
        t['\''] = t['^'] = t['`'] = t['~'] = ' ';
        // Each group names a result character and the code-page bytes that fold to it. A byte
        // listed in no group keeps the blank it got from fill().
        const std::pair<char, std::vector<int>> groups[] = {
            {'A', {131, 133, 160, 166, 181, 182, 183, 198, 199}}, {'B', {225}}, {'C', {128, 135, 189}},
            {'D', {208, 209}}, {'E', {130, 136, 138, 144, 210, 211, 212}}, {'F', {159}},
            {'I', {139, 140, 141, 161, 214, 215, 216, 222}}, {'N', {164, 165}},
            {'O', {147, 149, 162, 167, 224, 226, 227, 228, 229}}, {'P', {231, 232}},
            {'U', {129, 150, 151, 154, 163, 230, 233, 234, 235}}, {'X', {158}}, {'Y', {152, 236, 237}},
            {'[', {132, 137, 142, 145, 146}}, {'\\', {148, 153, 155, 157}}, {']', {134, 143}},
            {'1', {213, 251}}, {'2', {253}}, {'3', {252}}, {char(247), {246}},
        };
        for (const auto& [result, codes] : groups) {
            for (int c : codes) t[size_t(c)] = result;
        }
        return t;
    }();
    std::string r;
    // Only the first 255 bytes are folded, so a longer text gives a 255-byte key.
    for (char c : s.substr(0, 255)) r += table[uint8_t(c)];
    return r;
}

// Puts UP into the process-wide registry under the lower-case name "up". Tests remove it as "UP",
// so the registry matches names without regard to case. Any test that calls this must remove UP at
// the end, because a later test expects find("UP") to be null.
void registerUp()
{
    // Anything but a single text argument raises a Type error. The code-page argument is ignored;
    // foldKey works on CP850 bytes.
    xb::UserFunctions::instance().add("up", [](const std::vector<Value>& args, CodePage) {
        if (args.size() != 1 || !args[0].isChar()) throw Error(Error::Kind::Type, {}, {}, "UP() takes one text");
        return Value::chars(foldKey(args[0].str));
    });
}

// The record most cases read.
const xb::Schema& standardSchema()
{
    // A function-local static, built once. MemRecord keeps a reference to its schema, so the
    // schema has to live for the whole run.
    static const xb::Schema s = makeSchema({
        {"T", 'C', 1, 0}, {"KODE", 'C', 6, 0}, {"TEKST", 'C', 30, 0}, {"ANTALL", 'N', 5, 0},
        {"BELOP", 'N', 10, 2}, {"DATO", 'D', 8, 0}, {"TOM", 'D', 8, 0}, {"AKTIV", 'L', 1, 0},
        {"AAR", 'C', 2, 0}, {"MERKNAD", 'M', 10, 0}, {"NAVN", 'C', 10, 0}, {"KATEGORIER", 'C', 8, 0},
    });
    return s;
}

// Sets every field except TOM, which stays an empty date for cases such as TOM+5, EMPTY(TOM) and
// DTOS(TOM). NAVN gets two leading blanks for the LTRIM/ALLTRIM cases. KATEGORIER pads "NNNJ" to
// eight bytes, so RIGHT(KATEGORIER,5) is "J    " and equals "J" with EXACT off, while RIGHT(...,6)
// starts with N and does not.
void fillStandard(MemRecord& r)
{
    r.set("T", Value::chars("A"));
    r.set("KODE", Value::chars("AB12"));
    r.set("TEKST", Value::chars(cp850("Blåbær og øl")));
    r.set("ANTALL", Value::number(42));
    r.set("BELOP", Value::number(1234.5));
    r.set("DATO", Value::date(jd(2011, 6, 3)));
    r.set("AKTIV", Value::boolean(true));
    r.set("AAR", Value::chars("98"));
    r.set("MERKNAD", Value::chars("Merknad"));
    r.set("NAVN", Value::chars("  Ola"));
    r.set("KATEGORIER", Value::chars("NNNJ"));
}

// Today for DATE() and the two-digit-year rule in the tests.
xb::Environment fixedEnv(bool exact = false)
{
    // Pins today, so DATE() and the two-digit-year window that CTOD and date literals use give the
    // same results on any day the tests run.
    xb::Environment env;
    env.exact = exact;
    env.today = jd(2026, 12, 13);
    return env;
}

// Evaluates `text` on the standard record, reading fields both ways; both
// answers must agree.
std::string evalStandard(const std::string& text, const xb::Environment& env = fixedEnv())
{
    // Compiles once and evaluates the one Expression on two records built from the same values:
    // one without raw bytes and one with them. Errors from compile or evaluate propagate to the
    // caller, which the "error" cases of the function table rely on.
    const Expression e = Expression::compile(text, standardSchema(), env);
    MemRecord decoded(standardSchema(), false), raw(standardSchema(), true);
    fillStandard(decoded);
    fillStandard(raw);
    const std::string a = show(e.evaluate(decoded));
    const std::string b = show(e.evaluate(raw));
    // A mismatch is reported but does not stop the test; the decoded answer is returned for the
    // caller's own comparison.
    EXPECT_EQ(a, b) << text << ": decoded and raw reads differ";
    return a;
}

// One parameterised case: an expression and its show() form. The function table also uses the word
// "error" as the expected text for cases that must throw.
struct EvalCase {
    std::string expr;
    std::string expected;
};

// gtest calls this to print a parameter in failure messages, so a failing case shows its
// expression instead of raw bytes.
void PrintTo(const EvalCase& c, std::ostream* os) { *os << c.expr; }

// ---- operators and literals ----

const EvalCase kOperatorCases[] = {
    {R"("abc")", "C:abc"},
    {R"('a"b')", "C:a\"b"},
    {R"([it's "x"])", "C:it's \"x\""},
    {"12.5", "N:12.5"},
    {".5", "N:0.5"},
    {"1E3", "N:1000"},
    {".T.", "L:.T."},
    {".y.", "L:.T."},
    {".N.", "L:.F."},
    {".f.", "L:.F."},
    {"{^2024-02-29}", "D:20240229"},
    {"{31.12.1999}", "D:19991231"},
    {"{}", "D:"},
    {"{  .  .    }", "D:"},
    {".NULL.", "NULL"},
    {"1+2*3", "N:7"},
    {"(1+2)*3", "N:9"},
    {"7%3", "N:1"},
    {"-7%3", "N:2"},
    {"7%-3", "N:-2"},
    {"2^3", "N:8"},
    {"2**3", "N:8"},
    {"2^3^2", "N:64"},
    {"-2^2", "N:-4"},
    {"2^-1", "N:0.5"},
    {"10/4", "N:2.5"},
    {"+5", "N:5"},
    {"- -5", "N:5"},
    {"T+KODE", "C:AAB12  "},
    {R"("ab  "-"cd")", "C:abcd  "},
    {R"(KODE-"X")", "C:AB12X  "},
    {"DATO+1", "D:20110604"},
    {"1+DATO", "D:20110604"},
    {"DATO-1", "D:20110602"},
    {"DATO-{^2011-01-01}", "N:153"},
    {"TOM+5", "D:"},
    {"ANTALL>40", "L:.T."},
    {"ANTALL<=42", "L:.T."},
    {"ANTALL<42", "L:.F."},
    {"ANTALL>=43", "L:.F."},
    {"ANTALL#42", "L:.F."},
    {"ANTALL!=41", "L:.T."},
    {"ANTALL<>42", "L:.F."},
    {"ANTALL==42", "L:.T."},
    {"BELOP=1234.5", "L:.T."},
    {"DATO>{^2011-01-01}", "L:.T."},
    {"TOM<DATO", "L:.T."},
    {"AKTIV=.T.", "L:.T."},
    {".F.<.T.", "L:.T."},
    {"KODE=KODE", "L:.T."},
    {"\"" + cp850("øl") + "\" $ TEKST", "L:.T."},
    {R"("xyz" $ TEKST)", "L:.F."},
    {R"("" $ TEKST)", "L:.F."},
    {".T. AND .F.", "L:.F."},
    {".t. .or. .f.", "L:.T."},
    {"NOT .T.", "L:.F."},
    {"not(.f.)", "L:.T."},
    {"!.F.", "L:.T."},
    {".NOT. ANTALL>50", "L:.T."},
    {R"(ANTALL>40 .AND. T="A")", "L:.T."},
    {R"(ANTALL>40.AND.T="A")", "L:.T."},
    {R"(T="B" or AAR>"70")", "L:.T."},
    {".T. OR .T. AND .F.", "L:.T."},
    {"!.T. OR .T.", "L:.T."},
    {"AKTIV = !.F.", "L:.T."},
    {".T. AND !AKTIV", "L:.F."},
    {"!AKTIV = .F.", "L:.T."},
    {".F. AND 1/0=1", "L:.F."},
    {".T. OR 1/0=1", "L:.T."},
    {"NMK50.ANTALL", "N:42"},
    {"nmk50->T", "C:A"},
    {"antall", "N:42"},
    {".NULL. + 1", "NULL"},
    {".NULL. = 1", "NULL"},
    {".F. AND .NULL.", "L:.F."},
    {".T. OR .NULL.", "L:.T."},
    {".T. AND .NULL.", "NULL"},
    {".NULL. AND .F.", "L:.F."},
    {"NOT .NULL.", "NULL"},
};

// Runs each entry of kOperatorCases. The cases pin down precedence and operand rules: ^ binds
// tighter than unary minus (-2^2 is -4) and groups from the left (2^3^2 is 64). % takes the
// divisor's sign (-7%3 is 2). AND binds tighter than OR. Minus on texts moves the left operand's
// trailing blanks to the end. Date minus date gives days, and an empty date stays empty. The right
// side of AND/OR is skipped once the left side decides the result, so 1/0 is never reached. A NULL
// propagates except where the other logical operand decides. An alias before a field name is
// ignored.
class OperatorTest : public ::testing::TestWithParam<EvalCase> {};

// The expected strings use show()'s form. For example, T+KODE is "A" followed by the six bytes
// "AB12  ", giving "C:AAB12  ".
TEST_P(OperatorTest, EvaluatesOnTheRecord)
{
    EXPECT_EQ(evalStandard(GetParam().expr), GetParam().expected);
}

// Creates one test per entry, numbered by position; PrintTo puts the expression into failure
// output.
INSTANTIATE_TEST_SUITE_P(Expression, OperatorTest, ::testing::ValuesIn(kOperatorCases));

// ---- functions ----

const EvalCase kFunctionCases[] = {
    {"ALLTRIM(UPPER(TEKST))", "C:" + cp850("BLÅBÆR OG ØL")},
    {"UPPER(\"" + cp850("æøåéüäñ") + "\")", "C:" + cp850("ÆØÅÉÜÄÑ")},
    {"LOWER(\"" + cp850("ÆØÅ ABC") + "\")", "C:" + cp850("æøå abc")},
    {"UPPER(\"a{1}\")", "C:A{1}"},
    {"TRIM(KODE)", "C:AB12"},
    {"RTRIM(KODE)", "C:AB12"},
    {"LTRIM(NAVN)", "C:Ola     "},
    {"ALLTRIM(NAVN)", "C:Ola"},
    {R"(SUBSTR("abcdef",2,3))", "C:bcd"},
    {R"(SUBSTR("abcdef",4))", "C:def"},
    {R"(SUBSTR("abc",5))", "C:"},
    {R"(SUBSTR("abc",2,0))", "C:"},
    {R"(SUBSTR("abc",2,10))", "C:bc"},
    {R"(SUBSTR(KODE,1,2)="AB")", "L:.T."},
    {R"(SUBS("abcdef",2,2))", "C:bc"},
    {R"(LEFT("abc",2))", "C:ab"},
    {R"(LEFT("abc",5))", "C:abc"},
    {R"(LEFT("abc",0))", "C:"},
    {R"(RIGHT("abc",2))", "C:bc"},
    {R"(RIGHT("abc",-1))", "C:"},
    {"RIGHT(TRIM(TEKST),2)", "C:" + cp850("øl")},
    {R"(LEFT(KATEGORIER, 3) = "NNN")", "L:.T."},
    {R"(RIGHT(KATEGORIER,5) = "J")", "L:.T."},
    {R"(RIGHT(KATEGORIER,6) = "J")", "L:.F."},
    {"LEN(TEKST)", "N:30"},
    {"LEN(TRIM(KODE))", "N:4"},
    {"LEN(MERKNAD)", "N:7"},
    {"SPACE(3)", "C:   "},
    {"SPACE(0)", "C:"},
    {R"(REPLICATE("ab",3))", "C:ababab"},
    {R"(REPLICATE("x",0))", "C:"},
    {R"(PADL("ab",4))", "C:  ab"},
    {R"(PADR("ab",4,"*"))", "C:ab**"},
    {R"(PADC("ab",6,"-"))", "C:--ab--"},
    {R"(PADC("ab",5))", "C: ab  "},
    {R"(PADL("abcdef",3))", "C:abc"},
    {"PADL(42,5)", "C:   42"},
    {"PADR(DATO,12)", "C:03.06.2011  "},
    {R"(AT("b","abcb"))", "N:2"},
    {R"(AT("b","abcb",2))", "N:4"},
    {R"(AT("aa","aaaa",3))", "N:3"},
    {R"(AT("x","abc"))", "N:0"},
    {R"(AT("","abc"))", "N:0"},
    {R"(RAT("b","abcb"))", "N:4"},
    {R"(RAT("b","abcb",2))", "N:2"},
    {R"(RAT("b","abcb",3))", "N:0"},
    {R"(RAT("abcd","abc"))", "N:0"},
    {"STR(ANTALL)", "C:        42"},
    {"STR(ANTALL,7)", "C:     42"},
    {"STR(3.14159,6,2)", "C:  3.14"},
    {"STR(99999999-VAL(DTOS(DATO)))", "C:  79889396"},
    {R"(VAL("12.50"))", "N:12.5"},
    {R"(VAL("  -3abc"))", "N:-3"},
    {R"(VAL("abc"))", "N:0"},
    {R"(VAL("1e3"))", "N:1000"},
    {R"(VAL(""))", "N:0"},
    {R"(VAL(",5"))", "N:0"},
    {R"(VAL("+7.25x"))", "N:7.25"},
    {"DTOS(DATO)", "C:20110603"},
    {"DTOS(TOM)", "C:        "},
    {"DTOC(DATO)", "C:03.06.2011"},
    {"DTOC(TOM)", "C:  .  .    "},
    {"DTOC(DATO,1)", "C:20110603"},
    {R"(CTOD("03.06.2011"))", "D:20110603"},
    {R"(CTOD("3/6/2011"))", "D:20110603"},
    {R"(CTOD("03-06-2011"))", "D:20110603"},
    {R"(CTOD(" 03.06.2011 "))", "D:20110603"},
    {R"(CTOD("^2011-06-03"))", "D:20110603"},
    {R"(CTOD("31.02.2011"))", "D:"},
    {R"(CTOD("29.02.2024"))", "D:20240229"},
    {R"(CTOD("29.02.2023"))", "D:"},
    {R"(CTOD(""))", "D:"},
    {R"(CTOD("  .  .    "))", "D:"},
    {R"(CTOD("nonsense"))", "D:"},
    {R"(CTOD("03.06.2011x"))", "D:"},
    {"DATE()", "D:20261213"},
    {"DATE(2024,2,29)", "D:20240229"},
    {"DATE(2023,2,29)", "D:"},
    {"YEAR(DATO)", "N:2011"},
    {"MONTH(DATO)", "N:6"},
    {"DAY(DATO)", "N:3"},
    {"YEAR(TOM)", "N:0"},
    {"DOW(DATO)", "N:6"},
    {"DOW(DATO,2)", "N:5"},
    {"DOW({^2011-06-05})", "N:1"},
    {"DOW(TOM)", "N:0"},
    {"CDOW(DATO)", "C:Fredag"},
    {"CDOW({^2011-06-04})", "C:" + cp850("Lørdag")},
    {"CMONTH(DATO)", "C:Juni"},
    {"CMONTH(TOM)", "C:"},
    {R"(IIF(ANTALL>0,"pos","neg"))", "C:pos"},
    {R"(IIF(ANTALL<0,"pos","neg"))", "C:neg"},
    {R"(IF(AAR>"70","19"+AAR,"20"+AAR))", "C:1998"},
    {"IIF(.F., 1/0, 2)", "N:2"},
    {"IIF(.NULL., 1, 2)", "N:2"},
    {"EMPTY(TOM)", "L:.T."},
    {"EMPTY(DATO)", "L:.F."},
    {"EMPTY(KODE)", "L:.F."},
    {R"(EMPTY("  "))", "L:.T."},
    {R"(EMPTY(""))", "L:.T."},
    {"EMPTY(0)", "L:.T."},
    {"EMPTY(ANTALL)", "L:.F."},
    {"EMPTY(.F.)", "L:.T."},
    {"EMPTY(.NULL.)", "L:.F."},
    {"DELETED()", "L:.F."},
    {"RECNO()", "N:7"},
    {"ABS(-3)", "N:3"},
    {"INT(-3.7)", "N:-3"},
    {"INT(3.7)", "N:3"},
    {"ROUND(2.675,2)", "N:2.68"},
    {"ROUND(1234.5,-2)", "N:1200"},
    {"ROUND(-2.5,0)", "N:-3"},
    {"ROUND(99999,15)", "N:99999"},
    {"ROUND(0.1+0.2,15)", "N:0.3"},
    {"ROUND(99999,16)", "error"},
    {"ROUND(BELOP,ANTALL)", "error"},
    {"ROUND(BELOP,0)", "N:1235"},
    {"CEILING(1.2)", "N:2"},
    {"FLOOR(-1.2)", "N:-2"},
    {"SIGN(-3)", "N:-1"},
    {"MAX(3,7,5)", "N:7"},
    {R"(MIN("b","a"))", "C:a"},
    {"MAX(DATO,{^2020-01-01})", "D:20200101"},
    {"MIN(DATO,TOM)", "D:"},
    {"MOD(-7,3)", "N:2"},
    {"MOD(7,-3)", "N:-2"},
    {"MOD(7.5,2)", "N:1.5"},
    {R"(STRTRAN("a-b-c","-","+"))", "C:a+b+c"},
    {R"(STRTRAN("a-b-c","-"))", "C:abc"},
    {R"(STRTRAN("a-b-c","-","+",2))", "C:a-b+c"},
    {R"(STRTRAN("a-b-c-d","-","+",2,1))", "C:a-b+c-d"},
    {R"(STRTRAN("abc","","x"))", "C:abc"},
    {"CHR(65)+CHR(66)", "C:AB"},
    {R"(ASC("A"))", "N:65"},
    {R"(ASC(""))", "N:0"},
    {"BETWEEN(ANTALL,40,50)", "L:.T."},
    {"BETWEEN(ANTALL,43,50)", "L:.F."},
    {R"(BETWEEN("B","A","C"))", "L:.T."},
    {"BETWEEN(DATO,{^2011-01-01},{^2011-12-31})", "L:.T."},
    {R"(INLIST(T,"B","A"))", "L:.T."},
    {"INLIST(ANTALL,1,2)", "L:.F."},
    {"INLIST(ANTALL,1,2,3,4,5,6,7,8,9,10,42)", "L:.T."},
    {"ISNULL(.NULL.)", "L:.T."},
    {"ISNULL(T)", "L:.F."},
    {R"(NVL(.NULL.,"x"))", "C:x"},
    {R"(NVL(T,"x"))", "C:A"},
    {"UPPER(.NULL.)", "NULL"},
    {"TTOD(DATO)", "D:20110603"},
    {"TRANSFORM(ANTALL)", "C:42"},
    {"TRANSFORM(BELOP)", "C:1234.50"},
    {"TRANSFORM(2.5)", "C:2.5"},
    {"TRANSFORM(DATO)", "C:03.06.2011"},
    {"TRANSFORM(AKTIV)", "C:.T."},
    {R"(TRANSFORM("abc","@!"))", "C:ABC"},
    {R"(TRANSFORM(1234.5,"9,999.99"))", "C:1,234.50"},
    {R"(TRANSFORM(5,"9,999"))", "C:    5"},
    {R"(TRANSFORM(5,"999"))", "C:  5"},
    {R"(TRANSFORM(-5,"999"))", "C: -5"},
    {R"(TRANSFORM(12345,"999"))", "C:***"},
    {R"(TRANSFORM("ab12","!!-99"))", "C:AB-12"},
    {R"(TRANSFORM(0,"@Z 999"))", "C:   "},
    {R"(TRANSFORM(5,"@B 999"))", "C:5  "},
    // Conditions the list windows and the search panel build.
    {" (Upper(TEKST) = \"" + cp850("BLÅ") + "\" )", "L:.T."},
    {"(\"" + cp850("ØL") + "\" $Upper(TEKST))", "L:.T."},
    {R"((DATO >=  CTOD("01.06.2011")) AND (DATO <=  CTOD("30.06.2011")))", "L:.T."},
    {R"(((IF(AAR>"70","19"+AAR,"20"+AAR) >= "1998")))", "L:.T."},
    {R"((SubStr(tekst,1,15) <> "****** Makulert"))", "L:.T."},
    {R"(T="A" .and. empty(tom))", "L:.T."},
    {R"(T="A" .and. empty(lest))", "error"},
    {R"(RIGHT(TRIM(Tekst),1)<>"#")", "L:.T."},
    {R"((AAR='98') and (T='A'))", "L:.T."},
    {R"(((AAR >  "05") AND (AAR <  "70")))", "L:.F."},
};

// Runs each entry of kFunctionCases. Some worked values: STR(99999999-VAL(DTOS(DATO))) is 99999999
// minus the eight-digit date number, 79889396, right-aligned in STR's default width of 10.
// IIF(AAR>"70","19"+AAR,"20"+AAR) turns AAR "98" into "1998". ROUND accepts at most 15 decimals,
// and ROUND(BELOP,ANTALL) asks for 42. empty(lest) names a field that the standard schema lacks.
// The last group holds conditions as the list windows and search panel write them.
class FunctionTest : public ::testing::TestWithParam<EvalCase> {};

TEST_P(FunctionTest, EvaluatesOnTheRecord)
{
    const EvalCase& c = GetParam();
    // Any xb::Error counts, whether it is raised by compile or by evaluate; the kind is not
    // checked.
    if (c.expected == "error") {
        EXPECT_THROW(evalStandard(c.expr), Error) << c.expr;
        return;
    }
    EXPECT_EQ(evalStandard(c.expr), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Expression, FunctionTest, ::testing::ValuesIn(kFunctionCases));

// Compiled without an Environment, which is enough because DELETED() and RECNO() read only the
// record context. test() gives the logical result directly, and flipping the flag byte flips the
// answer.
TEST(ExpressionRecord, DeletedAndRecnoComeFromTheContext)
{
    const Expression del = Expression::compile("DELETED()", standardSchema());
    const Expression rec = Expression::compile("RECNO()", standardSchema());
    MemRecord r(standardSchema(), true);
    r.setDeleted(true);
    r.setRecno(123);
    EXPECT_TRUE(del.test(r));
    EXPECT_EQ(rec.evaluate(r).num, 123);
    r.setDeleted(false);
    EXPECT_FALSE(del.test(r));
}

// Interleaves a result of 2,100,001 bytes (300000 copies of the 7-byte "AAB12  " plus "!") with
// the 7-byte T+KODE three times. Whatever one evaluation leaves behind must not show up in the
// length or tail of the next.
TEST(ExpressionRecord, LongTextsBetweenShortOnes)
{
    MemRecord r(standardSchema(), true);
    fillStandard(r);
    // The literal is one quoted character in C++: "\"!\"" is the xbase text "!".
    const Expression big = Expression::compile("REPLICATE(T+KODE,300000)+\"!\"", standardSchema());
    const Expression small = Expression::compile("T+KODE", standardSchema());
    for (int round = 0; round < 3; ++round) {
        const Value v = big.evaluate(r);
        ASSERT_EQ(v.str.size(), 2100001u);
        EXPECT_EQ(v.str.substr(v.str.size() - 8), "AAB12  !");
        EXPECT_EQ(small.evaluate(r).str, "AAB12  ");
    }
}

// ---- STR() rounding and overflow ----

struct StrCase {
    // A STR() call and its expected text: the number, the length and decimals passed to STR, and
    // the exact characters it must return.
    double value;
    int length;
    int decimals;
    const char* expected;
};

// Halves round away from zero even where the double lies just below the half: 2.675 gives 2.68 and
// 1.005 gives 1.01. -0.4 rounds to "0" without a sign. When the integer part does not fit,
// decimals are dropped first: 123.456 in (5,2) gives "123.5" and in (3,2) gives "123", and 9.96 in
// (3,1) rounds to 10.0 and shows as " 10". Stars fill the length only when the integer part does
// not fit even then: 99999.5 rounds to 100000, and -1234 needs five places with its sign.
const StrCase kStrCases[] = {
    {42, 10, 0, "        42"},
    {42, 7, 0, "     42"},
    {3.14159, 6, 2, "  3.14"},
    {2.675, 5, 2, " 2.68"},
    {1.005, 5, 2, " 1.01"},
    {-2.675, 6, 2, " -2.68"},
    {-0.4, 10, 0, "         0"},
    {0.5, 10, 0, "         1"},
    {-0.5, 10, 0, "        -1"},
    {1.5, 3, 0, "  2"},
    {123.456, 5, 2, "123.5"},
    {123.456, 3, 2, "123"},
    {12345678, 5, 0, "*****"},
    {-1234, 4, 0, "****"},
    {-123, 4, 0, "-123"},
    {1e20, 10, 0, "**********"},
    {5, 3, 1, "5.0"},
    {15, 1, 0, "*"},
    {9.99, 4, 1, "10.0"},
    {9.96, 3, 1, " 10"},
    {0.001, 5, 2, " 0.00"},
    {99999, 5, 0, "99999"},
    {99999.5, 5, 0, "*****"},
    {1234567.891, 12, 3, " 1234567.891"},
    {0.1 + 0.2, 4, 1, " 0.3"},
    {0, 3, 0, "  0"},
    {-7, 2, 0, "-7"},
    {-7, 1, 0, "*"},
    {123456789012345, 15, 0, "123456789012345"},
    {1e15, 16, 0, "1000000000000000"},
};

// Each case becomes an STR() call on the standard record, so it also passes the raw/decoded check
// in evalStandard.
TEST(ExpressionStr, RoundsHalfAwayAndFillsWithStarsWhenTooLong)
{
    for (const StrCase& c : kStrCases) {
        char text[96];
        // %.17g prints enough digits for the literal to read back as the same double. 0.1+0.2
        // appears as 0.30000000000000004, so the case tests rounding of the true sum and not of
        // the decimal 0.3.
        std::snprintf(text, sizeof text, "STR(%.17g,%d,%d)", c.value, c.length, c.decimals);
        EXPECT_EQ(evalStandard(text), std::string("C:") + c.expected) << text;
    }
}

// ---- two-digit years ----

struct CenturyCase {
    // Start year of the hundred-year window for two-digit years.
    int centuryStart;   // 0: from today (2026-12-13 in these tests)
    const char* input;
    const char* expected;
};

// With a start of 0 the window follows the pinned today: 25 and 16 read as 2025 and 2016, but 15
// reads as 2115, so the window runs from 2016 to 2115. With 1950 the window runs from 1950 to
// 2049. A four-digit year is taken as written.
const CenturyCase kCenturyCases[] = {
    {0, "3.6.25", "D:20250603"},
    {0, "3.6.16", "D:20160603"},
    {0, "3.6.15", "D:21150603"},
    {0, "3.6.99", "D:20990603"},
    {1950, "3.6.49", "D:20490603"},
    {1950, "3.6.50", "D:19500603"},
    {1950, "03.06.1899", "D:18990603"},
};

// Copies fixedEnv() and changes only the century start, so today stays pinned.
TEST(ExpressionCtod, TwoDigitYearsFallInTheHundredYearsFromTheCenturyStart)
{
    for (const CenturyCase& c : kCenturyCases) {
        xb::Environment env = fixedEnv();
        env.centuryStart = c.centuryStart;
        EXPECT_EQ(evalStandard(std::string("CTOD(\"") + c.input + "\")", env), c.expected)
            << c.input << " from " << c.centuryStart;
        // Brace date literals are checked only for the start of 0; the fixed starts are checked
        // through CTOD alone.
        if (c.centuryStart == 0) {
            EXPECT_EQ(evalStandard(std::string("{") + c.input + "}", env), c.expected) << c.input;
        }
    }
}

// ---- SET EXACT ----

struct ExactCase {
    // An expression and its expected logical result with SET EXACT off and with it on.
    const char* expr;
    bool exactOff;
    bool exactOn;
};

// With EXACT off, = compares only as far as the right operand reaches: "ABC"="AB" and "ABC"="" are
// true, but "AB"="ABC" is not. With EXACT on, trailing blanks are ignored on either side. ==
// ignores the setting and wants the same bytes and the same length, so KODE=="AB12" is false while
// KODE=="AB12  " is true. Ordering follows the same prefix rule: "ABD">"AB" is false with EXACT
// off. INLIST and BETWEEN compare the way = does.
const ExactCase kExactCases[] = {
    {R"("ABC" = "AB")", true, false},
    {R"("AB" = "ABC")", false, false},
    {R"("AB" = "AB  ")", true, true},
    {R"("AB  " = "AB")", true, true},
    {R"("ABC" = "")", true, false},
    {R"("" = "")", true, true},
    {R"("ABC" <> "AB")", false, true},
    {R"("ABC" # "AB")", false, true},
    {R"("ABD" > "AB")", false, true},
    {R"("ABD" >= "AB")", true, true},
    {R"("ABC" < "ABD")", true, true},
    {R"("ABC" == "AB")", false, false},
    {R"("AB" == "AB ")", false, false},
    {R"("AB" == "AB")", true, true},
    {R"(KODE = "AB")", true, false},
    {R"(KODE = "AB12")", true, true},
    {R"(KODE == "AB12")", false, false},
    {R"(KODE == "AB12  ")", true, true},
    {R"(INLIST("ABC","X","AB"))", true, false},
    {R"(BETWEEN("ABC","AB","AB"))", true, false},
};

// The exact flag travels in the Environment passed to compile, so each case is compiled and
// evaluated twice, once per setting.
TEST(ExpressionExact, EqualsComparesOnTheRightSideUnlessExactIsOn)
{
    for (const ExactCase& c : kExactCases) {
        EXPECT_EQ(evalStandard(c.expr, fixedEnv(false)), c.exactOff ? "L:.T." : "L:.F.") << c.expr << " exact off";
        EXPECT_EQ(evalStandard(c.expr, fixedEnv(true)), c.exactOn ? "L:.T." : "L:.F.") << c.expr << " exact on";
    }
}

// ---- letter case in both code pages ----

TEST(ExpressionCase, UpperAndLowerFollowTheTablesCodePage)
{
    // The same UTF-8 words are encoded into each code page, and the expected results are encoded
    // the same way. UPPER, LOWER and the day names of CDOW must therefore come out in the bytes of
    // the schema's code page, not in one fixed page.
    const std::string word = "æøå ÆØÅ éü Müller";
    for (CodePage cp : {CodePage::Cp850, CodePage::Win1252}) {
        const xb::Schema s = makeSchema({{"NAVN", 'C', 30, 0}}, cp);
        MemRecord r(s, true);
        r.set("NAVN", Value::chars(encode(word, cp)));
        EXPECT_EQ(Expression::compile("TRIM(UPPER(NAVN))", s).evaluate(r).str, encode("ÆØÅ ÆØÅ ÉÜ MÜLLER", cp));
        EXPECT_EQ(Expression::compile("TRIM(LOWER(NAVN))", s).evaluate(r).str, encode("æøå æøå éü müller", cp));
        EXPECT_EQ(Expression::compile("CDOW({^2011-06-05})", s).evaluate(r).str, encode("Søndag", cp));
    }
}

// Checks the case tables byte by byte in both directions: UPPER maps each lower-case byte below to
// its pair, and LOWER maps each capital back.
TEST(ExpressionCase, UpperChangesEveryCp850LetterThatHasACapital)
{
    // Lower-case letter, capital, in code page 850.
    const std::pair<uint8_t, uint8_t> pairs[] = {
        {0x81, 0x9A}, {0x82, 0x90}, {0x83, 0xB6}, {0x84, 0x8E}, {0x85, 0xB7}, {0x86, 0x8F}, {0x87, 0x80},
        {0x88, 0xD2}, {0x89, 0xD3}, {0x8A, 0xD4}, {0x8B, 0xD8}, {0x8C, 0xD7}, {0x8D, 0xDE}, {0x91, 0x92},
        {0x93, 0xE2}, {0x94, 0x99}, {0x95, 0xE3}, {0x96, 0xEA}, {0x97, 0xEB}, {0x9B, 0x9D}, {0xA0, 0xB5},
        {0xA1, 0xD6}, {0xA2, 0xE0}, {0xA3, 0xE9}, {0xA4, 0xA5}, {0xC6, 0xC7}, {0xD0, 0xD1}, {0xE4, 0xE5},
        {0xE7, 0xE8}, {0xEC, 0xED},
    };
    // Builds one 30-byte string of lower-case bytes and one of the matching capitals. The 40-byte
    // field pads both with blanks, which TRIM removes before the comparison.
    std::string lower, upper;
    for (auto [l, u] : pairs) {
        lower += char(l);
        upper += char(u);
    }
    const xb::Schema s = makeSchema({{"NAVN", 'C', 40, 0}});
    MemRecord r(s, true);
    r.set("NAVN", Value::chars(lower));
    // Each check compiles a fresh expression against the local schema s. MemRecord holds a
    // reference to s, and s outlives it within the test.
    EXPECT_EQ(Expression::compile("TRIM(UPPER(NAVN))", s).evaluate(r).str, upper);
    r.set("NAVN", Value::chars(upper));
    EXPECT_EQ(Expression::compile("TRIM(LOWER(NAVN))", s).evaluate(r).str, lower);
    // Letters without a capital in the code page stay as they are.
    r.set("NAVN", Value::chars("\xE1\x98"));
    EXPECT_EQ(Expression::compile("TRIM(UPPER(NAVN))", s).evaluate(r).str, "\xE1\x98");
}

// ---- errors ----

struct ErrorCase {
    // One text that must not compile: the expected error kind and a piece of the message. An empty
    // piece matches any message, since find("") returns 0.
    const char* expr;
    Error::Kind kind;
    const char* inMessage;  // a part of the message, "" when any
};

// Syntax errors name the character position where reading stopped, one past the end when the text
// ends too early, as in "T+". Unknown field and function names, including those behind an alias,
// give NotFound. Operand types that cannot combine give Type already at compile time. An IIF with
// branches of two types compiles on its own, as a later test shows, but adding T to it is refused.
const ErrorCase kErrorCases[] = {
    {"T+", Error::Kind::Syntax, "tegn 3"},
    {"(T", Error::Kind::Syntax, "mangler \")\""},
    {"T)", Error::Kind::Syntax, "tegn 2"},
    {R"("abc)", Error::Kind::Syntax, "tegn 1"},
    {"[abc", Error::Kind::Syntax, ""},
    {"1 2", Error::Kind::Syntax, "tegn 3"},
    {"T KODE", Error::Kind::Syntax, "tegn 3"},
    {"{31.02.2011}", Error::Kind::Syntax, "ugyldig dato"},
    {"{^2011-06-03", Error::Kind::Syntax, ""},
    {"ANTALL @ 2", Error::Kind::Syntax, "tegn 8"},
    {"12abc", Error::Kind::Syntax, ""},
    {"T+UP(TEKST", Error::Kind::Syntax, "tegn 11"},
    {R"(SUBSTR("a"))", Error::Kind::Syntax, "SUBSTR"},
    {"DELETED(1)", Error::Kind::Syntax, "DELETED"},
    {"IIF(.T.,1)", Error::Kind::Syntax, "IIF"},
    {"SUBSTR(T,1,", Error::Kind::Syntax, ""},
    {"", Error::Kind::Syntax, "tomt"},
    {"   ", Error::Kind::Syntax, "tomt"},
    {"NOSUCH", Error::Kind::NotFound, "NOSUCH"},
    {"T+nosuch", Error::Kind::NotFound, "NOSUCH"},
    {"NOSUCHFN(1)", Error::Kind::NotFound, "NOSUCHFN"},
    {"ALIAS.NOSUCH", Error::Kind::NotFound, "NOSUCH"},
    {"T+ANTALL", Error::Kind::Type, "tegn 2"},
    {R"(ANTALL="A")", Error::Kind::Type, ""},
    {".NOT. ANTALL", Error::Kind::Type, ""},
    {"T .AND. .T.", Error::Kind::Type, ""},
    {R"("a" $ ANTALL)", Error::Kind::Type, ""},
    {"UPPER(ANTALL)", Error::Kind::Type, "UPPER"},
    {"SUBSTR(T,\"1\")", Error::Kind::Type, "SUBSTR"},
    {"DATO+DATO", Error::Kind::Type, ""},
    {"ANTALL-DATO", Error::Kind::Type, ""},
    {"T*2", Error::Kind::Type, ""},
    {"-T", Error::Kind::Type, ""},
    {"+T", Error::Kind::Type, ""},
    {"IIF(ANTALL, 1, 2)", Error::Kind::Type, "IIF"},
    {"MAX(1,\"a\")", Error::Kind::Type, ""},
    {"INLIST(T,1)", Error::Kind::Type, ""},
    {"IIF(AKTIV,T,ANTALL)+T", Error::Kind::Type, ""},
};

// For each case, compile must throw an Error of the listed kind. The message must hold the listed
// piece and the expression text itself. isValid must then agree and fill in a reason.
TEST(ExpressionErrors, NameTheKindAndWhereReadingStopped)
{
    for (const ErrorCase& c : kErrorCases) {
        try {
            Expression::compile(c.expr, standardSchema(), fixedEnv());
            ADD_FAILURE() << c.expr << ": compiled";
        } catch (const Error& e) {
            EXPECT_EQ(int(e.kind()), int(c.kind)) << c.expr << ": " << e.what();
            // e.what() is copied into a std::string for find(); an empty inMessage always matches.
            EXPECT_NE(std::string(e.what()).find(c.inMessage), std::string::npos) << c.expr << ": " << e.what();
            EXPECT_NE(std::string(e.what()).find(c.expr), std::string::npos) << "the message names the expression";
        }
        // isValid reports through the string it is given, so the reason must be non-empty whenever
        // the result is false.
        std::string why;
        EXPECT_FALSE(Expression::isValid(c.expr, standardSchema(), &why)) << c.expr;
        EXPECT_FALSE(why.empty());
    }
}

// Division by a field compiles because the divisor is known only per record. The result type is
// still fixed at compile time as Number.
TEST(ExpressionErrors, ValueErrorsSurfaceWhenEvaluated)
{
    // Compiles: on a blank record the division fails, which only evaluation can tell.
    const Expression e = Expression::compile("100/ANTALL", standardSchema());
    // resultType is known without evaluating anything.
    EXPECT_EQ(e.resultType(), Value::Type::Number);
    MemRecord r(standardSchema(), true);
    fillStandard(r);
    EXPECT_NEAR(e.evaluate(r).num, 100.0 / 42, 1e-12);
    r.set("ANTALL", Value::number(0));
    try {
        e.evaluate(r);
        ADD_FAILURE() << "division by zero evaluated";
    } catch (const Error& err) {
        EXPECT_EQ(err.kind(), Error::Kind::Invalid);
        EXPECT_NE(std::string(err.what()).find("100/ANTALL"), std::string::npos);
    }
    // Each text compiles but must throw when evaluated on the standard record. The kind is not
    // checked here, only that an xb::Error comes out.
    for (const char* text : {"CHR(300)", "SPACE(1E9)", "MOD(1,0)", "7%0", "DATO+1E9", "{^9999-12-31}+1", "DATO-1E300*1E300"}) {
        EXPECT_THROW(evalStandard(text), Error) << text;
    }
}

// test() accepts only a logical result. A numeric result throws, and a NULL counts as false.
TEST(ExpressionErrors, TestWantsALogicalResult)
{
    MemRecord r(standardSchema(), true);
    fillStandard(r);
    EXPECT_THROW(Expression::compile("ANTALL", standardSchema()).test(r), Error);
    // .NULL. is neither true nor an error for test().
    EXPECT_FALSE(Expression::compile(".NULL.", standardSchema()).test(r));
    EXPECT_TRUE(Expression::compile(R"(T="A")", standardSchema()).test(r));
    // A branch of another type shows only on the record that takes it.
    const Expression mixed = Expression::compile("IIF(ANTALL>100,.T.,T)", standardSchema());
    // ANTALL is 42, so IIF takes its third argument, T, which is text, and test() throws. A record
    // with ANTALL above 100 would have passed.
    EXPECT_THROW(mixed.test(r), Error);
}

// A default-built Expression has no text. Every way of running it throws instead of returning a
// default value.
TEST(ExpressionErrors, AnEmptyExpressionCannotBeEvaluated)
{
    Expression e;
    MemRecord r(standardSchema(), true);
    EXPECT_TRUE(e.empty());
    EXPECT_EQ(e.text(), "");
    EXPECT_THROW(e.evaluate(r), Error);
    EXPECT_THROW(e.test(r), Error);
    EXPECT_THROW(e.key(r), Error);
}

// ---- keys and widths ----

struct KeyCase {
    // An expression, its compile-time result type, its key width, and the key bytes it gives on
    // the standard record.
    const char* expr;
    Value::Type type;
    int width;
    std::string key;   // on the standard record
};

// Pads with blanks, or cuts, to n bytes, as a fixed-width index key is.
std::string padded(std::string s, size_t n)
{
    s.resize(n, ' ');
    return s;
}

// Char keys take the sum of the declared widths even where TRIM shortens the text:
// TRIM(TEKST)+TRIM(KODE) is 30+6 = 36 wide. In the IIF case "19"+AAR is 4 wide, plus KODE's 6,
// which gives 10. STR without a length is 10 wide. Numbers and dates give 8-byte keys from
// numberKey/dateKey, and logicals give one byte, T or F.
const KeyCase kKeyCases[] = {
    {"T+KODE", Value::Type::Char, 7, "AAB12  "},
    {"KODE", Value::Type::Char, 6, "AB12  "},
    {"T+UPPER(TEKST)", Value::Type::Char, 31, padded("A" + cp850("BLÅBÆR OG ØL"), 31)},
    {"T+UP(TEKST)", Value::Type::Char, 31, padded("A" + foldKey(cp850("Blåbær og øl")), 31)},
    {"UP(TEKST)", Value::Type::Char, 30, padded("BL]B[R OG \\L", 30)},
    {"DTOS(DATO)", Value::Type::Char, 8, "20110603"},
    {"DTOS(TOM)", Value::Type::Char, 8, "        "},
    {"DTOS(DATO)+STR(ANTALL,7)", Value::Type::Char, 15, "20110603     42"},
    {"TRIM(TEKST)+TRIM(KODE)", Value::Type::Char, 36, padded(cp850("Blåbær og øl") + "AB12", 36)},
    {"ALLTRIM(NAVN)", Value::Type::Char, 10, padded("Ola", 10)},
    {R"(IIF(AAR>"70","19"+AAR,"20"+AAR)+KODE)", Value::Type::Char, 10, "1998AB12  "},
    {"LEFT(TEKST,3)+SUBSTR(KODE,2,2)", Value::Type::Char, 5, cp850("Blå") + "B1"},
    {"PADR(TRIM(KODE),12)", Value::Type::Char, 12, "AB12        "},
    {"STR(ANTALL)", Value::Type::Char, 10, "        42"},
    {"ANTALL", Value::Type::Number, 8, xb::numberKey(42)},
    {"-ANTALL", Value::Type::Number, 8, xb::numberKey(-42)},
    {"BELOP", Value::Type::Number, 8, xb::numberKey(1234.5)},
    {"DATO", Value::Type::Date, 8, xb::dateKey(jd(2011, 6, 3))},
    {"TOM", Value::Type::Date, 8, xb::dateKey(0)},
    {"AKTIV", Value::Type::Logical, 1, "T"},
    {"!AKTIV", Value::Type::Logical, 1, "F"},
};

// Checks result type and width from compile, then the key from both record kinds. The key must
// also reach a string that already holds something longer, and must keep its width on a blank
// record.
TEST(ExpressionKeys, KeysAreTheBytesAnIndexStores)
{
    registerUp();
    for (const KeyCase& c : kKeyCases) {
        const Expression e = Expression::compile(c.expr, standardSchema());
        EXPECT_EQ(int(e.resultType()), int(c.type)) << c.expr;
        EXPECT_EQ(e.width(), c.width) << c.expr;
        for (bool raw : {false, true}) {
            MemRecord r(standardSchema(), raw);
            fillStandard(r);
            EXPECT_EQ(e.key(r), c.key) << c.expr;
            // The buffer starts longer than every key in the table, so the overload taking a
            // string must replace the contents fully, not just overwrite a prefix.
            std::string reused = "old contents that are longer than any key in this table of cases";
            e.key(r, reused);
            EXPECT_EQ(reused, c.key) << c.expr;
        }
        // Every record gives a key of the same length.
        MemRecord blank(standardSchema(), true);
        // A blank record still gives exactly width bytes; trimmed or empty parts are padded.
        EXPECT_EQ(e.key(blank).size(), size_t(c.width)) << c.expr;
    }
    // Removes UP again, since the registry outlives the test.
    xb::UserFunctions::instance().remove("UP");
}

// Numeric keys are built so that byte order equals numeric order, which lets an index sort them as
// plain strings.
TEST(ExpressionKeys, EmptyDateKeyIsZeroAndNumbersSortAsBytes)
{
    EXPECT_EQ(xb::dateKey(0), std::string("\x80\0\0\0\0\0\0\0", 8));
    const Expression e = Expression::compile("ANTALL", standardSchema());
    MemRecord r(standardSchema(), true);
    std::string last;
    // std::string's < compares bytes as unsigned char, so each key must be strictly greater than
    // the one before. The first comparison is against an empty string and always holds.
    for (double v : {-9999.0, -42.0, -1.0, 0.0, 1.0, 42.0, 99999.0}) {
        r.set("ANTALL", Value::number(v));
        const std::string k = e.key(r);
        EXPECT_LT(last, k) << v;
        last = k;
    }
}

// keyOf turns a seek value into key bytes without a record. Text longer than the key width is cut
// to it: "AAB12  XYZ" becomes "AAB12  ". Shorter text is kept short, which allows a partial seek.
// A value of the wrong type throws.
TEST(ExpressionKeys, KeyOfASeekValue)
{
    const Expression chars = Expression::compile("T+KODE", standardSchema());
    EXPECT_EQ(chars.keyOf(Value::chars("AB")), "AB");
    EXPECT_EQ(chars.keyOf(Value::chars("AAB12  XYZ")), "AAB12  ");
    EXPECT_THROW(chars.keyOf(Value::number(1)), Error);
    const Expression number = Expression::compile("ANTALL", standardSchema());
    EXPECT_EQ(number.keyOf(Value::number(-1315)), xb::numberKey(-1315));
    EXPECT_THROW(number.keyOf(Value::chars("1")), Error);
    const Expression date = Expression::compile("DATO", standardSchema());
    EXPECT_EQ(date.keyOf(Value::date(jd(2011, 6, 3))), xb::dateKey(jd(2011, 6, 3)));
    const Expression logical = Expression::compile("AKTIV", standardSchema());
    EXPECT_EQ(logical.keyOf(Value::boolean(false)), "F");
}

// fieldNames lists each field once, in capitals and in the order of first use, with an alias
// prefix dropped: kode and Kode are both KODE, and nmk50.dato is DATO.
TEST(ExpressionKeys, FieldNamesInOrderOfFirstUse)
{
    const Expression e = Expression::compile("kode+T+UPPER(Kode)+DTOS(nmk50.dato)", standardSchema());
    EXPECT_EQ(e.fieldNames(), (std::vector<std::string>{"KODE", "T", "DATO"}));
    EXPECT_TRUE(Expression::compile("DATE()", standardSchema()).fieldNames().empty());
}

// Copy construction, copy assignment and move construction must each keep the text, the width and
// the ability to evaluate. The moved-from copy is not used again.
TEST(ExpressionKeys, CopiesAndMovesEvaluateAlike)
{
    const Expression original = Expression::compile("T+KODE", standardSchema());
    MemRecord r(standardSchema(), true);
    fillStandard(r);
    Expression copy = original;
    Expression assigned;
    assigned = original;
    Expression moved = std::move(copy);
    for (const Expression* e : {&original, static_cast<const Expression*>(&assigned), static_cast<const Expression*>(&moved)}) {
        EXPECT_EQ(e->evaluate(r).str, "AAB12  ");
        EXPECT_EQ(e->text(), "T+KODE");
        EXPECT_EQ(e->width(), 7);
    }
}

// ---- every key expression of the table dictionary ----

struct DictionaryTable {
    // One table of the dictionary: its name, its fields as flat "name,type,width,decimals" groups,
    // and its index tags as pairs of tag name and key expression.
    const char* name;
    const char* fields;   // name,type,width,decimals groups
    std::vector<std::pair<const char*, const char*>> tags;
};

// Key expressions are raw strings with an x delimiter, so quotes and parentheses inside them need
// no escaping. The keys exercise field concatenation, DTOS, UP, TRIM, nested IIF and STR of a
// computed number; the fields define each table's layout. UP keys need registerUp() before they
// compile.
const DictionaryTable kDictionary[] = {
    {"NMK50",
     "T,C,1,0,KODE,C,6,0,KORTTEKST,C,12,0,TEKST,C,30,0,PLSU,C,40,0,DIVERSE,C,30,0,ANTALL,N,5,0,SAKSBEH,C,3,0,DATO,D,8,0,MERKNAD,M,10,0,VLF_FLD,C,6,0,TABID,C,7,0",
     {{"NMK50", R"x(T+KODE)x"}, {"NMK502", R"x(T+UP(TEKST))x"}, {"TABID", R"x(TABID)x"}}},
    {"NMK2M4",
     "TABELL,C,8,0,ID,C,7,0,STASJON,C,1,0,DATO,D,8,0,SEC,N,5,0,STATUS,C,1,0",
     {{"NMK2M4", R"x(TABELL+ID)x"}}},
    {"NMKAUDIT",
     "ID,C,7,0,STASJON,C,1,0,DATO,D,8,0,KL,C,5,0,SAKSBEH,C,4,0,ACTION,C,1,0,MODULE,C,30,0,KEYVAL,C,20,0,DELTA,M,10,0",
     {{"NMKAUDIT", R"x(ID)x"}, {"ACTIONS", R"x(ACTION+KEYVAL)x"}, {"MODULE", R"x(TRIM(MODULE)+TRIM(KEYVAL))x"}}},
    {"NMKLANG",
     "LANG,C,1,0,FRATEXT,C,70,0,TILTEXT,C,70,0",
     {{"NMKLANG", R"x(LANG+FRATEXT)x"}}},
    {"NMKUSR",
     "USRID,C,3,0,NAVN,C,30,0,DATO,D,8,0,KL,C,5,0,ANTALL,N,5,0",
     {{"NMKUSR", R"x(USRID)x"}}},
    {"NMKBBS",
     "BBSID,C,7,0,KNFID,C,1,0,FRAUSRID,C,3,0,TILUSRID,C,3,0,DATO,D,8,0,KL,C,5,0,EMNE,C,50,0,MERKNAD,M,10,0,SVARID,C,7,0,PRIVAT,C,1,0,LEST,C,10,0,MOTTATT,C,1,0,ANTUKER,N,3,0",
     {{"NMKBBS", R"x(BBSID)x"}, {"NMKBBS2", R"x(KNFID+BBSID)x"}}},
    {"NMKSQL",
     "SQLID,C,7,0,NAVN,C,40,0,FIELDS,C,20,0,SSQL,M,10,0",
     {{"NMKSQL", R"x(SQLID)x"}, {"NMKSQL2", R"x(NAVN)x"}}},
    {"SQLEXTRA",
     "Fork,C,2,0,Tekst,C,20,0",
     {{"FORK", R"x(FORK)x"}}},
    {"NMK52",
     "POSTNR,C,4,0,POSTSTED,C,26,0,KOMMUNENR,C,4,0,KOMMUNE,C,24,0",
     {{"NMK52", R"x(POSTNR)x"}, {"NMK522", R"x(UP(POSTSTED))x"}, {"NMK53", R"x(KOMMUNENR)x"}, {"NMK532", R"x(UP(KOMMUNE))x"}}},
    {"NMKLAND",
     "KODE,C,2,0,LAND,C,36,0,EOS,C,1,0",
     {{"NMKLAND", R"x(KODE)x"}, {"NMKLAND2", R"x(LAND)x"}}},
    {"NMKNACE",
     "KODE,C,6,0,TEKST,C,70,0",
     {{"NMKNACE", R"x(KODE)x"}, {"NMKNACE2", R"x(TEKST)x"}}},
    {"NMKADR",
     "REKV,C,6,0,VIRID,C,7,0,NAVN,C,30,0,NAVN2,C,30,0,ADR2,C,30,0,POSTGV,C,4,0,ADRESSE,C,30,0,POSTNR,C,4,0,KOMMUNENR,C,4,0,SAKSBEH,C,3,0,TELEFON,C,12,0,TELEFON2,C,12,0,TELEFAX,C,12,0,BRANSJE,C,4,0,EGETUTTAK,C,1,0,SVARBREV,C,1,0,KOPITIL1,C,5,0,KOPITIL2,C,5,0,ANTSVAR,N,1,0,FAKTURA,C,1,0,FORETAK,C,9,0,INSPSTED,C,1,0,STATUS,C,1,0,STATUSDATO,D,8,0,GODKJTIL,D,8,0,EOS_NR,C,5,0,KONTAKT,C,30,0,VANNFORS,C,2,0,AVLOP,C,1,0,DISTRIB,C,1,0,AREAL,N,5,0,MERKNAD,M,10,0,TILKNYTTET,C,6,0,FAKTADDR,C,6,0,DISTRIKT,C,3,0,DIVDATA,C,50,0,NUMMER,C,12,0,VANNVERK,C,6,0,STYRER,C,3,0,STEDFORT,C,3,0,EPOST,C,40,0,KATEGORIER,C,8,0,AKTIV,C,1,0,BRUKES,C,5,0,POSTADR,C,30,0,KJEDE,C,4,0,NACE,C,8,0,RNUMMER,C,12,0,KOORD,C,2,0,UTM_NORD,C,7,0,UTM_OST,C,7,0,FAKTSEND,C,1,0",
     {{"NMKADR", R"x(REKV)x"}, {"NMKADR2", R"x(UP(NAVN))x"}, {"NMKADR3", R"x(UP(ADR2))x"}, {"NMKADR4", R"x(KOMMUNENR+NUMMER)x"}, {"NMKADR5", R"x(TILKNYTTET+REKV)x"}, {"NMKADR6", R"x(BRANSJE+REKV)x"}, {"NMKADR7", R"x(SAKSBEH+REKV)x"}, {"KATEGORI", R"x(KATEGORIER)x"}, {"AKTIV", R"x(AKTIV)x"}, {"VIRID", R"x(VIRID)x"}}},
    {"NMK54",
     "REKV,C,6,0,INITIAL,C,3,0,NAVN,C,30,0,STILLING,C,15,0,TELEFON,C,12,0,EPOST,C,40,0,MOBIL,C,12,0,MERKNAD,M,10,0,VLF_FLD,C,6,0",
     {{"NMK54", R"x(REKV+INITIAL)x"}, {"NMK542", R"x(REKV+UP(NAVN))x"}}},
    {"NMK55",
     "REKV,C,6,0,KOPITIL,C,6,0,LABDEL,C,1,0,INSPDEL,C,1,0",
     {{"NMK55", R"x(REKV+KOPITIL)x"}}},
    {"NMK56",
     "REKV,C,6,0,STATUS,C,1,0,DATO,D,8,0,ANTHUS,N,5,0,ANTPERS,N,6,0,NAVN1,C,15,0,NAVN2,C,15,0,RESERVE,C,15,0,EIER,C,1,0,TILNMV,C,1,0,TYPE,C,1,0,ETABLERT,C,4,0,KAPASITET,N,6,1,UTTAK,N,7,0,ASBEST,N,6,0,ASBSTM,C,20,0,JERN,N,6,0,JERNM,C,20,0,PLAST,N,6,0,PLASTM,C,20,0,UKJENT,N,6,0,UKJENTM,C,20,0,HOYDE,N,2,0,STARTAAR,C,4,0,KORROSJON,C,20,0,ANNENBEH,C,20,0,RESERVBEH,C,20,0,VLF_FLD,C,6,0,MERKNAD,M,10,0,SIFFNR,C,6,0,KOORD,C,2,0,UTM_NORD,C,7,0,UTM_OST,C,7,0,UTM_W_NORD,C,7,0,UTM_W_OST,C,7,0,UTM_VV_NOR,C,7,0,UTM_VV_OST,C,6,0",
     {{"NMK56", R"x(REKV)x"}}},
    {"NMK57",
     "REKV,C,6,0,DATO,D,8,0,TYPE,C,1,0,ADRESSE,C,40,0,KOPIER,C,1,0,EKSTERN,C,1,0,UNDERARB,C,1,0,MERKNAD,M,10,0",
     {{"NMK57", R"x(REKV)x"}}},
    {"NMK10",
     "REKV,C,6,0,NR,C,4,0,DATO,D,8,0,KLOKKEN,C,5,0,TYPE,C,1,0,KONTAKT,C,25,0,STATUS,C,1,0,POPUP,C,3,0,SAKSBEH,C,3,0,MERKNAD,M,10,0,VLF_FLD,C,6,0",
     {{"NMK10", R"x(REKV+NR+STATUS+SAKSBEH)x"}, {"NMK102", R"x(DTOS(DATO)+NR)x"}}},
    {"NMK12",
     "REKV,C,6,0,UEHID,C,7,0,DATO,D,8,0,STATUS,C,1,0,SAKSBEH,C,3,0,GODKJTIL,D,8,0,SISTE,C,1,0,VLF_FLD,C,6,0,MERKNAD,M,10,0",
     {{"NMK12", R"x(REKV+DTOS(DATO))x"}, {"NMK122", R"x(DTOS(GODKJTIL))x"}, {"NMK123", R"x(REKV+UEHID)x"}}},
    {"NMKUEH",
     "UEHID,C,7,0,VIRID,C,7,0,NAVN,C,25,0,BRANSJE,C,4,0,SAKSBEH,C,2,0,MERKNAD,M,10,0",
     {{"NMKUEH", R"x(UEHID)x"}, {"NMKUEH2", R"x(VIRID+BRANSJE)x"}, {"NMKUEH3", R"x(BRANSJE)x"}, {"NMKUEH4", R"x(VIRID+SAKSBEH)x"}}},
    {"NMKAVT",
     "AVTID,C,7,0,GJELDER,C,1,0,DATO,D,8,0,FRAKL,C,5,0,TIDSPKT,C,5,0,TOMDATO,D,8,0,TILKL,C,5,0,SAKSBEH,C,3,0,VIRID,C,7,0,AUTOAVTALE,C,1,0,KONTAKT,C,3,0,ENDRET,D,8,0,ENDRETAV,C,3,0,BEKREFTET,C,1,0,MERKNAD,M,10,0,AKID,C,7,0",
     {{"NMKAVT", R"x(AVTID)x"}, {"NMKAVT2", R"x(DTOS(DATO))x"}, {"NMKAVT3", R"x(SAKSBEH+DTOS(DATO))x"}, {"NMKAVT4", R"x(VIRID)x"}, {"AKID", R"x(AKID+GJELDER)x"}}},
    {"NMKFTS",
     "VIRID,C,7,0,AUTOINS,D,8,0,AUTOREV,D,8,0,FREQINS,C,2,0,FREQREV,C,2,0,KONTAKT,C,3,0,IKMAT,C,1,0,KLASSE,C,1,0",
     {{"NMKFTS", R"x(VIRID)x"}}},
    {"NMK14",
     "REKV,C,6,0,DATO,D,8,0,KLOKKEN,C,2,0,GJELDER,C,1,0,REAKSJON,C,1,0,SAKSBEH,C,3,0,KONTAKT,C,25,0,NESTE,D,8,0,VURDERING,C,1,0,TILSYNST,C,1,0,PROSJEKT,C,4,0,OHMANGEL,C,1,0,OINGRSAM,C,1,0,OMERKPRE,C,1,0,OANNET,C,1,0,AAR,C,2,0,JRNLNR,C,5,0,VARSEL,C,1,0,VRSLDATO,D,8,0,VLF_FLD,C,6,0,MERKNAD,M,10,0,TYPE,C,1,0,IKMAT,C,1,0",
     {{"NMK14", R"x(REKV+DTOS(DATO))x"}}},
    {"NMK84",
     "REKV,C,6,0,AAR,C,4,0,BRANKODE,C,2,0,AKTIVTET,C,2,0,SAKSBEH,C,3,0,TILDELT,N,5,1,DAGLIG,N,5,1,MENGDE,N,9,0,PROD,N,7,0,SKJDAGER,N,3,0,PERIODE,N,2,0,OMSETN2,N,7,0,VETERIN,C,3,0,AVSTAND,N,3,0,FERGETID,N,2,0,GODKJNR,C,5,0,AUTNR,C,5,0,PLANLAGT,N,5,1",
     {{"NMK84", R"x(REKV+AAR+BRANKODE+AKTIVTET)x"}}},
    {"NMK6301",
     "REKV,C,6,0,UKE,C,2,0,SNTBRAN,C,2,0,SNTAKT,C,2,0,NR,C,1,0,AKTIVITET,C,1,0,DATO,D,8,0,FORBRUK,C,2,0,TILSYNST,C,1,0,PRAKSIS,C,1,0,SAKSBEH,C,3,0,ATTENTION,C,3,0,UTFORT,C,2,0",
     {{"NMK6301", R"x(REKV+UKE+NR)x"}, {"NMK63012", R"x(UKE+REKV+NR)x"}}},
    {"NMK3500",
     "PAAR,C,2,0,JRNLNR,C,5,0,LEVRNR,C,7,0,REKV,C,6,0,LSNUMMER,C,10,0,DATO,D,8,0,STED,C,1,0,SLAKT,C,6,0,DYR,C,2,0,TYPE,C,1,0,VEKT,N,5,1,VETNR,C,6,0,VETERIN,C,3,0,ANAMNESE,C,4,0,LABNR,C,8,0,MERKENR,C,5,0,VLF_FLD,C,6,0",
     {{"NMK3500", R"x(PAAR+JRNLNR)x"}, {"NMK35002", R"x(REKV+PAAR+JRNLNR)x"}}},
    {"NMK3600",
     "PAAR,C,2,0,JRNLNR,C,5,0,NR,C,1,0,BEDAV,C,1,0,VEDTAK,C,1,0,ANTALL,N,6,0,KILO,N,9,1,FE,C,1,0,SYKDKODE,C,4,0,SYKDOM,C,1,0,DYR,C,2,0,MND,N,2,0,STED,C,1,0,TYPE,C,1,0,GRUPPE,C,8,0",
     {{"NMK3600", R"x(PAAR+JRNLNR+NR)x"}}},
    {"BRIADR",
     "FORETAK,C,9,0,NAVN,C,30,0,ADRESSE,C,30,0,POSTNR,C,4,0,POSTADR,C,30,0,BESOKADR,C,30,0,BESOKNR,C,4,0,BESOKSTED,C,30,0,KONTAKT,C,30,0,TELEFON,C,12,0,TELEFAX,C,12,0",
     {{"BRIADR", R"x(FORETAK)x"}, {"BRIADR2", R"x(NAVN)x"}}},
    {"NMKMHV",
     "VIRID,C,7,0,SAKSBEH,C,3,0,KONTAKT,C,3,0,GNR,C,4,0,BNR,C,4,0,TSNPLK,C,1,0,IKONT,C,1,0,MERKNAD,M,10,0",
     {{"NMKMHV", R"x(VIRID)x"}, {"NMKMHV2", R"x(SAKSBEH)x"}}},
    {"NMKMHT",
     "TSNID,C,7,0,VIRID,C,7,0,TSNDATO,D,8,0,GJELDER,C,1,0,OMRADE,C,50,0,UEHID,C,7,0,SAKSBEH,C,3,0,REPRESENT,C,56,0,MERKNAD,M,10,0,PROSJEKT,C,4,0",
     {{"NMKMHT", R"x(TSNID)x"}, {"NMKMHT2", R"x(VIRID+TSNID)x"}, {"NMKMHT3", R"x(VIRID+UEHID)x"}}},
    {"NMKMHD",
     "MHDID,C,7,0,TSNID,C,7,0,KODE,C,4,0,SVAR,C,5,0,BENEVN,C,8,0,GJELDER,C,20,0,DATO,D,8,0,UTFORTAV,C,3,0,MERKNAD,M,10,0",
     {{"NMKMHD", R"x(MHDID)x"}, {"NMKMHD2", R"x(TSNID+MHDID)x"}}},
    {"NMKMHP",
     "PLGID,C,7,0,TSNID,C,7,0,GJELDER,C,50,0,KONKL,M,10,0,FHVDATO,D,8,0,FRISTFHV,D,8,0,FRIST,D,8,0,VEDTAK,C,1,0,VEDTDATO,D,8,0,RESULTAT,C,1,0,RESDATO,D,8,0,MIDDEL,C,1,0",
     {{"NMKMHP", R"x(PLGID)x"}, {"NMKMHP2", R"x(TSNID+PLGID)x"}}},
    {"NMKMHR",
     "RAPID,C,7,0,TSNID,C,7,0,AAR,C,2,0,JRNLNR,C,5,0,OVER,C,20,0",
     {{"NMKMHR", R"x(RAPID)x"}, {"NMKMHR2", R"x(TSNID+RAPID)x"}, {"NMKMHR3", R"x(AAR+JRNLNR)x"}}},
    {"NMKRAP",
     "RAPID,C,7,0,TSNID,C,7,0,AAR,C,2,0,JRNLNR,C,5,0,OVER,C,20,0",
     {{"NMKRAP", R"x(RAPID)x"}, {"NMKRAP2", R"x(TSNID+RAPID)x"}, {"NMKRAP3", R"x(AAR+JRNLNR)x"}}},
    {"NMK01",
     "AAR,C,2,0,JRNLNR,C,5,0,INNUT,C,1,0,REKV,C,6,0,REGDATO,D,8,0,OVERSKRIFT,C,80,0,EDITOR,C,2,0,ARKSAK,C,6,0,ARKSTED,C,6,0,ARKANG,C,6,0,SAKSBEH,C,3,0,KFELLES,C,3,0,KFAG,C,3,0,KTILLEGG,C,3,0,STATUS,C,1,0,FRIST,D,8,0,FERDIG,D,8,0,SENEST,D,8,0,TIDLAAR,C,2,0,TIDLNR,C,5,0,ARKTYP,C,1,0,PRIMARK,C,1,0,KOPIADR1,C,6,0,KOPIADR2,C,6,0,UNNTATT,C,4,0,UNNTREF,C,4,0,OPPBEVAR,C,2,0,PLASS,C,8,0,SAKAAR,C,4,0,SAKNR,C,5,0,DOK,C,3,0,DERESREF,C,12,0,DOKDATO,D,8,0,ATTN,C,3,0,MERKNAD,M,10,0,GRADERT,C,1,0,GRADTYPE,C,2,0,VLF_FLD,C,6,0,MEREDATA,M,10,0,VIRID,C,7,0",
     {{"NMK011", R"x(IIF(AAR>"70","19"+AAR,"20"+AAR)+JRNLNR)x"}, {"NMK012", R"x(REKV+IIF(AAR>"70","19"+AAR,"20"+AAR)+JRNLNR)x"}, {"NMK013", R"x(ARKSAK+IIF(AAR>"70","19"+AAR,"20"+AAR)+JRNLNR)x"}, {"NMK014", R"x(ARKSTED+IIF(AAR>"70","19"+AAR,"20"+AAR)+JRNLNR)x"}, {"NMK015", R"x(ARKANG+IIF(AAR>"70","19"+AAR,"20"+AAR)+JRNLNR)x"}, {"NMK016", R"x(SAKAAR+SAKNR+DOK)x"}, {"NMK017", R"x(KFELLES+IIF(AAR>"70","19"+AAR,"20"+AAR)+JRNLNR)x"}, {"NMK018", R"x(KFAG+IIF(AAR>"70","19"+AAR,"20"+AAR)+JRNLNR)x"}, {"NMK019", R"x(KTILLEGG+IIF(AAR>"70","19"+AAR,"20"+AAR)+JRNLNR)x"}, {"NMK010", R"x(PLASS+IIF(AAR>"70","19"+AAR,"20"+AAR)+JRNLNR)x"}, {"NMK01A", R"x(ARKTYP+TIDLAAR+TIDLNR)x"}}},
    {"NMKSAK",
     "SAKAAR,C,4,0,SAKNR,C,5,0,REGDATO,D,8,0,TITTEL,C,76,0,ARKSAK,C,6,0,ARKANG,C,6,0,KFELLES,C,3,0,KFAG,C,3,0,KTILLEGG,C,3,0,SAKSBEH,C,3,0,UNNTATT,C,4,0,UNNTREF,C,4,0,OPPBEVAR,C,2,0,REFERANSE,C,15,0,MERKNAD,M,10,0,PRESEDENS,C,10,0,OBS,D,8,0,UTLAANSB,C,3,0,UTLAANDATO,D,8,0,ANTDOK,C,3,0,SISTEDOK,D,8,0,DELARKIV,C,2,0,OBJEKT,C,1,0,OBJTYPE,C,5,0,OBJTEKST,C,25,0,GRADTYPE,C,2,0,GRADERT,C,1,0,STATUSDATO,D,8,0,VIRID,C,7,0",
     {{"NMKSAK", R"x(SAKAAR+SAKNR)x"}, {"NMKSAK2", R"x(VIRID+SAKAAR+SAKNR)x"}, {"NMKSAK3", R"x(DTOS(REGDATO))x"}, {"NMKSAK4", R"x(TITTEL)x"}, {"NMKSAK5", R"x(ARKSAK+SAKNR)x"}, {"NMKSAK6", R"x(ARKANG+SAKNR)x"}, {"NMKSAK7", R"x(KFELLES+SAKNR)x"}, {"NMKSAK8", R"x(KFAG+SAKNR)x"}, {"NMKSAK9", R"x(KTILLEGG+SAKNR)x"}}},
    {"NMKKOPI",
     "AAR,C,2,0,JRNLNR,C,5,0,VIRID,C,7,0",
     {{"NMKKOPI", R"x(AAR+JRNLNR)x"}, {"NMKKOPI2", R"x(VIRID)x"}}},
    {"NMKVEDL",
     "DATO,D,8,0,AAR,C,2,0,JRNLNR,C,5,0,EXT,C,4,0,FILNAVN,C,30,0,MERKNAD,M,10,0",
     {{"NMKVEDL", R"x(AAR+JRNLNR)x"}}},
    {"NMKRSKRV",
     "RSKID,C,7,0,VIRID,C,7,0,DATO,D,8,0,AAR,C,2,0,JRNLNR,C,5,0",
     {{"RSKID", R"x(RSKID)x"}, {"NMKRSKRV", R"x(AAR+JRNLNR+VIRID)x"}}},
    {"NMKRSKRVMAIL",
     "RSKID,C,7,0,VIRID,C,7,0,DATO,D,8,0,AAR,C,2,0,JRNLNR,C,5,0",
     {{"RSKID", R"x(RSKID)x"}, {"NMKRSKRVMAIL", R"x(AAR+JRNLNR+VIRID)x"}}},
    {"NMKFAKT",
     "FID,C,7,0,FNR,C,5,0,VIRID,C,7,0,AAR,C,2,0,DATO,D,8,0,FRIST,D,8,0,BETALT,D,8,0,SUM,C,10,0,RABATT,C,3,0,MVA,C,10,0,ENDSUM,C,10,0,EKSTRA,C,100,0,MERKNAD,M,10,0",
     {{"FID", R"x(FID)x"}, {"FNR", R"x(FNR)x"}, {"AAR", R"x(AAR)x"}, {"VIRID", R"x(VIRID)x"}}},
    {"NMKVARER",
     "VNR,C,7,0,FID,C,7,0,BELOP,C,10,0,BESKR,C,40,0,ANTALL,C,6,0,KONTO,C,8,0,RABATT,C,3,0,BMVA,C,1,0,MVA,C,10,0,SUM,C,10,0,ENDSUM,C,10,0",
     {{"VNR", R"x(VNR)x"}, {"FID", R"x(FID)x"}}},
    {"NMKVARL",
     "VLNR,C,7,0,KONTO,C,8,0,PRIS,C,7,0,BMVA,C,1,0,VARE,C,40,0",
     {{"VLNR", R"x(VLNR)x"}, {"VARE", R"x(VARE)x"}, {"KONTO", R"x(KONTO)x"}}},
    {"NMKKONTO",
     "KNR,C,7,0,KONTO,C,8,0,BESKR,C,40,0",
     {{"KNR", R"x(KNR)x"}, {"KONTO", R"x(KONTO)x"}}},
    {"NMKKONOVER",
     "KONR,C,7,0,KONTO,C,8,0,AAR,C,2,0,DATO,D,8,0,INN,C,12,0,UT,C,12,0,BESKR,C,80,0,FID,C,7,0,Adressat,C,36,0,MERKNAD,M,10,0",
     {{"KONR", R"x(KONR)x"}, {"DATO", R"x(DATO)x"}, {"KONTO", R"x(KONTO+AAR)x"}}},
    {"NMKIMP",
     "IMPID,C,7,0,VIRID,C,7,0,IMPDATO,D,8,0,LAND,C,2,0,AVSENDER,C,30,0,SAKSBEH,C,3,0,AAR,C,2,0,JRNLNR,C,5,0,MERKNAD,M,10,0,REFERANSE,C,15,0",
     {{"NMKIMP", R"x(IMPID)x"}, {"NMKIMP2", R"x(VIRID+IMPID)x"}}},
    {"NMKIMV",
     "IMVID,C,7,0,IMPID,C,7,0,TYPEKNTRL,C,1,0,MATERIALE,C,6,0,VAREPARTI,C,40,0,MERKNAD,M,10,0,KVANTUM,N,8,0,TARIFFNR,C,8,0,VURD1,C,1,0,VURD2,C,1,0,VURD3,C,1,0,VURD4,C,1,0,VURD5,C,1,0,RESULTAT,C,1,0,PRVID,C,7,0,PRODLAND,C,2,0",
     {{"NMKIMV", R"x(IMVID)x"}, {"NMKIMV2", R"x(IMPID+IMVID)x"}}},
    {"NMKJR",
     "PAAR,C,2,0,JRNLNR,C,4,0,REKV,C,6,0,OPPRINN,C,6,0,STARTDATO,D,8,0,PDATO,D,8,0,FAKTURA,C,1,0,SAKSBEH,C,3,0,SAKSBEH1,C,3,0,SAKSBEH2,C,3,0,SERIE,C,2,0,SVARDATO,D,8,0,OPPFOLGING,C,4,0,BESVART,C,1,0,KONKL,C,1,0,STDSVAR,N,2,0,TEKST,M,10,0,ANTSVAR,N,1,0,SVARBREV,C,1,0,KUNDE,C,6,0,ORDRE,C,12,0,TATTAV,C,3,0,GJELDER,C,1,0,ATTENTION,C,3,0,KOPITIL1,C,6,0,KOPITIL2,C,6,0,BREVAAR,C,2,0,BREVNR,C,5,0,PROSEDYRE,C,1,0,RABATT,C,2,0,FAKTNR,C,7,0,FAKTADDR,C,6,0,PK_SERIE,C,7,0,SPRACHE,C,1,0,STARTKL,C,5,0",
     {{"NMKJR1", R"x(IIF(PAAR>"70","19"+PAAR,"20"+PAAR)+JRNLNR)x"}, {"NMKJR2", R"x(REKV+IIF(PAAR>"70","19"+PAAR,"20"+PAAR)+JRNLNR)x"}, {"NMKJR3", R"x(KUNDE)x"}, {"PK_SERIE", R"x(PK_SERIE)x"}, {"NMKJR4", R"x(OPPFOLGING+IIF(PAAR>"70","19"+PAAR,"20"+PAAR)+JRNLNR)x"}}},
    {"NMK21",
     "PAAR,C,2,0,JRNLNR,C,4,0,PRONR,C,1,0,PARNR,C,1,0,PRVNR,C,3,0,MATERIALE,C,6,0,REKV,C,6,0,STED,C,2,0,REFERANSE,C,25,0,REGKODE,C,13,0,PRODUSENT,C,6,0,PRODUKT,C,2,0,LEVERAND,C,6,0,IDENT,C,12,0,TATTDATO,D,8,0,GJELDER,C,2,0,SAKSBEH1,C,3,0,SAKSBEH2,C,3,0,KVALITET,C,1,0,AN11,C,4,0,SV11,C,5,0,AN12,C,4,0,SV12,C,5,0,AN13,C,4,0,SV13,C,5,0,AN14,C,4,0,SV14,C,5,0,AN15,C,4,0,SV15,C,5,0,AN16,C,4,0,SV16,C,5,0,AN17,C,4,0,SV17,C,5,0,AN18,C,4,0,SV18,C,5,0,AN19,C,4,0,SV19,C,5,0,AN20,C,4,0,SV20,C,5,0,AN21,C,4,0,SV21,C,5,0,AN22,C,4,0,SV22,C,5,0,AN23,C,4,0,SV23,C,5,0,AN24,C,4,0,SV24,C,5,0,AN25,C,4,0,SV25,C,5,0,VURD1,C,1,0,VURD2,C,1,0,VURD3,C,1,0,VURD4,C,1,0,VURD5,C,1,0,VLF_FLD,C,6,0,MERKNAD,M,10,0,PK_PROVE,C,7,0,TATTKL,C,5,0",
     {{"PRVNR", R"x(PAAR+JRNLNR+PRVNR+PARNR)x"}, {"IDENT", R"x(IDENT)x"}, {"PK_PROVE", R"x(PK_PROVE)x"}}},
    {"NMK20",
     "PAAR,C,2,0,JRNLNR,C,4,0,PRONR,C,1,0,PARNR,C,1,0,PRVNR,C,3,0,MATERIALE,C,6,0,REKV,C,6,0,STED,C,2,0,REFERANSE,C,25,0,REGKODE,C,13,0,PRODUSENT,C,6,0,PRODUKT,C,2,0,LEVERAND,C,6,0,IDENT,C,12,0,TATTDATO,D,8,0,GJELDER,C,2,0,SAKSBEH1,C,3,0,SAKSBEH2,C,3,0,KVALITET,C,1,0,AN11,C,4,0,SV11,C,5,0,AN12,C,4,0,SV12,C,5,0,AN13,C,4,0,SV13,C,5,0,AN14,C,4,0,SV14,C,5,0,AN15,C,4,0,SV15,C,5,0,AN16,C,4,0,SV16,C,5,0,AN17,C,4,0,SV17,C,5,0,AN18,C,4,0,SV18,C,5,0,AN19,C,4,0,SV19,C,5,0,AN20,C,4,0,SV20,C,5,0,AN21,C,4,0,SV21,C,5,0,AN22,C,4,0,SV22,C,5,0,AN23,C,4,0,SV23,C,5,0,AN24,C,4,0,SV24,C,5,0,AN25,C,4,0,SV25,C,5,0,VURD1,C,1,0,VURD2,C,1,0,VURD3,C,1,0,VURD4,C,1,0,VURD5,C,1,0,VLF_FLD,C,6,0,MERKNAD,M,10,0,PK_PROVE,C,7,0,TATTKL,C,5,0",
     {{"PRVNR", R"x(PAAR+JRNLNR+PRVNR+PARNR)x"}, {"IDENT", R"x(IDENT)x"}, {"PK_PROVE", R"x(PK_PROVE)x"}}},
    {"NMK27",
     "PK_US,C,7,0,PAAR,C,2,0,JRNLNR,C,4,0,PRVNR,C,3,0,ANALYSE,C,4,0,SVAR,C,5,0,SVARDATO,D,8,0",
     {{"PRVNR", R"x(PAAR+JRNLNR+PRVNR+ANALYSE)x"}, {"ANALYSE", R"x(ANALYSE+PAAR+JRNLNR+PRVNR)x"}, {"PK_US", R"x(PK_US)x"}}},
    {"NMKEVENT",
     "PAAR,C,2,0,JRNLNR,C,4,0,PRVNR,C,3,0,ANALYSE,C,4,0,EVENT,C,6,0,RESULT,C,5,0,DATO,D,8,0,KL,C,5,0,SAKSBEH,C,4,0",
     {{"NMKEVENT", R"x(PAAR+JRNLNR+PRVNR+ANALYSE)x"}}},
    {"NMK85",
     "REKV,C,6,0,LEVERAND,C,6,0,TYPE,C,1,0,AAR,C,2,0,FAKTNR,C,4,0,PAAR,C,2,0,DATO,D,8,0,TEKST,C,50,0,STATUS,C,1,0,ARR_FLD,C,6,0,VLF_FLD,C,6,0,ORDRE,C,8,0",
     {{"NMK85", R"x(IIF(AAR< "70",(IIF(AAR = "//","//","20"))+AAR,("19"+AAR) )+FAKTNR)x"}, {"NMK852", R"x(REKV+TYPE+LEVERAND+IIF(AAR< "70",(IIF(AAR = "//","//","20"))+AAR,("19"+AAR) )+FAKTNR)x"}}},
    {"NMK24",
     "PRVID,C,7,0,VIRID,C,7,0,KUNDEID,C,7,0,ORG_VIRID,C,7,0,MATERIALE,C,7,0,ORG_MATID,C,7,0,LINKID,C,7,0,LABID,C,4,0,AAR,C,2,0,JRNLNR,C,4,0,PRONR,C,3,0,TATTUT,D,8,0,PDATO,D,8,0,BESVART,D,8,0,PROSJEKT,C,7,0,SAKSBEH,C,7,0,MERKET,C,12,0,REFERANSE,C,25,0,STED,C,25,0,VURDAV,C,3,0,MERKNAD,M,10,0,LEST,D,8,0,BRANKODE,C,4,0,AKTIVITET,C,4,0,V1,C,1,0,V2,C,1,0,V3,C,1,0,V4,C,1,0,V5,C,1,0,VEDTAK,C,1,0,GJELDER,C,1,0,STATUS,C,1,0,TYPE,C,1,0",
     {{"NMK24", R"x(PRVID)x"}, {"NMK240", R"x(KUNDEID)x"}, {"NMK249", R"x(VIRID+DTOS(TATTUT))x"}, {"NMK242", R"x(VIRID+PRVID)x"}, {"NMK243", R"x(AAR+JRNLNR)x"}, {"NMK244", R"x(LABID+AAR+JRNLNR+PRONR)x"}, {"NMK248", R"x(LINKID+DTOS(TATTUT))x"}, {"NMK24A", R"x(UP(STED))x"}, {"NMK246", R"x(LINKID+PRVID)x"}, {"NMK247", R"x(TYPE+PRVID)x"}}},
    {"NMK241",
     "USID,C,7,0,PRVID,C,7,0,PLASS,C,3,0,ANALYSE,C,7,0,ORG_ANID,C,7,0,BENEVN,C,8,0,ANDATO,D,8,0,UTFORTAV,C,7,0,USIKK,C,6,0,DETGRENSE,C,5,0,SVAR,C,5,0,RESULTAT,C,15,0",
     {{"NMK2410", R"x(USID)x"}, {"NMK2412", R"x(PRVID+PLASS)x"}, {"NMK2411", R"x(PRVID+ANALYSE)x"}}},
    {"NMK66",
     "MATERIALE,C,6,0,ANALYSE,C,4,0,DATO,D,8,0,NORMER,C,25,0,REFTIL,C,1,0,LAKSEPT,N,13,3,LNORMAL,N,13,3,HNORMAL,N,13,3,HAKSEPT,N,13,3,VEILNORM,C,10,0",
     {{"NMK66", R"x(MATERIALE+ANALYSE+STR(99999999-VAL(DTOS(DATO))))x"}}},
    {"NMK60",
     "REKV,C,6,0,STED,C,2,0,TEKST,C,20,0,BRANSJE,C,4,0,OPPSETT,C,2,0,MATERIALE,C,6,0,OST,C,7,0,NORD,C,7,0,PK_PUNKT,C,7,0",
     {{"NMK60", R"x(REKV+STED)x"}, {"NMK602", R"x(REKV+TEKST)x"}, {"NMK603", R"x(PK_PUNKT)x"}}},
    {"NMK64",
     "KODE,C,13,0,TEKST,C,40,0,REKV,C,6,0,MATERIALE,C,6,0,OPPSETT,C,2,0,DATO,D,8,0,VLF_FLD,C,6,0",
     {{"NMK64", R"x(KODE)x"}, {"NMK642", R"x(UP(TEKST))x"}}},
    {"NMKK50",
     "LABID,C,4,0,FRAID,C,7,0,TILID,C,7,0,T,C,1,0,KODE,C,6,0,KORTTEKST,C,12,0,TEKST,C,30,0,PLSU,C,40,0,DIVERSE,C,30,0,MERKNAD,M,10,0",
     {{"NMKK50", R"x(LABID+FRAID)x"}, {"NMKK501", R"x(T+KODE)x"}, {"NMKK502", R"x(UP(TEKST))x"}, {"NMKK503", R"x(FRAID)x"}, {"FILTER", R"x(T+LABID)x"}}},
    {"NMKK51",
     "LABID,C,4,0,FRAID,C,7,0,TILID,C,7,0,REKV,C,6,0,NAVN,C,30,0,NAVN2,C,30,0,ADR2,C,30,0,ADRESSE,C,30,0,POSTNR,C,4,0,KOMMUNENR,C,4,0,TELEFON,C,12,0,TELEFAX,C,12,0,EPOST,C,40,0,KJEDE,C,4,0",
     {{"NMKK510", R"x(LABID+FRAID)x"}, {"NMKK511", R"x(LABID+TILID)x"}, {"NMKK512", R"x(LABID+UP(NAVN))x"}}},
    {"NMKORDRE",
     "ORDREID,C,7,0,DATO,D,8,0,GJELDER,C,30,0,TYPE,C,1,0,PRVTYPE,C,1,0,LINKID,C,7,0,BRANKODE,C,4,0,AKTIVITET,C,4,0,SAKSBEH,C,7,0,MERKNAD,M,10,0,MERKET,C,12,0,OPPDRAG,C,1,0,STATUS,C,1,0,UTFORT,D,8,0",
     {{"ORDREID", R"x(ORDREID)x"}, {"LINKID", R"x(LINKID+ORDREID)x"}, {"TYPE", R"x(TYPE+LINKID)x"}}},
    {"ZORJR",
     "PAAR,C,2,0,JRNLNR,C,4,0,REKV,C,6,0,OPPRINN,C,6,0,STARTDATO,D,8,0,PDATO,D,8,0,FAKTURA,C,1,0,SAKSBEH,C,3,0,SAKSBEH1,C,3,0,SAKSBEH2,C,3,0,SERIE,C,2,0,SVARDATO,D,8,0,OPPFOLGING,C,4,0,BESVART,C,1,0,KONKL,C,1,0,STDSVAR,N,2,0,TEKST,M,10,0,ANTSVAR,N,1,0,SVARBREV,C,1,0,KUNDE,C,6,0,ORDRE,C,12,0,TATTAV,C,3,0,GJELDER,C,1,0,ATTENTION,C,3,0,KOPITIL1,C,6,0,KOPITIL2,C,6,0,BREVAAR,C,2,0,BREVNR,C,5,0,PROSEDYRE,C,1,0,RABATT,C,2,0,FAKTNR,C,7,0,FAKTADDR,C,6,0,PK_SERIE,C,7,0,SPRACHE,C,1,0,STARTKL,C,5,0",
     {{"ZORJR", R"x(PAAR+JRNLNR)x"}, {"REKV", R"x(REKV+PAAR+JRNLNR)x"}}},
    {"ZOR50",
     "T,C,1,0,KODE,C,6,0,KORTTEKST,C,12,0,TEKST,C,30,0,PLSU,C,40,0,DIVERSE,C,30,0,ANTALL,N,5,0,SAKSBEH,C,3,0,DATO,D,8,0,MERKNAD,M,10,0,VLF_FLD,C,6,0,TABID,C,7,0",
     {{"ZOR50", R"x(T+KODE)x"}, {"ZOR502", R"x(T+UP(TEKST))x"}}},
    {"ZOR51",
     "REKV,C,6,0,VIRID,C,7,0,NAVN,C,30,0,NAVN2,C,30,0,ADR2,C,30,0,POSTGV,C,4,0,ADRESSE,C,30,0,POSTNR,C,4,0,KOMMUNENR,C,4,0,SAKSBEH,C,3,0,TELEFON,C,12,0,TELEFON2,C,12,0,TELEFAX,C,12,0,BRANSJE,C,4,0,EGETUTTAK,C,1,0,SVARBREV,C,1,0,KOPITIL1,C,5,0,KOPITIL2,C,5,0,ANTSVAR,N,1,0,FAKTURA,C,1,0,FORETAK,C,9,0,INSPSTED,C,1,0,STATUS,C,1,0,STATUSDATO,D,8,0,GODKJTIL,D,8,0,EOS_NR,C,5,0,KONTAKT,C,30,0,VANNFORS,C,2,0,AVLOP,C,1,0,DISTRIB,C,1,0,AREAL,N,5,0,MERKNAD,M,10,0,TILKNYTTET,C,6,0,FAKTADDR,C,6,0,DISTRIKT,C,3,0,DIVDATA,C,50,0,NUMMER,C,12,0,VANNVERK,C,6,0,STYRER,C,3,0,STEDFORT,C,3,0,EPOST,C,40,0,KATEGORIER,C,8,0,AKTIV,C,1,0,BRUKES,C,5,0,POSTADR,C,30,0,KJEDE,C,4,0,NACE,C,8,0,RNUMMER,C,12,0,KOORD,C,2,0,UTM_NORD,C,7,0,UTM_OST,C,7,0,FAKTSEND,C,1,0",
     {{"ZOR51", R"x(REKV)x"}, {"ZOR512", R"x(UP(NAVN))x"}}},
};

// Splits the comma list into groups of four. A group with fewer than four parts at the end is
// ignored. "T,C,1,0,KODE,C,6,0" gives T (C,1,0) and KODE (C,6,0). The specs point into names, so
// the caller's vector must stay alive and unchanged until makeSchema has copied the names.
std::vector<FieldSpec> parseFields(const char* defs, std::vector<std::string>& names)
{
    std::vector<std::string> parts;
    std::stringstream in(defs);
    for (std::string p; std::getline(in, p, ',');) parts.push_back(p);
    names.clear();
    // All names are stored before any spec takes a c_str() pointer. Growing the vector afterwards
    // could move the strings and leave the pointers dangling.
    for (size_t i = 0; i + 3 < parts.size(); i += 4) names.push_back(parts[i]);
    std::vector<FieldSpec> specs;
    // The type letter is upper-cased; width and decimals come from std::stoi and throw on text
    // that is not a number.
    for (size_t i = 0, k = 0; i + 3 < parts.size(); i += 4, ++k) {
        specs.push_back({names[k].c_str(), char(std::toupper(uint8_t(parts[i + 1][0]))), std::stoi(parts[i + 2]),
                         std::stoi(parts[i + 3])});
    }
    return specs;
}

// For every table, fills one record and leaves another blank. Each tag must then compile with a
// positive width and at least one field, and must give keys of exactly that width on both records.
// A text key must also differ between them. The total count guards against the dictionary losing
// entries unnoticed.
TEST(ExpressionDictionary, EveryTagKeyCompilesAndGivesFixedLengthKeys)
{
    registerUp();
    int tags = 0;
    for (const DictionaryTable& t : kDictionary) {
        std::vector<std::string> names;
        const xb::Schema schema = makeSchema(parseFields(t.fields, names));
        MemRecord blank(schema, true), filled(schema, true);
        for (size_t i = 0; i < schema.fields.size(); ++i) {
            const xb::Field& f = schema.fields[i];
            switch (f.type) {
            // Each text field is filled with one letter chosen by field index modulo 26, so
            // neighbouring fields differ. Numbers get 7 and dates a fixed day. Memo and logical
            // fields are left blank.
            case 'C': filled.set(f.name.c_str(), Value::chars(std::string(f.width, char('a' + i % 26)))); break;
            case 'N': filled.set(f.name.c_str(), Value::number(7)); break;
            case 'D': filled.set(f.name.c_str(), Value::date(jd(2011, 6, 3))); break;
            default: break;
            }
        }
        for (const auto& [tag, key] : t.tags) {
            // Names table, tag and key in any failure inside this loop.
            SCOPED_TRACE(std::string(t.name) + " " + tag + " " + key);
            ++tags;
            Expression e;
            ASSERT_NO_THROW(e = Expression::compile(key, schema));
            EXPECT_GT(e.width(), 0);
            EXPECT_FALSE(e.fieldNames().empty());
            EXPECT_EQ(e.key(blank).size(), size_t(e.width()));
            EXPECT_EQ(e.key(filled).size(), size_t(e.width()));
            // Only text keys are compared. A number or date key of a blank record could coincide
            // with a filled one only by chance, so no rule is checked for them.
            if (e.resultType() == Value::Type::Char) {
                // The blank record's key is all blanks unless the expression adds constants.
                EXPECT_NE(e.key(filled), e.key(blank));
            }
        }
    }
    // Counts every tag across the dictionary; more than 150 shows that the whole table was walked.
    EXPECT_GT(tags, 150);
    xb::UserFunctions::instance().remove("UP");
}

// Widths from declared sizes. MATERIALE 6 + ANALYSE 4 + STR's default 10 = 20.
// TRIM(MODULE)+TRIM(KEYVAL) keeps 30+20 = 50. In NMK85 both IIF branches are 4 wide ("//" or "20"
// plus AAR, or "19" plus AAR), and FAKTNR adds 4, which gives 8. A date field's key is 8 bytes.
TEST(ExpressionDictionary, WidthsOfTypicalKeys)
{
    registerUp();
    const struct {
        const char* table;
        const char* key;
        int width;
    } cases[] = {
        {"NMK50", "T+UP(TEKST)", 31},
        {"NMK66", "MATERIALE+ANALYSE+STR(99999999-VAL(DTOS(DATO)))", 20},
        {"NMKAUDIT", "TRIM(MODULE)+TRIM(KEYVAL)", 50},
        {"NMK01", R"(IIF(AAR>"70","19"+AAR,"20"+AAR)+JRNLNR)", 9},
        {"NMK85", R"(IIF(AAR< "70",(IIF(AAR = "//","//","20"))+AAR,("19"+AAR) )+FAKTNR)", 8},
        {"NMKKONOVER", "DATO", 8},
    };
    for (const auto& c : cases) {
        for (const DictionaryTable& t : kDictionary) {
            if (std::string(t.name) != c.table) continue;
            std::vector<std::string> names;
            const xb::Schema schema = makeSchema(parseFields(t.fields, names));
            // The schema is rebuilt from the dictionary text each time, the same way the earlier
            // test builds it.
            EXPECT_EQ(Expression::compile(c.key, schema).width(), c.width) << c.key;
        }
    }
    xb::UserFunctions::instance().remove("UP");
}

// ---- user functions ----

TEST(ExpressionUserFunctions, RegisteredFunctionsAreCalledByNameWithoutCase)
{
    // Registered as "Twice" but called as twice and TWICE below, so calls match registered names
    // without regard to case. a.at() throws std::out_of_range for a missing argument.
    xb::UserFunctions::instance().add("Twice", [](const std::vector<Value>& a, CodePage) {
        return Value::chars(a.at(0).str + a.at(0).str);
    });
    EXPECT_EQ(evalStandard("twice(T)+TWICE(\"b\")"), "C:AAbb");
    const Expression e = Expression::compile("TWICE(KODE)", standardSchema());
    // The width is two copies of KODE's six bytes, even though the function is user code.
    EXPECT_EQ(e.width(), 12);
    xb::UserFunctions::instance().remove("TWICE");
    // A compiled expression keeps the function it was compiled with.
    MemRecord r(standardSchema(), true);
    fillStandard(r);
    EXPECT_EQ(e.evaluate(r).str, "AB12  AB12  ");
    // Once removed, the name is unknown to new compiles, while e above still runs the function it
    // was compiled with.
    EXPECT_THROW(Expression::compile("TWICE(KODE)", standardSchema()), Error);
    // Built-in names win over user functions of the same name.
    xb::UserFunctions::instance().add("UPPER", [](const std::vector<Value>&, CodePage) { return Value::chars("x"); });
    // The registered UPPER would return "x"; the built-in still answers "A".
    EXPECT_EQ(evalStandard("UPPER(\"a\")"), "C:A");
    xb::UserFunctions::instance().remove("UPPER");
}

TEST(ExpressionUserFunctions, UpFoldsToTheSortKeyOfTheUpperCaseLibrary)
{
    // Each name is encoded to CP850 first, since foldKey works on those bytes. TRIM drops the
    // blanks that fill the 20-byte field, and the empty name gives an empty key.
    registerUp();
    const struct {
        const char* text;
        std::string key;
    } cases[] = {
        {"Ærø", "[R\\"}, {"åsen", "]SEN"}, {"Müller", "MULLER"}, {"O'Neil", "O NEIL"}, {"a~b", "A B"}, {"", ""},
    };
    const xb::Schema s = makeSchema({{"NAVN", 'C', 20, 0}});
    // Compiled once and evaluated on a fresh record per case, so nothing carries over between
    // cases.
    const Expression e = Expression::compile("TRIM(UP(NAVN))", s);
    for (const auto& c : cases) {
        MemRecord r(s, true);
        r.set("NAVN", Value::chars(cp850(c.text)));
        EXPECT_EQ(e.evaluate(r).str, c.key) << c.text;
    }
    xb::UserFunctions::instance().remove("UP");
}

// A private folder for files a test writes.
class TempDir {
public:
    // Names the folder by process id and a per-process counter, so parallel test processes and
    // several folders within one process never share a path.
    TempDir()
    {
        path_ = std::filesystem::temp_directory_path() /
                ("zv-expr-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
        std::filesystem::create_directories(path_);
    }
    // Deletes the folder and everything written into it when the object leaves scope.
    ~TempDir() { std::filesystem::remove_all(path_); }
    std::string file(const std::string& name, const std::string& contents) const
    {
        const auto p = path_ / name;
        // A temporary stream writes the contents in binary mode, so "\r\n" reaches the file
        // unchanged. The stream is flushed and closed at the end of the statement, before the path
        // is returned.
        std::ofstream(p, std::ios::binary) << contents;
        return p.string();
    }
    const std::filesystem::path& path() const { return path_; }

private:
    // A function-local static, so the count starts at zero on first use and keeps rising for the
    // rest of the process.
    static int& counter()
    {
        static int n = 0;
        return n;
    }
    std::filesystem::path path_;
};

// The registration file uses CRLF line ends in its first section and LF in its second, and names
// the library in two letter cases. Both sections must load, so the result is 2.
TEST(ExpressionUserFunctions, RegistrationFileBindsLibraryFunctions)
{
    TempDir dir;
    // INI-style sections: library, exported function, the xbase name it is called by, and its
    // return and parameter types.
    const std::string ini = dir.file("sdecdx.udf",
        "[udf01]\r\nDLLName32=zvtestudf.dll\r\nDLLFuncName=MyUpper\r\nxBaseFuncName=UP\r\n"
        "ReturnType=STRING\r\nParam1Type=STRING\r\n"
        "[udf02]\nDLLName32=ZVTESTUDF.DLL\nDLLFuncName=MyJoin\nxBaseFuncName=JOIN2\n"
        "ReturnType=STRING\nParam1Type=STRING\nParam2Type=STRING\n");
    // Returns the number of functions bound. UP is found afterwards under its lower-case spelling.
    EXPECT_EQ(xb::UserFunctions::instance().loadRegistrationFile(ini), 2);
    ASSERT_NE(xb::UserFunctions::instance().find("up"), nullptr);
    EXPECT_EQ(evalStandard("T+UP(KODE)+UP(\"abc\")"), "C:AAB12  ABC");
    EXPECT_EQ(evalStandard("JOIN2(T,\"x\")"), "C:A|x");
    // The library keeps one buffer: the first result must survive the second call.
    const Expression e = Expression::compile("UP(\"first\")+UP(\"second\")", standardSchema());
    MemRecord r(standardSchema(), true);
    EXPECT_EQ(e.evaluate(r).str, "FIRSTSECOND");
    // The declared parameter types are checked: a number for a STRING parameter, or too few
    // arguments, throws.
    EXPECT_THROW(evalStandard("UP(ANTALL)"), Error);
    EXPECT_THROW(evalStandard("JOIN2(T)"), Error);
    xb::UserFunctions::instance().remove("UP");
    xb::UserFunctions::instance().remove("JOIN2");
}

// Each broken file must fail with the listed kind and a message naming the missing or refused
// part: the library, the function, the section without DLLFuncName, a library path with "..", or a
// return type that is not accepted. No case may leave UP registered.
TEST(ExpressionUserFunctions, RegistrationErrorsNameWhatIsMissing)
{
    TempDir dir;
    const struct {
        const char* contents;
        Error::Kind kind;
        const char* inMessage;
    } cases[] = {
        {"[udf01]\nDLLName32=nosuchlib.dll\nDLLFuncName=MyUpper\nxBaseFuncName=UP\n", Error::Kind::NotFound, "nosuchlib"},
        {"[udf01]\nDLLName32=zvtestudf.dll\nDLLFuncName=NoSuchFn\nxBaseFuncName=UP\n", Error::Kind::NotFound, "NoSuchFn"},
        {"[udf01]\nDLLName32=zvtestudf.dll\nxBaseFuncName=UP\n", Error::Kind::Syntax, "udf01"},
        {"[udf01]\nDLLName32=../zvtestudf.dll\nDLLFuncName=MyUpper\nxBaseFuncName=UP\n", Error::Kind::Invalid, ".."},
        {"[udf01]\nDLLName32=zvtestudf.dll\nDLLFuncName=MyUpper\nxBaseFuncName=UP\nReturnType=NUMERIC\n",
         Error::Kind::Invalid, "NUMERIC"},
    };
    for (const auto& c : cases) {
        // Every case rewrites the same bad.udf; ofstream truncates it first, so no contents of an
        // earlier case remain.
        const std::string ini = dir.file("bad.udf", c.contents);
        try {
            xb::UserFunctions::instance().loadRegistrationFile(ini);
            ADD_FAILURE() << c.contents;
        } catch (const Error& e) {
            EXPECT_EQ(int(e.kind()), int(c.kind)) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.inMessage), std::string::npos) << e.what();
        }
    }
    // Also depends on the earlier tests having removed their UP.
    EXPECT_EQ(xb::UserFunctions::instance().find("UP"), nullptr);
    EXPECT_THROW(xb::UserFunctions::instance().loadRegistrationFile((dir.path() / "none.udf").string()), Error);
    // A file holding only a ';' comment line binds nothing and returns 0 without throwing.
    EXPECT_EQ(xb::UserFunctions::instance().loadRegistrationFile(dir.file("empty.udf", "; nothing\n")), 0);
}

// ---- quoted literals ----

TEST(ExpressionQuote, LiteralsGiveBackTheirTextExactly)
{
    // Texts that mix the quote characters, brackets, line breaks, control bytes and CP850 letters.
    // ")+T+(" would turn into field access if the quoting leaked.
    const std::string texts[] = {
        "", "plain", "with \"double\"", "it's", "both \" and '", "all \" ' ]", "]\"'", "\"\"\"'']]",
        "[bracket] \" '", cp850("Blåbær \" ' ]"), "a\"b'c]d\"", ")+T+(", "two\r\nlines", "\x01\"\t",
    };
    for (const std::string& t : texts) {
        const std::string literal = xb::quoteLiteral(t);
        // Control bytes must not appear inside the literal; they come back through CHR() calls, so
        // the literal stays on one line.
        EXPECT_TRUE(std::none_of(literal.begin(), literal.end(), [](char c) { return uint8_t(c) < 0x20; }))
            << "one line: " << literal;
        Expression e;
        ASSERT_NO_THROW(e = Expression::compile(literal, standardSchema())) << literal;
        MemRecord r(standardSchema(), true);
        EXPECT_EQ(e.evaluate(r).str, t) << literal;
        EXPECT_TRUE(e.fieldNames().empty()) << literal;
        // Inside a larger filter the literal stays one operand.
        EXPECT_FALSE(Expression::compile("T=" + literal + " AND .F.", standardSchema()).test(r)) << literal;
    }
    // Picks the first delimiter absent from the text: double quotes, then single quotes, then
    // brackets. When all three appear, the text is split into pieces joined with CHR(34), and line
    // breaks become CHR(10) the same way.
    EXPECT_EQ(xb::quoteLiteral("abc"), "\"abc\"");
    EXPECT_EQ(xb::quoteLiteral("a\"b"), "'a\"b'");
    EXPECT_EQ(xb::quoteLiteral("a\"b'c"), "[a\"b'c]");
    EXPECT_EQ(xb::quoteLiteral("a\"b'c]"), "\"a\"+CHR(34)+\"b'c]\"");
    EXPECT_EQ(xb::quoteLiteral("a\nb"), "\"a\"+CHR(10)+\"b\"");
}

// ---- fields read from record bytes ----

// Hides a record's bytes, so expressions read it through fieldValue() only.
class DecodedOnly : public xb::RecordContext {
public:
    // Keeps a reference to the wrapped record, so it must not outlive it; below it is always a
    // temporary inside one full expression.
    explicit DecodedOnly(const xb::RecordContext& r) : r_(r) {}
    const xb::Schema& schema() const override { return r_.schema(); }
    Value fieldValue(int i) const override { return r_.fieldValue(i); }
    uint32_t recno() const override { return r_.recno(); }
    bool deleted() const override { return r_.deleted(); }

private:
    const xb::RecordContext& r_;
};

// Covers each field type of the standard schema, text and number functions over them, and the two
// record functions.
const char* const kFieldExpressions[] = {
    "T+KODE", "UPPER(TEKST)", "ANTALL*2", "BELOP", "STR(BELOP,10,2)", "DTOS(DATO)", "DATO", "TOM",
    "AKTIV", "MERKNAD", "LEN(MERKNAD)", "EMPTY(TOM)", "RECNO()", "DELETED()",
};

// Writes real DBF records through xb::Table and compares each expression's result read from the
// stored bytes with its result read only through fieldValue(). The first record is full; the
// second has only T set, so blank fields get the same check.
TEST(ExpressionFields, TableRecordsReadTheSameFromBytesAsDecoded)
{
    TempDir dir;
    const std::string path = (dir.path() / "FELT.DBF").string();
    std::vector<xb::Field> fields;
    for (const xb::Field& f : standardSchema().fields) fields.push_back(f);
    // Creates the file with the standard fields, then reopens it exclusively to append.
    xb::Table::create(path, fields);
    auto table = xb::Table::open(path, xb::OpenMode::Exclusive);
    MemRecord source(standardSchema(), false);
    fillStandard(source);
    for (int pass = 0; pass < 2; ++pass) {
        xb::Record rec = table->blank();
        for (size_t i = 0; i < fields.size(); ++i) {
            // The second pass sets only T, giving a mostly blank record.
            if (pass == 1 && fields[i].name != "T") continue;  // a mostly blank record
            // Memo text goes through setMemo; every other type goes through setValue.
            if (fields[i].type == 'M') {
                table->setMemo(rec, int(i), source.fieldValue(int(i)).str);
            } else {
                table->setValue(rec, int(i), source.fieldValue(int(i)));
            }
        }
        table->append(rec);
    }
    for (uint32_t recno : {1u, 2u}) {
        const xb::Record rec = table->read(recno);
        ASSERT_NE(rec.recordBytes(), nullptr);
        for (const char* text : kFieldExpressions) {
            const Expression e = Expression::compile(text, table->schema());
            // DecodedOnly(rec) is a temporary that lives until the end of this statement, so its
            // reference to rec stays valid while it is evaluated.
            EXPECT_EQ(show(e.evaluate(rec)), show(e.evaluate(DecodedOnly(rec)))) << text << " record " << recno;
        }
    }
    // A direct check of the stored bytes: T, the six KODE bytes, and STR(ANTALL,3) as " 42".
    EXPECT_EQ(Expression::compile("T+KODE+STR(ANTALL,3)", table->schema()).evaluate(table->read(1)).str, "AAB12   42");
}

TEST(ExpressionFields, BinaryFieldsAndNullFlagsOfVisualFoxProTables)
{
    // Binary field types with widths 4 and 8, and one nullable numeric field at the end. Offsets
    // come from makeSchema: 1, 5, 13, 21 and 29, which is why the buffer is 34 bytes.
    xb::Schema s = makeSchema({{"I", 'I', 4, 0}, {"B", 'B', 8, 2}, {"Y", 'Y', 8, 4}, {"T", 'T', 8, 0}, {"N", 'N', 5, 0}});
    s.fields[4].flags = 0x02;  // nullable: its value comes from the context, which knows the null flags
    class Binary : public xb::RecordContext {
    public:
        // Copies the values into the record bytes with memcpy at the offsets makeSchema assigned,
        // in the host's byte order.
        explicit Binary(const xb::Schema& s) : s_(s), bytes_(34, '\0')
        {
            const int32_t i = -5;
            const double b = 2.5;
            const int64_t y = 123456;
            const int32_t t[2] = {jd(2011, 6, 3), 36000000};
            std::memcpy(&bytes_[1], &i, 4);
            std::memcpy(&bytes_[5], &b, 8);
            std::memcpy(&bytes_[13], &y, 8);
            std::memcpy(&bytes_[21], t, 8);
            std::memcpy(&bytes_[29], "   12", 5);
        }
        const xb::Schema& schema() const override { return s_; }
        // fieldValue gives the null value for N and text for every other field. The binary fields
        // only produce the expected numbers and dates if they are decoded from recordBytes();
        // ISNULL(N) relies on the null coming from here.
        Value fieldValue(int i) const override { return i == 4 ? Value{} : Value::chars("never read"); }
        uint32_t recno() const override { return 1; }
        bool deleted() const override { return false; }
        const std::string* recordBytes() const override { return &bytes_; }

    private:
        const xb::Schema& s_;
        std::string bytes_;
    } rec(s);
    // Y holds 123456 and the field has 4 decimals, so it reads as 12.3456. NVL replaces the null N
    // with 7.
    const EvalCase cases[] = {
        {"I*2", "N:-10"}, {"B+1", "N:3.5"}, {"Y", "N:12.3456"}, {"TTOD(T)", "D:20110603"}, {"DTOS(T)", "C:20110603"},
        {"ISNULL(N)", "L:.T."}, {"NVL(N,7)", "N:7"},
    };
    for (const EvalCase& c : cases) EXPECT_EQ(show(Expression::compile(c.expr, s).evaluate(rec)), c.expected) << c.expr;
}

// ---- keys of the reference tables ----

// Records of a DBF file read without the table engine: enough to check keys.
struct RawTable {
    // The schema and the raw bytes of each record, read straight from a DBF file.
    xb::Schema schema;
    std::vector<std::string> records;
};

// Parses just enough of a DBF header to rebuild the schema and slice out the records. It returns
// false only when the file cannot be opened.
bool readRawDbf(const std::string& path, RawTable& t)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto u16 = [&](size_t o) { return size_t(uint8_t(data[o])) | size_t(uint8_t(data[o + 1])) << 8; };
    // The record count is four little-endian bytes at offset 4, joined from two 16-bit reads.
    const size_t count = u16(4) | u16(6) << 16;
    const size_t headerLength = u16(8), recordLength = u16(10);
    std::vector<FieldSpec> specs;
    std::deque<std::string> names;  // FieldSpec points into it
    // Field descriptors are 32 bytes each, starting at offset 32 and ending at a 0x0D byte or at
    // the header length.
    for (size_t o = 32; o + 32 <= headerLength && data[o] != '\x0D'; o += 32) {
        // The name is read as a C string from the start of the descriptor, so it ends at the first
        // NUL. Type is byte 11, width byte 16, decimals byte 17.
        names.emplace_back(data.c_str() + o);
        specs.push_back({names.back().c_str(), data[o + 11], int(uint8_t(data[o + 16])), int(uint8_t(data[o + 17]))});
    }
    t.schema = makeSchema(specs);
    // The records follow the header back to back, each recordLength bytes long. Offsets inside a
    // record come from makeSchema, not from the file.
    for (size_t i = 0; i < count; ++i) t.records.push_back(data.substr(headerLength + i * recordLength, recordLength));
    return true;
}

// A record given only as bytes. fieldValue returns empty text, so any expression that reads fields
// correctly must do so through recordBytes(). It keeps references to both the schema and the
// bytes, so the caller must keep them alive.
class RawRecord : public xb::RecordContext {
public:
    RawRecord(const xb::Schema& s, const std::string& bytes) : schema_(s), bytes_(bytes) {}
    const xb::Schema& schema() const override { return schema_; }
    Value fieldValue(int) const override { return Value::chars({}); }
    uint32_t recno() const override { return 0; }
    bool deleted() const override { return bytes_[0] == '*'; }
    const std::string* recordBytes() const override { return &bytes_; }

private:
    const xb::Schema& schema_;
    const std::string& bytes_;
};

TEST(ExpressionReference, KeysMatchTheSeeksOfTheReferenceIndex)
{
    // ZV_FIXTURES_DIR comes from the build. The test skips when the DBF is absent, but once the
    // DBF is present the seeks file must be too.
    const std::string dir = std::string(ZV_FIXTURES_DIR) + "/xbase";
    RawTable table;
    if (!readRawDbf(dir + "/fox2_1k.dbf", table)) GTEST_SKIP() << "reference files not found in " << dir;
    std::ifstream seeks(dir + "/vfp1k.seeks.txt");
    ASSERT_TRUE(seeks);
    const std::map<std::string, std::string> keyOfTag = {
        {"TKODE", "T+KODE"}, {"TTEKST", "T+UPPER(TEKST)"}, {"DATO", "DTOS(DATO)"},
        {"DATOANT", "DTOS(DATO)+STR(ANTALL,7)"},
    };
    int checked = 0;
    // Each line records one seek on the reference index: the tag, the key between "key=[" and "]
    // found=", and how many records matched.
    for (std::string line; std::getline(seeks, line);) {
        // SEEK tag=TTEKST key=[EÆRFUGL] found=Y matches=12 recnos=...
        const size_t tagAt = line.find("tag=") + 4, keyAt = line.find("key=[") + 5;
        // Tag runs from after "tag=" to the next blank.
        const std::string tag = line.substr(tagAt, line.find(' ', tagAt) - tagAt);
        const size_t keyEnd = line.find("] found=");
        // The seek file is UTF-8; the key is turned into CP850 bytes to compare with the table's
        // keys.
        const std::string key = cp850(line.substr(keyAt, keyEnd - keyAt));
        const size_t matchesAt = line.find("matches=") + 8;
        const int matches = std::stoi(line.substr(matchesAt));
        auto it = keyOfTag.find(tag);
        // Lines for tags outside the four known key expressions are skipped and not counted.
        if (it == keyOfTag.end()) continue;
        const Expression e = Expression::compile(it->second, table.schema);
        int found = 0;
        for (const std::string& bytes : table.records) {
            // Counts records whose key starts with the seek key, as a seek with EXACT off matches.
            // A seek key longer than the record key never matches.
            if (e.key(RawRecord(table.schema, bytes)).compare(0, key.size(), key) == 0) ++found;
        }
        EXPECT_EQ(found, matches) << line;
        ++checked;
    }
    EXPECT_GE(checked, 15);
    // Fixed widths that do not depend on the data: T (1) + TEKST (30) = 31, and DTOS (8) +
    // STR(ANTALL,7) = 15.
    EXPECT_EQ(Expression::compile("T+UPPER(TEKST)", table.schema).width(), 31);
    EXPECT_EQ(Expression::compile("DTOS(DATO)+STR(ANTALL,7)", table.schema).width(), 15);
    // The sum the reference table is known by, through the numeric field reader.
    const Expression antall = Expression::compile("ANTALL", table.schema);
    double sum = 0;
    for (const std::string& bytes : table.records) sum += antall.evaluate(RawRecord(table.schema, bytes)).num;
    // Exact equality on a double sum; each ANTALL value is decoded from raw bytes, since
    // RawRecord's fieldValue returns only empty text.
    EXPECT_EQ(sum, 43899326);
}

} // namespace

// Evaluation speed of compiled expressions over a million in-memory records of
// the reference table's shape (T C1, KODE C6, TEKST C30, ANTALL N5, DATO D).
// Each expression is compiled once and evaluated for every record, both on
// records that offer their bytes and on records that only hand out decoded
// values. Run: build/bin/expression_bench [records]
#include "xbase/Date.h"
#include "xbase/Expression.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Offsets start at 1 because byte 0 of a record is its deletion flag; T sits at 1, KODE at 2,
// TEKST at 8, ANTALL at 38 and DATO at 43, 51 bytes in all, the length record() builds.
xb::Schema referenceSchema()
{
    xb::Schema s;
    const struct { const char* name; char type; uint16_t width; } fields[] = {
        {"T", 'C', 1}, {"KODE", 'C', 6}, {"TEKST", 'C', 30}, {"ANTALL", 'N', 5}, {"DATO", 'D', 8},
    };
    uint32_t offset = 1;
    for (const auto& f : fields) {
        xb::Field field;
        field.name = f.name;
        field.type = f.type;
        field.width = f.width;
        field.offset = offset;
        offset += f.width;
        s.fields.push_back(field);
    }
    return s;
}

// The reference generator: MINSTD random numbers, CP850 text.
class Generator {
public:
    uint32_t rnd(uint32_t n)
    {
        // The product is taken in 64 bits because seed_ and the multiplier together overflow 32
        // bits; the result of rnd lies in [0, n).
        seed_ = uint32_t(uint64_t(seed_) * 48271 % 2147483647);
        return seed_ % n;
    }

    std::string record()
    {
        static const char* const letters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J",
                                              "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T",
                                              "U", "V", "W", "X", "Y", "Z", "\x92", "\x9D", "\x8F"};
        static const char* const words[] = {"bl\x86" "b\x91r", "\x92rfugl", "\x9Bl", "sm\x9Brbr\x9B" "d",
                                            "\x8Flesund", "kj\x9Bttkake", "g\x86s", "Troms\x9B", "fjord",
                                            "hytte", "Bod\x9B", "\x91rlig", "\x9DYE", "b\x86t", "Gr\x9Bnnsak",
                                            "v\x91r"};
        // The record starts as 51 spaces, so byte 0 stays blank and no record counts as deleted,
        // and short KODE values are padded.
        std::string r(1 + 1 + 6 + 30 + 5 + 8, ' ');
        r[1] = "ABCDE"[rnd(5)];
        std::string kode = std::string(letters[rnd(29)]) + letters[rnd(29)];
        for (int i = 0; i < 4; ++i) kode += char('0' + rnd(10));
        // About one KODE in five is cut from 6 bytes to 3, 4 or 5, since rnd(3) adds 0 to 2.
        if (rnd(5) == 0) kode.resize(3 + rnd(3));
        std::memcpy(&r[2], kode.data(), kode.size());
        std::string tekst;
        const uint32_t n = rnd(4) + 1;
        // One to four of the 16 words are joined with spaces, then cut or padded to the 30 bytes
        // of TEKST.
        for (uint32_t i = 0; i < n; ++i) tekst += (i ? " " : "") + std::string(words[rnd(16)]);
        tekst.resize(30, ' ');
        std::memcpy(&r[8], tekst.data(), 30);
        char antall[16];
        // rnd(109999) - 9999 gives -9999 to 99999; both ends are five characters, so %5d always
        // fills the field exactly.
        std::snprintf(antall, sizeof antall, "%5d", int(rnd(109999)) - 9999);
        std::memcpy(&r[38], antall, 5);
        // About one record in twenty keeps a blank DATO, which fieldValue turns into the empty
        // date.
        if (rnd(20) != 0) {
            int y, m, d;
            xb::ymdFromJulian(xb::julianFromYmd(1990, 1, 1) + int32_t(rnd(14975)), y, m, d);
            char date[16];
            // The modulos keep each part to its width, so the text is eight digits and fits the
            // eight bytes copied.
            std::snprintf(date, sizeof date, "%04d%02d%02d", y % 10000, m % 100, d % 100);
            std::memcpy(&r[43], date, 8);
        }
        // The value is drawn and dropped so that the random sequence of later records stays in
        // step with the reference generator.
        rnd(3); // the memo's kind; the memo itself is not needed here
        return r;
    }

private:
    uint32_t seed_ = 20261213;
};

// One record of the in-memory table.
class MemRecord : public xb::RecordContext {
public:
    MemRecord(const xb::Schema& s, bool raw) : schema_(s), raw_(raw) {}
    // The same object is moved onto each record without copying it; record numbers count from 1.
    void point(const std::string* bytes, uint32_t recno) { bytes_ = bytes; recno_ = recno; }

    const xb::Schema& schema() const override { return schema_; }
    uint32_t recno() const override { return recno_; }
    bool deleted() const override { return (*bytes_)[0] == '*'; }
    // With raw off, no bytes are offered, so an expression has to go through fieldValue; this is
    // the second pass of main.
    const std::string* recordBytes() const override { return raw_ ? bytes_ : nullptr; }
    xb::Value fieldValue(int index) const override
    {
        const xb::Field& f = schema_.fields[size_t(index)];
        const char* p = bytes_->data() + f.offset;
        switch (f.type) {
        // The padded text is parsed with strtod, so "  -42" gives -42.
        case 'N': return xb::Value::number(std::strtod(std::string(p, f.width).c_str(), nullptr), f.width, f.decimals);
        case 'D': {
            if (p[0] == ' ') return xb::Value::date(xb::kEmptyDate);
            const int v = std::atoi(std::string(p, 8).c_str());
            // The field is read as YYYYMMDD: 20001231 splits into 2000, 12 and 31.
            return xb::Value::date(xb::julianFromYmd(v / 10000, v / 100 % 100, v % 100));
        }
        default: return xb::Value::chars(std::string(p, f.width));
        }
    }

private:
    const xb::Schema& schema_;
    bool raw_;
    const std::string* bytes_ = nullptr;
    uint32_t recno_ = 0;
};

double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

} // namespace

int main(int argc, char** argv)
{
    const size_t count = argc > 1 ? size_t(std::atol(argv[1])) : 1000000;
    const xb::Schema schema = referenceSchema();
    std::vector<std::string> records;
    records.reserve(count);
    Generator gen;
    for (size_t i = 0; i < count; ++i) records.push_back(gen.record());
    std::printf("%zu records in memory\n", count);

    // UP upper-cases only a to z and leaves every other byte as it is; the key T+UP(TEKST) times
    // it next to the built-in UPPER.
    xb::UserFunctions::instance().add("UP", [](const std::vector<xb::Value>& a, xb::CodePage) {
        std::string s = a.at(0).str;
        for (char& c : s) c = char(c >= 'a' && c <= 'z' ? c - 32 : c);
        return xb::Value::chars(std::move(s));
    });

    const char* keys[] = {"T+UPPER(TEKST)", "DTOS(DATO)+STR(ANTALL,7)", "T+UP(TEKST)", "T+KODE"};
    const char* filters[] = {R"(T="A" .AND. ANTALL>0)", R"("FJORD" $ UPPER(TEKST) .AND. DATO >= CTOD("01.01.2000"))"};
    for (bool raw : {true, false}) {
        std::printf("\n%s\n", raw ? "records offering their bytes:" : "records handing out decoded values:");
        MemRecord rec(schema, raw);
        for (const char* text : keys) {
            const xb::Expression e = xb::Expression::compile(text, schema);
            std::string key;
            size_t check = 0;
            const auto start = Clock::now();
            for (size_t i = 0; i < count; ++i) {
                rec.point(&records[i], uint32_t(i + 1));
                e.key(rec, key);
                // check adds up the last byte of each key, giving a figure to compare between the
                // byte pass and the decoded pass.
                check += uint8_t(key[key.size() - 1]);
            }
            const double s = seconds(start);
            // The time per record is seconds × 1e9 / count: 0.5 s over 1,000,000 records is 500
            // ns.
            std::printf("  key  %-56s %6.3f s  %6.0f ns/record  (width %d, check %zu)\n", text, s, s * 1e9 / double(count),
                        e.width(), check);
        }
        for (const char* text : filters) {
            const xb::Expression e = xb::Expression::compile(text, schema);
            size_t passed = 0;
            const auto start = Clock::now();
            for (size_t i = 0; i < count; ++i) {
                rec.point(&records[i], uint32_t(i + 1));
                passed += e.test(rec) ? 1 : 0;
            }
            const double s = seconds(start);
            std::printf("  test %-56s %6.3f s  %6.0f ns/record  (%zu pass)\n", text, s, s * 1e9 / double(count), passed);
        }
    }
    // The goal is only printed and not compared with the figures; the program returns 0 either
    // way.
    std::printf("\ngoal: a filter like T=\"A\" .AND. ANTALL>0 over a million records in at most 1 s\n");
    return 0;
}

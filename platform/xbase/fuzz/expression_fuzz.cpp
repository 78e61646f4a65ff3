// libFuzzer target over the expression language: the input is compiled as an
// expression against a small table shape and, when it compiles, evaluated and
// keyed on three records (ordinary, blank and full of odd bytes). The input is
// also quoted as a literal, which must give back exactly the input. Any
// failure must be an xb::Error; nothing may crash or read out of bounds.
#include "xbase/Error.h"
#include "xbase/Expression.h"

#include <cstdint>
#include <string>

namespace {

class FuzzRecord : public xb::RecordContext {
public:
    FuzzRecord(const xb::Schema& s, std::string bytes) : schema_(s), bytes_(std::move(bytes)) { bytes_.resize(41, ' '); }
    const xb::Schema& schema() const override { return schema_; }
    xb::Value fieldValue(int i) const override
    {
        const xb::Field& f = schema_.fields[size_t(i)];
        if (f.isMemo()) return xb::Value::chars("memo text");
        return xb::Value::chars(bytes_.substr(f.offset, f.width));
    }
    uint32_t recno() const override { return 3; }
    bool deleted() const override { return false; }
    const std::string* recordBytes() const override { return &bytes_; }

private:
    const xb::Schema& schema_;
    std::string bytes_;
};

xb::Schema fuzzSchema()
{
    xb::Schema s;
    const struct { const char* name; char type; uint16_t width; uint8_t decimals; } fields[] = {
        {"T", 'C', 1, 0}, {"KODE", 'C', 6, 0}, {"ANTALL", 'N', 5, 0}, {"BELOP", 'N', 10, 2},
        {"DATO", 'D', 8, 0}, {"AKTIV", 'L', 1, 0}, {"MERKNAD", 'M', 10, 0},
    };
    uint32_t offset = 1;
    for (const auto& f : fields) {
        xb::Field field;
        field.name = f.name;
        field.type = f.type;
        field.width = f.width;
        field.decimals = f.decimals;
        field.offset = offset;
        offset += f.width;
        s.fields.push_back(field);
    }
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const xb::Schema schema = fuzzSchema();
    static const bool registered = [] {
        xb::UserFunctions::instance().add("UP", [](const std::vector<xb::Value>& a, xb::CodePage) {
            return a.empty() ? xb::Value{} : a[0];
        });
        return true;
    }();
    (void)registered;

    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        const xb::Expression e = xb::Expression::compile(text, schema);
        FuzzRecord records[] = {
            {schema, " XAB12   42   12.5020110603T"},
            {schema, ""},
            {schema, std::string(" \x91\x9B\x86***-999999999999abcdefgh?\0\0", 32)},
        };
        for (const FuzzRecord& r : records) {
            try {
                e.evaluate(r);
                std::string key;
                e.key(r, key);
                if (key.size() != size_t(e.width()) && e.resultType() != xb::Value::Type::Null) __builtin_trap();
                e.test(r);
            } catch (const xb::Error&) {
            }
        }
    } catch (const xb::Error&) {
    }
    const xb::Expression literal = xb::Expression::compile(xb::quoteLiteral(text), schema);
    if (literal.evaluate(FuzzRecord(schema, "")).str != text) __builtin_trap();
    return 0;
}

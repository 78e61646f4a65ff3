#include "CdxTag.h"

#include "CdxPage.h"

#include <cstring>
#include <stdexcept>

namespace xb {

namespace {
constexpr int kPool = 512;
constexpr int kPoolSize = 512;
} // namespace

CdxTag CdxTag::decode(const uint8_t* b, uint32_t offset)
{
    using namespace cdx;
    CdxTag t;
    t.header = offset;
    t.root = readLe32(b);
    t.keyLen = readLe16(b + 12);
    t.options = b[14];
    t.descending = readLe16(b + 502) != 0;
    if (t.keyLen < 1 || t.keyLen > kMaxKeyLength)
        throw std::runtime_error("nøkkellengden " + std::to_string(t.keyLen) + " er umulig");
    const int forLen = readLe16(b + 506);
    const int keyTextLen = readLe16(b + 510);
    if (keyTextLen > kPoolSize || forLen > kPoolSize || keyTextLen + forLen > kPoolSize)
        throw std::runtime_error("uttrykkene får ikke plass i taghodet");
    auto text = [&](int start, int len) {
        const char* p = reinterpret_cast<const char*>(b + kPool + start);
        return std::string(p, strnlen(p, size_t(len)));
    };
    t.keyExpression = text(0, keyTextLen);
    if (t.options & kHasFor) t.forExpression = text(keyTextLen, forLen);
    return t;
}

void CdxTag::encode(uint8_t* b) const
{
    using namespace cdx;
    std::memset(b, 0, kHeaderSize);
    writeLe32(b, root);
    writeLe16(b + 12, uint16_t(keyLen));
    b[14] = uint8_t(forExpression.empty() ? options & ~kHasFor : options | kHasFor);
    b[15] = 1;
    writeLe16(b + 16, uint16_t(kHeaderSize));
    writeLe16(b + 18, uint16_t(kPageSize));
    writeLe16(b + 502, descending ? 1 : 0);
    const size_t keyText = keyExpression.size() + 1;
    const size_t forText = forExpression.size() + 1;
    if (keyText + forText > size_t(kPoolSize))
        throw std::runtime_error("nøkkel- og FOR-uttrykket er for lange for et taghode");
    writeLe16(b + 504, uint16_t(keyText));
    writeLe16(b + 506, uint16_t(forText));
    writeLe16(b + 510, uint16_t(keyText));
    std::memcpy(b + kPool, keyExpression.data(), keyExpression.size());
    std::memcpy(b + kPool + keyText, forExpression.data(), forExpression.size());
}

std::string normalTagName(std::string_view name)
{
    std::string n(name.substr(0, CdxTag::kNameLength));
    while (!n.empty() && n.back() == ' ') n.pop_back();
    for (char& c : n)
        if (c >= 'a' && c <= 'z') c = char(c - 32);
    return n;
}

} // namespace xb

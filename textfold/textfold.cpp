#include "textfold.h"

#include <array>
#include <cstddef>

namespace {

constexpr std::size_t kMaxInput = 255;

// The fold of every byte. Bytes below 32 and every code the table does not
// name become a blank. Existing indexes were built with exactly this table,
// so it must never be "corrected": a changed entry breaks every seek on them.
constexpr std::array<char, 256> buildTable()
{
    std::array<char, 256> t{};
    for (auto& c : t) c = ' ';
    for (int c = 32; c <= 126; ++c) t[c] = char(c);
    for (int c = 'a'; c <= 'z'; ++c) t[c] = char(c - 'a' + 'A');
    t['{'] = '[';
    t['|'] = '\\';
    t['}'] = ']';
    t['\''] = ' ';
    t['^'] = ' ';
    t['`'] = ' ';
    t['~'] = ' ';

    struct Group { char result; int codes[9]; };
    // Upper half of code page 850; each list is closed by 0.
    constexpr Group groups[] = {
        {'A', {131, 133, 160, 166, 181, 182, 183, 198, 199}},
        {'B', {225}},
        {'C', {128, 135, 189}},
        {'D', {208, 209}},
        {'E', {130, 136, 138, 144, 210, 211, 212}},
        {'F', {159}},
        {'I', {139, 140, 141, 161, 214, 215, 216, 222}},
        {'N', {164, 165}},
        {'O', {147, 149, 162, 167, 224, 226, 227, 228, 229}},
        {'P', {231, 232}},
        {'U', {129, 150, 151, 154, 163, 230, 233, 234, 235}},
        {'X', {158}},
        {'Y', {152, 236, 237}},
        {'[', {132, 137, 142, 145, 146}},
        {'\\', {148, 153, 155, 157}},
        {']', {134, 143}},
        {'1', {213, 251}},
        {'2', {253}},
        {'3', {252}},
        {char(247), {246}},
    };
    for (const Group& g : groups)
        for (int code : g.codes)
            if (code != 0) t[code] = g.result;
    return t;
}

constexpr std::array<char, 256> kFold = buildTable();

char resultBuffer[kMaxInput + 1];

} // namespace

extern "C" __attribute__((visibility("default"))) const char* MyUpper(const char* text)
{
    std::size_t n = 0;
    if (text != nullptr) {
        for (; n < kMaxInput && text[n] != '\0'; ++n)
            resultBuffer[n] = kFold[static_cast<unsigned char>(text[n])];
    }
    resultBuffer[n] = '\0';
    return resultBuffer;
}

extern "C" __attribute__((visibility("default"))) const char* ZvFileVersion(void)
{
    return TEXTFOLD_FILE_VERSION;
}

/*
 * Builds the 256 byte weights of the national order once, and compares code-page-850 texts by
 * them.
 */
#include "Collate.h"

namespace {

// The placed part of the order after the bytes 0 to 64, as code-page-850 bytes.
constexpr uint8_t kUpperLetters[] = {
    'A', 0xB5 /*Á*/, 'B', 'C', 'D', 0xD1 /*Ð*/, 'E', 0x90 /*É*/, 'F', 'G', 'H', 'I',
    0xD6 /*Í*/, 'J', 'K', 'L', 'M', 'N', 'O', 0xE0 /*Ó*/, 'P', 'Q', 'R', 'S', 'T', 'U',
    0xE9 /*Ú*/, 'V', 'W', 'X', 'Y', 0xED /*Ý*/, 'Z', 0xE8 /*Þ*/, 0x92 /*Æ*/, 0x99 /*Ö*/,
};
constexpr uint8_t kBetweenCases[] = {'[', '\\', ']', '^', '_', '`'};
constexpr uint8_t kLowerLetters[] = {
    'a', 0xA0 /*á*/, 'b', 'c', 'd', 0xD0 /*ð*/, 'e', 0x82 /*é*/, 'f', 'g', 'h', 'i',
    0xA1 /*í*/, 'j', 'k', 'l', 'm', 'n', 'o', 0xA2 /*ó*/, 'p', 'q', 'r', 's', 't', 'u',
    0xA3 /*ú*/, 'v', 'w', 'x', 'y', 0xEC /*ý*/, 'z', 0xE7 /*þ*/, 0x91 /*æ*/, 0x94 /*ö*/,
};
constexpr uint8_t kAfterLower[] = {'{', '|', '}', '~', 127};

// Weights are handed out in placing order: bytes 0 to 64 keep 0 to 64, the upper letters take 65
// to 100 (A 65, Á 66, B 67), then come the six signs, the lower letters and the five after them.
// The 108 high bytes not yet placed follow, so next ends at exactly 256 and no two bytes share a
// weight.
std::array<uint8_t, 256> BuildTable()
{
    std::array<uint8_t, 256> weight{};
    std::array<bool, 256> placed{};
    int next = 0;
    auto place = [&](uint8_t byte) {
        weight[byte] = uint8_t(next++);
        placed[byte] = true;
    };
    for (int b = 0; b <= 64; ++b)
        place(uint8_t(b));
    for (uint8_t b : kUpperLetters) place(b);
    for (uint8_t b : kBetweenCases) place(b);
    for (uint8_t b : kLowerLetters) place(b);
    for (uint8_t b : kAfterLower) place(b);
    // `placed` stops the high letters already placed among the letters from being placed a second
    // time.
    for (int b = 128; b <= 255; ++b)
        if (!placed[b])
            place(uint8_t(b));
    return weight;
}

} // namespace

const std::array<uint8_t, 256>& NationalSortTable()
{
    static const std::array<uint8_t, 256> table = BuildTable();
    return table;
}

int NationalCompare(std::string_view a, std::string_view b)
{
    const auto& w = NationalSortTable();
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        // The weight difference is returned as it is: "A" against "B" gives 65 - 67 = -2.
        const int d = int(w[uint8_t(a[i])]) - int(w[uint8_t(b[i])]);
        if (d != 0)
            return d;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

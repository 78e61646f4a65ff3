// The deterministic generator of the reference tables' data (T, KODE, TEKST,
// ANTALL, DATO, MERKNAD): the reference files hold its first 1000 records, and
// benchmarks use it for tables of any size. Text is CP850.
#pragma once

#include "xbase/Date.h"

#include <cstdint>
#include <string>

namespace xb::testdata {

struct ReferenceRecord {
    std::string t, kode, tekst;
    int antall = 0;
    int32_t dato = 0; // Julian day; 0 = empty
    std::string merknad;
};

class ReferenceGenerator {
public:
    ReferenceRecord next()
    {
        static const char* const letters[29] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J",
                                                "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T",
                                                "U", "V", "W", "X", "Y", "Z", "\x92", "\x9D", "\x8F"};
        ReferenceRecord r;
        r.t = std::string(1, "ABCDE"[rnd(5)]);
        r.kode = letters[rnd(29)];
        r.kode += letters[rnd(29)];
        for (int i = 0; i < 4; ++i) r.kode += char('0' + rnd(10));
        if (rnd(5) == 0) r.kode.resize(3 + rnd(3));
        r.tekst = words(rnd(4) + 1);
        if (r.tekst.size() > 30) r.tekst.resize(30);
        r.antall = int(rnd(109999)) - 9999;
        r.dato = rnd(20) == 0 ? 0 : julianFromYmd(1990, 1, 1) + int32_t(rnd(14975));
        const uint32_t m = rnd(3);
        if (m == 1) r.merknad = words(rnd(6) + 1);
        else if (m == 2) r.merknad = words(rnd(200) + 1);
        return r;
    }

private:
    uint32_t rnd(uint32_t n)
    {
        seed_ = seed_ * 48271 % 2147483647;
        return uint32_t(seed_ % n);
    }
    std::string words(uint32_t n)
    {
        static const char* const w[16] = {"bl\x86" "b\x91r", "\x92rfugl", "\x9Bl", "sm\x9Brbr\x9B" "d",
                                          "\x8Flesund", "kj\x9Bttkake", "g\x86s", "Troms\x9B",
                                          "fjord", "hytte", "Bod\x9B", "\x91rlig",
                                          "\x9DYE", "b\x86t", "Gr\x9Bnnsak", "v\x91r"};
        std::string s;
        for (uint32_t i = 0; i < n; ++i) {
            if (i) s += ' ';
            s += w[rnd(16)];
        }
        return s;
    }

    uint64_t seed_ = 20261213;
};

} // namespace xb::testdata

// Index benchmark: a 1,000,000-record table of the reference shape, indexed
// on TKODE, UKODE and DATO; 100,000 random seeks and a scope count. Prints
// the figures; checks that UKODE holds the known number of keys.
#include "tools/ReferenceSample.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <unistd.h>

using namespace xb;

namespace {

double since(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

} // namespace

int main(int argc, char** argv)
{
    const uint32_t n = argc > 1 ? uint32_t(std::stoul(argv[1])) : 1000000;
    const auto dir = std::filesystem::temp_directory_path() / ("zv_cdx_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "BENCH.DBF").string();
    int rc = 0;
    try {
        using clock = std::chrono::steady_clock;
        sample::createReferenceTable(path, true);
        auto c = Cursor::open(path, OpenMode::Exclusive);
        testdata::ReferenceGenerator gen;
        auto t = clock::now();
        sample::appendReferenceRecords(*c, n, gen);
        std::printf("append %u records (no tags)      %8.3f s\n", n, since(t));
        t = clock::now();
        for (const TagDefinition& def : sample::referenceTags())
            if (def.name == "TKODE" || def.name == "UKODE" || def.name == "DATO") c->createTag(def);
        std::printf("index TKODE, UKODE, DATO          %8.3f s\n", since(t));

        std::vector<std::string> keys;
        testdata::ReferenceGenerator again;
        for (uint32_t i = 0; i < std::min<uint32_t>(n, 100000); ++i) {
            const auto r = again.next();
            keys.push_back(r.t + r.kode);
        }
        std::mt19937 rng(1);
        std::shuffle(keys.begin(), keys.end(), rng);
        c->setOrder("TKODE");
        uint32_t found = 0;
        t = clock::now();
        for (const std::string& k : keys) found += c->seek(Value::chars(k)) ? 1 : 0;
        std::printf("%zu random seeks on TKODE      %8.3f s (%u found)\n", keys.size(), since(t), found);

        t = clock::now();
        c->setScope(Value::chars("B"), Value::chars("C"));
        const uint32_t inScope = c->count();
        std::printf("count of scope B..C on TKODE      %8.3f s (%u records)\n", since(t), inScope);

        c->setOrder("UKODE");
        const uint32_t unique = c->count();
        std::printf("UKODE keys                        %u\n", unique);
        if (n == 1000000 && unique != 881126) {
            std::printf("UKODE should hold 881126 keys\n");
            rc = 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cdx_bench: %s\n", e.what());
        rc = 2;
    }
    std::filesystem::remove_all(dir);
    return rc;
}

// Index benchmark: a 1,000,000-record table of the reference shape, indexed
// on TKODE, UKODE and DATO; 100,000 random seeks and a scope count, in
// exclusive and in shared use side by side. Prints the figures; checks that
// UKODE holds the known number of keys.
#include "tools/ReferenceSample.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <unistd.h>

using namespace xb;

namespace {

// Returns the seconds elapsed since t as a double, which the figures below print with three
// decimals.
double since(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

} // namespace

int main(int argc, char** argv)
{
    const uint32_t n = argc > 1 ? uint32_t(std::stoul(argv[1])) : 1000000;
    // The folder name carries the process id, so two runs at once each get their own files; the
    // folder is removed at the end whether the run finished or an exception was caught.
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
        // Records are appended before any tag exists, so the append time has no index upkeep in
        // it; the three tags are then built over all n records at once.
        sample::appendReferenceRecords(*c, n, gen);
        std::printf("append %u records (no tags)      %8.3f s\n", n, since(t));
        t = clock::now();
        for (const TagDefinition& def : sample::referenceTags())
            if (def.name == "TKODE" || def.name == "UKODE" || def.name == "DATO") c->createTag(def);
        std::printf("index TKODE, UKODE, DATO          %8.3f s\n", since(t));

        std::vector<std::string> keys;
        // A second generator, built the same way as the one that filled the table, supplies at
        // most 100,000 T+KODE keys; the found counts show how many of them the table holds.
        testdata::ReferenceGenerator again;
        for (uint32_t i = 0; i < std::min<uint32_t>(n, 100000); ++i) {
            const auto r = again.next();
            keys.push_back(r.t + r.kode);
        }
        // The fixed seed gives the same shuffled order on every run, and the keys are shuffled
        // once, so both modes seek the same keys in the same order.
        std::mt19937 rng(1);
        std::shuffle(keys.begin(), keys.end(), rng);
        // The exclusive cursor is closed here, so the exclusive open inside reads does not find
        // the file still held.
        c.reset();

        // The same reads in exclusive and in shared use.
        struct Reads {
            double seeks = 0, scope = 0;
            uint32_t found = 0, inScope = 0, unique = 0;
        };
        auto reads = [&](OpenMode mode) {
            Reads r;
            auto c = Cursor::open(path, mode, mode == OpenMode::Shared);
            c->setOrder("TKODE");
            auto t = clock::now();
            for (const std::string& k : keys) r.found += c->seek(Value::chars(k)) ? 1 : 0;
            r.seeks = since(t);
            t = clock::now();
            c->setScope(Value::chars("B"), Value::chars("C"));
            r.inScope = c->count();
            r.scope = since(t);
            c->setOrder("UKODE");
            r.unique = c->count();
            return r;
        };
        // Exclusive use is measured first, then shared, each with its own cursor that closes when
        // the lambda returns.
        const Reads ex = reads(OpenMode::Exclusive), sh = reads(OpenMode::Shared);
        std::printf("%-34s %10s %10s\n", "", "exclusive", "shared");
        std::printf("%-34s %8.3f s %8.3f s   (%u and %u found)\n",
                    (std::to_string(keys.size()) + " random seeks on TKODE").c_str(), ex.seeks, sh.seeks, ex.found,
                    sh.found);
        std::printf("%-34s %8.3f s %8.3f s   (%u records)\n", "count of scope B..C on TKODE", ex.scope, sh.scope,
                    ex.inScope);
        std::printf("UKODE keys                        %u\n", ex.unique);
        // The key count is checked only at the default size; a wrong count, or a shared count that
        // differs from the exclusive one, gives exit code 1, and an exception gives 2.
        if (n == 1000000 && (ex.unique != 881126 || sh.unique != ex.unique)) {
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

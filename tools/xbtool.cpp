// xbtool: a command-line tool over the table engine for tests, benchmarks
// and support: table and tag information, record dumps, seeks, checks,
// reindex, pack and zap, reference samples and timings.
#include "sql/SqlTool.h"
#include "tools/ReferenceSample.h"
#include "xbase/CdxFile.h"
#include "xbase/CdxJournal.h"
#include "xbase/CodePage.h"
#include "xbase/Cursor.h"
#include "xbase/Path.h"
#include "xbase/TableCheck.h"
#include "xbase/TableSwap.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <malloc.h>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace xb;

namespace {

int checkFiles(const std::string& path);

int usage()
{
    std::cerr << "usage:\n"
                 "  xbtool info PATH\n"
                 "  xbtool dump PATH [FIRST [COUNT]] [--tag TAG]\n"
                 "  xbtool seek PATH TAG KEY...\n"
                 "  xbtool check PATH\n"
                 "  xbtool reindex PATH\n"
                 "  xbtool pack PATH        (needs the table to itself)\n"
                 "  xbtool zap PATH         (needs the table to itself; every record goes)\n"
                 "  xbtool sample PATH N [vfp|fox2]\n"
                 "  xbtool bench PATH [N]\n"
                 "  xbtool sql FOLDER \"SELECT ...\"\n";
    return 2;
}

std::string hex(unsigned v)
{
    char b[8];
    std::snprintf(b, sizeof b, "0x%02X", v);
    return b;
}

std::string text(const Value& v, const Field& f, CodePage cp)
{
    switch (v.type) {
    case Value::Type::Char: {
        std::string s = v.str;
        if (!f.isMemo())
            while (!s.empty() && s.back() == ' ') s.pop_back();
        return zv::sql::tsvField(toUtf8(s, cp));
    }
    case Value::Type::Number: {
        char b[64];
        std::snprintf(b, sizeof b, "%.*f", int(f.decimals), v.num);
        return b;
    }
    case Value::Type::Date: {
        if (v.julian == kEmptyDate) return "";
        int y, m, d;
        ymdFromJulian(v.julian, y, m, d);
        char b[40];
        std::snprintf(b, sizeof b, "%04d-%02d-%02d", y, m, d);
        return b;
    }
    case Value::Type::Logical: return v.logical ? "T" : "F";
    case Value::Type::Null: return "";
    }
    return "";
}

int info(const std::string& path)
{
    auto c = Cursor::open(path, OpenMode::Shared, true);
    const Table& t = c->table();
    const Schema& s = t.schema();
    int recLen = 1;
    for (const Field& f : s.fields) recLen += f.width;
    std::cout << "table\t" << t.path() << "\ntype\t" << hex(t.typeByte()) << "\nrecords\t" << t.recordCount()
              << "\nrecord length\t" << recLen << "\nstructural index\t" << (t.hasStructuralIndex() ? "yes" : "no")
              << "\nfields\t" << s.fields.size() << "\n";
    for (const Field& f : s.fields)
        std::cout << "field\t" << f.name << "\t" << f.type << "\t" << f.width << "\t" << int(f.decimals) << "\n";
    for (const TagInfo& tag : c->tags()) {
        c->setOrder(tag.name);
        std::cout << "tag\t" << tag.name << "\t" << tag.keyExpression << "\tlength=" << tag.keyLength
                  << (tag.unique ? "\tunique" : "") << (tag.descending ? "\tdescending" : "")
                  << (tag.forExpression.empty() ? "" : "\tfor=" + tag.forExpression) << "\tkeys=" << c->count()
                  << "\tfile=" << tag.file << "\n";
    }
    return 0;
}

int dump(const std::string& path, uint32_t first, uint32_t count, const std::string& tag)
{
    auto c = Cursor::open(path, OpenMode::Shared, true);
    const Schema& s = c->table().schema();
    std::cout << "RECNO\tDELETED";
    for (const Field& f : s.fields) std::cout << "\t" << f.name;
    std::cout << "\n";
    if (!tag.empty()) c->setOrder(tag);
    uint32_t n = 0;
    bool ok = c->first();
    for (uint32_t skip = 1; ok && skip < first; ++skip) ok = c->next();
    for (; ok && n < count; ok = c->next(), ++n) {
        const Record& r = c->record();
        std::cout << r.recno() << "\t" << (r.deleted() ? "*" : "");
        for (size_t i = 0; i < s.fields.size(); ++i)
            std::cout << "\t" << text(r.fieldValue(int(i)), s.fields[i], s.codePage);
        std::cout << "\n";
    }
    return 0;
}

Value seekValue(const TagInfo& tag, const std::string& utf8, CodePage cp)
{
    switch (tag.keyType) {
    case Value::Type::Number: return Value::number(std::stod(utf8));
    case Value::Type::Date: {
        int y = 0, m = 0, d = 0;
        if (std::sscanf(utf8.c_str(), "%4d%2d%2d", &y, &m, &d) != 3) return Value::date(kEmptyDate);
        return Value::date(julianFromYmd(y, m, d));
    }
    case Value::Type::Logical: return Value::boolean(utf8 == "T" || utf8 == "t" || utf8 == "Y" || utf8 == "y");
    default: return Value::chars(fromUtf8(utf8, cp));
    }
}

int seek(const std::string& path, const std::string& tagName, const std::vector<std::string>& keys)
{
    auto c = Cursor::open(path, OpenMode::Shared, true);
    c->setOrder(tagName);
    const TagInfo& tag = *c->currentTag();
    for (const std::string& k : keys) {
        const Value v = seekValue(tag, k, c->table().schema().codePage);
        const std::string want = c->keyOf(v);
        std::vector<uint32_t> recnos;
        for (bool ok = c->seek(v); ok && c->keyOf(c->record()).compare(0, want.size(), want) == 0; ok = c->next())
            recnos.push_back(c->recno());
        std::string line = "SEEK tag=" + tag.name + " key=[" + k + "] found=" + (recnos.empty() ? "N" : "Y") +
                           " matches=" + std::to_string(recnos.size()) + " recnos=";
        if (recnos.empty()) line += "-";
        for (size_t i = 0; i < recnos.size() && i < 50; ++i) line += (i ? "," : "") + std::to_string(recnos[i]);
        std::cout << line << "\n";
    }
    return 0;
}

// What any open of the table does first: a swap of its files that a dead
// process cut off is finished (or undone), an index change it cut off is
// mended. The check then looks at the table as every program will find it.
// A user who may not write the table checks it as it lies.
//
// Returns why a writer cannot open the table (empty: it can, or this user
// may not write it at all and cannot tell): a mend that could not be done,
// an index no writer can use.
std::string finishWhatWasCutOff(const std::string& path)
{
    const bool swap = swapState(path) == SwapState::Abandoned;
    const std::string journal = CdxJournal::pathFor(siblingPath(path, ".CDX"));
    const bool trace = !findExisting(journal).empty();
    std::string notice;
    uint32_t cutOff = 0;
    try {
        auto c = Cursor::open(path, OpenMode::Shared);
        notice = c->notice();
        cutOff = c->table().recordsCutOff();
    } catch (const Error& e) {
        const bool mendFailed = e.detail().find(CdxFile::kMendKept) != std::string::npos;
        if (mendFailed || e.kind() == Error::Kind::Damaged) return e.what();
        return {};
    }
    if (cutOff)
        std::cout << "OK\ttable\t" << cutOff
                  << " hele poster som et avbrutt tillegg skrev etter postantallet uten å melde dem skrevet, er "
                     "skåret bort\n";
    if (swap && swapState(path) == SwapState::None)
        std::cout << "OK\tswap\ten avbrutt omlegging av tabellens filer er fullført\n";
    if (trace && findExisting(journal).empty())
        std::cout << "OK\tindex\ten avbrutt endring av indeksen er reparert\n";
    if (!notice.empty()) std::cout << "NOTICE\t" << notice << "\n";
    return {};
}

// The table's files first (header, descriptors, records, memos), then every
// tag against the records. Exit code 1 when anything is damaged; a table
// that is there always gets a verdict, whatever its files hold.
int check(const std::string& pathIn)
{
    const std::string path = findExisting(withTableExtension(pathIn));
    if (path.empty()) throw Error(Error::Kind::NotFound, withTableExtension(pathIn), "kontrollere tabell", "filen finnes ikke");
    try {
        const std::string writerRefused = finishWhatWasCutOff(path);
        const int verdict = checkFiles(path);
        if (writerRefused.empty()) return verdict;
        if (verdict == 0) std::cout << "DAMAGED\twrite\tden neste som skal skrive i tabellen, får den ikke åpnet: " << writerRefused << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cout << "DAMAGED\t" << e.what() << "\n";
        return 1;
    }
}

int checkFiles(const std::string& path)
{
    const TableCheckReport table = checkTable(path);
    for (const std::string& p : table.problems) std::cout << "DAMAGED\ttable\t" << p << "\n";
    if (table.problemsNotListed)
        std::cout << "DAMAGED\ttable\tog " << table.problemsNotListed << " feil til\n";
    if (table.recordsPastCount) {
        // Those an append under way names in the index's journal go with the
        // next writer's open; others only a reindex takes in.
        uint32_t count = 0;
        try {
            count = Table::open(path, OpenMode::Shared, true)->recordCount();
        } catch (const Error&) {
        }
        const bool unreported = CdxJournal::namesAppends(CdxJournal::pathFor(siblingPath(path, ".CDX")), count + 1,
                                                         count + table.recordsPastCount);
        std::cout << "DAMAGED\ttable\t" << table.recordsPastCount << " hele poster ligger etter postantallet "
                  << (unreported ? "(et tillegg som ble avbrutt før det meldte dem skrevet; den neste som åpner "
                                   "tabellen for å skrive, skjærer dem bort)\n"
                                 : "(xbtool reindex tar dem med)\n");
    }
    if (!table.damaged()) std::cout << "OK\ttable\n";
    std::unique_ptr<Cursor> c;
    try {
        c = Cursor::open(path, OpenMode::Shared, true);
    } catch (const Error& e) {
        if (e.kind() != Error::Kind::Damaged && e.kind() != Error::Kind::Syntax && e.kind() != Error::Kind::NotFound) throw;
        std::cout << "DAMAGED\t" << e.what() << "\n";
        return 1;
    }
    {
        // Only a user who may not write gets here with a dead writer's
        // journal: the tags below are those the records give (what every
        // reader finds meanwhile), the file itself waits for a writer.
        CdxJournal journal;
        if (journal.openForReading(CdxJournal::pathFor(siblingPath(path, ".CDX"))) &&
            (!journal.read().empty() || !journal.whole()))
            std::cout << "NOTICE\tindex\ten avbrutt endring av indeksen venter på den neste som åpner tabellen for å "
                         "skrive; til da leser alle taggene slik postene gir dem\n";
    }
    const std::vector<TagProblem> problems = c->checkIndexes();
    for (const TagInfo& t : c->tags()) {
        bool bad = false;
        for (const TagProblem& p : problems)
            if (p.tag == t.name && p.file == t.file) {
                std::cout << "DAMAGED\t" << t.name << "\t" << p.problem << "\n";
                bad = true;
            }
        if (!bad) std::cout << "OK\t" << t.name << "\n";
    }
    return problems.empty() && !table.damaged() ? 0 : 1;
}

int reindex(const std::string& path)
{
    try {
        auto c = Cursor::open(path, OpenMode::Exclusive);
        c->reindex();
        std::cout << "reindexed\t" << c->tags().size() << " tags\n";
        return 0;
    } catch (const Error& e) {
        if (e.kind() != Error::Kind::Damaged && e.kind() != Error::Kind::Syntax) throw;
        std::cout << "rebuilding\t" << e.what() << "\n";
    }
    const std::vector<std::string> dropped = Cursor::rebuildIndex(path);
    for (const std::string& t : dropped) std::cout << "dropped\t" << t << "\n";
    return dropped.empty() ? 0 : 1;
}

// Pack and zap need the table to themselves; the indexes follow.
int pack(const std::string& path)
{
    auto c = Cursor::open(path, OpenMode::Exclusive);
    const uint32_t before = c->table().recordCount();
    c->table().pack();
    std::cout << "packed\t" << c->table().recordCount() << " of " << before << " records kept\n";
    return 0;
}

int zap(const std::string& path)
{
    auto c = Cursor::open(path, OpenMode::Exclusive);
    c->table().zap();
    std::cout << "zapped\n";
    return 0;
}

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// One line of the bench: a figure in exclusive use and the same in shared
// use (negative: not measured in that use), each beside its goal.
struct Figure {
    const char* what;
    const char* unit;
    double exclusive = -1, exclusiveGoal = 0;
    double shared = -1, sharedGoal = 0;
};

std::string cell(double value, double goal, const char* unit)
{
    if (value < 0) return "-";
    char b[80];
    std::snprintf(b, sizeof b, "%.3f %s (<= %g)%s", value, unit, goal, value <= goal ? "" : " OVER");
    return b;
}

void print(const Figure& f)
{
    std::printf("%-40s %-28s %-28s\n", f.what, cell(f.exclusive, f.exclusiveGoal, f.unit).c_str(),
                cell(f.shared, f.sharedGoal, f.unit).c_str());
    std::fflush(stdout);
}

// Removes a table and its memo and index files.
void removeTableFiles(const std::string& dbfPath)
{
    for (const char* ext : {".DBF", ".FPT", ".CDX"}) ::unlink(siblingPath(dbfPath, ext).c_str());
}

// Appends `n` reference records with the six tags open; in shared use the
// appends run under a file lock (batched, as in exclusive use).
double appendWithTags(const std::string& path, uint32_t n, OpenMode mode)
{
    sample::createReferenceTable(path, true);
    auto c = Cursor::open(path, OpenMode::Exclusive);
    for (const TagDefinition& def : sample::referenceTags()) c->createTag(def);
    c.reset();
    c = Cursor::open(path, mode);
    if (mode == OpenMode::Shared && !c->table().lockFile())
        throw Error(Error::Kind::Locked, path, "bench", "filen kan ikke låses");
    testdata::ReferenceGenerator gen;
    const auto t0 = std::chrono::steady_clock::now();
    sample::appendReferenceRecords(*c, n, gen);
    c->table().unlockFile();
    c->table().flush();
    c.reset();
    return seconds(t0);
}

// Runs `xbtool reindex PATH` in a fresh process (this program, started again),
// so that its peak memory is its own; returns the time and the peak in MB.
std::pair<double, double> reindexInChild(const std::string& path)
{
    // A child's peak starts at what it takes over from this process: the
    // memory freed here goes back to the system first.
    ::malloc_trim(0);
    std::fflush(stdout);
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        if (!std::freopen("/dev/null", "w", stdout)) _exit(1);
        ::execl("/proc/self/exe", "xbtool", "reindex", path.c_str(), static_cast<char*>(nullptr));
        _exit(1);
    }
    int status = 0;
    struct rusage usage {};
    wait4(child, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::printf("the reindex failed\n");
    return {seconds(t0), double(usage.ru_maxrss) / 1024.0};
}

// Keys of TKODE of the first records the generator makes, shuffled.
std::vector<std::string> seekKeys(uint32_t n)
{
    std::vector<std::string> keys;
    testdata::ReferenceGenerator gen;
    for (uint32_t i = 0; i < std::min<uint32_t>(n, 100000); ++i) {
        const auto r = gen.next();
        keys.push_back(r.t + r.kode);
    }
    std::mt19937 rng(1);
    std::shuffle(keys.begin(), keys.end(), rng);
    while (keys.size() < 100000) keys.push_back(keys[keys.size() % std::max<size_t>(1, keys.size())]);
    return keys;
}

struct Reads {
    double seeks = 0, walk = 0;
    uint32_t found = 0;
    long long sum = 0;
};

// 100,000 seeks on TKODE, then a walk of the whole table in TKODE order.
Reads readFigures(const std::string& path, OpenMode mode, const std::vector<std::string>& keys)
{
    Reads r;
    auto c = Cursor::open(path, mode, mode == OpenMode::Shared);
    c->setOrder("TKODE");
    auto t = std::chrono::steady_clock::now();
    for (const std::string& k : keys) r.found += c->seek(Value::chars(k)) ? 1 : 0;
    r.seeks = seconds(t);
    const int antall = c->table().schema().find("ANTALL");
    t = std::chrono::steady_clock::now();
    for (bool ok = c->first(); ok; ok = c->next()) r.sum += (long long)c->record().fieldValue(antall).num;
    r.walk = seconds(t);
    return r;
}

// Builds its tables at PATH; when a table is there already (a sample made
// before), beside it under a private name, removed afterwards.
int bench(const std::string& pathIn, uint32_t n)
{
    const std::string given = withTableExtension(pathIn);
    const bool beside = !findExisting(given).empty();
    const std::string path = beside ? privateSibling(given, ".DBF") : given;
    struct Remove {
        std::string path;
        ~Remove()
        {
            if (!path.empty()) removeTableFiles(path);
        }
    } remove{beside ? path : std::string()};
    if (beside) std::printf("%s exists: measuring on %s\n", given.c_str(), path.c_str());
    std::printf("%u records of the reference shape with six tags; exclusive and shared use\n", n);
    std::printf("%-40s %-28s %-28s\n", "", "exclusive (goal)", "shared (goal)");
    Figure append{"append with six tags open", "s"};
    append.exclusive = appendWithTags(path, n, OpenMode::Exclusive);
    append.exclusiveGoal = 10;
    const auto [reindexSeconds, reindexMemory] = reindexInChild(path);
    const std::string sharedPath = privateSibling(path, ".DBF");
    try {
        append.shared = appendWithTags(sharedPath, n, OpenMode::Shared);
        append.sharedGoal = 10;
    } catch (...) {
        removeTableFiles(sharedPath);
        throw;
    }
    removeTableFiles(sharedPath);
    std::printf("(shared use appends under a file lock)\n");
    print(append);
    print({"reindex of six tags", "s", reindexSeconds, 1});
    print({"peak memory of the reindex", "MB", reindexMemory, 200});

    const std::vector<std::string> keys = seekKeys(n);
    const Reads ex = readFigures(path, OpenMode::Exclusive, keys);
    const Reads sh = readFigures(path, OpenMode::Shared, keys);
    print({"100,000 random seeks on TKODE", "s", ex.seeks, 0.1, sh.seeks, 0.4});
    print({"walk in TKODE order summing ANTALL", "s", ex.walk, 0.6, sh.walk, 1});
    std::printf("seeks found %u and %u of %zu; ANTALL sum %lld and %lld\n", ex.found, sh.found, keys.size(), ex.sum,
                sh.sum);
    {
        auto c = Cursor::open(path, OpenMode::Shared, true);
        c->setOrder("UKODE");
        std::printf("UKODE keys %u\n", c->count());
    }
    return ex.found == sh.found && ex.sum == sh.sum ? 0 : 1;
}

// Binds the index function UP as the program's registration names it: MyUpper
// of the textfold library in the program's folder. Without the library UP
// stays unbound; only tables whose tags use it then fail, and say so.
void bindUp()
{
    if (UserFunctions::instance().find("UP")) return;
    try {
        UserFunctions::instance().bindLibraryFunction("UP", "textfold.dll", "MyUpper", 1);
    } catch (const Error&) {
    }
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> a(argv + 1, argv + argc);
    if (a.size() < 2) return usage();
    bindUp();
    try {
        const std::string& cmd = a[0];
        const std::string& path = a[1];
        if (cmd == "info") return info(path);
        if (cmd == "dump") {
            std::string tag;
            std::vector<std::string> rest;
            for (size_t i = 2; i < a.size(); ++i) {
                if (a[i] == "--tag" && i + 1 < a.size()) tag = a[++i];
                else rest.push_back(a[i]);
            }
            const uint32_t first = rest.size() > 0 ? uint32_t(std::stoul(rest[0])) : 1;
            const uint32_t count = rest.size() > 1 ? uint32_t(std::stoul(rest[1])) : UINT32_MAX;
            return dump(path, first, count, tag);
        }
        if (cmd == "seek" && a.size() >= 4) return seek(path, a[2], std::vector<std::string>(a.begin() + 3, a.end()));
        if (cmd == "check") return check(path);
        if (cmd == "reindex") return reindex(path);
        if (cmd == "pack") return pack(path);
        if (cmd == "zap") return zap(path);
        if (cmd == "sample" && a.size() >= 3) {
            const bool vfp = a.size() < 4 || a[3] != "fox2";
            sample::buildReferenceTable(path, uint32_t(std::stoul(a[2])), vfp);
            return 0;
        }
        if (cmd == "bench") return bench(path, a.size() > 2 ? uint32_t(std::stoul(a[2])) : 1000000);
        if (cmd == "sql" && a.size() == 3) return zv::sql::runSqlTool(path, a[2], std::cout, std::cerr);
        return usage();
    } catch (const std::exception& e) {
        std::cerr << "xbtool: " << e.what() << "\n";
        return 2;
    }
}

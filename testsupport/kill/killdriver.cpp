// zvkilldriver: the operations the kill tests end at every step that the
// engine's own tool does not offer (xbtool runs reindex, pack and zap):
//
//   zvkilldriver append TABLE N [BATCH]
//       appends records "R00001".. "R0000N" with a memo each, in shared use;
//       with BATCH, under the file lock in batches of that many. After each
//       record (or batch) is on disk it prints "flushed <last record>", so a
//       test knows which records must survive a kill.
//   zvkilldriver renew TABLE FIELDS INDEXES
//       renews the table through the table-check library (TabForny).
//   zvkilldriver index TABLE TAG EXPRESSION
//       creates a tag in the table's structural index (made when missing).
#include "tablecheck/zvcheck.h"
#include "xbase/Cursor.h"

#include <cstdio>
#include <string>

namespace {

std::string code(int i)
{
    char b[16];
    std::snprintf(b, sizeof b, "R%05d", i);
    return b;
}

void appendOne(xb::Cursor& c, int i)
{
    xb::Table& t = c.table();
    xb::Record r = t.blank();
    t.setValue(r, t.schema().find("KODE"), xb::Value::chars(code(i)));
    t.setMemo(r, t.schema().find("NOTAT"), "notat til " + code(i));
    c.append(r);
}

void flushed(int i)
{
    std::printf("flushed %d\n", i);
    std::fflush(stdout);
}

int append(const std::string& path, int n, int batch)
{
    auto c = xb::Cursor::open(path);
    for (int i = 1; i <= n;) {
        if (batch <= 0) {
            appendOne(*c, i);
            flushed(i++);
            continue;
        }
        if (!c->table().lockFile()) return 1;
        const int last = std::min(n, i + batch - 1);
        for (; i <= last; ++i) appendOne(*c, i);
        c->table().unlockFile();
        flushed(last);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> a(argv + 1, argv + argc);
    try {
        if (a.size() >= 3 && a[0] == "append")
            return append(a[1], std::stoi(a[2]), a.size() > 3 ? std::stoi(a[3]) : 0);
        if (a.size() == 4 && a[0] == "renew")
            return TabForny(a[1].c_str(), a[2].c_str(), a[3].c_str()) >= 0 ? 0 : 1;
        if (a.size() == 4 && a[0] == "index") {
            xb::Cursor::open(a[1], xb::OpenMode::Exclusive)->createTag({a[2], a[3], "", false, false});
            return 0;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zvkilldriver: %s\n", e.what());
        return 2;
    }
    std::fprintf(stderr, "bruk: zvkilldriver append TABELL N [BUNT] | renew TABELL FELT INDEKSER | index TABELL TAG UTTRYKK\n");
    return 2;
}

// The index lock another program keeps: waited for up to the process's
// limit, then the read or write ends in the busy error (never a wait without
// end); a shared hold of it keeps nobody from reading.
#include "TempFolder.h"
#include "xbase/Cursor.h"
#include "xbase/LockWait.h"
#include "xbase/testing/OutsideIndexLock.h"

#include <gtest/gtest.h>

#include <functional>

namespace xb {
namespace {

using xb::testing::OutsideIndexLock;
using xb::testing::TempFolder;

class LimitFor {
public:
    explicit LimitFor(std::chrono::milliseconds limit) : before_(lockWaitLimit()) { setLockWaitLimit(limit); }
    ~LimitFor() { setLockWaitLimit(before_); }

private:
    std::chrono::milliseconds before_;
};

TEST(IndexLockWait, EndsInTheBusyErrorWhenAnotherKeepsTheLock)
{
    TempFolder dir;
    const std::string path = dir.file("T.DBF");
    Table::create(path, Table::parseFieldDefinitions("KODE,C,6,0"));
    {
        auto c = Cursor::open(path, OpenMode::Exclusive);
        c->replaceStructuralIndex({{"KODE", "KODE", "", false, false}});
        Record r = c->table().blank();
        c->table().setValue(r, 0, Value::chars("A1"));
        c->append(r);
    }
    const LimitFor limit(std::chrono::milliseconds(200));
    const auto append = [&] {
        auto c = Cursor::open(path, OpenMode::Shared);
        Record r = c->table().blank();
        c->table().setValue(r, 0, Value::chars("B2"));
        c->append(r);
    };
    const auto read = [&] {
        auto c = Cursor::open(path, OpenMode::Shared, true);
        c->setOrder("KODE");
        EXPECT_TRUE(c->seek(Value::chars("A1")));
    };
    struct Case {
        const char* what;
        short held;
        std::function<void()> act;
        bool busy;
    };
    const Case cases[] = {
        {"read under another's write lock", F_WRLCK, read, true},
        {"append under another's write lock", F_WRLCK, append, true},
        {"read under another's read lock", F_RDLCK, read, false},
        {"append under another's read lock", F_RDLCK, append, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OutsideIndexLock holder(dir.file("T.CDX"), c.held);
        ASSERT_TRUE(holder.held());
        try {
            c.act();
            EXPECT_FALSE(c.busy) << "no busy error";
        } catch (const Error& e) {
            EXPECT_TRUE(c.busy) << e.what();
            EXPECT_EQ(e.kind(), Error::Kind::Locked);
            EXPECT_NE(std::string(e.what()).find("indeksen er låst av en annen bruker"), std::string::npos) << e.what();
        }
    }
    // Let go, the same work goes through, and the append is in the index.
    append();
    auto c = Cursor::open(path, OpenMode::Shared, true);
    c->setOrder("KODE");
    EXPECT_TRUE(c->seek(Value::chars("B2")));
    EXPECT_TRUE(c->checkIndexes().empty());
}

} // namespace
} // namespace xb

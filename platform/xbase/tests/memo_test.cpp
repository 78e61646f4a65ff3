// FPT memo files: entries in blocks of any size, new entries at the header's
// next free block, old entries left alone, damaged pointers reported.
#include "TempFolder.h"
#include "xbase/FileHandle.h"
#include "xbase/MemoFile.h"
#include "xbase/Table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace xb {
namespace {

using xb::testing::TempFolder;

uint32_t be32(const std::string& b, size_t at)
{
    return (uint32_t(uint8_t(b[at])) << 24) | (uint32_t(uint8_t(b[at + 1])) << 16) |
           (uint32_t(uint8_t(b[at + 2])) << 8) | uint32_t(uint8_t(b[at + 3]));
}

class MemoBlocks : public ::testing::TestWithParam<uint32_t> {};

TEST_P(MemoBlocks, EntriesTakeWholeBlocksFromTheNextFree)
{
    const uint32_t bs = GetParam();
    TempFolder dir;
    const std::string path = dir.file("M.FPT");
    MemoFile::create(path, bs);
    const uint32_t first = (512 + bs - 1) / bs;
    {
        const std::string head = TempFolder::readAll(path);
        ASSERT_EQ(head.size(), 512u);
        EXPECT_EQ(be32(head, 0), first);
        EXPECT_EQ((uint8_t(head[6]) << 8) | uint8_t(head[7]), int(bs));
    }
    MemoFile m = MemoFile::open(path, FileHandle::Access::ReadWrite, true);
    EXPECT_EQ(m.blockSize(), bs);
    const std::string texts[] = {"a", std::string(56, 'b'), std::string(57, 'c'), std::string(1000, 'd'),
                                 std::string("nul\0midt i \x91\x9B\x86", 15)};
    uint32_t expected = first;
    std::vector<uint32_t> blocks;
    for (const std::string& t : texts) {
        const uint32_t b = m.append(t);
        EXPECT_EQ(b, expected);
        blocks.push_back(b);
        expected += uint32_t((8 + t.size() + bs - 1) / bs);
        EXPECT_EQ(be32(TempFolder::readAll(path), 0), expected);
    }
    for (size_t i = 0; i < std::size(texts); ++i) EXPECT_EQ(m.read(blocks[i]), texts[i]);
    const uint32_t bin = m.append("\x01\x02", 0);
    uint32_t type = 9;
    EXPECT_EQ(m.read(bin, &type), "\x01\x02");
    EXPECT_EQ(type, 0u);
    // Unused tails of blocks are zero.
    const std::string all = TempFolder::readAll(path);
    EXPECT_EQ(all.size() % bs, 0u);
    EXPECT_EQ(all[size_t(blocks[0]) * bs + 9], '\0');
}

INSTANTIATE_TEST_SUITE_P(Sizes, MemoBlocks, ::testing::Values(64u, 512u, 1u, 33u, 128u, 1024u));

TEST(MemoFile, ReadsOtherWritersHeadersAndUnpaddedEnd)
{
    TempFolder dir;
    const std::string path = dir.file("H.FPT");
    // Block size as a 32-bit number over bytes 4-7, a name at byte 8, and the
    // last entry not padded to its block.
    std::string file(512, '\0');
    file[3] = 10;           // next free block
    file[6] = 0;
    file[7] = 64;
    std::memcpy(file.data() + 8, "Another", 8);
    std::string entry(8, '\0');
    entry[3] = 1;
    entry[7] = 5;
    file += std::string(64 * 8 - 512, '\0');
    file += entry + "hallo" + std::string(64 - 13, '\0');
    file += entry + "siste";
    TempFolder::writeAll(path, file);
    MemoFile m = MemoFile::open(path, FileHandle::Access::ReadWrite, true);
    EXPECT_EQ(m.blockSize(), 64u);
    EXPECT_EQ(m.read(8), "hallo");
    EXPECT_EQ(m.read(9), "siste");
    EXPECT_EQ(m.append("ny"), 10u);
    EXPECT_EQ(m.read(9), "siste");
    EXPECT_EQ(m.read(10), "ny");
    EXPECT_EQ(TempFolder::readAll(path).substr(8, 7), "Another");
}

TEST(MemoFile, ANextFreePointerBehindTheEndNeverOverwritesEntries)
{
    for (bool shared : {true, false}) {
        TempFolder dir;
        const std::string path = dir.file("B.FPT");
        MemoFile::create(path, 64);
        uint32_t first, second;
        {
            MemoFile m = MemoFile::open(path, FileHandle::Access::ReadWrite, true);
            first = m.append(std::string(100, 'a'));
            second = m.append("b");
        }
        FileHandle::open(path, FileHandle::Access::ReadWrite).writeAt(0, std::string("\0\0\0\x08", 4));
        MemoFile m = MemoFile::open(path, FileHandle::Access::ReadWrite, shared);
        const uint32_t third = m.append("c");
        EXPECT_GT(third, second);
        m.flush();
        EXPECT_EQ(m.read(first), std::string(100, 'a'));
        EXPECT_EQ(m.read(second), "b");
        EXPECT_EQ(m.read(third), "c");
    }
}

TEST(MemoFile, DamagedPointersAndHeadersAreReported)
{
    TempFolder dir;
    const std::string path = dir.file("D.FPT");
    MemoFile::create(path, 64);
    MemoFile m = MemoFile::open(path, FileHandle::Access::ReadWrite, true);
    const uint32_t good = m.append("tekst");
    // An entry whose length runs past the end of the file.
    const uint32_t longOne = m.append("x");
    {
        FileHandle f = FileHandle::open(path, FileHandle::Access::ReadWrite);
        f.writeAt(uint64_t(longOne) * 64 + 4, std::string("\x00\x10\x00\x00", 4));
    }
    for (uint32_t block : {1u, 7u, 5000u, longOne}) {
        try {
            m.read(block);
            ADD_FAILURE() << block;
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), Error::Kind::Damaged) << block;
        }
    }
    EXPECT_EQ(m.read(good), "tekst");

    for (const std::string& head : {std::string("\0\0\0\x08\0\0\0\0", 8), std::string("\0\0", 2)}) {
        TempFolder::writeAll(dir.file("B.FPT"), head);
        try {
            MemoFile::open(dir.file("B.FPT"), FileHandle::Access::ReadOnly, true);
            ADD_FAILURE() << "opened";
        } catch (const Error& e) {
            EXPECT_EQ(e.kind(), Error::Kind::Damaged);
        }
    }
}

TEST(MemoFile, AllocationWaitsForNoOtherWriter)
{
    TempFolder dir;
    const std::string path = dir.file("L.FPT");
    MemoFile::create(path, 64);
    MemoFile m = MemoFile::open(path, FileHandle::Access::ReadWrite, true);
    FileHandle other = FileHandle::open(path, FileHandle::Access::ReadWrite);
    ASSERT_TRUE(other.lockExclusive(0, 1));
    const std::string before = TempFolder::readAll(path);
    try {
        m.append("tekst");
        ADD_FAILURE() << "written under another's lock";
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), Error::Kind::Locked);
    }
    EXPECT_EQ(TempFolder::readAll(path), before);
    other.unlock(0, 1);
    EXPECT_EQ(m.append("tekst"), 8u);
}

TEST(Memos, AChangedMemoNeverOverwritesTheOldEntry)
{
    TempFolder dir;
    Table::create(dir.file("T.DBF"), Table::parseFieldDefinitions("NAVN,C,5,0,MERKNAD,M,10,0"));
    auto t = Table::open(dir.file("T.DBF"));
    Record r = t->blank();
    t->setMemo(r, 1, "gammel tekst");
    t->append(r);
    const Record copy = t->read(1);
    Record edit = t->read(1);
    t->setMemo(edit, 1, "ny");
    // Before the edit is written, the record on disk and its copy keep their text.
    EXPECT_EQ(t->read(1).fieldValue(1).str, "gammel tekst");
    EXPECT_EQ(copy.fieldValue(1).str, "gammel tekst");
    t->write(edit);
    EXPECT_EQ(t->read(1).fieldValue(1).str, "ny");
    EXPECT_EQ(copy.fieldValue(1).str, "gammel tekst");
    // Clearing a memo stores no entry at all.
    const auto size = std::filesystem::file_size(dir.file("T.FPT"));
    t->setMemo(edit, 1, "");
    EXPECT_EQ(edit.bytes().substr(6, 10), std::string(10, ' '));
    EXPECT_EQ(std::filesystem::file_size(dir.file("T.FPT")), size);
}

TEST(Memos, TwoHandlesAppendingGetSeparateBlocks)
{
    TempFolder dir;
    Table::create(dir.file("T.DBF"), Table::parseFieldDefinitions("NAVN,C,5,0,MERKNAD,M,10,0"));
    auto a = Table::open(dir.file("T.DBF"));
    auto b = Table::open(dir.file("T.DBF"));
    for (int i = 0; i < 20; ++i) {
        Table& t = i % 2 ? *a : *b;
        Record r = t.blank();
        t.setValue(r, 0, Value::chars(std::to_string(i)));
        t.setMemo(r, 1, std::string(size_t(30 + i * 7), char('a' + i)));
        t.append(r);
    }
    a->refresh();
    for (uint32_t rec = 1; rec <= 20; ++rec) {
        const Record r = a->read(rec);
        const int i = std::stoi(r.fieldValue(0).str);
        EXPECT_EQ(r.fieldValue(1).str, std::string(size_t(30 + i * 7), char('a' + i)));
    }
}

TEST(Memos, LargeTextsRoundTrip)
{
    TempFolder dir;
    Table::create(dir.file("T.DBF"), Table::parseFieldDefinitions("MERKNAD,M,10,0"));
    std::string big;
    for (int i = 0; i < 70000; ++i) big += char(32 + i % 200);
    {
        auto t = Table::open(dir.file("T.DBF"));
        Record r = t->blank();
        t->setMemo(r, 0, big);
        t->append(r);
    }
    auto t = Table::open(dir.file("T.DBF"), OpenMode::Shared, true);
    EXPECT_EQ(t->memo(t->read(1), 0), big);
}

} // namespace
} // namespace xb

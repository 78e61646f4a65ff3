// The table check: every kind of damage a killed program, a power cut or a
// careless tool leaves in a table's files is found and named, a sound table
// passes, and records past the count are taken back by reindex.
#include "TempFolder.h"
#include "xbase/Cursor.h"
#include "xbase/TableCheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace xb {
namespace {

using xb::testing::TempFolder;

// Six records with every kind of field; memos of one and of several blocks;
// a tag on the code.
class TableCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        Table::create(dbf, Table::parseFieldDefinitions("KODE,C,6,0,ANTALL,N,7,2,DATO,D,8,0,OK,L,1,0,NOTAT,M,10,0"));
        auto c = Cursor::open(dbf, OpenMode::Exclusive);
        c->createTag({"KODE", "KODE", "", false, false});
        for (int i = 1; i <= 6; ++i) {
            Record r = c->table().blank();
            c->table().setValue(r, 0, Value::chars("K" + std::to_string(i)));
            c->table().setValue(r, 1, Value::number(i * 1.5));
            c->table().setValue(r, 2, Value::date(julianFromYmd(2020, 1, i)));
            c->table().setValue(r, 3, Value::boolean(i % 2 == 0));
            c->table().setMemo(r, 4, std::string(size_t(i) * 40, char('a' + i)));
            c->append(r);
        }
        const Schema s = c->table().schema();
        for (const Field& f : s.fields) offset[f.name] = f.offset;
    }

    std::string bytes(const std::string& path) const { return TempFolder::readAll(path); }
    void poke(const std::string& path, size_t at, const std::string& b) const
    {
        std::string all = bytes(path);
        all.replace(at, b.size(), b);
        TempFolder::writeAll(path, all);
    }
    void setCount(uint32_t n) const
    {
        poke(dbf, 4, std::string{char(n & 0xFF), char((n >> 8) & 0xFF), char((n >> 16) & 0xFF), char(n >> 24)});
    }
    // Byte offset of a field of a record in the DBF.
    size_t at(uint32_t recno, const char* field) const
    {
        const std::string b = bytes(dbf);
        const size_t headerLength = uint8_t(b[8]) | (uint8_t(b[9]) << 8);
        const size_t recordLength = uint8_t(b[10]) | (uint8_t(b[11]) << 8);
        return headerLength + (recno - 1) * recordLength + offset.at(field);
    }
    std::string memoPointer(uint32_t recno) const { return bytes(dbf).substr(at(recno, "NOTAT"), 10); }
    static std::string pointer(uint32_t block)
    {
        const std::string digits = std::to_string(block);
        return std::string(10 - digits.size(), ' ') + digits;
    }
    uint32_t blockOf(uint32_t recno) const { return uint32_t(std::stoul(memoPointer(recno))); }
    // Byte offset of a descriptor field (0-based field number).
    static size_t descriptor(int field) { return 32 + 32 * size_t(field); }

    TempFolder folder;
    const std::string dbf = folder.file("SKADET.DBF");
    const std::string fpt = folder.file("SKADET.FPT");
    std::map<std::string, uint32_t> offset;
};

TEST_F(TableCheck, SoundTablesPassAndEachKindOfDamageIsNamed)
{
    EXPECT_FALSE(checkTable(dbf).damaged());
    for (const char* fixture : {"vfp1k.dbf", "fox2_1k.dbf"}) {
        const auto report = checkTable(std::string(ZV_FIXTURES_DIR) + "/xbase/" + fixture);
        EXPECT_FALSE(report.damaged()) << fixture << ": " << (report.problems.empty() ? "" : report.problems[0]);
    }

    struct Damage {
        const char* what;
        std::function<void()> make;
        const char* words;   // in one of the findings
    };
    const std::string original = bytes(dbf), originalMemo = bytes(fpt);
    const Damage cases[] = {
        {"a count larger than the file holds", [&] { setCount(9); }, "passer ikke med filstørrelsen"},
        {"a memo field's type changed", [&] { poke(dbf, descriptor(4) + 11, "C"); poke(dbf, descriptor(0) + 11, "M"); },
         "har ingen memopeker"},
        {"an unknown field type", [&] { poke(dbf, descriptor(3) + 11, "Z"); }, "ukjent felttype"},
        {"a date field of another width", [&] { poke(dbf, descriptor(2) + 16, std::string(1, char(6))); },
         "postlengden"},
        {"a field name no program writes", [&] { poke(dbf, descriptor(1), "AN TALL"); }, "ugyldig navn"},
        {"descriptors without their end mark", [&] { poke(dbf, descriptor(5), std::string(1, '\0')); },
         "avslutningen"},
        {"a deletion flag that is neither blank nor *", [&] { poke(dbf, at(3, "KODE") - 1, "X"); }, "slettemerket"},
        {"a number field holding text", [&] { poke(dbf, at(2, "ANTALL"), "  12x45"); }, "ikke et tall"},
        {"a date field holding no date", [&] { poke(dbf, at(4, "DATO"), "2020x301"); }, "ingen gyldig dato"},
        {"a logical field holding no logical", [&] { poke(dbf, at(5, "OK"), "Q"); }, "ingen logisk verdi"},
        {"a memo pointer into the middle of another memo",
         [&] { poke(dbf, at(5, "NOTAT"), pointer(blockOf(6) + 1)); }, "starten av en memo"},
        {"a memo pointer past the end of the memo file", [&] { poke(dbf, at(1, "NOTAT"), pointer(99999)); },
         "utenfor memofilen"},
        {"a memo pointer into the memo file's header", [&] { poke(dbf, at(1, "NOTAT"), pointer(3)); }, "memofilens hode"},
        {"two records sharing one memo", [&] { poke(dbf, at(2, "NOTAT"), memoPointer(3)); }, "den samme memo"},
        {"a memo longer than the memo file",
         [&] { poke(fpt, size_t(blockOf(6)) * 64 + 4, std::string("\x00\x10\x00\x00", 4)); }, "lengre enn memofilen"},
        {"a next-free block before the end of the last memo",
         [&] { poke(fpt, 0, std::string("\x00\x00\x00\x09", 4)); }, "neste ledige blokk"},
        {"a memo file that is gone", [&] { std::filesystem::remove(fpt); }, "mangler"},
        {"a memo field in a table type without memos", [&] { poke(dbf, 0, "\x03"); }, "ingen memofil"},
    };
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.what);
        TempFolder::writeAll(dbf, original);
        TempFolder::writeAll(fpt, originalMemo);
        d.make();
        const TableCheckReport report = checkTable(dbf);
        EXPECT_TRUE(report.damaged());
        std::string all;
        for (const std::string& p : report.problems) all += p + "\n";
        EXPECT_NE(all.find(d.words), std::string::npos) << all;
    }
}

// A pack killed between its two renames leaves the old records with the new,
// shorter memo file: the check must not call that sound.
TEST_F(TableCheck, OldRecordsPairedWithAPackedMemoFileAreFound)
{
    const std::string oldRecords = bytes(dbf);
    {
        auto c = Cursor::open(dbf, OpenMode::Exclusive);
        c->setDeleted(1, true);
        c->setDeleted(3, true);
        c->table().pack();
    }
    TempFolder::writeAll(dbf, oldRecords);
    EXPECT_TRUE(checkTable(dbf).damaged());
}

TEST_F(TableCheck, RecordsPastTheCountAreReportedAndReindexTakesThemBack)
{
    const struct {
        const char* what;
        uint32_t count;
    } cases[] = {{"an append cut off before its count", 4}, {"a bulk append cut off with the count at 0", 0}};
    const std::string original = bytes(dbf);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        TempFolder::writeAll(dbf, original);
        setCount(k.count);
        const TableCheckReport report = checkTable(dbf);
        EXPECT_EQ(report.recordsPastCount, 6 - k.count);
        EXPECT_TRUE(report.damaged());
        {
            auto c = Cursor::open(dbf, OpenMode::Exclusive);
            EXPECT_EQ(c->table().recordCount(), k.count);
            c->reindex();
            EXPECT_EQ(c->table().recordCount(), 6u);
            EXPECT_TRUE(c->checkIndexes().empty());
            c->setOrder("KODE");
            EXPECT_TRUE(c->seek(Value::chars("K6")));
            EXPECT_EQ(c->table().memo(c->record(), 4), std::string(240, 'g'));
        }
        EXPECT_FALSE(checkTable(dbf).damaged());
        EXPECT_EQ(bytes(dbf).size(), original.size());
    }
}

} // namespace
} // namespace xb

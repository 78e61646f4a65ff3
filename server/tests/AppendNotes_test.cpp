// The server's notes of appends made by request id: kept across a restart
// (a new reader of the same file), bounded in number and in age, and
// readable after damage.
#include "AppendNotes.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using zv::server::AppendNotes;

std::string idOf(int i)
{
    return "id-" + std::to_string(100000 + i);
}

AppendNotes::Note noteOf(uint32_t recno)
{
    AppendNotes::Note n;
    n.table = AppendNotes::hash("/data/DEMO/NMKADR.DBF");
    n.recno = recno;
    n.recordHash = AppendNotes::hash("record " + std::to_string(recno));
    n.requestHash = AppendNotes::hash("request " + std::to_string(recno));
    return n;
}

size_t linesOf(const std::string& file)
{
    std::ifstream in(file);
    size_t n = 0;
    for (std::string line; std::getline(in, line);) ++n;
    return n;
}

TEST(AppendNotes, NotesOutliveTheServerAndTheNewestAreKeptWhenTheFileIsBounded)
{
    QTemporaryDir dir;
    const std::string file = dir.filePath(QStringLiteral("state/appends")).toStdString();
    {
        AppendNotes notes(file, 10);
        for (int i = 1; i <= 35; ++i) ASSERT_TRUE(notes.note(idOf(i), noteOf(uint32_t(i))));
        // Forgotten: its append did not happen.
        notes.forget(idOf(35));
        EXPECT_FALSE(notes.find(idOf(35)));
        // Changed values written over the record: the note follows them.
        AppendNotes::Note changed = noteOf(34);
        changed.recordHash = AppendNotes::hash("changed");
        changed.earlierRecordHash = noteOf(34).recordHash;
        changed.earlierRequestHash = noteOf(34).requestHash;
        notes.note(idOf(34), changed);
        EXPECT_LE(linesOf(file), 21u);
    }
    AppendNotes again(file, 10);
    EXPECT_LE(again.size(), 10u);
    EXPECT_FALSE(again.find(idOf(1))) << "the oldest went";
    EXPECT_FALSE(again.find(idOf(35)));
    for (int i = 25; i <= 33; ++i) {
        SCOPED_TRACE(i);
        const auto n = again.find(idOf(i));
        ASSERT_TRUE(n);
        EXPECT_EQ(n->recno, uint32_t(i));
        EXPECT_EQ(n->table, noteOf(uint32_t(i)).table);
        EXPECT_EQ(n->recordHash, noteOf(uint32_t(i)).recordHash);
        EXPECT_EQ(n->requestHash, noteOf(uint32_t(i)).requestHash);
        EXPECT_TRUE(n->earlierRecordHash.empty());
    }
    const auto changed = again.find(idOf(34));
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->recordHash, AppendNotes::hash("changed"));
    EXPECT_EQ(changed->earlierRecordHash, noteOf(34).recordHash);
    EXPECT_EQ(changed->earlierRequestHash, noteOf(34).requestHash);
}

TEST(AppendNotes, OldLinesAndDamagedOnesAreLeftOut)
{
    QTemporaryDir dir;
    const std::string file = dir.filePath(QStringLiteral("appends")).toStdString();
    {
        AppendNotes notes(file);
        notes.note(idOf(1), noteOf(1));
    }
    const std::string hash(32, 'a');
    {
        std::ofstream out(file, std::ios::app);
        // Two days old.
        out << "A " << std::string(16, 'b') << " " << hash << " 5 " << hash << " " << hash << " 1000 - -\n";
        // Record number too large, id too short, a hash of the wrong size.
        out << "A " << std::string(16, 'c') << " " << hash << " 99999999999 " << hash << " " << hash << " 2000000000 - -\n";
        out << "A 0a " << hash << " 5 " << hash << " " << hash << " 2000000000 - -\n";
        out << "A " << std::string(16, 'd') << " " << hash << " 5 " << hash << "ff " << hash << " 2000000000 - -\n";
        // A torn line at the end.
        out << "A " << std::string(16, 'e') << " " << hash << " 5 " << hash;
    }
    AppendNotes notes(file);
    EXPECT_EQ(notes.size(), 1u);
    EXPECT_TRUE(notes.find(idOf(1)));
    // The file was written anew: a note added now begins its own line.
    notes.note(idOf(2), noteOf(2));
    AppendNotes again(file);
    EXPECT_EQ(again.size(), 2u);
    EXPECT_TRUE(again.find(idOf(2)));
    EXPECT_EQ(linesOf(file), 2u);
}

} // namespace

// Every file the server opens for a station lies in the database folder: a
// table, memo, index or journal file that is a link out of it is refused
// however the table is named, and the file it points at is neither sent nor
// changed; a folder reached through a link is no database. What a station
// is told names the table, never the server's folders.
#include "FileBytes.h"
#include "testsupport/ServerFixture.h"

#include "remote/Connection.h"
#include "sql/Connection.h"
#include "sql/Error.h"
#include "xbase/Error.h"
#include "xbase/Table.h"
#include "xbase/TableCursor.h"

#include "textfold/testing/BindUp.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace {

namespace fs = std::filesystem;
using zv::test::TestServer;

// The outside files, their bytes and times as they were.
struct Untouched {
    std::map<fs::path, std::pair<std::string, fs::file_time_type>> files;
    void remember(const fs::path& file) { files[file] = {zv::test::fileBytes(file), fs::last_write_time(file)}; }
    void expectSame() const
    {
        for (const auto& [file, was] : files) {
            SCOPED_TRACE(file.string());
            EXPECT_EQ(zv::test::fileBytes(file), was.first);
            EXPECT_EQ(fs::last_write_time(file), was.second);
        }
    }
};

class ServerConfine : public ::testing::Test {
protected:
    void SetUp() override
    {
        zv::testing::bindUpThroughRegistration();
        ASSERT_TRUE(server.ok());
        ASSERT_TRUE(elsewhere.isValid());
        data = server.dataFolder().toStdString();
        outside = elsewhere.path().toStdString();
    }
    // A copy of the addressees (a table with memo and index) under `name`,
    // the file of extension `linked` a link to a copy outside the database.
    void copyWithLink(const std::string& name, const std::string& linked, const std::string& linkName)
    {
        for (const char* ext : {".DBF", ".FPT", ".CDX"}) {
            const fs::path from = data / (std::string("NMKADR") + ext);
            if (ext == linked) {
                const fs::path target = outside / (name + ext);
                fs::copy_file(from, target);
                fs::create_symlink(target, data / linkName);
                untouched.remember(target);
            } else {
                fs::copy_file(from, data / (name + ext));
            }
        }
    }

    TestServer server;
    QTemporaryDir elsewhere;
    fs::path data, outside;
    Untouched untouched;
};

// Opens the table through the server and appends to it: refused at one of
// the two, with a text that names no folder of the server.
void expectRefused(zv::remote::Connection& connection, const std::string& database, const std::string& table,
                   const std::string& root)
{
    SCOPED_TRACE(database + " " + table);
    try {
        auto cursor = connection.open(database, table, xb::OpenMode::Shared, false);
        xb::Record rec = cursor->blank();
        cursor->append(rec);
        ADD_FAILURE() << "served";
    } catch (const xb::Error& e) {
        EXPECT_EQ(std::string(e.what()).find(root), std::string::npos) << e.what();
    }
}

TEST_F(ServerConfine, AFileOfAnyKindThatLinksOutOfTheDatabaseIsRefusedHoweverTheTableIsNamed)
{
    // The table itself (upper and lower case names), its memo file, its
    // index and its index's journal.
    fs::copy_file(data / "NMK52.DBF", outside / "SECRET.DBF");
    fs::create_symlink(outside / "SECRET.DBF", data / "SECRET.DBF");
    untouched.remember(outside / "SECRET.DBF");
    fs::copy_file(data / "NMK52.DBF", outside / "lower.dbf");
    fs::create_symlink(outside / "lower.dbf", data / "lower.dbf");
    untouched.remember(outside / "lower.dbf");
    copyWithLink("MEMOUT", ".FPT", "MEMOUT.FPT");
    copyWithLink("MEMOLOW", ".FPT", "memolow.fpt");
    copyWithLink("CDXUT", ".CDX", "CDXUT.CDX");
    copyWithLink("CDXLOW", ".CDX", "Cdxlow.cdx");
    for (const char* ext : {".DBF", ".FPT", ".CDX"}) fs::copy_file(data / (std::string("NMKADR") + ext), data / (std::string("ZIXUT") + ext));
    std::ofstream(outside / "passord.txt") << "root:hemmelig\nadmin:hemmelig\n";
    fs::create_symlink(outside / "passord.txt", data / "ZIXUT.ZIX");
    untouched.remember(outside / "passord.txt");

    auto connection = server.connect();
    const std::string root = server.root().toStdString();
    const char* const names[] = {"SECRET", "secret", "Secret.Dbf", "SECRET.DBF", "lower", "LOWER.DBF",
                                 "MEMOUT", "memout.dbf", "MemoLow", "MEMOLOW.DBF", "CDXUT", "cdxut.DBF",
                                 "CDXLOW", "cdxlow", "ZIXUT", "zixut.dbf"};
    for (const char* name : names) expectRefused(*connection, "DEMO", name, root);
    // Through the bundled open as well.
    for (const auto& opened : connection->openAll({{"DEMO", "memout", xb::OpenMode::Shared, false, {}},
                                                  {"DEMO", "Secret", xb::OpenMode::Shared, true, {}}}))
        EXPECT_FALSE(opened.cursor) << "served";
    untouched.expectSame();
    // The statements of the SQL provider refuse them too.
    zv::sql::ServedRun run;
    for (const char* statement : {"SELECT * FROM memout", "SELECT * FROM secret", "SELECT * FROM cdxut"}) {
        SCOPED_TRACE(statement);
        run.statement = statement;
        EXPECT_THROW(connection->runStatement("DEMO", run, [] { return true; }), zv::sql::Error);
    }
    untouched.expectSame();
    // A table whose files all lie in the database is served as before.
    auto addressees = connection->open("DEMO", "nmkadr", xb::OpenMode::Shared, true);
    EXPECT_EQ(addressees->recordCount(), 105u);
}

TEST_F(ServerConfine, AFolderReachedThroughALinkIsNoDatabaseEvenWhenItLeadsIntoTheRoot)
{
    const fs::path root = server.root().toStdString();
    fs::create_directory_symlink(data, root / "SPEIL");
    fs::create_directory(root / "EKTE");
    fs::create_directory_symlink(data, root / "EKTE" / "INNE");
    auto connection = server.connect();
    for (const char* database : {"SPEIL", "speil", "EKTE/INNE", "SPEIL/."}) {
        SCOPED_TRACE(database);
        EXPECT_THROW(connection->open(database, "NMK52", xb::OpenMode::Shared, true), xb::Error);
        zv::sql::ServedRun run;
        run.statement = "SELECT * FROM nmk52";
        EXPECT_THROW(connection->runStatement(database, run, [] { return true; }), zv::sql::Error);
    }
    EXPECT_EQ(connection->databases(), std::vector<std::string>{"DEMO"});
    EXPECT_NO_THROW(connection->open("demo", "nmk52", xb::OpenMode::Shared, true));
}

TEST_F(ServerConfine, AFailureToldToAStationNamesTheTableNotTheServersFolders)
{
    // A damaged table: its header names a record length its fields do not make.
    fs::copy_file(data / "NMK52.DBF", data / "SKADET.DBF");
    {
        std::fstream f(data / "SKADET.DBF", std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(10);
        f.put('\x01').put('\x00');
    }
    auto connection = server.connect();
    try {
        connection->open("DEMO", "SKADET", xb::OpenMode::Shared, true);
        ADD_FAILURE() << "opened";
    } catch (const xb::Error& e) {
        const std::string said = e.what();
        EXPECT_EQ(said.find(server.root().toStdString()), std::string::npos) << said;
        EXPECT_NE(said.find("SKADET.DBF"), std::string::npos) << said;
    }
}

} // namespace

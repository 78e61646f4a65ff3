/*
 * Checks parseConnectionString against the strings the program and its libraries build. The folder
 * comes out with forward slashes and no trailing separator, and a container file named after a
 * backslash is split off. Keys match whatever their case or surrounding blanks, and quoted values
 * keep semicolons and doubled quotes. Each malformed or unsupported string listed throws Error.
 */
#include "sql/ConnectionString.h"
#include "sql/Error.h"

#include <gtest/gtest.h>

namespace zv::sql {
namespace {

// The string the program builds at start-up, with the data folder in front.
std::string programString(const std::string& dataPath)
{
    // Data Source joins the folder and the container with a backslash even when the folder is
    // written with slashes, and the parser has to split that back apart.
    return "Provider=VFPOLEDB.1;Data Source=" + dataPath + "\\" + "zor.dbc;Mode=Share Deny None;Extended Properties=\"\";" +
           "User ID=\"\";Password=\"\";Mask Password=False;Cache Authentication=False;" +
           "Encrypt Password=False;Collating Sequence=MACHINE;DSN=\"\";Deleted=True;" +
           "ENGINEBEHAVIOR=90;TABLEVALIDATE=0;REFRESH=5;REPROCESS=5";
}

struct Good {
    std::string text;
    std::string folder;
    std::string container;
    bool hideDeleted;
};

TEST(ConnectionString, ReadsTheFormsTheProgramAndTheLibrariesWrite)
{
    // Each case gives the text, then the folder, container and hideDeleted it must yield.
    // Collation is expected to be MACHINE in every case, including strings that never name it.
    const Good cases[] = {
        {programString("/data/miljo"), "/data/miljo", "zor.dbc", true},
        {programString("/data/miljo/"), "/data/miljo", "zor.dbc", true},
        {programString("C:\\Data\\Miljø"), "C:/Data/Miljø", "zor.dbc", true},
        // the report library: the folder with a trailing backslash + "ZOR.DBC"
        {"Provider=VFPOLEDB.1;Data Source=/srv/d\\ZOR.DBC;Mode=Share Deny None;Collating Sequence=MACHINE", "/srv/d",
         "ZOR.DBC", true},
        // the reply-letter library: the folder itself, free tables
        {"Provider=VFPOLEDB.1;Data Source=/srv/d;Mode=Share Deny None;Extended Properties=\"\";User ID=\"\"", "/srv/d", "",
         true},
        {"provider = vfpoledb.1 ; data source = /srv/d/ ; deleted = false", "/srv/d", "", false},
        {"Provider=VFPOLEDB.1;Data Source=\"/srv/a;b\";", "/srv/a;b", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const ConnectionSettings s = parseConnectionString(c.text);
        EXPECT_EQ(s.folder, c.folder);
        EXPECT_EQ(s.container, c.container);
        EXPECT_EQ(s.hideDeleted, c.hideDeleted);
        EXPECT_EQ(s.collation, "MACHINE");
    }
}

TEST(ConnectionString, KeepsEveryValueAndReadsQuotedEmptyValues)
{
    const ConnectionSettings s = parseConnectionString(programString("/d"));
    // Keys are stored upper-cased, and a value written as "" is stored empty, without its quotes.
    EXPECT_EQ(s.values.at("EXTENDED PROPERTIES"), "");
    EXPECT_EQ(s.values.at("USER ID"), "");
    EXPECT_EQ(s.values.at("MODE"), "Share Deny None");
    EXPECT_EQ(s.values.at("ENGINEBEHAVIOR"), "90");
    EXPECT_EQ(s.values.at("REPROCESS"), "5");
    // Inside a quoted value a doubled quote stands for one quote, so "a""b" reads as a"b.
    EXPECT_EQ(parseConnectionString("Provider=VFPOLEDB.1;Data Source=/d;X=\"a\"\"b\"").values.at("X"), "a\"b");
}

TEST(ConnectionString, RefusesWhatItCannotServe)
{
    // Each entry must throw Error, from a foreign provider or a wrong collation down to an
    // unclosed quote, a stray word or an empty string.
    const char* bad[] = {
        "Provider=SQLOLEDB;Data Source=/d",                               // another provider
        "Provider=VFPOLEDB.1",                                             // no data source
        "Provider=VFPOLEDB.1;Data Source=/d;Collating Sequence=GENERAL",  // another collation
        "Provider=VFPOLEDB.1;Data Source=/d;Deleted=Maybe",
        "Provider=VFPOLEDB.1;Data Source=\"/d",                            // quote not closed
        "Provider=VFPOLEDB.1;Data Source=\"/d\"x",
        "Provider=VFPOLEDB.1;garbage;Data Source=/d",
        "",
    };
    for (const char* b : bad) {
        SCOPED_TRACE(b);
        EXPECT_THROW(parseConnectionString(b), Error);
    }
}

} // namespace
} // namespace zv::sql

/*
 * Tests IniFile, which reads and writes Windows-style ini files. Section and key names match
 * without regard to case, the first of duplicate keys or sections wins, quotes are stripped from
 * values, and lines before any section are ignored. A write changes only the touched line or
 * inserts a new one, keeping the file's line endings, encoding, byte order mark and every other
 * line as they were; a new file is written as UTF-8 with LF endings. The tests also cover typed
 * values, deletion, refused names, case-insensitive file lookup and owner-only files.
 */
#include "sys/IniFile.h"

#include "sys/testing/PrivateEnvironment.h"

#include <QFileInfo>

using zv::sys::IniFile;
using zv::sys::test::readAll;
using zv::sys::test::writeAll;

namespace {

class IniFileTest : public zv::sys::test::PrivateEnvironment {
protected:
    // Defaults to a lower-case file name so that the case test can create an upper-case file
    // beside it.
    QString file(const QString& name = "ekovdata.ini") const { return path(name); }
};

// A file as a Windows program leaves it: CRLF, Windows-1252, comments,
// blanks around "=", quotes, duplicates and lines outside any section.
const QByteArray kWindowsFile = "orphan=outside\r\n"
                                "; kommentar\r\n"
                                "[Data]\r\n"
                                "DataPath = F:\\ZOR\\DATA \r\n"
                                "DataPath=second wins not\r\n"
                                "\r\n"
                                "[STASJON]\r\n"
                                "PC-KONTOR=b\r\n"
                                "Navn=\"  sitert  \"\r\n"
                                "Enkel='x'\r\n"
                                "Halv=\"x\r\n"
                                "Tom=\r\n"
                                "Sted=Bl\xE5" "b\xE6rdalen\r\n"
                                "[data]\r\n"
                                "DataPath=duplicate section\r\n";

} // namespace

TEST_F(IniFileTest, ReadsWindowsFilesAsWindowsDoes)
{
    ASSERT_TRUE(writeAll(file(), kWindowsFile));
    const IniFile ini(file());
    // Values are trimmed outside quotes, but blanks inside matching double or single quotes stay,
    // and an unmatched quote is kept as text. Sted is stored as single-byte Windows-1252 and must
    // decode to the same text as the UTF-8 literal. Orphan lies before any section, so even an
    // empty section name cannot reach it.
    const struct {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"Data", "DataPath", "F:\\ZOR\\DATA"},
        {"DATA", "datapath", "F:\\ZOR\\DATA"},
        {"stasjon", "pc-kontor", "b"},
        {"STASJON", "Navn", "  sitert  "},
        {"STASJON", "Enkel", "x"},
        {"STASJON", "Halv", "\"x"},
        {"STASJON", "Tom", ""},
        {"STASJON", "Sted", "Blåbærdalen"},
        {"STASJON", "Mangler", "standard"},
        {"Ingen", "DataPath", "standard"},
        {"", "orphan", "standard"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ini.readString(c.section, c.key, "standard"), QString::fromUtf8(c.value)) << c.section << "/" << c.key;
    // An empty value still counts as existing.
    EXPECT_TRUE(ini.valueExists("STASJON", "Tom"));
    EXPECT_FALSE(ini.valueExists("STASJON", "Mangler"));
    // Listings keep the first spelling in file order, and the duplicate [data] section adds no
    // entry.
    EXPECT_EQ(ini.sections(), QStringList({"Data", "STASJON"}));
    EXPECT_EQ(ini.keys("stasjon"), QStringList({"PC-KONTOR", "Navn", "Enkel", "Halv", "Tom", "Sted"}));
}

TEST_F(IniFileTest, WritingKeepsTheRestOfTheFileAndItsForm)
{
    ASSERT_TRUE(writeAll(file(), kWindowsFile));
    IniFile ini(file());
    ASSERT_TRUE(ini.writeString("stasjon", "pc-kontor", "c"));
    ASSERT_TRUE(ini.writeString("STASJON", "PC-LAB", "Ø"));
    // Only the PC-KONTOR line changes, and it keeps its spelling even though it was written in
    // lower case. PC-LAB goes after the last key of the first STASJON section, ends in CRLF and is
    // encoded in the file's single-byte encoding, since the file is not UTF-8.
    QByteArray expected = kWindowsFile;
    expected.replace("PC-KONTOR=b", "PC-KONTOR=c");
    expected.replace("rdalen\r\n", "rdalen\r\nPC-LAB=\xD8\r\n");
    EXPECT_EQ(readAll(file()), expected);
}

TEST_F(IniFileTest, NewFileIsUtf8WithSectionsInWritingOrder)
{
    IniFile ini(file());
    ASSERT_TRUE(ini.writeString("Data", "DataPath", "/srv/zor/data"));
    ASSERT_TRUE(ini.writeString("STASJON", "KONTOR", "a"));
    ASSERT_TRUE(ini.writeString("Data", "Kommune", "Bodø"));
    // Sections appear in the order they were first written, a later key joins its own section's
    // block, a blank line separates sections, and non-ASCII text is stored as UTF-8 bytes.
    EXPECT_EQ(readAll(file()), QByteArray("[Data]\nDataPath=/srv/zor/data\nKommune=Bod\xC3\xB8\n\n[STASJON]\nKONTOR=a\n"));
}

TEST_F(IniFileTest, NewKeyGoesBeforeTheBlankLinesThatEndItsSection)
{
    ASSERT_TRUE(writeAll(file(), "[A]\nx=1\n\n\n[B]\ny=2\n"));
    IniFile ini(file());
    ASSERT_TRUE(ini.writeString("a", "z", "3"));
    // The new key follows the section's last key, so the two blank lines stay between A and B.
    EXPECT_EQ(readAll(file()), QByteArray("[A]\nx=1\nz=3\n\n\n[B]\ny=2\n"));
}

TEST_F(IniFileTest, Utf8ByteOrderMarkIsKept)
{
    ASSERT_TRUE(writeAll(file(), "\xEF\xBB\xBF[Faktura]\nNavn=Miljøretta\n"));
    IniFile ini(file());
    EXPECT_EQ(ini.readString("Faktura", "Navn"), "Miljøretta");
    // Integer writes take the same path: the mark stays at the start and the new line is written
    // in UTF-8.
    ASSERT_TRUE(ini.writeInteger("Faktura", "Forfall", 30));
    EXPECT_EQ(readAll(file()), QByteArray("\xEF\xBB\xBF[Faktura]\nNavn=Milj\xC3\xB8retta\nForfall=30\n"));
}

TEST_F(IniFileTest, IntegersAndBooleans)
{
    ASSERT_TRUE(writeAll(file(), "[Faktura]\nMVA=25\nMVA2= 7 \nHex=$1F\nHex2=0x10\nKomma=25,5\nTom=\n"
                                 "Neg=-3\nSann=true\nJa=J\nNei=n\nNull=0\nTall=2\nTekst=kanskje\n"));
    const IniFile ini(file());
    const struct {
        const char* key;
        int integer;
        bool boolean;
    } cases[] = {
        // default for both reads: integer 99, boolean true
        {"MVA", 25, true},  {"MVA2", 7, true},  {"Hex", 31, true},    {"Hex2", 16, true},
        {"Komma", 99, true}, {"Tom", 99, true},  {"Neg", -3, true},    {"Sann", 99, true},
        {"Ja", 99, true},    {"Nei", 99, false}, {"Null", 0, false},   {"Tall", 2, true},
        {"Tekst", 99, true}, {"Mangler", 99, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ini.readInteger("Faktura", c.key, 99), c.integer) << c.key;
        EXPECT_EQ(ini.readBool("Faktura", c.key, true), c.boolean) << c.key;
    }
    EXPECT_FALSE(ini.readBool("Faktura", "Tekst", false));
}

TEST_F(IniFileTest, TypedWritesReadBack)
{
    IniFile ini(file());
    // Booleans are stored as 1 and 0, and key lookup ignores case, including non-ASCII letters
    // such as å.
    ASSERT_TRUE(ini.writeBool("S", "På", true));
    ASSERT_TRUE(ini.writeBool("S", "Av", false));
    ASSERT_TRUE(ini.writeInteger("S", "Tall", -12));
    EXPECT_EQ(ini.readString("S", "På"), "1");
    EXPECT_EQ(ini.readString("S", "Av"), "0");
    EXPECT_TRUE(ini.readBool("S", "på", false));
    EXPECT_FALSE(ini.readBool("S", "AV", true));
    EXPECT_EQ(ini.readInteger("s", "tall", 0), -12);
}

TEST_F(IniFileTest, DeleteKeyAndEraseSection)
{
    ASSERT_TRUE(writeAll(file(), "[A]\nx=1\ny=2\n\n[B]\nz=3\n[C]\nw=4\n"));
    IniFile ini(file());
    // Deleting a missing key or section still reports success.
    EXPECT_TRUE(ini.deleteKey("a", "X"));
    EXPECT_TRUE(ini.deleteKey("A", "missing"));
    EXPECT_TRUE(ini.eraseSection("b"));
    EXPECT_TRUE(ini.eraseSection("missing"));
    // Erasing B removes its header and its keys, while the blank line that ended A stays and now
    // sits before [C].
    EXPECT_EQ(readAll(file()), QByteArray("[A]\ny=2\n\n[C]\nw=4\n"));
    EXPECT_FALSE(ini.sectionExists("B"));
    EXPECT_TRUE(ini.sectionExists("c"));
}

TEST_F(IniFileTest, NamesThatCannotBeStoredAreRefused)
{
    IniFile ini(file());
    // Each case has an empty name, a character that ends a section header or splits a key from its
    // value, a line break, or a leading [ or ; that would read back as a header or a comment.
    const struct {
        const char* section;
        const char* key;
    } cases[] = {
        {"", "k"}, {"S", ""}, {"S", "a=b"}, {"S]", "k"}, {"S", "a\nb"}, {"S\r", "k"}, {"S", "[k"}, {"S", ";k"},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(ini.writeString(c.section, c.key, "v")) << c.section << "/" << c.key;
    // Refused writes leave no file behind.
    EXPECT_FALSE(QFileInfo::exists(file()));
}

TEST_F(IniFileTest, LineBreaksInValuesBecomeBlanks)
{
    IniFile ini(file());
    // CRLF, a lone CR and a lone LF each become one blank, so a value cannot spill into new lines
    // or sections.
    ASSERT_TRUE(ini.writeString("S", "k", "en\r\nto\rtre\nfire"));
    EXPECT_EQ(ini.readString("S", "k"), "en to tre fire");
    EXPECT_EQ(ini.sections(), QStringList{"S"});
}

TEST_F(IniFileTest, FileNameIsFoundWithoutRegardToCase)
{
    ASSERT_TRUE(writeAll(file("EKOVDATA.INI"), "[Data]\nDataPath=/data\n"));
    // Opened under the lower-case name, the upper-case file on disk is used for both reading and
    // writing, and no second file appears.
    IniFile ini(file("ekovdata.ini"));
    EXPECT_EQ(ini.readString("Data", "DataPath"), "/data");
    ASSERT_TRUE(ini.writeString("STASJON", "PC1", "a"));
    EXPECT_FALSE(QFileInfo::exists(file("ekovdata.ini")));
    EXPECT_TRUE(readAll(file("EKOVDATA.INI")).contains("PC1=a"));
}

TEST_F(IniFileTest, SeparateObjectsSeeEachOthersWrites)
{
    // Two objects on one file: each one's reads see the other's writes.
    IniFile first(file());
    IniFile second(file());
    ASSERT_TRUE(first.writeString("STASJON", "PC1", "a"));
    ASSERT_TRUE(second.writeString("STASJON", "PC2", "b"));
    EXPECT_EQ(first.readString("STASJON", "PC2"), "b");
    EXPECT_EQ(second.readString("STASJON", "PC1"), "a");
}

TEST_F(IniFileTest, UnwritablePlaceGivesFalseAndMissingFileReadsDefaults)
{
    ASSERT_TRUE(writeAll(file("fil"), "x"));
    // The parent path is a file, so the ini can neither exist nor be created: reads give defaults,
    // writes return false and listings are empty.
    IniFile ini(file("fil/under.ini"));
    EXPECT_EQ(ini.readString("S", "k", "d"), "d");
    EXPECT_FALSE(ini.writeString("S", "k", "v"));
    EXPECT_TRUE(ini.sections().isEmpty());
}

TEST_F(IniFileTest, PrivateFilesAreReadableByTheOwnerOnly)
{
    ASSERT_TRUE(writeAll(file(), "[S]\na=1\n"));
    ASSERT_TRUE(QFile::setPermissions(file(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                  | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    IniFile ini(file());
    // With setPrivate, the next write narrows a group- and world-readable file to 0600 and keeps
    // its existing keys.
    ini.setPrivate(true);
    ASSERT_TRUE(ini.writeString("S", "b", "2"));
    EXPECT_EQ(zv::sys::test::permissionBits(file()), 0600);
    EXPECT_EQ(ini.readString("S", "a"), "1");
}

/*
 * Tests Registry, which stores registry-style keys as ini files under a registry folder inside the
 * config folder. The leading parts of a key path name one ini file, as the first table shows;
 * deeper key parts and the section argument join into one section path, so a value can be reached
 * however that path is split. Names match without regard to case, files are owner-only, missing or
 * mistyped values read as defaults, and deleting a key removes its sections or whole files.
 */
#include "sys/Registry.h"

#include "sys/testing/PrivateEnvironment.h"

#include <QCoreApplication>
#include <QFileInfo>

using zv::sys::Registry;
using zv::sys::test::permissionBits;

namespace {

class RegistryTest : public zv::sys::test::PrivateEnvironment {
protected:
    // The expected registry folder, derived from the fixture's config path.
    QString root() const { return path("config") + "/Vorlix/registry"; }
};

} // namespace

TEST_F(RegistryTest, EachProductKeyIsOneFile)
{
    // A key deeper than the product key shares that key's file (MainForm lands in the same ini), a
    // HKEY_CURRENT_USER prefix and a trailing backslash are dropped, and a key with only two parts
    // becomes a file directly under Software.
    const struct {
        const char* key;
        const char* section;
        const char* file;
    } cases[] = {
        {"Software\\Vorlix\\Zorvo", "Settings\\Server", "Software/Vorlix/Zorvo.ini"},
        {"Software\\Vorlix\\Zorvo\\MainForm", "MainForm", "Software/Vorlix/Zorvo.ini"},
        {"Software\\Vorlix\\email", "", "Software/Vorlix/email.ini"},
        {"Software\\VB and VBA Program Settings\\Vorlix", "Word", "Software/VB and VBA Program Settings/Vorlix.ini"},
        {"Software\\Vorlix PDF", "", "Software/Vorlix PDF.ini"},
        {"HKEY_CURRENT_USER\\Software\\Vorlix\\Tavle\\", "", "Software/Vorlix/Tavle.ini"},
    };
    for (const auto& c : cases) {
        Registry key(c.key);
        ASSERT_TRUE(key.writeString(c.section, "Verdi", "x")) << c.key;
        EXPECT_TRUE(QFileInfo(root() + u'/' + QString::fromLatin1(c.file)).isFile()) << c.key;
        // Each file is created with mode 0600.
        EXPECT_EQ(permissionBits(root() + u'/' + QString::fromLatin1(c.file)), 0600) << c.key;
    }
}

TEST_F(RegistryTest, SectionAndKeyPathAreOneNamespace)
{
    Registry program("Software\\Vorlix\\Zorvo");
    // A value written under the section MainForm\MainForm is read back through three splits of the
    // same path, with forward slashes as well as backslashes.
    ASSERT_TRUE(program.writeInteger("MainForm\\MainForm", "Top", 120));
    EXPECT_EQ(Registry("Software\\Vorlix\\Zorvo\\MainForm").readInteger("MainForm", "Top", 0), 120);
    EXPECT_EQ(Registry("Software\\Vorlix\\Zorvo\\MainForm\\MainForm").readInteger("", "Top", 0), 120);
    EXPECT_EQ(Registry("Software/Vorlix/Zorvo").readInteger("MainForm/MainForm", "Top", 0), 120);
}

TEST_F(RegistryTest, NamesAreFoundWithoutRegardToCase)
{
    Registry program("Software\\Vorlix\\Zorvo");
    ASSERT_TRUE(program.writeString("Settings\\Server", "Address", "server1"));
    // Key, section and value names all match without regard to case. A second write in another
    // case updates the existing entry, and listings keep the first spelling.
    EXPECT_EQ(Registry("SOFTWARE\\vorlix\\ZORVO").readString("settings\\SERVER", "address"), "server1");
    ASSERT_TRUE(program.writeString("SETTINGS\\server", "ADDRESS", "server2"));
    EXPECT_EQ(program.readString("Settings\\Server", "Address"), "server2");
    EXPECT_EQ(program.valueNames("Settings\\Server"), QStringList{"Address"});
    EXPECT_EQ(program.subKeys("Settings"), QStringList{"Server"});
    EXPECT_EQ(Registry("Software\\Vorlix").subKeys(), QStringList{"Zorvo"});
}

TEST_F(RegistryTest, ReadsGiveDefaultsWhenMissingOrMistyped)
{
    Registry program("Software\\Vorlix\\Zorvo");
    ASSERT_TRUE(program.writeString("Settings\\Server", "Port", "femtusen"));
    ASSERT_TRUE(program.writeString("Settings\\Server", "Active", "kanskje"));
    // Each lookup misses for a different reason and must give the default 5000; the section of the
    // parent key does not see the sub-key's Port.
    const struct {
        const char* section;
        const char* name;
    } missing[] = {
        {"Settings\\Server", "Port"},       // not a number
        {"Settings\\Server", "User"},       // no such value
        {"Settings\\Ingen", "Port"},        // no such sub-key
        {"", "Port"},                       // value of a parent key
    };
    for (const auto& m : missing)
        EXPECT_EQ(program.readInteger(m.section, m.name, 5000), 5000) << m.section << "/" << m.name;
    // Text that is not a boolean returns whichever default is given.
    EXPECT_FALSE(program.readBool("Settings\\Server", "Active", false));
    EXPECT_TRUE(program.readBool("Settings\\Server", "Active", true));
    EXPECT_EQ(program.readString("Settings\\Server", "User", "ingen"), "ingen");
    EXPECT_EQ(Registry("Software\\Vorlix\\Annet").readString("", "x", "d"), "d");
    // Reading from a key whose file is missing does not create the file.
    EXPECT_FALSE(QFileInfo::exists(root() + "/Software/Vorlix/Annet.ini"));
}

TEST_F(RegistryTest, TypedValuesRoundTrip)
{
    Registry program("Software\\Vorlix\\Zorvo");
    ASSERT_TRUE(program.writeBool("Settings\\Server", "Active", true));
    ASSERT_TRUE(program.writeInteger("Settings\\Server", "Port", 5001));
    ASSERT_TRUE(program.writeBool("MainForm\\MainForm", "Maxim", false));
    ASSERT_TRUE(program.writeInteger("MainForm\\MainForm", "Left", -8));
    EXPECT_TRUE(program.readBool("Settings\\Server", "Active", false));
    // Booleans are stored as the string 1.
    EXPECT_EQ(program.readString("Settings\\Server", "Active"), "1");
    EXPECT_EQ(program.readInteger("Settings\\Server", "Port", 0), 5001);
    EXPECT_FALSE(program.readBool("MainForm\\MainForm", "Maxim", true));
    EXPECT_EQ(program.readInteger("MainForm\\MainForm", "Left", 0), -8);
}

TEST_F(RegistryTest, StringsRoundTripWhateverTheyHold)
{
    // The values hold characters that ini or settings syntax could read as markup: quotes,
    // separators, brackets, line breaks, percent escapes and a @Variant prefix. Each must read
    // back unchanged through a fresh object.
    const char* values[] = {
        "", "Blåbær, syltetøy", "a=b;c#d", "  blanke  ", "\"sitert\"", "C:\\pelnis\\", "1,2,3", "@Variant(x)",
        "linje1\nlinje2", "%20", "[General]",
    };
    Registry pdf("Software\\Vorlix PDF");
    for (const char* v : values) {
        const QString value = QString::fromUtf8(v);
        ASSERT_TRUE(pdf.writeString("", "OutputFile", value)) << v;
        EXPECT_EQ(Registry("Software\\Vorlix PDF").readString("", "OutputFile", "d"), value) << v;
    }
}

TEST_F(RegistryTest, ValueNamesWithKeySeparatorsAreRefused)
{
    Registry program("Software\\Vorlix\\Zorvo");
    // A slash or a backslash in a value name would read as a key separator, and a blank name is
    // refused too; no refused write creates the key.
    EXPECT_FALSE(program.writeString("Dev", "a/b", "x"));
    EXPECT_FALSE(program.writeString("Dev", "a\\b", "x"));
    EXPECT_FALSE(program.writeString("Dev", " ", "x"));
    EXPECT_EQ(program.readString("Dev", "a/b", "d"), "d");
    EXPECT_FALSE(program.keyExists("Dev"));
}

TEST_F(RegistryTest, DeleteValue)
{
    Registry program("Software\\Vorlix\\Zorvo");
    ASSERT_TRUE(program.writeString("Intranet", "MyAddr", "a@b.no"));
    ASSERT_TRUE(program.writeString("Intranet", "Other", "x"));
    EXPECT_TRUE(program.valueExists("intranet", "myaddr"));
    // deleteValue ignores case and leaves sibling values alone. Deleting a missing value, or a
    // value in a missing key, still returns true.
    EXPECT_TRUE(program.deleteValue("INTRANET", "MYADDR"));
    EXPECT_FALSE(program.valueExists("Intranet", "MyAddr"));
    EXPECT_TRUE(program.valueExists("Intranet", "Other"));
    EXPECT_TRUE(program.deleteValue("Intranet", "MyAddr"));
    EXPECT_TRUE(program.deleteValue("Ingen", "MyAddr"));
}

TEST_F(RegistryTest, DeleteKeyTakesEverythingBelowIt)
{
    Registry program("Software\\Vorlix\\Zorvo");
    ASSERT_TRUE(program.writeString("Settings\\Server", "Address", "s"));
    ASSERT_TRUE(program.writeString("Settings\\Data", "Local", "/l"));
    ASSERT_TRUE(program.writeString("Settings", "Top", "t"));
    ASSERT_TRUE(program.writeString("Intranet", "MyAddr", "a@b.no"));

    // Deleting a key takes its sub-keys with it: Settings goes along with Data, while Intranet in
    // the same file is kept, and a missing key still returns true.
    EXPECT_TRUE(program.deleteKey("settings\\server"));
    EXPECT_FALSE(program.keyExists("Settings\\Server"));
    EXPECT_TRUE(program.keyExists("Settings\\Data"));
    EXPECT_EQ(program.subKeys("Settings"), QStringList{"Data"});

    EXPECT_TRUE(program.deleteKey("Settings"));
    EXPECT_FALSE(program.keyExists("Settings"));
    EXPECT_FALSE(program.keyExists("Settings\\Data"));
    EXPECT_EQ(program.readString("Intranet", "MyAddr"), "a@b.no");
    EXPECT_EQ(program.subKeys(), QStringList{"Intranet"});
    EXPECT_TRUE(program.deleteKey("Ingen"));
}

TEST_F(RegistryTest, DeletingAProductOrVendorKeyRemovesItsFiles)
{
    ASSERT_TRUE(Registry("Software\\Vorlix\\Zorvo").writeString("Dev", "DevMode", "1"));
    ASSERT_TRUE(Registry("Software\\Vorlix\\email").writeString("", "SMTP", "smtp.kommune.no"));
    ASSERT_TRUE(Registry("Software\\Vorlix PDF").writeString("", "BypassSaveAs", "1"));

    // Deleting the product key removes its ini file. Deleting the vendor key from Software removes
    // every file under it, but a sibling key whose name only begins with the same word is kept.
    EXPECT_TRUE(Registry("Software\\Vorlix\\Zorvo").deleteKey());
    EXPECT_FALSE(QFileInfo::exists(root() + "/Software/Vorlix/Zorvo.ini"));
    EXPECT_TRUE(Registry("Software\\Vorlix").keyExists("email"));

    EXPECT_TRUE(Registry("Software").deleteKey("Vorlix"));
    EXPECT_FALSE(Registry("Software\\Vorlix").keyExists());
    EXPECT_EQ(Registry("Software\\Vorlix\\email").readString("", "SMTP", "d"), "d");
    EXPECT_EQ(Registry("Software\\Vorlix PDF").readString("", "BypassSaveAs"), "1");
    EXPECT_EQ(Registry("Software").subKeys(), QStringList{"Vorlix PDF"});
}

TEST_F(RegistryTest, ListingKeysAndValues)
{
    Registry program("Software\\Vorlix\\Zorvo");
    ASSERT_TRUE(program.writeString("Settings\\Printers", "Local", "a"));
    ASSERT_TRUE(program.writeString("Settings\\Printers", "Label", "b"));
    ASSERT_TRUE(program.writeString("Settings\\Printers", "Common", "c"));
    ASSERT_TRUE(program.writeString("Settings\\Data", "Local", "/x"));
    ASSERT_TRUE(program.writeString("", "Direkte", "1"));
    // valueNames and subKeys promise no order, so results are sorted before they are compared; a
    // missing key lists as empty.
    QStringList printers = program.valueNames("Settings\\Printers");
    printers.sort();
    EXPECT_EQ(printers, QStringList({"Common", "Label", "Local"}));
    QStringList settings = program.subKeys("Settings");
    settings.sort();
    EXPECT_EQ(settings, QStringList({"Data", "Printers"}));
    // At the product key's top level, only its own direct values and first-level sub-keys are
    // listed.
    EXPECT_EQ(program.subKeys(), QStringList{"Settings"});
    EXPECT_EQ(program.valueNames(), QStringList{"Direkte"});
    EXPECT_TRUE(program.valueNames("Ingen").isEmpty());
    EXPECT_TRUE(program.subKeys("Ingen").isEmpty());
    ASSERT_TRUE(Registry("Software\\Vorlix\\email").writeString("", "SMTP", "s"));
    QStringList products = Registry("Software\\Vorlix").subKeys();
    products.sort();
    EXPECT_EQ(products, QStringList({"Zorvo", "email"}));
}

TEST_F(RegistryTest, ApplicationKeyFollowsTheTitle)
{
    const QString saved = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName("Zorvo");
    // application() builds the key from the application name at the time of the call, so restoring
    // the name afterwards does not change the object.
    Registry program = Registry::application();
    QCoreApplication::setApplicationName(saved);
    // keyPath is given with backslash separators.
    EXPECT_EQ(program.keyPath(), "Software\\Vorlix\\Zorvo");
    ASSERT_TRUE(program.writeString("Intranet", "MyAddr", "x@y.no"));
    EXPECT_TRUE(QFileInfo(root() + "/Software/Vorlix/Zorvo.ini").isFile());
}

TEST_F(RegistryTest, RootFollowsTheConfigFolder)
{
    // The override replaces the whole config folder, vendor part included, so the root becomes
    // "<override>/registry" and moves at once.
    setVariable("ZORVO_CONFIG_DIR", makeFolder("annen").toLocal8Bit());
    EXPECT_EQ(Registry::rootFolder(), path("annen") + "/registry");
    ASSERT_TRUE(Registry("Software\\Vorlix\\Zorvo").writeString("Dev", "DevMode", "1"));
    EXPECT_TRUE(QFileInfo(path("annen") + "/registry/Software/Vorlix/Zorvo.ini").isFile());
}

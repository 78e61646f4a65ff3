/*
 * Tests SecretStore, which keeps secrets in an owner-only ini file, by default in the config
 * folder. Values round-trip exactly whatever quotes, blanks or brackets they hold, section and
 * name lookups ignore case, and each write narrows a wider file mode to 0600.
 */
#include "sys/SecretStore.h"

#include "sys/testing/PrivateEnvironment.h"

#include <QFileInfo>

using zv::sys::SecretStore;
using zv::sys::test::permissionBits;

namespace {

class SecretStoreTest : public zv::sys::test::PrivateEnvironment {};

} // namespace

TEST_F(SecretStoreTest, LivesInTheUsersConfigFolder)
{
    EXPECT_EQ(SecretStore::defaultPath(), path("config") + "/Vorlix/secrets.ini");
    SecretStore store;
    ASSERT_TRUE(store.write("Server", "Password", "hemmelig"));
    EXPECT_EQ(permissionBits(SecretStore::defaultPath()), 0600);
}

TEST_F(SecretStoreTest, SecretsRoundTripExactly)
{
    const char* secrets[] = {
        "hemmelig", "  blanke i begge ender  ", "\"sitert\"", "'enkel'", "a=b;c#d", "ÆØÅ-æøå", "[ikke seksjon]", "",
    };
    // The store's subfolder does not exist yet, so the first write must create it.
    SecretStore store(path("s/secrets.ini"));
    for (const char* s : secrets) {
        const QString secret = QString::fromUtf8(s);
        ASSERT_TRUE(store.write("Ftp", "Password", secret)) << s;
        // A fresh object reads each secret back, so the value comes from the file, matched without
        // regard to case.
        EXPECT_EQ(SecretStore(path("s/secrets.ini")).read("ftp", "password"), secret) << s;
    }
    EXPECT_TRUE(store.contains("Ftp", "Password"));
    EXPECT_FALSE(store.contains("Server", "Password"));
    // A missing secret reads as an empty string.
    EXPECT_EQ(store.read("Server", "Password"), "");
}

TEST_F(SecretStoreTest, WiderPermissionsAreNarrowedAtTheNextWrite)
{
    // The existing value is stored in quotes and must read back without them after the permission
    // change.
    ASSERT_TRUE(zv::sys::test::writeAll(path("secrets.ini"), "[Server]\nUser=\"x\"\n"));
    ASSERT_TRUE(QFile::setPermissions(path("secrets.ini"), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                               | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    SecretStore store(path("secrets.ini"));
    ASSERT_TRUE(store.write("Server", "Password", "p"));
    EXPECT_EQ(permissionBits(path("secrets.ini")), 0600);
    EXPECT_EQ(store.read("Server", "User"), "x");
}

TEST_F(SecretStoreTest, RemoveForgetsTheSecret)
{
    SecretStore store(path("secrets.ini"));
    ASSERT_TRUE(store.write("Server", "Password", "p"));
    ASSERT_TRUE(store.write("Server", "User", "u"));
    EXPECT_TRUE(store.remove("server", "PASSWORD"));
    EXPECT_FALSE(store.contains("Server", "Password"));
    // The secret's quoted text is gone from the file, not merely hidden from reads.
    EXPECT_FALSE(zv::sys::test::readAll(path("secrets.ini")).contains("\"p\""));
    EXPECT_EQ(store.read("Server", "User"), "u");
}

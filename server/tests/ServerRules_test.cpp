// The tables' rules hold on the server for every client, not only for the
// program's windows: a client of its own that sends a taken or empty key, a
// delete of a row others name or bytes that are no record is refused with
// the program's own texts and nothing reaches the files; valid writes go
// through as before, and a station that meets the server's refusal tells
// the user the rule's text.
#include "FileBytes.h"
#include "testsupport/ServerFixture.h"

#include "core/FieldRules.h"
#include "core/TableRules.h"
#include "core/zvTableConst.h"

#include "db/Errors.h"
#include "db/TableDataSet.h"

#include "remote/Connection.h"
#include "remote/RemoteCursor.h"
#include "remote/Wire.h"
#include "xbase/Cursor.h"
#include "xbase/Table.h"
#include "xbase/TableCheck.h"
#include "xbase/TableCursor.h"

#include "textfold/testing/BindUp.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

namespace {

namespace fs = std::filesystem;
using zv::test::TestServer;

class ServerRules : public ::testing::Test {
protected:
    void SetUp() override
    {
        zv::testing::bindUpThroughRegistration();
        ASSERT_TRUE(server.ok());
        data = server.dataFolder().toStdString();
        connection = server.connect();
    }
    // The files of a table as they lie now.
    std::string filesOf(const std::string& table) const
    {
        std::string all;
        for (const char* ext : {".DBF", ".FPT"})
            if (fs::exists(data / (table + ext))) all += zv::test::fileBytes(data / (table + ext));
        return all;
    }
    // The first live row of the table that `wanted` takes, read from the file.
    xb::Record firstRow(const std::string& table, const std::function<bool(const xb::Table&, const xb::Record&)>& wanted)
    {
        auto local = xb::Cursor::open((data / (table + ".DBF")).string(), xb::OpenMode::Shared, true);
        const xb::Table& t = local->table();
        for (uint32_t r = 1; r <= t.recordCount(); ++r) {
            xb::Record rec = t.read(r);
            if (!rec.deleted() && wanted(t, rec)) return rec;
        }
        ADD_FAILURE() << "no row in " << table;
        return t.blank();
    }
    static std::string text(const xb::Table& t, const xb::Record& rec, const char* field)
    {
        return t.fieldValue(rec, t.schema().find(field)).str;
    }
    // Sends the write; the server's refusal by the rules, its text.
    static std::string refusalOf(const std::function<void()>& write)
    {
        try {
            write();
        } catch (const xb::Error& e) {
            EXPECT_TRUE(zv::remote::isRuleRefusal(e)) << e.what();
            return e.detail();
        }
        return "stored";
    }

    TestServer server;
    fs::path data;
    std::shared_ptr<zv::remote::Connection> connection;
};

void put(xb::Record& rec, const xb::Table& t, const char* field, const std::string& bytes)
{
    const xb::Field& f = t.schema().fields[size_t(t.schema().find(field))];
    std::string padded = bytes;
    padded.resize(f.width, ' ');
    rec.bytes().replace(f.offset, f.width, padded);
}

TEST_F(ServerRules, ATakenOrEmptyKeyAndADeleteOfANamedRowAreRefusedWithTheProgramsTexts)
{
    // A code of a kind with keys, and a trade code an addressee names.
    const xb::Record code = firstRow("NMK50", [](const xb::Table& t, const xb::Record& r) {
        return text(t, r, "T") != "k" && text(t, r, "T") != "B" && !QString::fromStdString(text(t, r, "KODE")).trimmed().isEmpty();
    });
    const xb::Record addressee = firstRow("NMKADR", [](const xb::Table& t, const xb::Record& r) {
        return !QString::fromStdString(text(t, r, "BRANSJE")).trimmed().isEmpty();
    });
    auto codes = connection->open("DEMO", "NMK50", xb::OpenMode::Shared, false);
    auto adr = xb::Cursor::open((data / "NMKADR.DBF").string(), xb::OpenMode::Shared, true);
    const std::string trade = adr->table().fieldValue(addressee, adr->table().schema().find("BRANSJE")).str;
    codes->setOrder("NMK50");
    ASSERT_TRUE(codes->seek(xb::Value::chars("B" + trade), false, false));
    const uint32_t named = codes->recno();
    auto file = xb::Cursor::open((data / "NMK50.DBF").string(), xb::OpenMode::Shared, true);
    const xb::Table& t = file->table();
    const QString kode = QString::fromStdString(text(t, code, "KODE"));
    const QString kodeTitle = ShownTitle(QString(), QStringLiteral("KODE"), "NMK50.DBF");
    // A second row of the same kind, to be given the first one's code.
    const xb::Record other = firstRow("NMK50", [&](const xb::Table& tt, const xb::Record& r) {
        return text(tt, r, "T") == text(t, code, "T") && r.recno() != code.recno();
    });

    struct Case {
        const char* what;
        std::function<void()> write;
        QString said;
    };
    const Case cases[] = {
        {"a second live row with the code",
         [&] {
             xb::Record rec(t, 0, code.bytes());
             put(rec, t, "TABID", "");
             codes->append(rec);
         },
         TakenKeyText(kode)},
        {"another row changed to the code",
         [&] {
             xb::Record rec(t, other.recno(), other.bytes());
             put(rec, t, "KODE", text(t, code, "KODE"));
             codes->write(rec);
         },
         TakenKeyText(kode)},
        {"an empty code",
         [&] {
             xb::Record rec(t, 0, code.bytes());
             put(rec, t, "KODE", "");
             put(rec, t, "TABID", "");
             codes->append(rec);
         },
         EmptyKeyText(kodeTitle)},
        {"the delete of a trade code an addressee names",
         [&] { codes->setDeleted(named, true); },
         RelatedDataText(QStringLiteral("NMKADR.DBF"))},
    };
    const std::string before = filesOf("NMK50");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(QString::fromStdString(refusalOf(c.write)), c.said);
    }
    EXPECT_EQ(filesOf("NMK50"), before) << "a refused write reached the file";

    // A new code of its own is stored, and deleted again, as before.
    xb::Record fresh(t, 0, code.bytes());
    put(fresh, t, "KODE", "ZQ9999");
    put(fresh, t, "TABID", "");
    const uint32_t r = codes->append(fresh);
    codes->setDeleted(r, true);
    file->table().refresh();
    ASSERT_EQ(file->table().recordCount(), r);
    EXPECT_EQ(text(file->table(), file->table().read(r), "KODE"), "ZQ9999");
    EXPECT_TRUE(file->table().read(r).deleted());
    // A deleted row's code is free again; recalling it while another row
    // holds it is refused.
    xb::Record again(t, 0, fresh.bytes());
    const uint32_t second = codes->append(again);
    EXPECT_GT(second, r);
    EXPECT_EQ(QString::fromStdString(refusalOf([&] { codes->setDeleted(r, false); })),
              TakenKeyText(QStringLiteral("ZQ9999")));
}

TEST_F(ServerRules, AValueOfARuledFieldIsStoredInItsFormOrRefused)
{
    auto addressees = connection->open("DEMO", "NMKADR", xb::OpenMode::Shared, false);
    auto file = xb::Cursor::open((data / "NMKADR.DBF").string(), xb::OpenMode::Shared, true);
    const xb::Table& t = file->table();
    const xb::Record first = firstRow("NMKADR", [](const xb::Table&, const xb::Record&) { return true; });
    xb::Record rec(t, first.recno(), first.bytes());
    put(rec, t, "NUMMER", "974 760 673");
    addressees->write(rec);
    file->table().refresh();
    EXPECT_EQ(QString::fromStdString(text(t, file->table().read(first.recno()), "NUMMER")).trimmed(),
              QStringLiteral("974760673"));

    const std::string before = filesOf("NMKADR");
    put(rec, t, "NUMMER", "12 34");
    const TFieldRule* rule = nullptr;
    for (const TFieldRule* r : FieldRulesOf("NMKADR.DBF"))
        if (std::string(r->Field) == "NUMMER") rule = r;
    ASSERT_NE(rule, nullptr);
    const xb::Field& nummer = t.schema().fields[size_t(t.schema().find("NUMMER"))];
    EXPECT_EQ(QString::fromStdString(refusalOf([&] { addressees->write(rec); })),
              RuledValue(*rule, QStringLiteral("12 34"), nummer.width, ShownTitle(QString(), QStringLiteral("NUMMER"), "NMKADR.DBF")).Refusal);
    EXPECT_EQ(filesOf("NMKADR"), before);
}

TEST_F(ServerRules, BytesThatAreNoRecordAreNeverStored)
{
    auto codes = connection->open("DEMO", "NMK50", xb::OpenMode::Shared, false);
    auto file = xb::Cursor::open((data / "NMK50.DBF").string(), xb::OpenMode::Shared, true);
    const xb::Table& t = file->table();
    const xb::Record row = firstRow("NMK50", [](const xb::Table&, const xb::Record&) { return true; });
    std::mt19937 random(67);
    std::string noise(row.bytes().size(), '\0');
    for (char& c : noise) c = char(random() % 256);
    noise[0] = ' ';
    struct Case {
        const char* what;
        std::function<void(xb::Record&)> damage;
    };
    const Case cases[] = {
        {"deletion byte 0x00", [](xb::Record& r) { r.bytes()[0] = '\0'; }},
        {"random bytes", [&](xb::Record& r) { r.bytes() = noise; }},
        {"a date that is none", [&](xb::Record& r) { put(r, t, "DATO", "20241345"); }},
        {"a number that is none", [&](xb::Record& r) { put(r, t, "ANTALL", " 12a4"); }},
        {"a memo pointer past the memo file", [&](xb::Record& r) { put(r, t, "MERKNAD", "   9999999"); }},
        {"a memo pointer into the memo file's header", [&](xb::Record& r) { put(r, t, "MERKNAD", "         1"); }},
    };
    const std::string before = filesOf("NMK50");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        xb::Record edited(t, row.recno(), row.bytes());
        c.damage(edited);
        EXPECT_EQ(refusalOf([&] { codes->write(edited); }).rfind("Posten kan ikke lagres fordi den er skadet", 0), 0u);
        xb::Record added(t, 0, edited.bytes());
        EXPECT_EQ(refusalOf([&] { codes->append(added); }).rfind("Posten kan ikke lagres fordi den er skadet", 0), 0u);
    }
    EXPECT_EQ(filesOf("NMK50"), before) << "damaged bytes reached the files";

    // A sound record with a new memo text is stored, its memo with it.
    xb::Record sound(t, row.recno(), row.bytes());
    put(sound, t, "ANTALL", "   42");
    codes->setMemo(sound, t.schema().find("MERKNAD"), "Merknad gjennom tjeneren");
    codes->write(sound);
    file->table().refresh();
    const xb::Record stored = file->table().read(row.recno());
    EXPECT_EQ(file->table().fieldValue(stored, t.schema().find("ANTALL")).num, 42);
    EXPECT_EQ(file->table().memo(stored, t.schema().find("MERKNAD")), "Merknad gjennom tjeneren");
    EXPECT_TRUE(xb::recordFaults(file->table(), stored).empty());
}

// A station whose own checks let a write through (another station stored
// the code a moment before) hears the server's refusal as the rule's text.
TEST_F(ServerRules, AStationTellsTheServersRefusalAsTheRulesText)
{
    const xb::Record code = firstRow("NMK50", [](const xb::Table& t, const xb::Record& r) {
        return text(t, r, "T") != "k" && !QString::fromStdString(text(t, r, "KODE")).trimmed().isEmpty();
    });
    auto file = xb::Cursor::open((data / "NMK50.DBF").string(), xb::OpenMode::Shared, true);
    const xb::Table& t = file->table();
    zv::db::TableDataSet codes;
    codes.setServer(connection);
    codes.setDatabaseName(TestServer::database());
    codes.setTableName(QStringLiteral("NMK50"));
    codes.setIndexName(QStringLiteral("NMK50"));
    codes.setOemTranslate(true);
    codes.open();
    codes.append();
    codes.field(QStringLiteral("T")).setValue(QString::fromStdString(text(t, code, "T")));
    codes.field(QStringLiteral("KODE")).setValue(QString::fromStdString(text(t, code, "KODE")).trimmed());
    const QString kode = QString::fromStdString(text(t, code, "KODE"));
    try {
        codes.post();
        ADD_FAILURE() << "stored";
    } catch (const zv::db::ValueError& e) {
        EXPECT_EQ(e.message(), TakenKeyText(kode));
    }
    codes.cancel();
}

} // namespace

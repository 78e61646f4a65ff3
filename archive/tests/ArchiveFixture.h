// A private data folder with the tables of the post journal and of the
// lookup module (made by the table-check library from the dictionary), the
// lookup module open on it, a logged-in user, a fixed clock, and helpers that
// store cards and cases through the archive's data modules.
#pragma once

#include "core/tests/DataModuleFixture.h"

#include "core/uSecClass.h"
#include "core/zvDmLookup.h"

#include "sys/FixedClock.h"
#include "xbase/CodePage.h"
#include "xbase/Date.h"

#include <QApplication>
#include <QFile>
#include <QTest>

#include <memory>

namespace archivetest {

using zv::testing::Row;

// A key pressed in the window the user works in (shortcuts need it active).
inline void Press(QWidget* window, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    window->activateWindow();
    QApplication::setActiveWindow(window);
    QTest::keyClick(window, Qt::Key(key), mods);
}

class ArchiveTest : public zv::testing::DataModuleTest {
protected:
    void SetUp() override
    {
        DataModuleTest::SetUp();
        for (const char* t : {"NMK50", "NMK52", "NMKSAK", "NMKADR", "NMKLAND", "NMK54", "NMK01", "NMKRAP", "NMK55",
                              "NMKMHV", "NMK10", "NMKINI", "NMK12", "NMKNACE", "NMK60", "NMKAUDIT", "NMKKOPI",
                              "NMKVEDL", "NMKRSKRV", "NMKRSKRVMAIL", "NMK2M4"})
            createDictionaryTable(std::string(t) + ".DBF");
        user.UserCode = QStringLiteral("KBH");
        user.UserName = QStringLiteral("Kari B. Hansen");
        user.Rights.fill(0xFF);
        SecClass = &user;
    }

    void TearDown() override
    {
        lookup.reset();
        SecClass = nullptr;
        DataModuleTest::TearDown();
    }

    // Opens the lookup module on the folder as it is now.
    TdmLookup& openLookup()
    {
        lookup = std::make_unique<TdmLookup>();
        lookup->DoCreate();
        dmLookup = lookup.get();
        return *lookup;
    }

    // An empty dictionary table in place of the one the folder holds.
    void freshTable(const char* name)
    {
        for (const char* ext : {".DBF", ".CDX", ".FPT"})
            QFile::remove(QString::fromStdString(dataFile(std::string(name) + ext)));
        createDictionaryTable(std::string(name) + ".DBF");
        TdmStandard::CheckedTables().clear();
    }

    // Rows written directly, as another program of the office would have:
    // text in code page 850, dates as "yyyyMMdd".
    void appendTo(const char* table, const std::vector<Row>& rows)
    {
        auto cursor = xb::Cursor::open(dataFile(std::string(table) + ".DBF"));
        xb::Table& t = cursor->table();
        for (const Row& row : rows) {
            xb::Record rec = t.blank();
            for (const auto& [field, value] : row) {
                const int i = t.schema().find(field);
                ASSERT_GE(i, 0) << table << "." << field;
                if (t.schema().fields[size_t(i)].type == 'D')
                    t.setValue(rec, i, xb::Value::date(xb::julianFromYmd(std::stoi(value.substr(0, 4)),
                                                                          std::stoi(value.substr(4, 2)),
                                                                          std::stoi(value.substr(6, 2)))));
                else
                    t.setValue(rec, i, xb::Value::chars(xb::fromUtf8(value, xb::CodePage::Cp850)));
            }
            cursor->append(rec);
        }
    }

    TSecClass user;
    std::unique_ptr<TdmLookup> lookup;
};

} // namespace archivetest

#include "archive/ArchiveWindows.h"
#include "core/dmSysDatasettings.h"

#include <optional>

namespace archivetest {

// A small post journal for the windows: two addressees, three cases, three
// cards (an incoming letter under case work in case 2026/00001, a handled
// letter, a note), the users and an archive code; the lookup module open,
// the document folder and the SQL connection set, the archive's windows
// registered, and the clock on 6 May 2026.
class ArchiveWindowTest : public ArchiveTest {
protected:
    void SetUp() override
    {
        ArchiveTest::SetUp();
        appendTo("NMK50", {{{"T", "I"}, {"KODE", "KBH"}, {"TEKST", "Kari Bakken Holm"}, {"TABID", "      1"}},
                           {{"T", "I"}, {"KODE", "OLS"}, {"TEKST", "Ola Lie Sundby"}, {"TABID", "      2"}},
                           {{"T", "M"}, {"KODE", "420"}, {"TEKST", "Drikkevann"}, {"TABID", "      3"}},
                           {{"T", "M"}, {"KODE", "440"}, {"TEKST", "Serveringssteder"}, {"TABID", "      4"}},
                           {{"T", "a"}, {"KODE", "460"}, {"TEKST", "Næringsmiddelkontroll"}, {"TABID", "      5"}},
                           {{"T", "b"}, {"KODE", "U63"}, {"TEKST", "Skjenkebevilling"}, {"TABID", "      6"}}});
        appendTo("NMKADR", {{{"REKV", "100112"}, {"VIRID", "0100112"}, {"NAVN", "Pizzeria Roma Hønefoss"},
                             {"SAKSBEH", "OLS"}, {"AKTIV", "J"}},
                            {{"REKV", "100110"}, {"VIRID", "0100110"}, {"NAVN", "Krøderen Camping"},
                             {"SAKSBEH", "KBH"}, {"AKTIV", "J"}}});
        appendTo("NMKSAK", {{{"SAKAAR", "2025"}, {"SAKNR", "00007"}, {"TITTEL", "Tilsyn med badeanlegg"},
                             {"REGDATO", "20250912"}, {"SAKSBEH", "KBH"}},
                            {{"SAKAAR", "2026"}, {"SAKNR", "00001"}, {"TITTEL", "Skjenkebevilling Pizzeria Roma"},
                             {"REGDATO", "20260401"}, {"SAKSBEH", "OLS"}, {"VIRID", "0100112"}, {"ARKSAK", "440"},
                             {"UNNTATT", "O13"}, {"OPPBEVAR", "10"}, {"KFELLES", "460"}, {"KFAG", "U63"}},
                            {{"SAKAAR", "2026"}, {"SAKNR", "00002"}, {"TITTEL", "Drikkevann ved Krøderen Camping"},
                             {"REGDATO", "20260403"}, {"SAKSBEH", "KBH"}, {"VIRID", "0100110"}}});
        appendTo("NMK01", {{{"AAR", "26"}, {"JRNLNR", "00001"}, {"INNUT", "I"}, {"REKV", "100112"},
                            {"REGDATO", "20260402"}, {"OVERSKRIFT", "Søknad om skjenkebevilling"},
                            {"SAKSBEH", "OLS"}, {"STATUS", "S"}, {"SAKAAR", "2026"}, {"SAKNR", "00001"},
                            {"DOK", "  1"}, {"VIRID", "0100112"}},
                           {{"AAR", "26"}, {"JRNLNR", "00002"}, {"INNUT", "M"}, {"REKV", "100110"},
                            {"REGDATO", "20260405"}, {"OVERSKRIFT", "Krav om prøvetaking av drikkevann"},
                            {"SAKSBEH", "KBH"}, {"STATUS", "B"}, {"FRIST", "20260410"}, {"VIRID", "0100110"}},
                           {{"AAR", "26"}, {"JRNLNR", "00003"}, {"INNUT", "N"}, {"REKV", "100110"},
                            {"REGDATO", "20260502"}, {"OVERSKRIFT", "Internt notat om prøveplan"},
                            {"SAKSBEH", "KBH"}, {"STATUS", "U"}, {"VIRID", "0100110"}}});
        DocPath = makeFolder(QStringLiteral("dok"));
        // The SQL provider opens the folder through its database container.
        xb::Table::create(dataFile("ZOR.DBC"), xb::Table::parseFieldDefinitions("OBJECTID,N,10,0"));
        ConnectionString = TdmSysDatasettings::BuildConnectionString(dataDir);
        clock.emplace(QDate(2026, 5, 6));
        useClock.emplace(*clock);
        openLookup();
        // The archive's windows are registered as the program registers them.
        InstallArchiveWindows();
    }

    void TearDown() override
    {
        useClock.reset();
        DocPath.clear();
        ConnectionString.clear();
        ArchiveTest::TearDown();
    }

    // A document file of card AAR/JRNLNR registered in `month` of 2026.
    QString makeDocument(const char* name, int month, const QByteArray& content = "dokument")
    {
        const QString folder = QStringLiteral("dok/2026/") + QString::number(month).rightJustified(2, QLatin1Char('0'));
        QFile f(makeFolder(folder) + QLatin1Char('/') + QString::fromLatin1(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return f.fileName();
    }

    std::optional<zv::sys::FixedClock> clock;
    std::optional<zv::sys::ScopedClock> useClock;
};

} // namespace archivetest

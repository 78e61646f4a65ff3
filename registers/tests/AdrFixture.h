// A private data folder for the addressee register: every table the register
// and the lookup module open, with all their tags (UP bound from textfold as
// the program binds it), the lookup module open on it, a logged-in user whose
// rights a test sets, and a handful of addressees to work on.
#pragma once

#include "core/tests/LookupFixture.h"
#include "testsupport/QtPrint.h"

#include "core/zvUp.h"
#include "textfold/testing/BindUp.h"

#include <ostream>

namespace zv::adrtest {

using zv::lookuptest::Row;

class AdrTest : public zv::lookuptest::LookupTest {
protected:
    void SetUp() override
    {
        zv::testing::bindUpThroughRegistration();
        ASSERT_TRUE(LoadTextfold(QStringLiteral(ZV_BIN_DIR "/textfold")));
        LookupTest::SetUp();
        WriteStation(QStringLiteral("K"));
        for (const char* t : {"NMK56", "NMKUEH", "NMK24", "NMKJR", "NMKMHT", "NMK2M4"}) createDictionaryTable(t);
        for (const char* t : {"NMKADR", "NMK50", "NMK52"}) addUpTags(t);
        localDir = makeFolder(QStringLiteral("local"));
        LocalPath = localDir;
        HostMunicipality = QStringLiteral("3007");
    }

    void TearDown() override
    {
        LocalPath.clear();
        HostMunicipality.clear();
        LookupTest::TearDown();
    }

    // Rights of one area for the logged-in user (every other area keeps all).
    void setRights(TKind kind, uint8_t bits) { user.Rights[size_t(kind)] = bits; }

    // The logged-in user's own user record, which a status row names.
    void addLoggedInUser()
    {
        appendRows("NMK50", {{{"T", "I"}, {"KODE", "ABC"}, {"TEKST", "Anne B. Carlsen"}, {"TABID", "      2"}}});
    }

    // Addressees of several kinds: an inspection site, another addressee, a
    // water works, one attached to the first, and an inactive one.
    void addAddressees()
    {
        appendRows("NMKADR",
                   {{{"REKV", "HO0101"}, {"VIRID", "      1"}, {"NAVN", "Sundvollen Hotell AS"}, {"BRANSJE", "HO01"},
                     {"KATEGORIER", "1000"}, {"INSPSTED", "H"}, {"AKTIV", "J"}, {"POSTNR", "3531"}},
                    {{"REKV", "OF0701"}, {"VIRID", "      2"}, {"NAVN", "Hole kommune"}, {"BRANSJE", "OF01"},
                     {"KATEGORIER", "0001"}, {"INSPSTED", "A"}, {"AKTIV", "J"}},
                    {{"REKV", "VV0701"}, {"VIRID", "      3"}, {"NAVN", "Tyristrand vannverk"}, {"BRANSJE", "VA01"},
                     {"VANNVERK", "VV0701"}, {"KATEGORIER", "1000"}, {"INSPSTED", "H"}, {"AKTIV", "J"}},
                    {{"REKV", "HO0102"}, {"VIRID", "      4"}, {"NAVN", "Sundvollen Kro"}, {"BRANSJE", "SE02"},
                     {"TILKNYTTET", "HO0101"}, {"KATEGORIER", "1000"}, {"INSPSTED", "H"}, {"AKTIV", "J"}},
                    {{"REKV", "SE0103"}, {"VIRID", "      5"}, {"NAVN", "÷Kafé Elvebredden"}, {"BRANSJE", "SE01"},
                     {"KATEGORIER", "J000"}, {"INSPSTED", "H"}, {"AKTIV", "N"}}});
    }

    QString localDir;
};

} // namespace zv::adrtest

// Code change and merge on a folder where the code (and the internal id)
// occurs in every table that refers to an addressee, beside rows of another
// addressee: afterwards no reference to the old code is left and nothing
// else changed; a record another station holds leaves every table as it
// was.
#include "AdrFixture.h"

#include "registers/AdrCodeChange.h"

#include "core/zvTableConst.h"
#include "xbase/Cursor.h"
#include "xbase/Table.h"

#include <QDir>

#include <QFileInfo>

#include <map>
#include <set>

namespace {

using TSnapshot = std::map<std::string, std::vector<std::map<std::string, std::string>>>;

class CodeChange : public zv::adrtest::AdrTest {
protected:
    void SetUp() override
    {
        AdrTest::SetUp();
        addAddressees();
        // The water works of the addressee the merge keeps; the old one's is
        // added with the other referring rows below (one row an addressee).
        appendRows("NMK56", {{{"REKV", "OF0701"}, {"STATUS", "G"}}});
        // Each referring table: a row with the old addressee, a row with another.
        for (const auto& [refs, ours, other] : {std::tuple{TAdrCodeChange::CodeReferences(), "HO0101", "VV0701"},
                                                std::tuple{TAdrCodeChange::IdReferences(), "      1", "      3"}}) {
            for (const QString& ref : refs) {
                const std::string file = ref.section(QLatin1Char(';'), 0, 0).section(QLatin1Char('.'), 0, 0).toStdString();
                const std::string table = file == "NMK20??" ? "NMK2025" : file;
                const std::string field = ref.section(QLatin1Char(';'), 1).toStdString();
                if (table == "NMKADR") continue;
                ensureTable(table);
                if (table == "NMKORDRE") {
                    appendRows(table, {{{field, ours}, {"TYPE", "1"}}, {{field, other}, {"TYPE", "1"}},
                                       {{field, ours}, {"TYPE", "2"}}});
                } else {
                    appendRows(table, {{{field, ours}}, {{field, other}}});
                }
            }
        }
        appendRows("NMKADR", {{{"REKV", "HO0103"}, {"VIRID", "      6"}, {"NAVN", "Sundvollen Bryggeri"},
                               {"FAKTADDR", "HO0101"}, {"VANNVERK", "HO0101"}}});
        openLookup();
    }

    // A dictionary table, or one of the tables the dictionary leaves out (a
    // family member, a table of another program), without tags.
    void ensureTable(const std::string& table)
    {
        if (QFileInfo::exists(QString::fromStdString(dataFile(table + ".DBF")))) return;
        const std::string defName = table == "NMK2025" ? "NMK20" : table;
        if (FindTableDef(defName) && table != "NMK2025") {
            createDictionaryTable(table);
            return;
        }
        const char* fields = table == "NMK40" ? "LEVERAND,C,6,0,TEKST,C,20,0" : FindTableDef(defName)->fields;
        xb::Table::create(dataFile(table + ".DBF"), xb::Table::parseFieldDefinitions(fields));
    }

    TSnapshot snapshot() const
    {
        TSnapshot out;
        for (const QString& file : QDir(dataDir).entryList({QStringLiteral("*.DBF")}, QDir::Files)) {
            auto cursor = xb::Cursor::open(dataFile(file.toStdString()));
            cursor->table().setHideDeleted(true);
            const xb::Schema& s = cursor->table().schema();
            auto& rows = out[file.toStdString()];
            for (bool ok = cursor->first(); ok; ok = cursor->next()) {
                rows.emplace_back();
                for (size_t i = 0; i < s.fields.size(); ++i)
                    if (!s.fields[i].isMemo()) rows.back()[s.fields[i].name] = cursor->record().fieldValue(int(i)).str;
            }
        }
        return out;
    }

    // What the run should have made of the folder: every referring field
    // holding `from` holds `to`, every id field holding `fromId` holds `toId`
    // (only for a merge, which also drops the old addressee's rows).
    static TSnapshot expected(TSnapshot before, bool merge)
    {
        std::map<std::string, std::set<std::string>> codeFields, idFields;
        for (const QString& r : TAdrCodeChange::CodeReferences())
            codeFields[r.section(QLatin1Char(';'), 0, 0).toStdString()].insert(r.section(QLatin1Char(';'), 1).toStdString());
        for (const QString& r : TAdrCodeChange::IdReferences())
            idFields[r.section(QLatin1Char(';'), 0, 0).toStdString()].insert(r.section(QLatin1Char(';'), 1).toStdString());
        const std::string to = merge ? "OF0701" : "HO0199";
        for (auto& [file, rows] : before) {
            const std::string key = file.rfind("NMK20", 0) == 0 && file.size() == 11 ? "NMK20??.DBF" : file;
            std::vector<std::map<std::string, std::string>> kept;
            for (auto row : rows) {
                if (merge && (file == "NMKADR.DBF" || file == "NMK56.DBF") && row["REKV"] == "HO0101") continue;
                for (auto& [field, value] : row) {
                    if (codeFields[key].count(field) && value == "HO0101" && !(merge && file == "NMK56.DBF"))
                        value = to;
                    if (file == "NMKADR.DBF" && field == "REKV" && value == "HO0101") value = to;
                    if (merge && idFields[key].count(field) && value == "      1"
                        && !(file == "NMKORDRE.DBF" && row["TYPE"] != "1"))
                        value = "      2";
                }
                kept.push_back(row);
            }
            rows = kept;
        }
        return before;
    }
};

TEST_F(CodeChange, AChangeAndAMergeRewriteEveryReferenceAndNothingElse)
{
    const struct {
        const char* to;
        bool merge;
    } cases[] = {{"HO0199", false}, {"OF0701", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to);
        const TSnapshot before = snapshot();
        // Every referring table has its row of the old addressee.
        for (const QString& ref : TAdrCodeChange::CodeReferences() + TAdrCodeChange::IdReferences()) {
            const std::string file = ref.section(QLatin1Char(';'), 0, 0).replace(QStringLiteral("??"), QStringLiteral("25")).toStdString();
            EXPECT_TRUE(before.count(file)) << file;
        }
        TAdrCodeChange change(dataDir);
        const TCodeChangeOutcome outcome = change.Run(QStringLiteral("HO0101"), QString::fromLatin1(c.to), c.merge);
        ASSERT_TRUE(outcome.done) << outcome.message.toStdString();
        const TSnapshot after = snapshot();
        const TSnapshot want = expected(before, c.merge);
        for (const auto& [file, rows] : want) {
            ASSERT_EQ(after.at(file).size(), rows.size()) << file;
            for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(after.at(file)[i], rows[i]) << file << " row " << i;
        }
        int rekv = 0;
        for (const TCodeChangeRow& row : outcome.rows)
            if (row.file == QLatin1String("NMK12.DBF") && row.field == QLatin1String("REKV")) rekv = row.count;
        EXPECT_EQ(rekv, 1);
        // The plain change is taken back for the merge that follows.
        if (!c.merge) {
            ASSERT_TRUE(TAdrCodeChange(dataDir).Run(QStringLiteral("HO0199"), QStringLiteral("HO0101"), false).done);
        }
    }
}

TEST_F(CodeChange, ARecordAnotherStationHoldsOrABusyCodeLeavesEveryTableAsItWas)
{
    const TSnapshot before = snapshot();
    // A record of a table searched by its own order, and one of a table that
    // needs a temporary order (which takes the whole table for a moment).
    const std::pair<const char*, const char*> held[] = {
        {"NMK12.DBF", "Post nr. 1 i NMK12.DBF er låst av en annen bruker.\rIngenting er endret. Prøv igjen når ingen "
                      "andre arbeider med adressaten."},
        {"NMK85.DBF", "Kunne ikke låse NMK85.DBF for indeksering på LEVERAND\rIngenting er endret. Du må kjøre endring av "
                      "koder på nytt!"},
    };
    for (const auto& [file, message] : held) {
        auto station = xb::Table::open(dataFile(file));
        ASSERT_TRUE(station->lockRecord(1));
        const TCodeChangeOutcome outcome = TAdrCodeChange(dataDir).Run(QStringLiteral("HO0101"), QStringLiteral("HO0199"), false);
        EXPECT_FALSE(outcome.done);
        EXPECT_EQ(outcome.message, QString::fromUtf8(message));
        EXPECT_EQ(snapshot(), before);
    }
    const struct {
        const char* from;
        const char* to;
        bool merge;
        const char* message;
    } refusals[] = {
        {"HO0101", "OF0701", false, "Koden OF0701 finnes allerede."},
        {"HO0101", "HO0101", false, "Du må oppgi to ulike koder!"},
        {"XX0101", "HO0199", false, "Du må velge en gyldig adressat å konvertere fra!"},
        {"HO0101", "XX0199", true, "Det er ikke gyldig REKV til XX0199"},
    };
    for (const auto& r : refusals) {
        const TCodeChangeOutcome outcome =
            TAdrCodeChange(dataDir).Run(QString::fromLatin1(r.from), QString::fromLatin1(r.to), r.merge);
        EXPECT_FALSE(outcome.done);
        EXPECT_EQ(outcome.message, QString::fromUtf8(r.message));
    }
    EXPECT_EQ(snapshot(), before);
}

} // namespace

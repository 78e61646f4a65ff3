// The titles of the dictionary's fields: every field of every table has a
// Norwegian title that is not its raw name, a table's own title wins over
// the common one, and a dataset's fields take them without losing the titles
// a window gave them itself.
#include "core/zvTableConst.h"

#include "db/MemDataSet.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// The field names of a dictionary field-definition string.
QStringList FieldNames(const TableDef& def)
{
    const QStringList parts = QString::fromLatin1(def.fields).split(QLatin1Char(','), Qt::SkipEmptyParts);
    QStringList names;
    for (qsizetype i = 0; i + 3 < parts.size(); i += 4) names << parts[i];
    return names;
}

// Every field name the dictionary knows, upper case.
std::set<QString> AllFieldNames()
{
    std::set<QString> all;
    for (const TableDef& def : TableDictionary())
        for (const QString& n : FieldNames(def)) all.insert(n.toUpper());
    return all;
}

TEST(FieldTitles, EveryFieldOfEveryTableHasANorwegianTitle)
{
    const std::set<QString> raw = AllFieldNames();
    int fields = 0;
    for (const TableDef& def : TableDictionary()) {
        // A family is asked for by one of its members' names.
        const std::string file = std::string(def.name) + (def.prefixLength ? "99" : "") + ".DBF";
        for (const QString& name : FieldNames(def)) {
            ++fields;
            const QString title = FieldTitle(file, name);
            EXPECT_FALSE(title.isEmpty()) << def.name << "." << name.toStdString();
            // No title is a field name as the files store them.
            EXPECT_EQ(raw.count(title), 0u) << def.name << "." << name.toStdString() << " = " << title.toStdString();
            // A title is written as a title: never in capitals only.
            EXPECT_NE(title, title.toUpper()) << def.name << "." << name.toStdString();
        }
    }
    EXPECT_GT(fields, 800);
}

TEST(FieldTitles, EveryTableNamesItsRows)
{
    for (const TableDef& def : TableDictionary()) {
        const std::string file = std::string(def.name) + (def.prefixLength ? "99" : "") + ".DBF";
        EXPECT_FALSE(TableTitle(file).isEmpty()) << def.name;
    }
    EXPECT_EQ(TableTitle("NMK52.DBF", QStringLiteral("NMK52")), QStringLiteral("Postnumre"));
    EXPECT_EQ(TableTitle("nmk52.dbf", QStringLiteral("nmk53")), QStringLiteral("Kommuner"));
    EXPECT_EQ(TableTitle("UKJENT.DBF"), QString());
}

TEST(FieldTitles, ATablesOwnTitleWinsOverTheCommonOne)
{
    const struct {
        const char* file;
        const char* field;
        const char* title;
    } cases[] = {
        {"NMKADR.DBF", "REKV", "Kode"},
        {"NMK54.DBF", "REKV", "Adressat"},
        {"NMK54.DBF", "TELEFON", "Direkte telefon"},
        {"NMKADR.DBF", "TELEFON", "Telefon"},
        {"/data/nmk57.dbf", "DATO", "Sist sendt"},
        {"NMK12.DBF", "DATO", "Fra dato"},
        {"NMK50.DBF", "PLSU", "Tillegg"},
        {"NMK50.DBF", "vlf_fld", "Reservefelt"},
        {"NMK2099.DBF", "STED", "Uttakssted"},
        {"NMKMHD.DBF", "GJELDER", "Gjelder"},
        {"NMK01.DBF", "AAR", "År"},
        // A table the dictionary does not hold still gets the common titles.
        {"", "KOMMUNENR", "Kommunenr."},
        {"SPØRRING", "NAVN", "Navn"},
        {"NMKADR.DBF", "UKJENTFELT", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FieldTitle(c.file, QString::fromLatin1(c.field)), QString::fromUtf8(c.title)) << c.file << " " << c.field;
}

TEST(FieldTitles, ADatasetKeepsTheTitlesItsWindowGaveIt)
{
    zv::db::MemDataSet ds;
    ds.addField(QStringLiteral("NAVN"), zv::db::FieldType::String, 30);
    ds.addField(QStringLiteral("ADR2"), zv::db::FieldType::String, 30).setDisplayLabel(QStringLiteral("ADR2"));
    ds.addField(QStringLiteral("KOMMUNENR"), zv::db::FieldType::String, 4).setDisplayLabel(QStringLiteral("Kommune"));
    ds.addCalculatedField(QStringLiteral("Navn2"), zv::db::FieldType::String, 30).setDisplayLabel(QStringLiteral("NAVN2"));
    ds.addCalculatedField(QStringLiteral("EGEN"), zv::db::FieldType::String, 3);
    ApplyFieldTitles(ds, QStringLiteral("NMKADR.DBF"));
    EXPECT_EQ(ds.field(QStringLiteral("NAVN")).displayLabel(), QStringLiteral("Navn"));
    EXPECT_EQ(ds.field(QStringLiteral("ADR2")).displayLabel(), QStringLiteral("Besøksadresse"));
    EXPECT_EQ(ds.field(QStringLiteral("KOMMUNENR")).displayLabel(), QStringLiteral("Kommune"));
    EXPECT_EQ(ds.field(QStringLiteral("Navn2")).displayLabel(), QStringLiteral("Navn 2"));
    // A field no table knows is written as a title.
    EXPECT_EQ(ds.field(QStringLiteral("EGEN")).displayLabel(), QStringLiteral("Egen"));
}

TEST(FieldTitles, ALabelWrittenAsAFieldNameIsWrittenAsATitle)
{
    const struct {
        const char* label;
        const char* field;
        const char* shown;
    } cases[] = {
        {"SIST SENDT", "DATO", "Sist sendt"},        // the window's word, written as a title
        {"NAVN", "REKV", "Navn"},                    // another field's name
        {"SAKSBEHANDLER", "SaksbehNavn", "Saksbehandler"},
        {"E_POST", "E_POST", "E-post"},              // a computed field no table knows
        {"TYPE", "TYPE", "Type"},                    // its own name: the table's title
        {"", "GJELDER", "Gjelder"},
        {"AU", "AUTOAVTALE", "AU"},                  // an abbreviation stays
        {"Kode", "REKV", "Kode"},                    // a title stays
        {"Rabatt %", "RABATT", "Rabatt %"},
        {"MVA", "MVA", "Mva"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShownTitle(QString::fromUtf8(c.label), QString::fromLatin1(c.field), "NMKFAKT.DBF"),
                  QString::fromUtf8(c.shown))
            << c.label << " " << c.field;
}

} // namespace

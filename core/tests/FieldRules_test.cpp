// The rules of the tables' values, swept over every table of a copy of the
// demo folder as the datasets post them: no text field takes a value one
// character longer than it is, and every time, amount and logical box of
// the rules' map stores its one form or refuses, read back from the file.
// The answers, whose form is their analysis', are tried through the work list.
#include "core/FieldRules.h"
#include "core/zvTableConst.h"

#include "db/TableDataSet.h"
#include "testsupport/DemoFolder.h"
#include "textfold/testing/BindUp.h"
#include "xbase/Cursor.h"
#include "xbase/Table.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <set>

#include <gtest/gtest.h>

namespace {

using zv::db::DataSetState;
using zv::db::FieldType;
using zv::db::TableDataSet;
using zv::db::ValueError;

// A field of a record as the file stores it, without the blanks that pad it.
std::string Stored(const QString& file, uint32_t recno, const QString& field)
{
    auto cursor = xb::Cursor::open(file.toStdString());
    if (!cursor->go(recno)) return "<no record>";
    const xb::Schema& s = cursor->table().schema();
    std::string text = cursor->record().fieldValue(s.find(field.toStdString())).str;
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

QByteArray Bytes(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class FieldRulesSweep : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallFieldRules();
        zv::testing::bindUpThroughRegistration();
        ASSERT_TRUE(dir_.isValid());
        demo_ = std::make_unique<zv::test::DemoFolder>(dir_.filePath(QStringLiteral("data")));
        ASSERT_TRUE(demo_->ok());
    }

    // Every table file of the folder the dictionary knows, by its dictionary name.
    std::multimap<std::string, QString> Tables() const
    {
        std::multimap<std::string, QString> out;
        const QStringList files = QDir(demo_->path()).entryList({QStringLiteral("*.DBF"), QStringLiteral("*.dbf")}, QDir::Files);
        for (const QString& f : files)
            if (const TableDef* def = FindTableDef(f.toStdString()); def && *def->fields) out.emplace(def->name, f);
        return out;
    }

    std::unique_ptr<TableDataSet> Open(const QString& file) const
    {
        auto t = std::make_unique<TableDataSet>();
        t->setDatabaseName(demo_->path());
        t->setTableName(file);
        t->open();
        return t;
    }

    // Sets `value` into `field` of the record (a new one when `inserting`)
    // and posts: the record number written, or 0 when the post was refused
    // with a message (the dataset is then back in browse).
    static uint32_t Post(TableDataSet& t, const QString& field, const QString& value, bool inserting,
                         QString* refusal = nullptr)
    {
        if (inserting) t.append();
        else t.edit();
        try {
            t.field(field).setValue(value);
            t.post();
        } catch (const ValueError& e) {
            EXPECT_FALSE(e.message().isEmpty());
            if (refusal) *refusal = e.message();
            t.cancel();
            return 0;
        }
        return t.recNo();
    }

    QTemporaryDir dir_;
    std::unique_ptr<zv::test::DemoFolder> demo_;
};

TEST_F(FieldRulesSweep, NoTextFieldOfAnyTableTakesAValueOneCharacterTooLong)
{
    int tables = 0, fields = 0;
    for (const auto& [name, file] : Tables()) {
        SCOPED_TRACE(file.toStdString());
        const QString path = demo_->filePath(file);
        const QByteArray before = Bytes(path);
        auto t = Open(file);
        ++tables;
        for (zv::db::Field* f : t->dataFields()) {
            if (f->type() != FieldType::String || f->size() <= 0) continue;
            SCOPED_TRACE(f->name().toStdString());
            ++fields;
            const QString fits(f->size(), QLatin1Char('7'));
            const QString tooLong = fits + QLatin1Char('7');
            t->isEmpty() ? t->append() : t->edit();
            EXPECT_NO_THROW(f->setValue(fits));
            try {
                f->setValue(tooLong);
                ADD_FAILURE() << "a value one character too long was taken";
            } catch (const ValueError& e) {
                EXPECT_TRUE(e.message().contains(QStringLiteral("for langt"))) << e.what();
                EXPECT_TRUE(e.message().contains(QString::number(f->size()))) << e.what();
            }
            EXPECT_EQ(f->asString(), fits);
            t->cancel();
        }
        t->close();
        EXPECT_EQ(Bytes(path), before) << "the refusals changed the file";
    }
    // Every table of the demo folder the dictionary knows was swept.
    EXPECT_GE(tables, 65);
    EXPECT_GE(fields, 728);
}

TEST_F(FieldRulesSweep, EveryTimeAmountBoxAndNumberOfTheMapIsStoredInItsFormOrRefused)
{
    struct Case {
        TValueKind kind;
        const char* typed;
        const char* stored;  // nullptr: refused
    };
    const Case cases[] = {
        {TValueKind::Time, "830", "08:30"},     {TValueKind::Time, "8.05", "08:05"},
        {TValueKind::Time, "23:59", "23:59"},   {TValueKind::Time, "00:00", "00:00"},
        {TValueKind::Time, "2599", nullptr},    {TValueKind::Time, "24:00", nullptr},
        {TValueKind::Time, "12:60", nullptr},   {TValueKind::Time, "kl 9", nullptr},
        {TValueKind::Amount, "12.35", "12,35"}, {TValueKind::Amount, "12,3", "12,30"},
        {TValueKind::Amount, "100", "100,00"},  {TValueKind::Amount, "-0,5", "-0,50"},
        {TValueKind::Amount, "1.2.3", nullptr}, {TValueKind::Amount, "12 kr", nullptr},
        {TValueKind::Logical, "J", "J"},        {TValueKind::Logical, "n", "N"},
        {TValueKind::Logical, "X", nullptr},    {TValueKind::Logical, "", "N"},
        {TValueKind::OrgNumber, "974760673", "974760673"}, {TValueKind::OrgNumber, "974 760 673", "974760673"},
        {TValueKind::OrgNumber, "97476067", nullptr},      {TValueKind::OrgNumber, "97476067A", nullptr},
    };
    std::set<std::string> covered;
    const auto tables = Tables();
    for (const TFieldRule& rule : FieldRuleMap()) {
        if (rule.Kind == TValueKind::Answer) continue;
        const auto [from, to] = tables.equal_range(rule.Table);
        for (auto it = from; it != to; ++it) {
            const QString file = it->second;
            SCOPED_TRACE(file.toStdString() + " " + rule.Field);
            auto t = Open(file);
            const bool empty = t->isEmpty();
            const zv::db::Field& f = t->field(QString::fromLatin1(rule.Field));
            for (const Case& c : cases) {
                if (c.kind != rule.Kind) continue;
                SCOPED_TRACE(c.typed);
                // The empty box is its unticked value when it is set; untouched below.
                const char* stored = rule.Kind == TValueKind::Logical && !*c.typed ? rule.No : c.stored;
                const uint32_t recno = Post(*t, f.name(), QString::fromLatin1(c.typed), empty);
                if (!stored) {
                    EXPECT_EQ(recno, 0u) << "stored " << Stored(demo_->filePath(file), t->recNo(), f.name());
                    continue;
                }
                ASSERT_NE(recno, 0u);
                EXPECT_EQ(Stored(demo_->filePath(file), recno, f.name()), stored);
            }
            // An amount of more digits than the field holds is refused whole.
            if (rule.Kind == TValueKind::Amount) {
                const QString wide = QString(f.size() - 2, QLatin1Char('9')) + QStringLiteral(",5");
                EXPECT_EQ(Post(*t, f.name(), wide, empty), 0u) << wide.toStdString();
            }
            // A new record whose box was never touched stores the box's untouched value.
            if (rule.Kind == TValueKind::Logical) {
                t->append();
                t->post();
                EXPECT_EQ(Stored(demo_->filePath(file), t->recNo(), f.name()), rule.Untouched);
            }
            covered.insert(std::string(rule.Table) + "." + rule.Field);
        }
    }
    // A rule whose table the demo folder lacks fails instead of passing unseen.
    for (const TFieldRule& rule : FieldRuleMap())
        if (rule.Kind != TValueKind::Answer) {
            EXPECT_TRUE(covered.count(std::string(rule.Table) + "." + rule.Field)) << rule.Table << "." << rule.Field;
        }
}

TEST_F(FieldRulesSweep, TextTheCodePageCannotHoldIsRefusedOnPost)
{
    const QString file = QStringLiteral("NMK54.DBF");
    const QString path = demo_->filePath(file);
    auto t = Open(file);
    ASSERT_FALSE(t->isEmpty()) << "the demo folder has no contact persons";
    const QByteArray before = Bytes(path);
    QString refusal;
    EXPECT_EQ(Post(*t, QStringLiteral("NAVN"), QStringLiteral("Kari 中村"), false, &refusal), 0u);
    EXPECT_TRUE(refusal.contains(QStringLiteral("中"))) << refusal.toStdString();
    // A replaced character whose nearest takes more room than is left.
    const int width = t->field(QStringLiteral("NAVN")).size();
    EXPECT_EQ(Post(*t, QStringLiteral("NAVN"), QString(width - 1, QLatin1Char('a')) + QChar(0x2026), false, &refusal), 0u);
    EXPECT_TRUE(refusal.contains(QString::number(width))) << refusal.toStdString();
    t->close();
    EXPECT_EQ(Bytes(path), before);
}

} // namespace

// The tables' key and reference rules, swept over on a copy of the demo
// folder twice: through a data module whose own post and delete handlers let
// everything through (a module's handler never switches the rules off), and
// through a plain dataset of the data folder that no module opened (as a
// code change, an import or a printing library opens one). Every key rule
// refuses a copy of a live row's key and an empty key field, new or changed;
// every reference keeps the row it names, and the files stay as they were.
#include "DataModuleFixture.h"

#include "core/TableRules.h"
#include "core/zvTableConst.h"

#include "db/TableDataSet.h"
#include "sys/testing/TestDialogs.h"
#include "testsupport/AppendStored.h"
#include "testsupport/DemoFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <memory>

namespace zv::testing {
namespace {

using zv::db::TableDataSet;

QString FileName(const QString& table)
{
    return table + QStringLiteral(".DBF");
}

class TableRulesSweep : public DataModuleTest {
protected:
    void SetUp() override
    {
        DataModuleTest::SetUp();
        zv::test::DemoFolder demo(dataDir);
        ASSERT_TRUE(demo.ok());
    }

    QByteArray fingerprint(const QString& table) const
    {
        QFile f(QDir(dataDir).filePath(FileName(table)));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << table.toStdString();
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
    }

    // The file of a table of the folder; a family of year tables ("NMK20yy")
    // is its first table in the demo folder.
    QString fileOf(const QString& table) const
    {
        if (!table.endsWith(QStringLiteral("yy")))
            return table;
        const QStringList files = QDir(dataDir).entryList({table.chopped(2) + QStringLiteral("??.DBF")}, QDir::Files);
        EXPECT_FALSE(files.isEmpty()) << table.toStdString();
        return files.isEmpty() ? table : files.first().chopped(4).toUpper();
    }

    // A value of the field that no demo row holds.
    QString freshValue(const zv::db::Field& field)
    {
        const QString value = QStringLiteral("Q") + QString::number(++fresh_);
        return field.size() > 0 ? value.left(field.size()) : value;
    }

    int fresh_ = 0;
};

// The module's own handlers: they refuse nothing.
void LetEverythingThrough(TableDataSet& table)
{
    table.setHandler(zv::db::DataSetEvent::BeforePost, [](zv::db::DataSet&) {});
    table.setHandler(zv::db::DataSetEvent::BeforeDelete, [](zv::db::DataSet&) {});
}

// Who opens the table the sweep writes through.
enum class TOpener { Module, Plain };

// The table, open: a module's table, or a plain dataset of the data folder
// (the rules installed as the program installs them at start).
class TSweptTable {
public:
    TSweptTable(TOpener opener, const QString& dataDir, const QString& file, const QString& rule)
    {
        // A rule on a table without an order reads the table in record order.
        const QString tag = rule.startsWith(QLatin1Char('*')) ? QString() : rule;
        if (opener == TOpener::Module) {
            module_ = std::make_unique<TestModule>();
            table_ = module_->AddTable(QStringLiteral("t"), file, tag);
            LetEverythingThrough(*table_);
            module_->DoCreate();
            return;
        }
        InstallTableGuards();
        plain_ = std::make_unique<TableDataSet>();
        table_ = plain_.get();
        table_->setDatabaseName(dataDir);
        table_->setTableName(file);
        table_->setIndexName(tag);
        table_->setOemTranslate(true);
        LetEverythingThrough(*table_);
        table_->open();
    }
    TableDataSet* operator->() const { return table_; }
    TableDataSet& operator*() const { return *table_; }

private:
    std::unique_ptr<TestModule> module_;
    std::unique_ptr<TableDataSet> plain_;
    TableDataSet* table_ = nullptr;
};

const TOpener kOpeners[] = {TOpener::Module, TOpener::Plain};

const char* NameOf(TOpener opener)
{
    return opener == TOpener::Module ? "module" : "plain";
}

QStringList RequiredFields(const QString& table)
{
    QStringList fields;
    for (const TKeyRule* rule : KeyRulesOf(table))
        fields << QString::fromLatin1(rule->required).split(QLatin1Char(','));
    return fields;
}

TEST_F(TableRulesSweep, EveryKeyIsOneLiveRowsAndNeverEmpty)
{
    for (const TOpener opener : kOpeners)
    for (const TKeyRule& rule : KeyRules()) {
        const QString table = QString::fromLatin1(rule.table);
        const QString tag = QString::fromLatin1(rule.tag);
        SCOPED_TRACE((table + QLatin1Char(' ') + tag + QLatin1Char(' ') + QLatin1String(NameOf(opener))).toStdString());
        zv::sys::TestDialogs dialogs;
        const TSweptTable swept(opener, dataDir, FileName(table), tag);
        TableDataSet* t = &*swept;
        // A table the demo leaves empty gets a first row with a fresh key.
        if (t->isEmpty()) {
            t->append();
            for (const QString& f : RequiredFields(table))
                t->field(f).setValue(freshValue(t->field(f)));
            ASSERT_NO_THROW(t->post()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
        }
        t->first();
        std::vector<std::pair<zv::db::Field*, QVariant>> row;
        for (zv::db::Field* f : t->dataFields())
            row.emplace_back(f, f->value());
        const QStringList required = QString::fromLatin1(rule.required).split(QLatin1Char(','));
        const QString code = t->field(required.last()).asString();
        const QByteArray before = fingerprint(table);

        const auto insertCopy = [&](const QString& emptied) {
            dialogs.clear();
            t->append();
            for (const auto& [f, value] : row)
                f->setValue(value);
            // The table's other keys are fresh: only this rule is met.
            for (const QString& f : RequiredFields(table))
                if (!required.contains(f))
                    t->field(f).setValue(freshValue(t->field(f)));
            if (!emptied.isEmpty())
                t->field(emptied).setValue(QString());
            EXPECT_THROW(t->post(), zv::db::Abort) << emptied.toStdString();
            t->cancel();
            EXPECT_EQ(fingerprint(table), before) << emptied.toStdString();
        };
        insertCopy({});
        EXPECT_EQ(dialogs.texts(), QStringList{TakenKeyText(code)});
        for (const QString& f : required) {
            if (rule.blankIsNoKey)
                break;
            insertCopy(f);
            EXPECT_EQ(dialogs.texts(), QStringList{EmptyKeyText(t->field(f).displayLabel())});
        }
        // A second row changed to the first one's key.
        t->first();
        t->next();
        if (t->eof())
            continue;
        dialogs.clear();
        t->edit();
        for (const auto& [f, value] : row)
            if (required.contains(f->name(), Qt::CaseInsensitive) || !f->name().compare(QStringLiteral("T")))
                f->setValue(value);
        EXPECT_THROW(t->post(), zv::db::Abort);
        t->cancel();
        EXPECT_EQ(fingerprint(table), before);
        EXPECT_EQ(dialogs.texts(), QStringList{TakenKeyText(code)});
    }
}

// The fields of a naming row that make it name `value`: the field a table
// without an order is read by, else the leading fields of the tag's key,
// each with its width's share of the value.
std::map<std::string, QString> NamingFields(TableDataSet& naming, const QString& tag, const QString& value)
{
    std::map<std::string, QString> fields;
    if (tag.startsWith(QLatin1Char('*'))) {
        // The one field the row expression reads ("TRIM(REGKODE)" reads REGKODE).
        const QStringList read = naming.expressionFields(tag.mid(1));
        EXPECT_EQ(read.size(), 1) << tag.toStdString();
        fields[read.value(0).toStdString()] = value;
        return fields;
    }
    qsizetype at = 0;
    for (const QString& part : TagExpression(naming.tableName(), tag).split(QLatin1Char('+'))) {
        if (at >= value.size())
            break;
        const zv::db::Field& f = naming.field(part.trimmed());
        fields[f.name().toStdString()] = value.mid(at, f.size());
        at += f.size();
    }
    return fields;
}

TEST_F(TableRulesSweep, EveryNamedRowIsKeptWhileNamed)
{
    for (const TOpener opener : kOpeners)
    for (const TReferenceRule& rule : ReferenceRules()) {
        const QString table = QString::fromLatin1(rule.table);
        const QStringList entry = QString::fromLatin1(rule.entry).split(QLatin1Char(';'));
        SCOPED_TRACE((table + QLatin1Char(' ') + QLatin1String(rule.kind) + QLatin1Char(' ') + entry.join(QLatin1Char(';'))
                      + QLatin1Char(' ') + QLatin1String(NameOf(opener)))
                         .toStdString());
        zv::sys::TestDialogs dialogs;
        const TSweptTable swept(opener, dataDir, FileName(table), {});
        TableDataSet* t = &*swept;

        // A row of its own, as another program wrote it (its fresh codes
        // name no code a write through the rules would accept): the rule's
        // kind, fresh keys and fresh values where the naming rows read it.
        std::map<std::string, QString> own;
        if (!KindFieldOf(table).isEmpty())
            own[KindFieldOf(table).toStdString()] = QString::fromLatin1(rule.kind);
        QStringList filled = RequiredFields(table) + t->expressionFields(entry[2]);
        const QString condition = entry.value(3);
        const qsizetype macro = condition.indexOf(QLatin1Char('&'));
        if (macro >= 0)
            filled << condition.mid(macro + 1).trimmed();
        // A code within the width its register types codes in: a longer one
        // is a stray that no naming row holds whole.
        const QString codeField = RequiredFields(table).value(RequiredFields(table).size() - 1);
        const int typedWidth = TypedCodeWidth(table, QString::fromLatin1(rule.kind));
        for (const QString& f : filled) {
            QString value = freshValue(t->field(f));
            if (typedWidth > 0 && f.compare(codeField, Qt::CaseInsensitive) == 0)
                value = value.left(typedWidth);
            own[t->field(f).name().toStdString()] = value;
        }
        t->close();
        ASSERT_TRUE(zv::test::AppendStored(dataDir, table.toLatin1().constData(), own));
        t->open();
        t->last();
        const QString value = t->evaluate(entry[2]).toString();
        ASSERT_FALSE(value.trimmed().isEmpty());

        // A row of the naming table that names it.
        const QString namingTable = fileOf(entry[0]);
        TableDataSet naming;
        naming.setDatabaseName(dataDir);
        naming.setTableName(FileName(namingTable));
        naming.open();
        std::map<std::string, QString> fields = NamingFields(naming, entry[1], value);
        // A condition on the naming row: a field equal to the row's own
        // field ("X==&F") or to a literal ("X=\"3\"").
        const qsizetype equals = condition.indexOf(QLatin1Char('='));
        const QString conditionField = condition.left(equals).trimmed();
        if (macro >= 0)
            fields[conditionField.toStdString()] = t->field(condition.mid(macro + 1).trimmed()).asString();
        else if (equals > 0)
            fields[conditionField.toStdString()] = condition.mid(equals).remove(QLatin1Char('=')).remove(QLatin1Char('"')).trimmed();
        // Its own key is fresh, as a row the rules let in has one.
        for (const QString& f : RequiredFields(namingTable))
            if (!fields.count(f.toStdString()))
                fields[f.toStdString()] = freshValue(naming.field(f));
        naming.close();
        ASSERT_TRUE(zv::test::AppendStored(dataDir, namingTable.toLatin1().constData(), fields));

        const QByteArray before = fingerprint(table);
        dialogs.clear();
        EXPECT_THROW(t->deleteRecord(), zv::db::Abort);
        EXPECT_EQ(fingerprint(table), before);
        EXPECT_EQ(dialogs.texts(), QStringList{RelatedDataText(FileName(namingTable))});

        // Once nothing names it, it goes.
        // (removed as another program removes it: the naming row may itself
        // be named by the row, an addressee by its manager's contact row)
        naming.setGuarded(false);
        naming.open();
        naming.last();
        naming.deleteRecord();
        naming.close();
        dialogs.clear();
        EXPECT_NO_THROW(t->deleteRecord()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    }
}

// The rules hold for the data folder's tables only, and only where a table
// has them: every other table of the demo folder (the year tables that
// transfers fill included) takes a plain dataset's new row and its delete
// without a word; a copy of a table in the work folder or in a folder of its
// own takes a row that repeats a key (the copies transfers and imports make);
// and a dataset switched off (the semaphore record's) is left alone.
TEST_F(TableRulesSweep, TablesWithoutRulesAndCopiesOutsideTheDataFolderTakeEveryRow)
{
    InstallTableGuards();
    zv::sys::TestDialogs dialogs;
    int swept = 0;
    for (const QString& file : QDir(dataDir).entryList({QStringLiteral("*.DBF")}, QDir::Files, QDir::Name)) {
        if (!FindTableDef(file.toStdString()) || !KeyRulesOf(file).isEmpty())
            continue;
        bool named = false;
        for (const TReferenceRule& rule : ReferenceRules())
            named = named || FileName(QString::fromLatin1(rule.table)).compare(file, Qt::CaseInsensitive) == 0;
        if (named)
            continue;
        SCOPED_TRACE(file.toStdString());
        TableDataSet t;
        t.setDatabaseName(dataDir);
        t.setTableName(file);
        t.open();
        const int rows = t.recordCount();
        t.append();
        EXPECT_NO_THROW(t.post());
        EXPECT_EQ(t.recordCount(), rows + 1);
        EXPECT_NO_THROW(t.deleteRecord());
        EXPECT_EQ(t.recordCount(), rows);
        ++swept;
    }
    EXPECT_GT(swept, 20);
    EXPECT_EQ(dialogs.texts(), QStringList{});

    // A repeated code in copies of the addressees: the work folder's, a
    // folder of its own, and the data folder's through a dataset switched off.
    const QString own = makeFolder(QStringLiteral("copy"));
    for (const QString& folder : {localDir, own}) {
        for (const QString& suffix : {QStringLiteral(".DBF"), QStringLiteral(".CDX"), QStringLiteral(".FPT")}) {
            const QString file = QDir(dataDir).filePath(QStringLiteral("NMKADR") + suffix);
            if (QFileInfo::exists(file)) {
                ASSERT_TRUE(QFile::copy(file, QDir(folder).filePath(QStringLiteral("NMKADR") + suffix)));
            }
        }
    }
    for (const QString& folder : {localDir, own, dataDir}) {
        SCOPED_TRACE(folder.toStdString());
        TableDataSet t;
        t.setDatabaseName(folder);
        t.setTableName(QStringLiteral("NMKADR.DBF"));
        if (folder == dataDir)
            t.setGuarded(false);
        t.open();
        const QString rekv = t.field(QStringLiteral("REKV")).asString();
        const int rows = t.recordCount();
        t.append();
        t.field(QStringLiteral("REKV")).setValue(rekv);
        EXPECT_NO_THROW(t.post());
        EXPECT_EQ(t.recordCount(), rows + 1);
        EXPECT_NO_THROW(t.deleteRecord());
    }
    EXPECT_EQ(dialogs.texts(), QStringList{});
}

} // namespace
} // namespace zv::testing

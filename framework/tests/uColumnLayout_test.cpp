// Per-user column layouts in a file of our own; other files are ignored.
#include "framework/uColumnLayout.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(ColumnLayout, SavesAndLoadsPerWindowAndUser)
{
    QTemporaryDir dir;
    const QString path = ColumnLayoutPath(dir.path(), QStringLiteral("frmAdrBrowseMain"), QStringLiteral("ABC"));
    EXPECT_EQ(path, dir.filePath(QStringLiteral("frmAdrBrowseMain.ABC.kolonner")));
    EXPECT_FALSE(LoadColumnLayout(path).has_value());
    const QVector<TColumnState> columns{{QStringLiteral("NAVN"), 140, true}, {QStringLiteral("KODE"), 0, false},
                                        {QStringLiteral("POSTSTED"), 90, true}};
    ASSERT_TRUE(SaveColumnLayout(path, columns));
    EXPECT_EQ(LoadColumnLayout(path), std::optional<QVector<TColumnState>>(columns));
    EXPECT_FALSE(LoadColumnLayout(ColumnLayoutPath(dir.path(), QStringLiteral("frmAdrBrowseMain"), QStringLiteral("XYZ")))
                     .has_value());
    EXPECT_TRUE(ResetColumnLayout(path));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(ResetColumnLayout(path));
}

TEST(ColumnLayout, FilesNotOursOrDamagedAreIgnored)
{
    QTemporaryDir dir;
    const struct {
        const char* name;
        QByteArray content;
    } cases[] = {
        {"binary stream of the older program", QByteArray("TPF0\x0eTDBGridColumns\x00\x01", 20)},
        {"empty", QByteArray()},
        {"wrong width", QByteArray("ZORVO-KOLONNER 1\nNAVN\tbred\t1\n")},
        {"missing part", QByteArray("ZORVO-KOLONNER 1\nNAVN\t10\n")},
        {"bad visible flag", QByteArray("ZORVO-KOLONNER 1\nNAVN\t10\t7\n")},
        {"other version", QByteArray("ZORVO-KOLONNER 2\nNAVN\t10\t1\n")},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(QStringLiteral("frmX.ABC.kolonner"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.content);
        f.close();
        EXPECT_FALSE(LoadColumnLayout(path).has_value()) << c.name;
    }
}

TEST(ColumnLayout, FitsOnlyWhenTheVisibleColumnsAreTheVisibleFields)
{
    const QStringList fields{QStringLiteral("NAVN"), QStringLiteral("KODE")};
    const struct {
        const char* name;
        QVector<TColumnState> columns;
        bool fits;
    } cases[] = {
        {"same fields in another order", {{"KODE", 10, true}, {"navn", 20, true}}, true},
        {"a hidden extra column", {{"KODE", 10, true}, {"NAVN", 20, true}, {"GAMMEL", 5, false}}, true},
        {"more visible columns than fields", {{"KODE", 10, true}, {"NAVN", 20, true}, {"GAMMEL", 5, true}}, false},
        {"fewer", {{"KODE", 10, true}}, false},
        {"a field the table lacks", {{"KODE", 10, true}, {"ANNET", 20, true}}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(ColumnLayoutFits(c.columns, fields), c.fits) << c.name;
}

} // namespace

#include "ListFixture.h"

#include "db/DataSource.h"
#include "db/GridModel.h"

#include <QHeaderView>
#include <QTableView>

namespace {

class GridColumns : public ListFixture {
protected:
    void SetUp() override
    {
        ListFixture::SetUp();
        source.setDataSet(table.get());
        model = std::make_unique<zv::db::GridModel>(&source);
        view.setModel(model.get());
        layoutPath = ColumnLayoutPath(dir.path(), QStringLiteral("frmPerson"), QStringLiteral("ABC"));
    }
    zv::db::DataSource source;
    std::unique_ptr<zv::db::GridModel> model;
    QTableView view;
    QString layoutPath;
};

TEST_F(GridColumns, ALayoutSavedOnCloseComesBackOnShow)
{
    EXPECT_FALSE(LoadColumns(view, *model, layoutPath));
    EXPECT_EQ(model->columns(), QStringList({"NAVN", "KODE", "POSTSTED", "DATO", "BELOP"}));
    view.horizontalHeader()->moveSection(2, 0);
    view.horizontalHeader()->resizeSection(0, 177);
    ASSERT_TRUE(SaveColumns(view, *model, layoutPath));

    QTableView other;
    zv::db::GridModel otherModel(&source);
    other.setModel(&otherModel);
    EXPECT_TRUE(LoadColumns(other, otherModel, layoutPath));
    EXPECT_EQ(otherModel.columns(), QStringList({"POSTSTED", "NAVN", "KODE", "DATO", "BELOP"}));
    EXPECT_EQ(other.horizontalHeader()->sectionSize(1), 177);

    ResetColumns(other, otherModel, layoutPath);
    EXPECT_FALSE(QFile::exists(layoutPath));
    EXPECT_EQ(otherModel.columns(), QStringList({"NAVN", "KODE", "POSTSTED", "DATO", "BELOP"}));
}

TEST_F(GridColumns, ALayoutWithMoreColumnsThanTheTableNowShowsIsIgnored)
{
    ASSERT_TRUE(SaveColumnLayout(layoutPath, {{"NAVN", 50, true}, {"KODE", 50, true}, {"POSTSTED", 50, true},
                                              {"DATO", 50, true}, {"BELOP", 50, true}, {"GAMMELT", 50, true}}));
    EXPECT_FALSE(LoadColumns(view, *model, layoutPath));
    EXPECT_EQ(model->columns(), QStringList({"NAVN", "KODE", "POSTSTED", "DATO", "BELOP"}));
}

} // namespace

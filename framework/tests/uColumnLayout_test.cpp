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
                                        {QStringLiteral("POSTSTED"), 9, true, true}};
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
        {"other version", QByteArray("ZORVO-KOLONNER 3\nNAVN\t10\t1\t0\n")},
        {"bad user flag", QByteArray("ZORVO-KOLONNER 2\nNAVN\t10\t1\t2\n")},
        {"first version with a user flag", QByteArray("ZORVO-KOLONNER 1\nNAVN\t10\t1\t1\n")},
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

TEST(ColumnLayout, AFirstVersionFileHoldsWidthsTheProgramChose)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("frmX.ABC.kolonner"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("ZORVO-KOLONNER 1\nNAVN\t10\t1\nKODE\t0\t0\n");
    f.close();
    EXPECT_EQ(LoadColumnLayout(path), std::optional<QVector<TColumnState>>(
                                          {{QStringLiteral("NAVN"), 10, true, false}, {QStringLiteral("KODE"), 0, false, false}}));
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
#include <QTest>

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

// A grid as the list windows bind it, with titles longer than their fields.
class TitledGrid : public GridColumns {
protected:
    void SetUp() override
    {
        GridColumns::SetUp();
        table->field(QStringLiteral("KODE")).setDisplayLabel(QStringLiteral("Nummer"));
        table->field(QStringLiteral("DATO")).setDisplayLabel(QStringLiteral("Registrert"));
        zv::db::bindTableView(&view, model.get());
        view.resize(900, 300);
    }
    int width(const char* field) const
    {
        return view.horizontalHeader()->sectionSize(int(model->columns().indexOf(QString::fromLatin1(field))));
    }
    int titleWidth(const char* field) const
    {
        return view.horizontalHeader()->sectionSizeHint(int(model->columns().indexOf(QString::fromLatin1(field))));
    }
    bool userWidth(const char* field) const
    {
        for (const TColumnState& c : ColumnsOf(view, *model))
            if (c.field == QLatin1String(field)) return c.userWidth;
        return false;
    }
};

TEST_F(TitledGrid, WithoutALayoutEveryTitleFits)
{
    for (bool layoutLookedFor : {false, true}) {
        if (layoutLookedFor) {
            EXPECT_FALSE(LoadColumns(view, *model, layoutPath));
        }
        for (const char* f : {"NAVN", "KODE", "POSTSTED", "DATO", "BELOP"})
            EXPECT_GE(width(f), titleWidth(f)) << f << (layoutLookedFor ? " after looking for a layout" : "");
    }
}

TEST_F(TitledGrid, ALayoutsWidthsGrowToTheirTitlesUnlessTheUserSetThem)
{
    const struct {
        const char* field;
        int saved;
        bool user;
        int shown;   // 0: what the title needs
    } cases[] = {
        {"KODE", 12, false, 0},        // a default once too narrow
        {"DATO", 30, true, 30},        // narrowed by the user: kept
        {"POSTSTED", 300, false, 300}, // wider than the title: kept
        {"NAVN", 250, true, 250},
    };
    QVector<TColumnState> layout;
    for (const auto& c : cases) layout.push_back({QString::fromLatin1(c.field), c.saved, true, c.user});
    layout.push_back({QStringLiteral("BELOP"), 0, true, false});
    ASSERT_TRUE(SaveColumnLayout(layoutPath, layout));
    ASSERT_TRUE(LoadColumns(view, *model, layoutPath));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(width(c.field), c.shown ? c.shown : titleWidth(c.field));
        EXPECT_EQ(userWidth(c.field), c.user);
    }
    // A new record leaves the widths alone.
    table->append();
    table->field(QStringLiteral("NAVN")).setValue(QStringLiteral("Dahl"));
    table->post();
    EXPECT_EQ(width("DATO"), 30);
    EXPECT_EQ(width("POSTSTED"), 300);

    // "Tilbakestill kolonner" forgets the user's widths too.
    ResetColumns(view, *model, layoutPath);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_GE(width(c.field), titleWidth(c.field));
        EXPECT_FALSE(userWidth(c.field));
    }
}

TEST_F(TitledGrid, AColumnTheUserDragsNarrowIsTheUsersWidth)
{
    EXPECT_FALSE(LoadColumns(view, *model, layoutPath));
    view.show();
    QHeaderView* header = view.horizontalHeader();
    const int column = int(model->columns().indexOf(QStringLiteral("DATO")));
    const int edge = header->sectionViewportPosition(column) + header->sectionSize(column) - 1;
    const int y = header->height() / 2;
    QTest::mousePress(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(edge, y));
    QTest::mouseMove(header->viewport(), QPoint(edge - 30, y));
    QTest::mouseMove(header->viewport(), QPoint(header->sectionViewportPosition(column) + 15, y));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                        QPoint(header->sectionViewportPosition(column) + 15, y));
    ASSERT_LT(width("DATO"), titleWidth("DATO"));
    EXPECT_TRUE(userWidth("DATO"));
    // The program's own resizes are not the user's.
    header->resizeSection(int(model->columns().indexOf(QStringLiteral("NAVN"))), 20);
    EXPECT_FALSE(userWidth("NAVN"));

    const int dragged = width("DATO");
    ASSERT_TRUE(SaveColumns(view, *model, layoutPath));
    QTableView other;
    zv::db::GridModel otherModel(&source);
    zv::db::bindTableView(&other, &otherModel);
    ASSERT_TRUE(LoadColumns(other, otherModel, layoutPath));
    const auto widthIn = [&](const char* field) {
        return other.horizontalHeader()->sectionSize(int(otherModel.columns().indexOf(QString::fromLatin1(field))));
    };
    EXPECT_EQ(widthIn("DATO"), dragged);
    EXPECT_GE(widthIn("NAVN"), other.horizontalHeader()->sectionSizeHint(int(otherModel.columns().indexOf(QStringLiteral("NAVN")))));
}

TEST_F(GridColumns, ALayoutWithMoreColumnsThanTheTableNowShowsIsIgnored)
{
    ASSERT_TRUE(SaveColumnLayout(layoutPath, {{"NAVN", 50, true}, {"KODE", 50, true}, {"POSTSTED", 50, true},
                                              {"DATO", 50, true}, {"BELOP", 50, true}, {"GAMMELT", 50, true}}));
    EXPECT_FALSE(LoadColumns(view, *model, layoutPath));
    EXPECT_EQ(model->columns(), QStringList({"NAVN", "KODE", "POSTSTED", "DATO", "BELOP"}));
}

} // namespace

#include "office/Spreadsheet.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zv::office;

namespace {

QString part(const QString& path, const char* name)
{
    return QString::fromUtf8(readWorkbookPart(path, QString::fromLatin1(name)));
}

TEST(Spreadsheet, ColumnNames)
{
    const struct {
        int column;
        const char* name;
    } cases[] = {{-3, "A"}, {0, "A"}, {1, "A"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {53, "BA"}, {16384, "XFD"}};
    for (const auto& c : cases) EXPECT_EQ(columnName(c.column), QString::fromLatin1(c.name)) << c.column;
}

TEST(Spreadsheet, WritesSheetsWithEscapedTextAndFormats)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ut.xlsx"));
    {
        Spreadsheet book(path);
        book.addSheet(QStringLiteral("eKov-Data"));
        CellFormat grey;
        grey.background = QColor(0x808080);
        grey.fontColor = Qt::white;
        grey.bold = true;
        book.writeText(0, 0, QStringLiteral("Tittel <&> æøå"));
        book.setRowFormat(1, grey);
        book.writeText(1, 0, QStringLiteral("Under"), grey);
        book.writeNumber(3, 2, 12.5);
        book.save();
    }
    const QString sheet = part(path, "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(sheet.contains(QStringLiteral("<c r=\"C4\""))) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(QStringLiteral("<v>12.5</v>")));
    const QString shared = part(path, "xl/sharedStrings.xml");
    EXPECT_TRUE(shared.contains(QStringLiteral("Tittel &lt;&amp;&gt; æøå"))) << shared.toStdString();
    EXPECT_TRUE(part(path, "xl/workbook.xml").contains(QStringLiteral("name=\"eKov-Data\"")));
    EXPECT_TRUE(part(path, "xl/styles.xml").contains(QStringLiteral("FF808080")));
}

TEST(Spreadsheet, RefusesBadSheetNames)
{
    QTemporaryDir dir;
    Spreadsheet book(dir.filePath(QStringLiteral("x.xlsx")));
    for (const char* bad : {"a/b", "[x]", "1234567890123456789012345678901234"})
        EXPECT_THROW(book.addSheet(QString::fromLatin1(bad)), OfficeError) << bad;
    EXPECT_THROW(book.writeText(0, 0, QStringLiteral("x")), OfficeError);
}

TEST(Spreadsheet, AddsAnEmptyPivotTable)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pivot.xlsx"));
    {
        Spreadsheet book(path);
        book.addSheet(QStringLiteral("eKOV-Data"));
        book.writeText(0, 0, QStringLiteral("Navn"));
        book.writeText(0, 1, QStringLiteral("Navn"));
        book.writeText(0, 2, QStringLiteral("Sum <kr>"));
        for (int r = 1; r <= 3; ++r) book.writeText(r, 0, QStringLiteral("rad %1").arg(r));
        book.addSheet(QStringLiteral("eKOV-Pivot"));
        book.writeText(0, 2, QStringLiteral("Klikk i tabellen for å aktivere..."));
        book.activateSheet();
        book.save();
    }
    addPivotTable(path, {QStringLiteral("eKOV-Data"),
                         {QStringLiteral("Navn"), QStringLiteral("Navn"), QStringLiteral("Sum <kr>")},
                         3,
                         QStringLiteral("eKOV-Pivot"),
                         QStringLiteral("Table1")});

    const QString cache = part(path, "xl/pivotCache/pivotCacheDefinition1.xml");
    EXPECT_TRUE(cache.contains(QStringLiteral("<worksheetSource ref=\"A1:C4\" sheet=\"eKOV-Data\"/>")))
        << cache.toStdString();
    EXPECT_TRUE(cache.contains(QStringLiteral("name=\"Navn2\"")));
    EXPECT_TRUE(cache.contains(QStringLiteral("name=\"Sum &lt;kr&gt;\"")));
    const QString table = part(path, "xl/pivotTables/pivotTable1.xml");
    EXPECT_TRUE(table.contains(QStringLiteral("name=\"Table1\" cacheId=\"1\"")));
    EXPECT_TRUE(table.contains(QStringLiteral("<pivotFields count=\"3\">")));
    EXPECT_TRUE(part(path, "xl/worksheets/_rels/sheet2.xml.rels").contains(QStringLiteral("pivotTable1.xml")));
    EXPECT_TRUE(part(path, "xl/workbook.xml").contains(QStringLiteral("<pivotCache cacheId=\"1\"")));
    EXPECT_TRUE(part(path, "xl/_rels/workbook.xml.rels").contains(QStringLiteral("pivotCacheDefinition1.xml")));
    EXPECT_TRUE(part(path, "[Content_Types].xml").contains(QStringLiteral("/xl/pivotTables/pivotTable1.xml")));

    // A second pivot table, or one on a sheet that is missing, is refused.
    EXPECT_THROW(addPivotTable(path, {QStringLiteral("eKOV-Data"), {QStringLiteral("A")}, 1,
                                      QStringLiteral("eKOV-Pivot"), QStringLiteral("Table1")}),
                 OfficeError);
}

TEST(Spreadsheet, PivotOnAMissingSheetIsRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.xlsx"));
    {
        Spreadsheet book(path);
        book.addSheet(QStringLiteral("Data"));
        book.save();
    }
    EXPECT_THROW(addPivotTable(path, {QStringLiteral("Data"), {QStringLiteral("A")}, 0, QStringLiteral("Pivot"),
                                      QStringLiteral("Table1")}),
                 OfficeError);
    EXPECT_THROW(readWorkbookPart(dir.filePath(QStringLiteral("none.xlsx")), QStringLiteral("x")), OfficeError);
}

} // namespace

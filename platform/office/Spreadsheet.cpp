/*
 * Offers two separate paths. A Spreadsheet object drives libxlsxwriter through Impl, which holds
 * the workbook, the sheet currently written and a cache of formats. addSheet() must come before
 * any cell is written, and save() writes the file once at the end. addPivotTable() works
 * afterwards on the finished file: it reads it as a zip package, patches workbook.xml, its
 * relationships and the content types by text insertion, and adds a pivot cache part, a pivot
 * table part and their relationship parts. Failures on both paths become OfficeError.
 */
#include "Spreadsheet.h"

#include "ZipPackage.h"

#include "sys/SystemText.h"

#include <QRegularExpression>

#include <xlsxwriter.h>

#include <vector>

namespace zv::office {

namespace {

// QColor::rgb gives 0xAARRGGBB, and masking keeps only the red, green and blue bytes.
lxw_color_t rgb(const QColor& c) { return lxw_color_t(c.rgb() & 0xFFFFFF); }

[[noreturn]] void fail(const QString& what, lxw_error e)
{
    // Appends the library's text for the error code, passed through norwegianReason, to the
    // description of what failed.
    throw OfficeError(QStringLiteral("%1: %2").arg(what, zv::sys::norwegianReason(QString::fromUtf8(lxw_strerror(e)))));
}

} // namespace

struct Spreadsheet::Impl {
    QString path;
    // Kept in Impl so that the pointer handed to workbook_new stays valid for the object's whole
    // life.
    QByteArray pathBytes;
    lxw_workbook* workbook = nullptr;
    lxw_worksheet* sheet = nullptr;
    // Formats are owned by the workbook; equal formats are made once.
    std::map<QString, lxw_format*> formats;
    // Elements of a std::list never move when more names are pushed.
    std::list<QByteArray> names;   // sheet names must outlive the workbook

    lxw_format* format(const CellFormat& f)
    {
        // An all-default format returns nullptr, which the worksheet calls take as the default
        // format, and no workbook format is created.
        if (!f.bold && f.fontSize <= 0 && f.fontName.isEmpty() && !f.fontColor.isValid()
            && !f.background.isValid())
            return nullptr;
        // The key joins every property, so two cells both set to, say, 12-point red text map to
        // one key and share one format.
        const QString key = QStringLiteral("%1|%2|%3|%4|%5")
                                .arg(f.bold)
                                .arg(f.fontSize)
                                .arg(f.fontName, f.fontColor.isValid() ? f.fontColor.name() : QString(),
                                     f.background.isValid() ? f.background.name() : QString());
        auto it = formats.find(key);
        if (it != formats.end()) return it->second;
        lxw_format* fmt = workbook_add_format(workbook);
        if (f.bold) format_set_bold(fmt);
        if (f.fontSize > 0) format_set_font_size(fmt, f.fontSize);
        if (!f.fontName.isEmpty()) format_set_font_name(fmt, f.fontName.toUtf8().constData());
        if (f.fontColor.isValid()) format_set_font_color(fmt, rgb(f.fontColor));
        if (f.background.isValid()) {
            format_set_pattern(fmt, LXW_PATTERN_SOLID);
            format_set_bg_color(fmt, rgb(f.background));
        }
        formats.emplace(key, fmt);
        return fmt;
    }

    // Every cell and row call goes through here, so using one before addSheet() throws instead of
    // handing a null sheet to the library.
    lxw_worksheet* current()
    {
        if (!sheet) throw OfficeError(QStringLiteral("Regnearket har ingen ark"));
        return sheet;
    }
};

Spreadsheet::Spreadsheet(const QString& path) : d_(std::make_unique<Impl>())
{
    d_->path = path;
    d_->pathBytes = path.toUtf8();
    d_->workbook = workbook_new(d_->pathBytes.constData());
    // workbook_new returning null is the only failure checked here.
    if (!d_->workbook) throw OfficeError(QStringLiteral("Kan ikke lage regnearket %1").arg(path));
}

Spreadsheet::~Spreadsheet()
{
    // A workbook never saved is still freed (and its file written) by the library.
    if (d_->workbook) workbook_close(d_->workbook);
}

void Spreadsheet::addSheet(const QString& name)
{
    d_->names.push_back(name.toUtf8());
    const char* n = d_->names.back().constData();
    // The name is validated before the sheet is added. A refused name throws and leaves the
    // previous sheet current.
    if (lxw_error e = workbook_validate_sheet_name(d_->workbook, n); e != LXW_NO_ERROR)
        fail(QStringLiteral("Ugyldig arknavn \"%1\"").arg(name), e);
    // The new sheet becomes the target of every later write until another sheet is added.
    d_->sheet = workbook_add_worksheet(d_->workbook, n);
    if (!d_->sheet) throw OfficeError(QStringLiteral("Kan ikke legge til arket \"%1\"").arg(name));
}

void Spreadsheet::writeText(int row, int column, const QString& text, const CellFormat& format)
{
    const QByteArray b = text.toUtf8();
    if (lxw_error e = worksheet_write_string(d_->current(), lxw_row_t(row), lxw_col_t(column), b.constData(),
                                             d_->format(format));
        e != LXW_NO_ERROR)
        fail(QStringLiteral("Kan ikke skrive celle %1%2").arg(columnName(column + 1)).arg(row + 1), e);
}

void Spreadsheet::writeNumber(int row, int column, double value, const CellFormat& format)
{
    if (lxw_error e = worksheet_write_number(d_->current(), lxw_row_t(row), lxw_col_t(column), value,
                                             d_->format(format));
        e != LXW_NO_ERROR)
        fail(QStringLiteral("Kan ikke skrive celle %1%2").arg(columnName(column + 1)).arg(row + 1), e);
}

void Spreadsheet::setRowFormat(int row, const CellFormat& format, double height)
{
    // A height of 0 or less means the library's default row height, so a row can be formatted
    // without changing its height.
    worksheet_set_row(d_->current(), lxw_row_t(row), height > 0 ? height : LXW_DEF_ROW_HEIGHT,
                      d_->format(format));
}

void Spreadsheet::setColumnWidth(int firstColumn, int lastColumn, double width)
{
    // No format is given, so only the width of the column range changes.
    worksheet_set_column(d_->current(), lxw_col_t(firstColumn), lxw_col_t(lastColumn), width, nullptr);
}

void Spreadsheet::activateSheet() { worksheet_activate(d_->current()); }

void Spreadsheet::save()
{
    // The handle is cleared before closing, so the destructor never closes it again, even when
    // closing fails and fail() throws.
    lxw_workbook* wb = d_->workbook;
    d_->workbook = nullptr;
    d_->sheet = nullptr;
    if (lxw_error e = workbook_close(wb); e != LXW_NO_ERROR)
        fail(QStringLiteral("Kan ikke lagre regnearket %1").arg(d_->path), e);
}

QString columnName(int column)
{
    // Uses bijective base 26: 1 gives A, 26 gives Z, 27 gives AA. For 28, r=1 gives B and column
    // becomes 1; then r=0 prepends A, giving AB.
    if (column < 1) return QStringLiteral("A");
    QString s;
    while (column > 0) {
        const int r = (column - 1) % 26;
        s.prepend(QChar(u'A' + r));
        column = (column - 1) / 26;
    }
    return s;
}

QString xmlEscaped(const QString& text)
{
    QString s = text.toHtmlEscaped();   // & < > "
    // The apostrophe is added as &apos;, so the result fits in either kind of quoted attribute.
    s.replace(QLatin1Char('\''), QStringLiteral("&apos;"));
    return s;
}

// ---- pivot table parts ------------------------------------------------------

namespace {

const char* const kPivotCacheType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/pivotCacheDefinition";
const char* const kPivotTableType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/pivotTable";

QByteArray insertBefore(QByteArray xml, const QByteArray& closingTag, const QByteArray& text)
{
    // The last occurrence is used, so the text goes just before the part's final closing tag. A
    // missing tag means the part is not as expected, and the call throws.
    const qsizetype at = xml.lastIndexOf(closingTag);
    if (at < 0) throw OfficeError(QStringLiteral("Uventet innhold i regnearket"));
    xml.insert(at, text);
    return xml;
}

// The part (e.g. "xl/worksheets/sheet2.xml") of the sheet with the given name.
QString sheetPart(const QByteArray& workbook, const QByteArray& rels, const QString& name)
{
    // The pattern expects name before r:id inside a sheet element. Names are compared in escaped
    // form because the XML holds attribute text escaped.
    const QRegularExpression sheetRe(QStringLiteral("<sheet [^>]*name=\"([^\"]*)\"[^>]*r:id=\"([^\"]*)\""));
    for (auto it = sheetRe.globalMatch(QString::fromUtf8(workbook)); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(1) != xmlEscaped(name)) continue;
        const QRegularExpression relRe(
            QStringLiteral("<Relationship Id=\"%1\" [^>]*Target=\"([^\"]*)\"").arg(m.captured(2)));
        const auto r = relRe.match(QString::fromUtf8(rels));
        // The target is prefixed with xl/, so worksheets/sheet2.xml gives
        // xl/worksheets/sheet2.xml.
        if (r.hasMatch()) return QStringLiteral("xl/") + r.captured(1);
    }
    throw OfficeError(QStringLiteral("Arket \"%1\" finnes ikke i regnearket").arg(name));
}

QString nextRelId(const QByteArray& rels)
{
    // For example, ids rId1, rId2 and rId5 give rId6; gaps are not reused.
    int highest = 0;
    const QRegularExpression re(QStringLiteral("Id=\"rId(\\d+)\""));
    for (auto it = re.globalMatch(QString::fromUtf8(rels)); it.hasNext();)
        highest = std::max(highest, it.next().captured(1).toInt());
    return QStringLiteral("rId%1").arg(highest + 1);
}

// Pivot caches need distinct, non-empty field names.
QStringList cacheFieldNames(const QStringList& columns)
{
    QStringList out;
    for (int i = 0; i < columns.size(); ++i) {
        // A blank name becomes a generated name numbered by its 1-based column, and a clash that
        // ignores case gets a counter. For example, columns "Sum", "sum", "sum" give Sum, sum2,
        // sum3.
        QString n = columns[i].trimmed().isEmpty() ? QStringLiteral("Kolonne%1").arg(i + 1) : columns[i];
        const QString base = n;
        for (int k = 2; out.contains(n, Qt::CaseInsensitive); ++k) n = base + QString::number(k);
        out << n;
    }
    return out;
}

QByteArray cacheDefinition(const PivotSpec& pivot)
{
    const QStringList names = cacheFieldNames(pivot.columns);
    // The source covers the header row plus rowCount data rows. For example, 3 columns and 10 rows
    // give A1:C11.
    const QString ref = QStringLiteral("A1:%1%2").arg(columnName(int(names.size()))).arg(pivot.rowCount + 1);
    // saveData is off and refreshOnLoad is on, so the cache stores no records and is filled from
    // the source range when the file is opened.
    QString x = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<pivotCacheDefinition xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
        "saveData=\"0\" refreshOnLoad=\"1\" createdVersion=\"3\" refreshedVersion=\"3\" "
        "minRefreshableVersion=\"3\" recordCount=\"%1\">"
        "<cacheSource type=\"worksheet\"><worksheetSource ref=\"%2\" sheet=\"%3\"/></cacheSource>"
        "<cacheFields count=\"%4\">")
                    .arg(pivot.rowCount)
                    .arg(ref, xmlEscaped(pivot.dataSheet))
                    .arg(names.size());
    for (const QString& n : names)
        x += QStringLiteral("<cacheField name=\"%1\" numFmtId=\"0\"><sharedItems/></cacheField>").arg(xmlEscaped(n));
    x += QStringLiteral("</cacheFields></pivotCacheDefinition>");
    return x.toUtf8();
}

QByteArray tableDefinition(const PivotSpec& pivot, int cacheId)
{
    // The table gets one plain pivotField per column and no row, column or data fields, so it
    // opens empty.
    QString x = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<pivotTableDefinition xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "name=\"%1\" cacheId=\"%2\" applyNumberFormats=\"0\" applyBorderFormats=\"0\" "
        "applyFontFormats=\"0\" applyPatternFormats=\"0\" applyAlignmentFormats=\"0\" "
        "applyWidthHeightFormats=\"1\" dataCaption=\"Verdier\" updatedVersion=\"3\" "
        "minRefreshableVersion=\"3\" useAutoFormatting=\"1\" itemPrintTitles=\"1\" createdVersion=\"3\" "
        "indent=\"0\" outline=\"1\" outlineData=\"1\" multipleFieldFilters=\"0\">"
        "<location ref=\"A3:C20\" firstHeaderRow=\"1\" firstDataRow=\"1\" firstDataCol=\"0\"/>"
        "<pivotFields count=\"%3\">")
                    .arg(xmlEscaped(pivot.tableName))
                    .arg(cacheId)
                    .arg(pivot.columns.size());
    for (int i = 0; i < pivot.columns.size(); ++i) x += QStringLiteral("<pivotField showAll=\"0\"/>");
    x += QStringLiteral(
        "</pivotFields><pivotTableStyleInfo name=\"PivotStyleLight16\" showRowHeaders=\"1\" "
        "showColHeaders=\"1\" showRowStripes=\"0\" showColStripes=\"0\" showLastColumn=\"1\"/>"
        "</pivotTableDefinition>");
    return x.toUtf8();
}

QByteArray relationships(const QString& id, const char* type, const QString& target)
{
    // Builds a relationships part that holds exactly one relationship.
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
               "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
               "<Relationship Id=\"%1\" Type=\"%2\" Target=\"%3\"/></Relationships>")
        .arg(id, QString::fromLatin1(type), target)
        .toUtf8();
}

} // namespace

QByteArray readWorkbookPart(const QString& xlsxPath, const QString& part)
{
    return ZipPackage::read(xlsxPath).entry(part);
}

void addPivotTable(const QString& xlsxPath, const PivotSpec& pivot)
{
    if (pivot.columns.isEmpty()) throw OfficeError(QStringLiteral("Pivottabellen har ingen kolonner"));
    ZipPackage zip = ZipPackage::read(xlsxPath);
    // Parts are always named with index 1, so a workbook that already has pivotTable1.xml is
    // refused rather than overwritten.
    if (zip.contains(QStringLiteral("xl/pivotTables/pivotTable1.xml")))
        throw OfficeError(QStringLiteral("Regnearket har allerede en pivottabell"));
    const int cacheId = 1;

    QByteArray workbook = zip.entry(QStringLiteral("xl/workbook.xml"));
    QByteArray workbookRels = zip.entry(QStringLiteral("xl/_rels/workbook.xml.rels"));
    // Called only so that a missing data sheet throws.
    sheetPart(workbook, workbookRels, pivot.dataSheet);   // the data sheet must exist
    const QString pivotPart = sheetPart(workbook, workbookRels, pivot.pivotSheet);
    // For example, xl/worksheets/sheet2.xml gives xl/worksheets/_rels/sheet2.xml.rels.
    const QString pivotRels = pivotPart.section(QLatin1Char('/'), 0, -2) + QStringLiteral("/_rels/")
        + pivotPart.section(QLatin1Char('/'), -1) + QStringLiteral(".rels");
    // The pivot sheet's relationships part is written below, so an existing one would be replaced;
    // the call throws instead.
    if (zip.contains(pivotRels)) throw OfficeError(QStringLiteral("Pivotarket er ikke tomt"));

    // One past the highest existing id, so the new relationship cannot clash with ids already in
    // the part.
    const QString cacheRel = nextRelId(workbookRels);
    workbookRels = insertBefore(workbookRels, "</Relationships>",
                                QStringLiteral("<Relationship Id=\"%1\" Type=\"%2\" "
                                               "Target=\"pivotCache/pivotCacheDefinition1.xml\"/>")
                                    .arg(cacheRel, QString::fromLatin1(kPivotCacheType))
                                    .toUtf8());
    // pivotCaches goes just before </workbook>, after every element the workbook already holds.
    workbook = insertBefore(workbook, "</workbook>",
                            QStringLiteral("<pivotCaches><pivotCache cacheId=\"%1\" r:id=\"%2\"/></pivotCaches>")
                                .arg(cacheId)
                                .arg(cacheRel)
                                .toUtf8());

    QByteArray types = zip.entry(QStringLiteral("[Content_Types].xml"));
    // Overrides give both new parts their content types in the package.
    types = insertBefore(
        types, "</Types>",
        "<Override PartName=\"/xl/pivotCache/pivotCacheDefinition1.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.spreadsheetml.pivotCacheDefinition+xml\"/>"
        "<Override PartName=\"/xl/pivotTables/pivotTable1.xml\" ContentType=\"application/"
        "vnd.openxmlformats-officedocument.spreadsheetml.pivotTable+xml\"/>");

    // All changes stay in the in-memory package until the final write, so a throw earlier in this
    // function leaves the file as it was.
    zip.setEntry(QStringLiteral("xl/workbook.xml"), workbook);
    zip.setEntry(QStringLiteral("xl/_rels/workbook.xml.rels"), workbookRels);
    zip.setEntry(QStringLiteral("[Content_Types].xml"), types);
    zip.setEntry(QStringLiteral("xl/pivotCache/pivotCacheDefinition1.xml"), cacheDefinition(pivot));
    zip.setEntry(QStringLiteral("xl/pivotTables/pivotTable1.xml"), tableDefinition(pivot, cacheId));
    // The table's relationship points at the cache part, and the pivot sheet's points at the
    // table. Both use rId1 because each part holds only that one relationship.
    zip.setEntry(QStringLiteral("xl/pivotTables/_rels/pivotTable1.xml.rels"),
              relationships(QStringLiteral("rId1"), kPivotCacheType,
                            QStringLiteral("../pivotCache/pivotCacheDefinition1.xml")));
    zip.setEntry(pivotRels, relationships(QStringLiteral("rId1"), kPivotTableType,
                                       QStringLiteral("../pivotTables/pivotTable1.xml")));
    // Writes the whole package back over the original file.
    zip.write(xlsxPath);
}

} // namespace zv::office

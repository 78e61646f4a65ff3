// zv::office::Spreadsheet: writes an .xlsx workbook (libxlsxwriter) cell by
// cell, sheet by sheet, and can add an empty pivot table over a data range
// of a written workbook, so a spreadsheet program shows a pivot table ready
// to be filled in. Every failure throws OfficeError with a Norwegian text.
#pragma once

#include "OfficeError.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>

namespace zv::office {

// How a cell or a whole row looks; unset parts keep the workbook's default.
struct CellFormat {
    bool bold = false;
    double fontSize = 0;     // points; 0 = default
    QString fontName;        // empty = default
    QColor fontColor;        // invalid = default
    QColor background;       // invalid = none
};

class Spreadsheet {
public:
    // Starts a new workbook at `path` (written by save()).
    explicit Spreadsheet(const QString& path);
    ~Spreadsheet();
    Spreadsheet(const Spreadsheet&) = delete;
    Spreadsheet& operator=(const Spreadsheet&) = delete;

    // Adds a sheet and makes it the one written to. Names longer than 31
    // characters or holding []:*?/\ are refused by the format.
    void addSheet(const QString& name);
    // Rows and columns are counted from 0.
    void writeText(int row, int column, const QString& text, const CellFormat& format = {});
    void writeNumber(int row, int column, double value, const CellFormat& format = {});
    void setRowFormat(int row, const CellFormat& format, double height = 0);
    // Width in characters.
    void setColumnWidth(int firstColumn, int lastColumn, double width);
    void activateSheet();
    // Writes the file.
    void save();

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// An empty pivot table named `tableName` placed on the (existing, empty) sheet
// `pivotSheet`, whose cache reads `columns` and `rowCount` data rows below the
// header row 1 of `dataSheet`.
struct PivotSpec {
    QString dataSheet;
    QStringList columns;
    int rowCount = 0;
    QString pivotSheet;
    QString tableName;
};
void addPivotTable(const QString& xlsxPath, const PivotSpec& pivot);

// One part of a written workbook ("xl/worksheets/sheet1.xml"); throws
// OfficeError when the file or the part is missing.
QByteArray readWorkbookPart(const QString& xlsxPath, const QString& part);

// "A".."Z", "AA".."XFD" for 1-based column numbers (0 or less gives "A").
QString columnName(int column);
// XML text with the five special characters escaped.
QString xmlEscaped(const QString& text);

} // namespace zv::office

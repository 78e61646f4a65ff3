/*
 * Writes a grid's rows into a new .xlsx workbook in the private temporary folder and opens it on
 * the desktop. Each export reads the grid with ReadGrid, asks before a long copy with
 * ConfirmLongCopy, then builds the book with writeTitles and writeRows and saves it. On any
 * std::exception it removes the half-made file, warns the user and returns an empty path. The busy
 * cursor and the progress bar are RAII guards, so they are undone on every return, the thrown ones
 * included.
 */
#include "GridExcel.h"

#include "GridExport.h"
#include "Wait.h"

#include "office/Spreadsheet.h"
#include "sys/Dialogs.h"

#include <QApplication>
#include <QFile>
#include <QProgressBar>

using zv::office::CellFormat;
using zv::office::Spreadsheet;

namespace {

// The pivot export names this sheet both when writing the rows and as the pivot table's source, so
// the two must match.
const QString kDataSheet = QStringLiteral("eKov-Data");
const QString kPivotSheet = QStringLiteral("eKOV-Pivot");
const QColor kGrey(0x80, 0x80, 0x80);

// Restores the cursor when it leaves scope, so each early return and each catch branch gets the
// normal cursor back.
struct BusyCursor {
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

// The progress bar is shown for the copy and hidden again in every case.
struct Progress {
    QProgressBar* bar;
    Progress(QProgressBar* b, int rows) : bar(b)
    {
        if (!bar) return;
        // At least 1, so that an empty grid does not give a 0..0 range, which Qt draws as a busy
        // bar.
        bar->setRange(0, std::max(rows, 1));
        bar->setValue(0);
        bar->show();
    }
    void step()
    {
        if (bar) bar->setValue(bar->value() + 1);
    }
    ~Progress()
    {
        if (!bar) return;
        bar->setValue(0);
        bar->hide();
    }
};

// Row 0 holds the title at size 16; row 1 holds the subtitle in white bold Arial on grey. The
// formats are set on the whole rows as well as on the written cells.
void writeTitles(Spreadsheet& book, const QString& title, const QString& subTitle)
{
    CellFormat big;
    big.fontSize = 16;
    CellFormat grey;
    grey.background = kGrey;
    grey.fontColor = Qt::white;
    grey.fontName = QStringLiteral("Arial");
    grey.bold = true;
    grey.fontSize = 12;
    book.setRowFormat(0, big);
    book.setRowFormat(1, grey);
    book.writeText(0, 0, title, big);
    book.writeText(1, 0, subTitle, grey);
}

// Column titles in `headerRow` (0-based), the rows below it.
// Returns the widest text of each column, in characters.
QVector<int> writeRows(Spreadsheet& book, const GridContent& g, int headerRow, bool emptyDates, int boldColumns,
                       Progress* progress)
{
    // Each width starts at its column title's length, so a column whose texts are all shorter
    // still fits its title.
    QVector<int> widths;
    for (const QString& t : g.titles) widths << int(t.size());
    CellFormat bold;
    bold.bold = true;
    bold.fontName = QStringLiteral("Arial");
    bold.fontSize = 10;
    // Only columns below `boldColumns` get bold titles; the rest use the default format.
    for (int c = 0; c < g.titles.size(); ++c) book.writeText(headerRow, c, g.titles[c], c < boldColumns ? bold : CellFormat{});
    int row = headerRow + 1;
    for (zv::db::Bookmark b : g.rows) {
        const QStringList texts = g.rowTexts(b);
        for (int c = 0; c < texts.size(); ++c) {
            // An empty date of the older data shows as 30.12.1899.
            if (emptyDates && texts[c] == QLatin1String("30.12.1899")) continue;
            // Empty texts are not written, so their cells stay blank rather than holding an empty
            // string.
            if (texts[c].isEmpty()) continue;
            book.writeText(row, c, texts[c]);
            // The guard keeps a row with more texts than titles from indexing past `widths`.
            if (c < widths.size()) widths[c] = std::max(widths[c], int(texts[c].size()));
        }
        ++row;
        if (progress) progress->step();
    }
    return widths;
}

void autoFit(Spreadsheet& book, const QVector<int>& widths, int columns)
{
    // The width is the longest text plus 2, capped at 80; a column whose longest text is 10
    // characters gets 12.
    for (int c = 0; c < columns && c < widths.size(); ++c) book.setColumnWidth(c, c, std::min(widths[c] + 2, 80));
}

// A failure to open is shown to the user by OpenExportedFile; the path is still returned, because
// the file is written.
void openOnDesktop(const QString& path) { OpenExportedFile(path, QStringLiteral("Excel...")); }

} // namespace

QString ExcelColumnLetter(int n)
{
    // Clamps to the alphabet: 3 gives "C", 30 gives "Z", 0 gives "A".
    if (n <= 0) return QStringLiteral("A");
    if (n > 26) return QStringLiteral("Z");
    return QString(QChar(u'A' + n - 1));
}

QString GridToExcel(const QString& SheetName, const QString& Title, const QString& SubTitle, QTableView* Grid)
{
    GridContent g = ReadGrid(Grid);
    // A grid without a data set returns an empty path without any message.
    if (!g.dataSet) return QString();
    if (!ConfirmLongCopy(int(g.rows.size()), 500, QStringLiteral("Det skal ta noe minuter."),
                         QStringLiteral("Vil du likevel kopiere til Excel?"), QStringLiteral("Kopier til Excel...")))
        return QString();
    BusyCursor cursor;
    ShowWait(QStringLiteral("Vent, sender data til EXCEL..."));
    const QString path = TemporaryExportFile(QStringLiteral("Liste"), QStringLiteral(".xlsx"));
    try {
        Spreadsheet book(path);
        // Sheet names are cut to 31 characters, the length a sheet name may have in Excel.
        book.addSheet(SheetName.isEmpty() ? QStringLiteral("Ark1") : SheetName.left(31));
        writeTitles(book, Title, SubTitle);
        // Widths come from the grid's pixel widths divided by 6; a 120-pixel column becomes 20.
        for (int c = 0; c < g.pixelWidths.size(); ++c) book.setColumnWidth(c, c, g.pixelWidths[c] / 6);
        // Column titles go in row index 3, data rows from index 4. Every title is bold, and no
        // dates are blanked here.
        writeRows(book, g, 3, false, int(g.titles.size()), nullptr);
        book.save();
    } catch (const std::exception&) {
        // The wait message is hidden on both the failure path and the success path.
        HideWait();
        QFile::remove(path);
        zv::sys::Dialogs::current().warning(QStringLiteral("Kan ikke starte EXCEL !"), QStringLiteral("Excel..."));
        return QString();
    }
    HideWait();
    openOnDesktop(path);
    return path;
}

// The sheet-name parameter is unused; the sheet is always kDataSheet.
QString GridToExcelSheet(const QString&, const QString& Title, const QString& SubTitle, QProgressBar* ProgressBar,
                         QTableView* Grid)
{
    GridContent g = ReadGrid(Grid);
    if (!g.dataSet) return QString();
    // Made before the question, so the bar shows while it is asked, and its destructor hides it
    // again when the user declines.
    Progress progress(ProgressBar, int(g.rows.size()));
    if (!ConfirmLongCopy(int(g.rows.size()), 1000, QStringLiteral("Det skal ta litt tid."),
                         QStringLiteral("Vil du likevel kopiere til Excel?"), QStringLiteral("Kopier til Excel...")))
        return QString();
    BusyCursor cursor;
    const QString path = TemporaryExportFile(QStringLiteral("Liste"), QStringLiteral(".xlsx"));
    try {
        Spreadsheet book(path);
        book.addSheet(kDataSheet);
        book.activateSheet();
        writeTitles(book, Title, SubTitle);
        // The bold titles and the fitted widths reach column Z.
        const int reach = ExcelColumnLetter(int(g.titles.size())).at(0).unicode() - u'A' + 1;
        // The older data's empty dates are left blank here.
        autoFit(book, writeRows(book, g, 3, true, reach, &progress), reach);
        book.save();
    } catch (const std::exception&) {
        QFile::remove(path);
        zv::sys::Dialogs::current().warning(QStringLiteral("Kan ikke eksportere til EXCEL !"), QStringLiteral("Excel..."));
        return QString();
    }
    openOnDesktop(path);
    return path;
}

QString GridToExcelPivot(QTableView* Grid, QProgressBar* ProgressBar)
{
    GridContent g = ReadGrid(Grid);
    if (!g.dataSet) return QString();
    Progress progress(ProgressBar, int(g.rows.size()));
    if (!ConfirmLongCopy(int(g.rows.size()), 1000, QStringLiteral("Det skal ta litt tid."),
                         QStringLiteral("Vil du likevel kopiere til Excel?"),
                         QStringLiteral("Kopier til Excel Pivot...")))
        return QString();
    BusyCursor cursor;
    const QString path = TemporaryExportFile(QStringLiteral("Pivot"), QStringLiteral(".xlsx"));
    try {
        {
            Spreadsheet book(path);
            book.addSheet(kDataSheet);
            const int reach = ExcelColumnLetter(int(g.titles.size())).at(0).unicode() - u'A' + 1;
            // The column titles are in row 0 and the data follows directly below, without the two
            // title rows the other exports write.
            autoFit(book, writeRows(book, g, 0, true, reach, &progress), reach);
            book.addSheet(kPivotSheet);
            book.writeText(0, 2, QStringLiteral("Klikk i tabellen for å aktivere..."));
            book.activateSheet();
            book.save();
        }
        // The source range is given as the data sheet, its titles and its row count.
        zv::office::addPivotTable(path, {kDataSheet, g.titles, int(g.rows.size()), kPivotSheet, QStringLiteral("Table1")});
    } catch (const std::exception&) {
        QFile::remove(path);
        zv::sys::Dialogs::current().warning(QStringLiteral("Kan ikke eksportere til EXCEL-Pivot !"),
                                            QStringLiteral("Excel..."));
        return QString();
    }
    openOnDesktop(path);
    return path;
}

// Grid exports to a spreadsheet: the rows of a data grid are written to an
// .xlsx workbook in the temporary folder, which is then opened on the desktop.
//   GridToExcel       titles in rows 1-2, column titles in row 4, rows from 5
//   GridToExcelSheet  the same layout on the sheet "eKov-Data" with a progress bar
//   GridToExcelPivot  column titles in row 1, rows from 2, and an empty pivot
//                     table "Table1" on the sheet "eKOV-Pivot"
// Each returns the workbook's path, or an empty string when the user declined
// or the export failed (the failure is shown).
#pragma once

#include <QString>

class QProgressBar;
class QTableView;

QString GridToExcel(const QString& SheetName, const QString& Title, const QString& SubTitle, QTableView* Grid);
QString GridToExcelSheet(const QString& Name, const QString& Title, const QString& SubTitle,
                         QProgressBar* ProgressBar, QTableView* Grid);
QString GridToExcelPivot(QTableView* Grid, QProgressBar* ProgressBar);
// "A".."Z" for 1..26, "Z" above, "A" for 0 or less.
QString ExcelColumnLetter(int n);

// PrintReport and PrintSvarbrev: named reports (the library ZorvRapp) and the
// reply letters of laboratory series (ZorvSvar), sent where the user chooses
// in the print dialog (TfrmPrintDlg).
//
// Each library is loaded from the program's library folder at its first
// print and stays loaded until FreeReportDll / FreeSvarDll (the program's
// end). A library that cannot be loaded says so ("Kunne ikke laste
// zorvrapp.dll", "Kunne ikke laste zorvsvar.dll") and is tried again at the
// next print.
//
// Before a print on one of the three printers of the settings, the printer is
// checked: one that is not installed (or none stored) gives the default
// printer, and the user is told so before it prints; labels with no label
// printer in the settings go to the default printer only when the user says
// yes. "F&il" asks where the PDF goes before the library starts. A failure of
// the library is shown as the library words it.
//
// A station in server mode passes its data folder all the same: the
// libraries ask the program whether its statements run on the server and
// have them run there through the program's connection (ZvSetServedStatements),
// so what they print is the served database's, whatever the folder holds.
//
// User-interface thread only; the call runs synchronously under a busy
// cursor, and a print that takes longer than half a second shows the
// progress window with "Avbryt", which stops it (silently: nothing printed).
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class TfrmPrintDlg;

// The radio item to preselect: 2 the common printer, 4 the label printer; a
// negative index keeps "&Skjerm". Silent prints on the preselected item
// without showing the dialog. Returns the library's result (0 when it
// printed); nothing printed (cancel, no library) gives 0 too, since the
// callers have nothing to do either way. "F&il" asks where to save the PDF
// (report::choosePdfFile).
int PrintReport(const QString& dataPath, const QString& reportName, const QString& param, bool silent,
                int defaultIndex, const QString& caption);

// The same for a reply letter; the PDF for "F&il" (-2) is returned, nothing
// (an empty array) for the screen, the printers, a cancel or a failure. When
// the user chose "F&il" in the dialog the PDF is also saved where the user
// says, unless `saveFile` is false: a caller that keeps the PDF itself (the
// transfer of answered series archives it) passes false.
QByteArray PrintSvarbrev(const QString& dataPath, const QString& templateName, const QString& seriesKey,
                         bool silent, int defaultIndex, const QString& caption, bool saveFile = true);

// True when loaded (now or before); false after the message.
bool LoadReportDll();
void FreeReportDll();
bool LoadSvarDll();
void FreeSvarDll();

// Test hook: runs the print dialog instead of showing it modally (returns
// the dialog's result).
void SetPrintDialogRunner(std::function<int(TfrmPrintDlg&)> runner);

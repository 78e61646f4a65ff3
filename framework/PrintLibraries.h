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
// printer, and the user is told so before it prints. A failure of the library
// is shown as the library words it.
//
// User-interface thread only; the call runs synchronously under a busy cursor.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class TfrmPrintDlg;

// The radio item to preselect: 2 the common printer, 4 the label printer; a
// negative index keeps "&Skjerm". Silent prints on the preselected item
// without showing the dialog. Returns the library's result (0 when it
// printed); nothing printed (cancel, no library) gives 0 too, since the
// callers have nothing to do either way. "F&il" asks where to save the PDF.
int PrintReport(const QString& dataPath, const QString& reportName, const QString& param, bool silent,
                int defaultIndex, const QString& caption);

// The same for a reply letter; the PDF for "F&il" (-2) is returned, nothing
// (an empty array) for the screen, the printers, a cancel or a failure.
QByteArray PrintSvarbrev(const QString& dataPath, const QString& templateName, const QString& seriesKey,
                         bool silent, int defaultIndex, const QString& caption);

// Saves a PDF that a print handed back where the user chooses (the file
// dialog "Lagre som PDF", a name made from `caption` suggested).
void SavePrintedPdf(const QByteArray& pdf, const QString& caption);

// True when loaded (now or before); false after the message.
bool LoadReportDll();
void FreeReportDll();
bool LoadSvarDll();
void FreeSvarDll();

// Test hooks: runs the print dialog instead of showing it modally (returns
// the dialog's result); chooses the file "F&il" saves a report's PDF in
// (empty: not saved).
void SetPrintDialogRunner(std::function<int(TfrmPrintDlg&)> runner);
void SetPrintFileChooser(std::function<QString(const QString& suggested)> chooser);

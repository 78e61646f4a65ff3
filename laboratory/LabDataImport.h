// The ways into the laboratory import.
//
// The main window's "&Les inn labdata" (ImportLabData) imports every exchange
// file (ZOR_DATA.*) waiting in the folder of the setting LABDAT, one after
// the other; each one imported is moved into the folder's sub-folder
// "Imported" under a name of its own (never replacing a file there, so no
// file is ever imported twice), and one that failed stays where it is. The
// sample list's "Å&pne labdatafil" (OpenLabDataFile) imports a file the user
// chooses and leaves it where it is.
//
// The start-up's notice of waiting data and the undo of an import build on
// these: LabDataWaiting tells whether files wait, ImportLabFile imports one
// file, and the backup of the laboratory tables taken before the main
// window's run is installed with SetLabTablesBackup.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
class TLabImportReport;
struct TLabImportResult;

// The folder of the setting LABDAT (without a trailing separator); empty
// when none is set.
QString LabDataFolder();
// The exchange files waiting in `folder`, in name order.
QStringList WaitingLabDataFiles(const QString& folder);
// Whether the LABDAT folder exists and holds an exchange file.
bool LabDataWaiting();

// The sub-folder "Imported" of `folder` (found without regard to case); made
// when missing. Empty when it cannot be made.
QString ImportedFolder(const QString& folder);
// Moves an imported file into the imported folder of its own folder under a
// name no file there has (ImportedFileName). The new path; empty, with the
// reason in `error`, when the file could not be moved (it is then where it
// was).
QString MoveToImported(const QString& fileName, QString* error = nullptr);

// Imports one exchange file with the user's windows. Done: imported, and
// moved into the imported folder when `moveWhenDone` (a failed move is told
// to the user and makes the result not done). One of several files of a
// run adds its report to the run's `runReport`, which is the one written.
TLabImportResult ImportLabFile(const QString& fileName, QWidget* owner, bool moveWhenDone,
                               TLabImportReport* runReport = nullptr);

// "&Les inn labdata" of the main window.
void ImportLabData(QWidget* owner);
// "Å&pne labdatafil" of the sample list; true when a file was imported.
bool OpenLabDataFile(QWidget* owner);

// The backup the main window's import takes of the laboratory tables before
// it imports: returns the names of the tables it could not find (" NMK24"
// ...), empty when all were there; it throws std::exception with the
// user's message when the copies cannot be taken, and nothing is imported.
// None is taken until one is installed.
using TLabTablesBackup = std::function<QString()>;
void SetLabTablesBackup(TLabTablesBackup backup);

// The file the sample list imports; the file dialog "Velg datafil for
// import" when none is installed (tests install their own).
using TLabFileChooser = std::function<QString(QWidget* owner)>;
void SetLabFileChooser(TLabFileChooser chooser);

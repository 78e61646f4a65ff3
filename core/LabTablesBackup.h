// The copies of the laboratory tables that an import can be undone from.
//
// Before the main window's import the four tables the import writes (NMK24,
// NMK241, NMKK50, NMKK51) are copied, each with its memo file, to "&" + the
// file name in the data folder ("&NMK24.DBF", "&NMK24.FPT"). The undo puts
// the copies back and rebuilds each table's index from the dictionary.
//
// Both are all-or-nothing: every table must be free of other users first,
// the new files are written under temporary names of this workstation and
// process, and only when all of them are written do they take their places;
// a failure leaves the tables and the earlier copies as they were.
#pragma once

#include <QString>
#include <QStringList>

class TCheckProgress;

// Whether no one else has the table file open (a missing one is free).
bool TableFree(const QString& path);
// The tables, in the order they are copied and put back.
QStringList LabTableNames();
// The name of a table file's copy: "&" + the file name.
QString LabBackupName(const QString& fileName);
// Whether the copy of NMK24 lies in the data folder (the undo is possible).
bool LabBackupExists(const QString& dataPath);

// Copies the tables. Returns the tables that are not in the data folder
// (" NMK24" and so on, empty when all were there). Throws std::runtime_error
// with the user's message when a table is in use or cannot be copied; the
// earlier copies are then kept.
QString BackupLabTables(const QString& dataPath, TCheckProgress* progress);

// Puts back every table that has a copy, rebuilds its index and removes the
// copies. Throws std::runtime_error with the user's message when a table is
// in use or cannot be put back: the tables are then as they were.
void RestoreLabTables(const QString& dataPath, TCheckProgress* progress);

// The busy window: a small always-on-top window with a caption and a busy
// indicator, shown while a copy or an upload runs, or while a query of the
// SQL provider takes long. One at a time.
#pragma once

#include <QString>

class QWidget;

void ShowWait(const QString& text);
void HideWait();
// The window shown now, or nullptr.
QWidget* WaitWindow();

// Lets the user follow and stop the SQL provider's long queries: once a query
// has run for a second the busy window shows "Henter data..." with "Avbryt"
// (or Esc), which stops the query; the dataset then fails with its reason.
// The window is modal while it shows, so nothing else can start a query on
// the connection that is busy. Installed once by the program.
void InstallQueryBusyWindow();
void RemoveQueryBusyWindow();

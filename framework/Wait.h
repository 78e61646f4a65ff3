// The busy window: a small always-on-top window with a caption and a busy
// indicator, shown while a copy or an upload runs, or while a query of the
// SQL provider takes long. One at a time. And the busy cursor, for shorter
// waits.
#pragma once

#include <QApplication>
#include <QString>

#include <chrono>

class QWidget;

void ShowWait(const QString& text);
void HideWait();
// The window shown now, or nullptr.
QWidget* WaitWindow();

// Lets the user follow and stop the SQL provider's long queries: once a query
// has run for a second (a slow statement, or a long fetch of many rows) the
// busy window shows "Henter data..." with "Avbryt" (or Esc), which stops the
// query; the dataset then fails with its reason. The window is modal while
// it shows, so nothing else can start a query on the connection that is
// busy. Installed once by the program.
void InstallQueryBusyWindow();
void RemoveQueryBusyWindow();
// How long a query runs before the window shows (a second; tests shorten it).
void SetQueryBusyDelay(std::chrono::milliseconds delay);

// Hour-glass cursor for the lifetime of the object, restored however the
// work ends.
class TBusyCursor {
public:
    TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};

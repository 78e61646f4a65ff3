// The program block: what runs from the start of the program to the end of
// its message loop. It shows the start-up notice, hands the user's e-mail
// address to the crash reporter, creates the start-up module and the
// laboratory lookups, creates the main window with its login dialog, shows the login and runs the main window until
// the user closes it. The block owns the main window: it is destroyed (and
// writes its position and trace list) when the message loop has ended.
#pragma once

#include "core/StartupPlatform.h"

#include <QString>

#include <memory>

class QApplication;
class TdmLabOppslag;
class QIcon;

// Sets the application title, the help that the Help buttons open and the
// record windows the lookup module opens. Call before anything reads the
// registry: the title names the program's key.
void InitialiseApplication(QApplication& app);

// The crash reporter's trace list (the main window's) and its mail (SMTP).
// Catching at the event loop starts when the program block hands it the
// address for error reports.
void InstallCrashReporter();
// A click, key or button that reaches a table while the connection to the
// database server is broken: the event loop shows the broken connection's
// message, and the program goes on (no crash report).
void InstallBrokenConnectionMessage();

// The program's icon, shown by its windows, the login and the about box.
QIcon ProgramIcon();

// The laboratory lookups of the run, made after the start-up module and
// before the main window. A failure to load them shows its message and ends
// the process: no laboratory window could work without them.
std::unique_ptr<TdmLabOppslag> CreateLabLookups(TStartupPlatform& platform);

// Runs the block; returns the process exit code. A login that does not end
// with OK ends the run without the main window.
int RunProgramBlock(QApplication& app, TStartupPlatform& platform);

// The program block: what runs from the start of the program to its message
// loop. It shows the start-up notice, hands the user's e-mail address to the
// crash reporter and creates the start-up module. The windows that follow it
// (laboratory lookup module, main window, login) join here as they are built;
// until then the run ends cleanly after the start-up checks.
#pragma once

#include "StartupPlatform.h"

#include <QString>

class QApplication;

// Sets the application title and the help that the Help buttons open. Call before
// anything reads the registry: the title names the program's key.
void InitialiseApplication(QApplication& app);

// Runs the block; returns the process exit code.
int RunProgramBlock(QApplication& app, TStartupPlatform& platform);

// The program's help: HTML pages in the folder "help" next to the program,
// one page per help context ("9999.html"), "index.html" for the rest.
QString HelpFolder();
// Opens the help at a context number (0: the first page).
void ShowHelpContext(int context);

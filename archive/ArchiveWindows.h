// The archive's windows in the program: the record windows of cards and
// cases in the registry of record-window classes (the lookup module opens
// "Arkiv", "Sak" and "SakNew" through it). The program shell calls
// InstallArchiveWindows() once at start-up.
#pragma once

void InstallArchiveWindows();

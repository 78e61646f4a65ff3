// The archive's windows in the program: the record windows of cards and
// cases in the registry of record-window classes (the lookup module opens
// "Arkiv", "Sak" and "SakNew" through it), and the list windows in the
// registry of window classes, by the names the main window's archive
// actions and the other registers' tabs open them with: "TfrmBrwArkivMain"
// (the journal), "TfrmBrwArkiv" (the compact card list), "TfrmBrwSak" (the
// case register). The program shell calls InstallArchiveWindows() once at
// start-up.
#pragma once

void InstallArchiveWindows();

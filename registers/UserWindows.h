// The user register and the logged-in users: their windows in the registries.
#pragma once

// TfrmBrwSaksbeh (the main window's "&Brukerbehandling"), TfrmEdtSaksbeh
// (also the lookup module's "Saksbeh") and TfrmUsers ("&Brukere innlogget nå").
void InstallUserWindows();

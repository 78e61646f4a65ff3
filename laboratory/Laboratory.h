// The windows of the laboratory, made known to the rest of the program: the
// sample and analysis lists and the series lists in the registry of window
// classes (the inspection and addressee windows embed them by class name, the
// main window's "MHV prøver" opens the sample list and "Labserier" the
// series), the record windows in the registry of record-window classes (the
// lookup module's ShowRecord "Lab" opens a sample, "Labserie" a series, its
// EditLookupTable the analysis and material codes), and the order lists (the
// addressee and inspection windows' "Ordre" tabs, the main window's "Vis
// ordrer"). The program shell calls InstallLaboratoryWindows once at start-up.
#pragma once

#include <functional>

class QWidget;

void InstallLaboratoryWindows();

// Where the laboratory's settings are changed: the settings dialog on its
// laboratory page, which only the program shell can open. The shell installs
// it; without one the user is told that the window is not available.
using TLabSettingsOpener = std::function<void(QWidget* owner)>;
void SetLabSettingsOpener(TLabSettingsOpener opener);
void OpenLabSettings(QWidget* owner);

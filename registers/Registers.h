// The windows of the registers subsystem, made known to the rest of the
// program: record windows in the registry of record-window classes (the
// lookup module's ShowRecord and EditLookupTable open them by class name),
// list windows and dialogs in the registry of window classes (the tabs and
// actions of other subsystems open them by class name). The program shell
// calls InstallRegisterWindows once at start-up; a register added later adds
// its lines here.
#pragma once

void InstallRegisterWindows();

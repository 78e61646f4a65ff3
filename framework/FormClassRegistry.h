// The registry of window classes by class name: the list windows that other
// windows embed as sub-lists or the main window opens, and the dialogs the
// main window and the registers open. A window of one subsystem (registers/,
// laboratory/, archive/) reaches a window of another only through here, by
// the class name the users' documentation knows ("TfrmBrwArkiv"), never by
// its header.
//
// Registering a class (in the subsystem's Install...Windows(), which the
// program shell calls at start-up):
//
//   RegisterFormClass(QStringLiteral("TfrmBrwArkiv"), FormClass<TfrmBrwArkiv>());
//
// From then on every tab, action and button that names the class opens it.
// Until a class is registered those places stay in the window and show
// "Ikke tilgjengelig ennå" instead: a tab shows the text on its page, an
// action or a button shows it in a message box. The windows that open
// registered classes:
//
//   ShowListClass(sender, "TfrmBrwArkiv", panel, "frmBrwArkivPanel")
//       a list window docked in `panel` through the window manager (a sub-list
//       on a tab, or an area list in the main window's list panel)
//   RunDialogClass("TfrmBrwFrist", owner)
//       a dialog shown modally and freed when it closes
//   ShowWindowClass("TfrmKontoOver", owner)
//       a window shown modeless; each call makes another
//
// A main-window action whose window needs more than its class (a dialog
// first and a filtered list after it, a window with a name of its own) is
// wired by registering what it does under the action's name; the main window
// runs a registered handler in place of its own opening:
//
//   RegisterAreaAction(QStringLiteral("acPostliste"), [](QWidget* main) { ... });
//
// A record window's action that another subsystem does (the inspection
// window's "Flett dokument", done by the archive's document merge) is
// registered the same way under "<window class>.<action>" and is given that
// window.
//
// A list whose rows depend on who opened it (the record kind of the sample
// and order lists) reads its owner's dynamic property "Tag" (an int) when it
// is created; the opener sets that property first.
#pragma once

#include "uGridManager.h"

#include <QString>
#include <QStringList>

#include <functional>

class QObject;
class QWidget;
class TfrmBrowse;

// Registers (or replaces) a class; an empty class removes it.
void RegisterFormClass(const QString& className, TFormClass formClass);
// The registered class; empty when none is registered under the name.
TFormClass FormClassOf(const QString& className);
bool IsFormClassRegistered(const QString& className);
// The names of the registered classes, sorted.
QStringList RegisteredFormClasses();

// What stands where a window of a later part of the program will open.
QString NotYetAvailableText();
// The text in a message box, for an action or a button.
void ShowNotYetAvailable();

// A list window of the class shown docked in `panel` under the name of
// `sender` and `name` (the window manager's ShowForm; the one of that name
// already open is shown again). When the class is not registered the panel
// shows NotYetAvailableText() and the result is null; a list that could not
// be built (the user has been told) is null too.
TfrmBrowse* ShowListClass(QObject* sender, const QString& className, QWidget* panel, const QString& name);

// A dialog of the class, owned by `owner`, run modally and freed; false
// (after ShowNotYetAvailable) when the class is not registered.
bool RunDialogClass(const QString& className, QWidget* owner);

// What a main-window action does, given the main window.
using TAreaActionHandler = std::function<void(QWidget* mainWindow)>;
// Registers (or, empty, removes) the handler of the action `actionName`.
void RegisterAreaAction(const QString& actionName, TAreaActionHandler handler);
// The registered handler; empty when none is registered.
TAreaActionHandler AreaActionOf(const QString& actionName);

// A window of the class, owned by `owner`, shown modeless; it frees itself
// when it closes. Null (after ShowNotYetAvailable) when the class is not
// registered.
QWidget* ShowWindowClass(const QString& className, QWidget* owner);

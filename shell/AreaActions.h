// TAreaActions: the main window's ways into the registers. The items of the
// outlook pages "Adressater", "MHV", "Arkiv" and "Laboratorium", the
// "Rapporter" submenu of "&Fil" and "&Brukerbehandling" of "&Verktøy" are
// actions (named as the users' documentation names them, "acAdr" ...); each
// is shown only to a user who may use it (the table of AreaVisibility) and
// opens its area's list docked in the main window's list panel, a dialog, a
// window or a report.
//
// Windows of later parts of the program are opened by class name through the
// registry of window classes (framework/FormClassRegistry.h): an action whose
// class is not registered yet stays in place and says "Ikke tilgjengelig
// ennå"; an action with a handler registered under its name runs that.
//
// The addressee actions open the addressee list and put a filter on it by
// their Tag (OpenAdrBrowse): inspection sites, water works, a trade the user
// picks.
#pragma once

#include "core/uSecClass.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class QAction;
class QMenu;
class QToolButton;
class TfrmMain1;

// When an action is shown: the rights it needs and what must exist besides.
struct TAreaVisibility {
    enum Need {
        Rights,          // the rights alone
        Always,          // nothing
        ReportTable,     // "nmksql.dbf" in the data folder too
        MailServer,      // the mail-server program next to the program
        ReportProgram,   // the report program next to the program
        LabData,         // a laboratory exchange file waiting in the LABDAT folder
        Never,           // no such action
    };
    TKind area = akSystem;
    uint8_t bits = 0;
    Need need = Rights;
};

// What lies around the program when the actions are updated.
struct TAreaEnvironment {
    bool reportTable = false;
    bool mailServer = false;
    bool reportProgram = false;
    bool labData = false;

    // The data folder's and the program folder's files. The folder of
    // waiting lab data is named in the code tables; with `quiet` a broken
    // connection to the database server leaves it unknown (no lab data)
    // instead of ending the caller: a page of the outlook bar still shows
    // its items, and the next action that reaches a table says so.
    static TAreaEnvironment Current(bool quiet = false);
    // Only what `rule` needs looked at (the rest left false): an action's
    // own check reads the lab-data setting only for the lab-data import.
    static TAreaEnvironment For(const TAreaVisibility& rule);
};

// The actions that open a list docked in the main window's list panel, in
// the order of the outlook pages (the user register's entry among them).
QStringList AreaListActions();

// The visibility of the action `name` (an unknown action is never shown).
TAreaVisibility AreaVisibility(const QString& name);
bool AreaActionVisible(const TAreaVisibility& rule, const TSecClass& user, const TAreaEnvironment& env);

class TAreaActions : public QObject {
    Q_OBJECT
public:
    // Builds the actions, the outlook items and the menu entries of `main`.
    explicit TAreaActions(TfrmMain1& main);

    // The action of that name; null for none.
    QAction* Action(const QString& name) const;

    // Shows and hides the actions, their items and entries by the user's
    // rights and what lies around the program (the update handlers).
    void UpdateVisibility();

    // The addressee list (the window manager's active list) gets the filter
    // of the Tag, named in the main window's header; Tag 10 lets the user
    // pick a trade first; Tag 0 takes away a filter an action put there.
    void OpenAdrBrowse(int tag);

private:
    void CreateActions();
    void CreateOutlookItems();
    void CreateMenuEntries();
    void Execute(const QString& name);
    void Run(const QString& name);
    bool Allowed(const QString& name) const;
    void OpenAddresseeList(QObject* sender, int tag);
    void OpenAreaList(const QString& className, QObject* sender, const QString& windowName);
    void OpenStatusList();
    void OpenMhvSamples();
    void OpenReports();
    void PrintInspectionPlan();
    void StartReportProgram();
    // The addressee action of the page "Adressater" with that Tag.
    QAction* ActionOfTag(int tag) const;

    TfrmMain1& main_;
    QHash<QString, QAction*> actions_;
    QList<QToolButton*> items_;
};

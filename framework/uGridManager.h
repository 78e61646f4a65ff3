// TGridManager: the one object through which every list window is opened. It
// creates a list window under a name or brings forward the one already opened
// under that name; docks it into the main window's list panel, into a panel of
// another window (a sub-list), or shows it floating; and knows the list window
// the user works in (`ActiveForm`), on which the main window's print and
// export commands act.
//
// The manager works with list windows through TListWindow and with the main
// window (its owner) through TListPanelHost. Top-level menus of both menus
// carry the property `GroupIndex`: a merged list menu takes the place of the
// main menus of its group.
//
// Guarantees: neither `FormNames` nor `ActiveForm` ever refers to a window
// that has been destroyed, however it went (closed, freed with its owner);
// a window opened for an owner is destroyed with that owner.
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <stdexcept>

class QAbstractButton;
class QAction;
class QMenuBar;
class QToolBar;

// The main window's tool buttons that act on the active list.
enum class TListTool { New, First, Prev, Next, Last, Delete, Find, Print };

// What the window manager asks of a list window.
class TListWindow {
public:
    // The list window itself.
    virtual QWidget* ListForm() = 0;
    // Its menu, merged into the main menu while it is the area list, and its
    // tool bar, lent to the main window's tool panel then.
    virtual QMenuBar* ListMenu() const = 0;
    virtual QToolBar* ListToolBar() const = 0;
    // The action the main window's print command stands for while the list
    // is the area list.
    virtual QAction* ListPrintAction() const = 0;
    // True while the list is a sub-list of another window.
    virtual bool IsChildGrid() const = 0;
    // Docked as a sub-list, a list shows no search and no window buttons.
    virtual void HideListOnlyTools() = 0;
    // The main window's print and export commands on the list.
    virtual void PrintList() = 0;
    virtual void ExportList() = 0;
    // The list's action behind one of the main window's tool buttons
    // (nullptr: the list has none, the button stays disabled).
    virtual QAction* ListToolAction(TListTool tool) const = 0;
    // The list is shown again by the window manager: it reads its table
    // again, so records other windows wrote while it lay behind show.
    virtual void ListShownAgain() {}
    // Docked in the main window, whose tool buttons act on the list: the
    // list's tool bar leaves out the buttons that would repeat them.
    virtual void LendToolsToMain() {}

protected:
    ~TListWindow() = default;
};

// What the window manager asks of the main window that owns it: the panel
// area lists dock into, the main menu, the list header (a panel with a
// "text" property and the button that shows the list's caption) and the
// panel that takes the area list's tool bar.
class TListPanelHost {
public:
    virtual QWidget* ListPanel() const = 0;
    virtual QMenuBar* MainMenu() const = 0;
    virtual QWidget* ListHeader() const = 0;
    virtual QAbstractButton* ListHeaderButton() const = 0;
    virtual QWidget* ListToolPanel() const = 0;
    // The outlook panel a docked list's "&Vis outlookfeltet" shows and hides
    // (none: the item does nothing).
    virtual QWidget* OutlookPanel() const { return nullptr; }
    // The main menu's print item, which carries out the area list's print
    // while the list is docked (none: the first item of the first menu).
    virtual QAction* ListPrintItem() const { return nullptr; }

protected:
    ~TListPanelHost() = default;
};


// Builds a window with the given parent (the calling window, or none).
using TFormClass = std::function<QWidget*(QWidget* parent)>;

template <class Form>
TFormClass FormClass()
{
    return [](QWidget* parent) -> QWidget* { return new Form(parent); };
}

// An unexpected failure while showing a list window ("GridManager: " + text).
class EGridManager : public std::runtime_error {
public:
    explicit EGridManager(const QString& text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

class TGridManager;

// The window manager of the run: the main window's, while it exists.
extern TGridManager* GridManager;

class TGridManager : public QObject {
    Q_OBJECT
public:
    // `owner`: the main window, whose list panel, menu, header and tool panel
    // the manager uses; destroyed with it.
    explicit TGridManager(QObject* owner);
    ~TGridManager() override;

    // The name that stands for the application object as a sender.
    static QString ApplicationName();
    // The window name for a sender and a given name.
    static QString WindowName(QObject* sender, const QString& name);

    // Names of the windows the manager created and that have not closed.
    const QStringList& FormNames() const { return formNames_; }
    QWidget* ActiveForm() const { return activeForm_; }
    // Every list window the manager opened reads its table again (after a
    // modal step that may have written the tables they show).
    void RefreshLists();
    // List windows make themselves active when activated or when a row opens.
    void SetActiveForm(QWidget* form);

    // Builds a window of `formClass` owned by `sender` (the application when
    // nullptr) with the component name `name`. Throws what the build throws.
    QWidget* CreateNamedForm(QObject* sender, const TFormClass& formClass, const QString& name);

    // Opens or re-shows the list window named after `sender` and `name`;
    // docked into `parentPanel` unless `floating`. Returns the window, or
    // nullptr when it could not be built (the user has been told). Throws
    // EGridManager on any other failure.
    QWidget* ShowForm(QObject* sender, const TFormClass& formClass, bool floating, QWidget* parentPanel,
                      const QString& name);
    template <class Form>
    Form* ShowForm(QObject* sender, bool floating, QWidget* parentPanel, const QString& name)
    {
        return qobject_cast<Form*>(ShowForm(sender, FormClass<Form>(), floating, parentPanel, name));
    }

    // A list window's close: its name leaves FormNames and it stops being
    // the active one.
    void FormClosed(QWidget* form);
    // The main window's "close list": closes the active list window (its
    // record windows ask about unsaved changes), forgets and frees it. False
    // when the user kept it open.
    bool CloseActiveForm();

    // A list window docked in the main window's list panel that is activated
    // or entered shows its caption on the header button (10 pixels a
    // character) and lends the main menu its menus. Other windows: nothing.
    void ShowListHeader(QWidget* form);
    // The header as it is with no list shown: no text, "..." at 82 pixels.
    void ResetListHeader();
    // The text of the header button ("" without a main window).
    QString HeaderText() const;

    // Menu merging, as the main window's menu is merged with a list's.
    static void MergeMenus(QMenuBar* main, QMenuBar* child);
    static void UnmergeMenus(QMenuBar* main);

    // Puts `form` into `panel` as one of its pages and makes it the page
    // shown: the current page of a panel of stacked pages (the main window's
    // list panel), so it is the one drawn, not only a visible widget behind
    // another page. Used for list windows and any other docked window.
    static void ShowOnPanel(QWidget* form, QWidget* panel);
    // A docked window shown again: the current page of its panel. A window
    // the manager did not open shown on the main window's list panel (the reports)
    // leaves the lists behind it: none is active, their menus leave the main
    // menu and the area list's tool bar (its search box) hides, so neither
    // the tool buttons, the search nor the menus act on a list out of sight.
    static void BringForward(QWidget* form);
    // A docked window that closes without being freed leaves its panel's
    // pages, so the panel shows the page before it instead of an empty place.
    static void TakeOffPanel(QWidget* form);

    // The list window a widget is; null for any other widget.
    static TListWindow* ListWindow(QObject* widget);
    static bool IsListWindow(QObject* widget) { return ListWindow(widget) != nullptr; }
    static bool IsChildGrid(QObject* widget);

    // The active list window, and the main window's print and export
    // commands on it (nothing without one).
    TListWindow* ActiveList() const;
    void PrintActiveList();
    void ExportActiveList();

signals:
    // Another list window (or none) became the active one: the main window's
    // commands on the active list follow.
    void activeFormChanged();

private:
    // The window of that name; with `subPanel`, only one docked in it (a
    // sub-list of another host of the same name is that host's own).
    QWidget* FindShown(const QString& name, const QWidget* subPanel = nullptr);
    QWidget* Create(QObject* sender, const TFormClass& formClass, const QString& name);
    void Track(QWidget* form, const QString& name);
    void Forget(QObject* form);
    void HideActiveToolBar(const QString& newName);
    void MakeFloating(QWidget* form);
    void Dock(QWidget* form, QWidget* panel);
    void DockIntoMain(QWidget* form);
    void SetHeader(const QString& text, int width);
    void Present(QWidget* form);
    QToolBar* ToolBarOf(QWidget* form) const;
    bool IsMainPanel(const QWidget* panel) const;
    void OnFocusChanged(QWidget* now);
    void LeaveLists();
    void SetActive(QWidget* form);
    void Trace(const QString& line) const;

    TListPanelHost* host_ = nullptr;
    QStringList formNames_;
    QPointer<QWidget> activeForm_;
    // The windows the manager built and still lists, with their names.
    QHash<QObject*, QString> tracked_;
    // Tool bars moved out of their list window into the main tool panel.
    QHash<QObject*, QPointer<QToolBar>> movedToolBars_;
};

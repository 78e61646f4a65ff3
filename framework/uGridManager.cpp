/*
 * Shows named list windows and record forms either floating or docked on panels, and keeps track
 * of which list is active. ShowForm is the entry point: it hides the previous list's tool bar,
 * reuses a shown window of the same name or creates one, floats or docks it, lets a list on the
 * host's main panel lend its menu, print command, caption and tool bar to the main window, and
 * then presents it. Tracked windows live in tracked_ and formNames_ and are forgotten when
 * destroyed, while activeForm_ follows the focus. Menu merges are recorded as dynamic properties
 * on the main menu bar so that UnmergeMenus can undo them.
 */
#include "uGridManager.h"

#include "uActionLink.h"
#include "Wait.h"

#include "core/uTraceList.h"
#include "db/ServerConnection.h"
#include "sys/Dialogs.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QStackedLayout>
#include <QToolBar>
#include <QWidget>

// The single manager that BringForward and TakeOffPanel reach. While it is null, they skip the
// steps that need it.
TGridManager* GridManager = nullptr;

namespace {

// The menu group of an action. MergeMenus uses it to decide which main menu a list menu replaces
// and where it goes.
const char* const kGroupIndex = "GroupIndex";
// These properties are kept on the main menu bar: the list menu items put in, the main items
// hidden, and the list menu bar they came from.
const char* const kMergedProperty = "zvMergedMenus";
const char* const kHiddenProperty = "zvHiddenMenus";
const char* const kMergedFrom = "zvMergedFrom";

// EGridManager carries its own text, and other exceptions give theirs through what().
QString errorText(const std::exception& e)
{
    if (const auto* g = dynamic_cast<const EGridManager*>(&e))
        return g->text();
    return QString::fromUtf8(e.what());
}

int groupOf(const QAction* a)
{
    return a->property(kGroupIndex).toInt();
}

QList<QPointer<QAction>> actionList(const QMenuBar* bar, const char* property)
{
    return bar->property(property).value<QList<QPointer<QAction>>>();
}

void setActionList(QMenuBar* bar, const char* property, const QList<QPointer<QAction>>& list)
{
    bar->setProperty(property, QVariant::fromValue(list));
}

// Set on a list menu: the main menu commands carried into it, plus the separator placed before
// them.
const char* const kCarriedProperty = "zvCarriedItems";

QString plainText(const QAction* a)
{
    // The comparison key, so "&Vis " and "vis" count as the same command.
    return QString(a->text()).remove(QLatin1Char('&')).trimmed().toLower();
}

// A list's menu that takes the place of the main window's menu of its group
// also offers the main menu's own commands it has none like ("Utvidet meny"
// under "Vis"), so nothing of the main window is out of reach while a list
// is docked. They leave it again when the menus part.
void CarryMenuItems(QMenu* from, QMenu* into)
{
    if (!from || !into)
        return;
    QStringList have;
    for (const QAction* a : into->actions())
        if (!a->isSeparator())
            have << plainText(a);
    QList<QPointer<QAction>> carried = into->property(kCarriedProperty).value<QList<QPointer<QAction>>>();
    for (QAction* a : from->actions()) {
        if (a->isSeparator() || a->menu() || have.contains(plainText(a)) || carried.contains(a))
            continue;
        // Only one separator goes in, before the first carried item. A later call that carries
        // more items from another menu adds none.
        if (carried.isEmpty())
            carried.append(into->addSeparator());
        into->addAction(a);
        carried.append(a);
    }
    into->setProperty(kCarriedProperty, QVariant::fromValue(carried));
}

void DropCarriedItems(QMenu* menu)
{
    // Carried main menu commands are only removed and stay with the main menu. Only the separator
    // this menu made is deleted.
    for (const QPointer<QAction>& a : menu->property(kCarriedProperty).value<QList<QPointer<QAction>>>())
        if (a) {
            menu->removeAction(a);
            if (a->isSeparator() && a->parent() == menu)
                delete a.data();
        }
    menu->setProperty(kCarriedProperty, QVariant());
}

} // namespace

// host_ is the owner only when the owner is a TListPanelHost. Otherwise it is null, IsMainPanel is
// always false, and no menu, caption or tool bar is lent.
TGridManager::TGridManager(QObject* owner) : QObject(owner), host_(dynamic_cast<TListPanelHost*>(owner))
{
    setObjectName(QStringLiteral("GridManager"));
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { OnFocusChanged(now); });
}

TGridManager::~TGridManager() = default;

QString TGridManager::ApplicationName()
{
    return QStringLiteral("Application");
}

// Example: sender named "frmMain" with name "Kunder" gives "frmMainKunder", the application gives
// "ApplicationKunder", and a null sender gives "Kunder".
QString TGridManager::WindowName(QObject* sender, const QString& name)
{
    if (!sender)
        return name;
    if (sender == QCoreApplication::instance())
        return ApplicationName() + name;
    return sender->objectName() + name;
}

TListWindow* TGridManager::ListWindow(QObject* widget)
{
    return dynamic_cast<TListWindow*>(widget);
}

bool TGridManager::IsChildGrid(QObject* widget)
{
    const TListWindow* list = ListWindow(widget);
    return list && list->IsChildGrid();
}

TListWindow* TGridManager::ActiveList() const
{
    return ListWindow(activeForm_);
}

void TGridManager::PrintActiveList()
{
    if (TListWindow* list = ActiveList())
        list->PrintList();
}

void TGridManager::ExportActiveList()
{
    if (TListWindow* list = ActiveList())
        list->ExportList();
}

bool TGridManager::IsMainPanel(const QWidget* panel) const
{
    return panel && host_ && panel == host_->ListPanel();
}

void TGridManager::SetActiveForm(QWidget* form)
{
    SetActive(form);
}

QWidget* TGridManager::CreateNamedForm(QObject* sender, const TFormClass& formClass, const QString& name)
{
    // A widget sender becomes the parent. Any other sender leaves the form without a parent, and
    // the form is deleted when the sender is destroyed. The QPointer keeps that from touching a
    // form that has already gone.
    QWidget* parent = sender && sender->isWidgetType() ? static_cast<QWidget*>(sender) : nullptr;
    QWidget* form = formClass(parent);
    if (!form)
        throw EGridManager(QStringLiteral("ingen vindustype"));
    form->setObjectName(name);
    if (sender && !parent) {
        // An owner that is not a window still takes the window with it.
        QPointer<QWidget> guard(form);
        connect(sender, &QObject::destroyed, form, [guard] { delete guard.data(); });
    }
    return form;
}

QWidget* TGridManager::ShowForm(QObject* sender, const TFormClass& formClass, bool floating, QWidget* parentPanel,
                                const QString& name)
{
    // The user action and busy cursor cover the whole call. Any exception leaves as an
    // EGridManager whose text starts with "GridManager: ". A null return means Create failed and
    // the user was already told.
    const QString windowName = WindowName(sender, name);
    const zv::db::UserAction opening;
    TBusyCursor busy;
    try {
        HideActiveToolBar(windowName);
        // Sub-lists of many hosts share their names: each host docks its own.
        const bool subList = !floating && parentPanel && !IsMainPanel(parentPanel);
        // For a sub-list, the search only counts windows whose parent is this panel.
        QWidget* form = FindShown(windowName, subList ? parentPanel : nullptr);
        if (!form) {
            form = Create(sender, formClass, windowName);
            if (!form)
                return nullptr;
        } else if (TListWindow* list = ListWindow(form)) {
            // A list found again reads its data again before it is shown.
            list->ListShownAgain();
        }
        if (floating)
            MakeFloating(form);
        else {
            if (!parentPanel)
                throw EGridManager(QStringLiteral("mangler panel for ") + windowName);
            Dock(form, parentPanel);
            if (IsMainPanel(parentPanel))
                DockIntoMain(form);
        }
        Present(form);
        return form;
    } catch (const std::exception& e) {
        throw EGridManager(QStringLiteral("GridManager: ") + errorText(e));
    }
}

// Step 2: a list that is not a sub-list gives up its tool bar before another
// list shows its own.
void TGridManager::HideActiveToolBar(const QString& newName)
{
    // Nothing is hidden when the same window is shown again or the active window is a sub-list.
    if (!activeForm_ || activeForm_->objectName() == newName || IsChildGrid(activeForm_))
        return;
    if (QToolBar* bar = ToolBarOf(activeForm_))
        bar->hide();
}

// Step 3: every window of that name brought forward; the last list window
// among them is the one shown again.
QWidget* TGridManager::FindShown(const QString& name, const QWidget* subPanel)
{
    // The name list gives a quick negative answer, case-insensitively, before every widget is
    // scanned.
    if (!formNames_.contains(name, Qt::CaseInsensitive))
        return nullptr;
    QWidget* found = nullptr;
    const QString wanted = name.toUpper();
    for (QWidget* w : QApplication::allWidgets()) {
        if (w->objectName().toUpper() != wanted || !(w->isWindow() || IsListWindow(w)))
            continue;
        if (subPanel && w->parentWidget() != subPanel)
            continue;
        Trace(QStringLiteral("GridManager viser ") + name);
        BringForward(w);
        if (IsListWindow(w)) {
            SetActive(w);
            found = w;
        } else if (!found) {
            found = w;
        }
    }
    return found;
}

// Step 4.
QWidget* TGridManager::Create(QObject* sender, const TFormClass& formClass, const QString& name)
{
    QWidget* form = nullptr;
    try {
        form = CreateNamedForm(sender, formClass, name);
    } catch (const std::exception& e) {
        // The override cursor is popped for the message and pushed again afterwards, so the stack
        // stays balanced for the busy cursor ShowForm holds.
        QApplication::restoreOverrideCursor();
        // The window's name is the program's own; the user gets the reason.
        zv::sys::Dialogs::current().message(QStringLiteral("Kunne ikke åpne vinduet:\r") + errorText(e));
        QApplication::setOverrideCursor(Qt::WaitCursor);
        Trace(QStringLiteral("GridManager kunne ikke lage ") + name);
        return nullptr;
    }
    SetActive(form);
    form->setWindowFlag(Qt::WindowStaysOnTopHint, false);
    Track(form, name);
    Trace(QStringLiteral("GridManager lager ") + name);
    return form;
}

void TGridManager::Track(QWidget* form, const QString& name)
{
    // formNames_ may hold one name several times, once per window of that name. Forget removes a
    // single entry, so the name stays known while any such window remains.
    formNames_.append(name);
    tracked_.insert(form, name);
    connect(form, &QObject::destroyed, this, [this](QObject* gone) { Forget(gone); });
}

void TGridManager::Forget(QObject* form)
{
    const auto it = tracked_.find(form);
    if (it != tracked_.end()) {
        formNames_.removeOne(*it);
        tracked_.erase(it);
    }
    // Losing the active window clears activeForm_ and emits activeFormChanged.
    if (activeForm_ == form)
        SetActive(nullptr);
}

void TGridManager::RefreshLists()
{
    // The loop runs over a copy of the keys because ListShownAgain may destroy windows, and Forget
    // then shrinks tracked_. The contains check skips those. A failure is traced and the other
    // lists still refresh.
    const QList<QObject*> forms = tracked_.keys();
    for (QObject* form : forms) {
        if (!tracked_.contains(form))
            continue;
        if (TListWindow* list = ListWindow(form)) {
            try {
                list->ListShownAgain();
            } catch (const std::exception& e) {
                Trace(QStringLiteral("GridManager kunne ikke lese ") + tracked_.value(form) + QStringLiteral(" på nytt: ")
                      + errorText(e));
            }
        }
    }
}

void TGridManager::FormClosed(QWidget* form)
{
    if (!form)
        return;
    // A window that is not tracked but shares a tracked name is only cleared when it is the active
    // one.
    if (tracked_.contains(form))
        Forget(form);
    else if (formNames_.contains(form->objectName(), Qt::CaseInsensitive) && activeForm_ == form)
        SetActive(nullptr);
}

void TGridManager::SetActive(QWidget* form)
{
    // activeFormChanged is emitted only when the active window really changes.
    if (activeForm_ == form)
        return;
    activeForm_ = form;
    emit activeFormChanged();
}

bool TGridManager::CloseActiveForm()
{
    // Held as a QPointer because close() may delete the window. When it survives a successful
    // close, it is forgotten and deleted here. With no active window the result is true.
    QPointer<QWidget> form = activeForm_.data();
    if (!form)
        return true;
    // Closed as its own close button closes it: its record windows ask about
    // unsaved changes first, and a Cancel there keeps the list and them open.
    if (!form->close())
        return false;
    if (form) {
        Forget(form);
        delete form.data();
    }
    return true;
}

// Step 5.
void TGridManager::MakeFloating(QWidget* form)
{
    const bool wasVisible = form->isVisible();
    // A docked form is given the nearest top-level ancestor as parent, so it keeps an owner once
    // it floats.
    if (!form->isWindow()) {
        QWidget* owner = nullptr;
        for (QObject* o = form->parent(); o; o = o->parent()) {
            if (o->isWidgetType() && static_cast<QWidget*>(o)->isWindow()) {
                owner = static_cast<QWidget*>(o);
                break;
            }
        }
        form->setParent(owner);
    }
    form->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                         Qt::WindowCloseButtonHint);
    form->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    if (TListWindow* list = ListWindow(form); list && list->ListMenu())
        list->ListMenu()->setVisible(true);
    // setWindowFlags hides the widget, so a form that was visible is shown again.
    if (wasVisible)
        form->show();
}

// Step 6: into the panel, filling it; a sub-list keeps its own tool bar
// without the search and window buttons.
void TGridManager::Dock(QWidget* form, QWidget* panel)
{
    TListWindow* list = ListWindow(form);
    // A form on the main panel keeps its tool bar where DockIntoMain puts it. A sub-list's bar
    // goes into the form's own layout as its menu bar and is no longer counted as lent.
    if (!IsMainPanel(panel)) {
        if (list)
            list->HideListOnlyTools();
        if (QToolBar* bar = ToolBarOf(form)) {
            if (bar->parentWidget() != form && !form->isAncestorOf(bar))
                bar->setParent(form);
            if (form->layout() && form->layout()->indexOf(bar) < 0)
                form->layout()->setMenuBar(bar);
            bar->show();
            movedToolBars_.remove(form);
        }
    }
    // A docked list shows no menu bar of its own. MakeFloating shows it again.
    if (list && list->ListMenu())
        list->ListMenu()->setVisible(false);
    ShowOnPanel(form, panel);
}

void TGridManager::ShowOnPanel(QWidget* form, QWidget* panel)
{
    if (!form || !panel)
        return;
    // The form is made a plain child widget of the panel, so a floating window is docked again.
    if (form->parentWidget() != panel || form->isWindow())
        form->setParent(panel, Qt::Widget);
    QLayout* layout = panel->layout();
    // A panel without a layout gets a stacked layout with no margins, so each form fills it and
    // only one shows at a time.
    if (!layout) {
        layout = new QStackedLayout(panel);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    if (layout->indexOf(form) < 0)
        layout->addWidget(form);
    BringForward(form);
}

void TGridManager::BringForward(QWidget* form)
{
    if (!form)
        return;
    QWidget* panel = form->isWindow() ? nullptr : form->parentWidget();
    // On a stacked panel the form becomes the current page. A form on a panel with any other
    // layout is only raised.
    if (auto* stack = panel ? qobject_cast<QStackedLayout*>(panel->layout()) : nullptr) {
        if (stack->indexOf(form) < 0)
            stack->addWidget(form);
        // The stack shows only its current page; a page that was hidden by
        // its own close is shown with it.
        stack->setCurrentWidget(form);
        form->show();
    }
    form->raise();
    // A page on the main panel that the manager does not track, so not one of its lists, makes it
    // leave the lists: nothing is active, the menus are unmerged and the lent tool bars are
    // hidden.
    if (GridManager && !GridManager->tracked_.contains(form) && GridManager->IsMainPanel(panel))
        GridManager->LeaveLists();
}

void TGridManager::LeaveLists()
{
    SetActive(nullptr);
    if (QMenuBar* mainMenu = host_ ? host_->MainMenu() : nullptr)
        UnmergeMenus(mainMenu);
    for (const QPointer<QToolBar>& bar : std::as_const(movedToolBars_))
        if (bar)
            bar->hide();
}

void TGridManager::TakeOffPanel(QWidget* form)
{
    // The form leaves its panel's layout and is hidden. If the active window lives on the same
    // panel, it becomes the shown page again.
    QWidget* panel = form && !form->isWindow() ? form->parentWidget() : nullptr;
    if (QLayout* layout = panel ? panel->layout() : nullptr)
        layout->removeWidget(form);
    if (form)
        form->hide();
    // The list the user works in is the page shown again, with its caption.
    QWidget* active = GridManager ? GridManager->ActiveForm() : nullptr;
    if (active && panel && active->parentWidget() == panel) {
        BringForward(active);
        GridManager->ShowListHeader(active);
    }
}

// Step 7: an area list lends the main window its menu, print command,
// caption and tool bar.
void TGridManager::DockIntoMain(QWidget* form)
{
    TListWindow* list = ListWindow(form);
    QMenuBar* mainMenu = host_ ? host_->MainMenu() : nullptr;
    if (mainMenu && list) {
        if (QMenuBar* listMenu = list->ListMenu())
            MergeMenus(mainMenu, listMenu);
        // The print command is the host's print item or, failing that, the first item of the main
        // menu's first menu. It is bound to the list's print action.
        QAction* printItem = host_->ListPrintItem();
        const QList<QAction*> menus = mainMenu->actions();
        if (!printItem && !menus.isEmpty() && menus.first()->menu() && !menus.first()->menu()->actions().isEmpty())
            printItem = menus.first()->menu()->actions().first();
        if (printItem)
            if (QAction* print = list->ListPrintAction())
                BindActionLink(printItem, print);
    }
    if (QWidget* header = host_ ? host_->ListHeader() : nullptr)
        header->setProperty("text", QString());
    // The header button is 10 pixels wide per caption character: "Kunder" gives 60.
    SetHeader(form->windowTitle(), 10 * int(form->windowTitle().size()));
    // A sub-list lends no tool bar.
    if (IsChildGrid(form))
        return;
    QToolBar* bar = ToolBarOf(form);
    QWidget* tools = host_ ? host_->ListToolPanel() : nullptr;
    if (!bar || !tools)
        return;
    // The tool bar moves into the tool panel only once. It is then deleted with its form and
    // recorded in movedToolBars_ for later hiding.
    if (bar->parentWidget() != tools) {
        if (list) list->LendToolsToMain();
        bar->setParent(tools);
        if (tools->layout())
            tools->layout()->addWidget(bar);
        // The tool bar still belongs to its list window and goes with it.
        QPointer<QToolBar> guard(bar);
        connect(form, &QObject::destroyed, bar, [guard] { delete guard.data(); });
        movedToolBars_.insert(form, bar);
    }
    // One list fills the panel at a time, and only its tool bar is shown,
    // whichever window was active before.
    for (const QPointer<QToolBar>& other : std::as_const(movedToolBars_))
        if (other && other != bar && other->parentWidget() == tools)
            other->hide();
    bar->show();
}

void TGridManager::SetHeader(const QString& text, int width)
{
    if (QAbstractButton* button = host_ ? host_->ListHeaderButton() : nullptr) {
        button->setText(text);
        button->setFixedWidth(width);
    }
}

void TGridManager::ShowListHeader(QWidget* form)
{
    if (!form || !IsMainPanel(form->parentWidget()))
        return;
    TListWindow* list = ListWindow(form);
    if (QMenuBar* mainMenu = host_ ? host_->MainMenu() : nullptr) {
        QMenuBar* listMenu = list ? list->ListMenu() : nullptr;
        // The menus are merged again only when the main menu currently holds another list's menu
        // or none.
        if (listMenu && mainMenu->property(kMergedFrom).value<QObject*>() != listMenu)
            MergeMenus(mainMenu, listMenu);
    }
    SetHeader(form->windowTitle(), 10 * int(form->windowTitle().size()));
}

void TGridManager::ResetListHeader()
{
    if (QWidget* header = host_ ? host_->ListHeader() : nullptr)
        header->setProperty("text", QString());
    // The empty caption is "..." at a fixed width of 82 pixels.
    SetHeader(QStringLiteral("..."), 82);
}

QString TGridManager::HeaderText() const
{
    const QAbstractButton* button = host_ ? host_->ListHeaderButton() : nullptr;
    return button ? button->text() : QString();
}

// Step 8.
void TGridManager::Present(QWidget* form)
{
    form->setVisible(true);
    // A sub-list is only made visible. It takes no focus from its host, and only a floating window
    // is raised and activated.
    if (IsChildGrid(form))
        return;
    if (form->isWindow()) {
        form->raise();
        form->activateWindow();
    }
    form->setFocus(Qt::OtherFocusReason);
}

QToolBar* TGridManager::ToolBarOf(QWidget* form) const
{
    if (const TListWindow* list = ListWindow(form); list && list->ListToolBar())
        return list->ListToolBar();
    // A lent tool bar is found through movedToolBars_ once the list no longer reports one.
    return movedToolBars_.value(form);
}

// A list window becomes the active one when the focus moves into it.
void TGridManager::OnFocusChanged(QWidget* now)
{
    // The nearest tracked list window among the focused widget's ancestors becomes active. Focus
    // that moves elsewhere leaves the active window as it is.
    for (QWidget* w = now; w; w = w->parentWidget()) {
        if (IsListWindow(w) && tracked_.contains(w)) {
            SetActive(w);
            return;
        }
    }
}

void TGridManager::Trace(const QString& line) const
{
    MainTrace(line);
}

void TGridManager::MergeMenus(QMenuBar* main, QMenuBar* child)
{
    // Any earlier merge is undone first, so at most one list menu is merged at a time.
    UnmergeMenus(main);
    if (!child)
        return;
    QList<QPointer<QAction>> merged, hidden;
    const QList<QAction*> own = main->actions();
    for (QAction* item : child->actions()) {
        const int group = groupOf(item);
        QAction* before = nullptr;
        for (QAction* m : own) {
            // Visible main items of the same group are hidden, and their commands are carried into
            // the list's menu. Example: main groups 0, 1 and 5 with a list item of group 1: the
            // main group-1 item hides, and the list item goes before the group-5 item. With no
            // higher group it is appended.
            if (groupOf(m) == group && m->isVisible()) {
                m->setVisible(false);
                hidden.append(m);
                CarryMenuItems(m->menu(), item->menu());
            }
            if (!before && groupOf(m) > group)
                before = m;
        }
        main->insertAction(before, item);
        merged.append(item);
    }
    setActionList(main, kMergedProperty, merged);
    setActionList(main, kHiddenProperty, hidden);
    main->setProperty(kMergedFrom, QVariant::fromValue<QObject*>(child));
    // A child menu that goes away takes its merge with it (only its own: a
    // later merge of another list stays).
    QObject* key = child;
    // The connection's context is the main menu bar, so it ends if that bar is destroyed first.
    connect(child, &QObject::destroyed, main, [main, key] {
        if (main->property(kMergedFrom).value<QObject*>() == key)
            UnmergeMenus(main);
    });
}

void TGridManager::UnmergeMenus(QMenuBar* main)
{
    if (!main)
        return;
    for (const QPointer<QAction>& a : actionList(main, kMergedProperty))
        if (a) {
            // Carried commands leave the list's menu before the list item is removed. The removed
            // items are not deleted and stay with their menu bar.
            if (QMenu* menu = a->menu())
                DropCarriedItems(menu);
            main->removeAction(a);
        }
    for (const QPointer<QAction>& a : actionList(main, kHiddenProperty))
        if (a)
            a->setVisible(true);
    // The lists are emptied, so a second call finds nothing to undo.
    setActionList(main, kMergedProperty, {});
    setActionList(main, kHiddenProperty, {});
    main->setProperty(kMergedFrom, QVariant());
}

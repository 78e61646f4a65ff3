// For tests: a list window and a main window as the window manager sees
// them (TListWindow, TListPanelHost), with the component names of the
// program's own.
#pragma once

#include "framework/uGridManager.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

namespace zv::test {

// Adds a menu and stores the group number as the dynamic property "GroupIndex" on the menu's
// action, where code that reads menus by that property can find it.
inline QMenu* addGroupMenu(QMenuBar* bar, const QString& title, int group)
{
    QMenu* menu = bar->addMenu(title);
    menu->menuAction()->setProperty("GroupIndex", group);
    return menu;
}

// A QWidget that is also a TListWindow. It counts every construction in the static created, and
// counts print and export calls in its own counters.
class FakeListWindow : public QWidget, public TListWindow {
    Q_OBJECT
public:
    explicit FakeListWindow(QWidget* parent = nullptr) : QWidget(parent)
    {
        // Counts across all instances and tests in the process; nothing here ever decreases it.
        ++created;
        setWindowTitle(QStringLiteral("Saksregister"));
        auto* layout = new QVBoxLayout(this);
        MainMenu1 = new QMenuBar(this);
        MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
        // The list window's menus carry groups 1, 2, 4 and 6, while the main window's carry 0, 1,
        // 2, 5 and 7.
        addGroupMenu(MainMenu1, QStringLiteral("V&is"), 1);
        addGroupMenu(MainMenu1, QStringLiteral("&Rediger"), 2)->addAction(QStringLiteral("&Merk alt"));
        addGroupMenu(MainMenu1, QStringLiteral("&Handling"), 4);
        addGroupMenu(MainMenu1, QStringLiteral("Vindu"), 6);
        // acPrint is put in no menu or tool bar. It is reached only through ListPrintAction and
        // ListToolAction, and triggering it increments printed.
        acPrint = new QAction(QStringLiteral("&Skriv ut liste"), this);
        acPrint->setObjectName(QStringLiteral("acPrint"));
        connect(acPrint, &QAction::triggered, this, [this] { ++printed; });

        tbBrowse = new QToolBar(this);
        tbBrowse->setObjectName(QStringLiteral("tbBrowse"));
        // Each button's text equals its object name, so tests can find it with findChild and read
        // it on screen.
        for (const char* name : {"bFind", "bClose", "bHelp", "bNew"}) {
            auto* b = new QToolButton(tbBrowse);
            b->setObjectName(QLatin1String(name));
            b->setText(QLatin1String(name));
            tbBrowse->addWidget(b);
        }
        // The label and combo box are added with addWidget as well, so they get actions that
        // HideListOnlyTools can hide.
        auto* label = new QLabel(QStringLiteral("Søk:"), tbBrowse);
        label->setObjectName(QStringLiteral("lblSok"));
        tbBrowse->addWidget(label);
        auto* combo = new QComboBox(tbBrowse);
        combo->setObjectName(QStringLiteral("cbSok"));
        tbBrowse->addWidget(combo);
        layout->addWidget(tbBrowse);

        grid = new QTableView(this);
        grid->setObjectName(QStringLiteral("grid"));
        layout->addWidget(grid);
    }

    QWidget* ListForm() override { return this; }
    QMenuBar* ListMenu() const override { return MainMenu1; }
    QToolBar* ListToolBar() const override { return tbBrowse; }
    QAction* ListPrintAction() const override { return acPrint; }
    bool IsChildGrid() const override { return childGrid; }
    // Hides the actions of bFind, bClose, bHelp, lblSok and cbSok, which leaves bNew as the only
    // visible part. An action with no widget yields an empty name, so it is never matched.
    void HideListOnlyTools() override
    {
        for (QAction* a : tbBrowse->actions()) {
            const QString name = tbBrowse->widgetForAction(a) ? tbBrowse->widgetForAction(a)->objectName() : QString();
            if (QStringList{"bFind", "bClose", "bHelp", "lblSok", "cbSok"}.contains(name))
                a->setVisible(false);
        }
    }
    // These counters count calls to PrintList and ExportList, apart from printed, which counts
    // triggers of acPrint.
    void PrintList() override { ++listPrinted; }
    void ExportList() override { ++listExported; }
    // Only TListTool::Print has an action here; every other tool gets nullptr.
    QAction* ListToolAction(TListTool tool) const override { return tool == TListTool::Print ? acPrint : nullptr; }

    // Whether the tool bar part of that name is shown in its tool bar.
    bool partShown(const char* name) const
    {
        // Searches all children by object name. It returns false when there is no such widget or
        // its parent is not a QToolBar. Otherwise it reads the action's visible flag, not the
        // widget's, so the answer holds before the window is shown.
        auto* w = findChild<QWidget*>(QLatin1String(name));
        auto* bar = w ? qobject_cast<QToolBar*>(w->parentWidget()) : nullptr;
        if (!bar)
            return false;
        for (QAction* a : bar->actions())
            if (bar->widgetForAction(a) == w)
                return a->isVisible();
        return false;
    }

    // Set by tests and returned by IsChildGrid.
    bool childGrid = false;
    QMenuBar* MainMenu1 = nullptr;
    QAction* acPrint = nullptr;
    QToolBar* tbBrowse = nullptr;
    QTableView* grid = nullptr;
    int printed = 0;
    int listPrinted = 0;
    int listExported = 0;
    static inline int created = 0;
};

// A window that hosts sub-lists on a panel.
class FakeHostWindow : public QWidget {
public:
    explicit FakeHostWindow(const QString& name, QWidget* parent = nullptr) : QWidget(parent)
    {
        setObjectName(name);
        auto* layout = new QVBoxLayout(this);
        panel = new QWidget(this);
        // The panel is named pnlTab, the name under which a host's sub-list panel is looked up.
        panel->setObjectName(QStringLiteral("pnlTab"));
        layout->addWidget(panel);
    }
    QWidget* panel = nullptr;
};

// The main window's parts: list panel, menu, header, tool panel.
class FakeMainWindow : public QWidget, public TListPanelHost {
public:
    FakeMainWindow()
    {
        setObjectName(QStringLiteral("frmMain1"));
        auto* layout = new QVBoxLayout(this);
        mmMain = new QMenuBar(this);
        mmMain->setObjectName(QStringLiteral("mmMain"));
        QMenu* file = addGroupMenu(mmMain, QStringLiteral("&Fil"), 0);
        // ownPrint is created but added to no menu; printItem is the Fil menu's print entry.
        ownPrint = new QAction(QStringLiteral("&Skriv ut"), this);
        printItem = file->addAction(QStringLiteral("&Skriv ut"));
        // printItem gets a 16x16 dark blue pixmap as its icon, and printIcon keeps the same icon
        // for comparison.
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::darkBlue);
        printIcon = QIcon(pixmap);
        printItem->setIcon(printIcon);
        file->addAction(QStringLiteral("&Avslutt"));
        addGroupMenu(mmMain, QStringLiteral("Vis"), 1);
        addGroupMenu(mmMain, QStringLiteral("&Rediger"), 2);
        addGroupMenu(mmMain, QStringLiteral("&Verktøy"), 5);
        addGroupMenu(mmMain, QStringLiteral("Hjelp"), 7);
        // setMenuBar places mmMain above all widgets of the layout instead of in its widget order.
        layout->setMenuBar(mmMain);

        pnlTools = new QWidget(this);
        pnlTools->setObjectName(QStringLiteral("pnlTools"));
        new QHBoxLayout(pnlTools);
        layout->addWidget(pnlTools);
        pnlHeaderMain = new QLabel(QStringLiteral("Velkommen"), this);
        pnlHeaderMain->setObjectName(QStringLiteral("pnlHeaderMain"));
        // sbHeader is a child of the header label and is not in any layout.
        sbHeader = new QToolButton(pnlHeaderMain);
        sbHeader->setObjectName(QStringLiteral("sbHeader"));
        layout->addWidget(pnlHeaderMain);
        pnlBrowseMain = new QWidget(this);
        pnlBrowseMain->setObjectName(QStringLiteral("pnlBrowseMain"));
        layout->addWidget(pnlBrowseMain);
        panleOutlook = new QWidget(this);
        panleOutlook->setObjectName(QStringLiteral("panleOutlook"));
        layout->addWidget(panleOutlook);
    }

    QWidget* ListPanel() const override { return pnlBrowseMain; }
    QMenuBar* MainMenu() const override { return mmMain; }
    QWidget* ListHeader() const override { return pnlHeaderMain; }
    QAbstractButton* ListHeaderButton() const override { return sbHeader; }
    QWidget* ListToolPanel() const override { return pnlTools; }
    QWidget* OutlookPanel() const override { return panleOutlook; }

    // Titles of the visible top-level menus, in order.
    QStringList menuTitles() const
    {
        QStringList titles;
        for (QAction* a : mmMain->actions())
            if (a->isVisible())
                titles << a->text();
        return titles;
    }

    QMenuBar* mmMain = nullptr;
    QAction* printItem = nullptr;
    QAction* ownPrint = nullptr;
    QIcon printIcon;
    QWidget* pnlTools = nullptr;
    QLabel* pnlHeaderMain = nullptr;
    QToolButton* sbHeader = nullptr;
    QWidget* pnlBrowseMain = nullptr;
    QWidget* panleOutlook = nullptr;
};

} // namespace zv::test

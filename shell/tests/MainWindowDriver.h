// For tests: the program's main window as a user meets it after the login,
// and the user's hand on it: an item of the outlook bar clicked on its page,
// a window brought to the front so the keyboard goes to it.
#pragma once

#include "shell/zvmain.h"

#include <QApplication>
#include <QTest>
#include <QToolBox>
#include <QToolButton>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>

namespace zv::shelltest {

// A main window whose user (ABC, Anne B. Carlsen) has every right but those
// given, shown.
inline std::unique_ptr<TfrmMain1> LoggedInMainWindow(std::initializer_list<std::pair<TKind, uint8_t>> rights = {})
{
    auto main = std::make_unique<TfrmMain1>();
    main->Sec()->UserCode = QStringLiteral("ABC");
    main->Sec()->UserName = QStringLiteral("Anne B. Carlsen");
    main->Sec()->Rights.fill(0xFF);
    for (const auto& [kind, bits] : rights) main->Sec()->Rights[size_t(kind)] = bits;
    main->ApplyRights();
    main->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    return main;
}

// The outlook item of an action ("acBefaring"); null when there is none.
inline QToolButton* OutlookItem(TfrmMain1& main, const char* action)
{
    return main.vsOutlookMain->findChild<QToolButton*>(QStringLiteral("item") + QLatin1String(action));
}

// A click on an outlook item, on its page.
inline void ClickOutlookItem(TfrmMain1& main, const char* action)
{
    QToolButton* b = OutlookItem(main, action);
    ASSERT_NE(b, nullptr) << action;
    main.vsOutlookMain->setCurrentWidget(b->parentWidget());
    ASSERT_TRUE(b->isVisible()) << action;
    QTest::mouseClick(b, Qt::LeftButton);
}

// The window becomes the one the keyboard goes to.
inline bool Activate(QWidget* w)
{
    w->activateWindow();
    for (int i = 0; i < 100 && QApplication::activeWindow() != w; ++i) QTest::qWait(20);
    return QApplication::activeWindow() == w;
}

} // namespace zv::shelltest

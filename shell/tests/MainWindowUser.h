// For tests: what a user does in the main window, through the window's own
// parts: the login, a click on an outlook item, text typed key by key, a
// window made the one the keyboard goes to.
#pragma once

#include "shell/zvmain.h"
#include "core/uSecClass.h"

#include "core/uSecClass.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBox>
#include <QToolButton>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>

namespace zv::test {

// The main window after a login of ABC (Anne B. Carlsen) with every right
// but those given, shown.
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

// A click on the outlook item of `action`, on its page.
inline void ClickOutlookItem(TfrmMain1& main, const char* action)
{
    QToolButton* b = main.vsOutlookMain->findChild<QToolButton*>(QStringLiteral("item") + QLatin1String(action));
    ASSERT_NE(b, nullptr) << action;
    main.vsOutlookMain->setCurrentWidget(b->parentWidget());
    ASSERT_TRUE(b->isVisible()) << action;
    QTest::mouseClick(b, Qt::LeftButton);
}

// Types text key by key, Norwegian letters included.
inline void TypeText(QWidget* w, const QString& text)
{
    for (QChar c : text) QTest::sendKeyEvent(QTest::Click, w, Qt::Key(c.toUpper().unicode()), c, Qt::NoModifier);
}

// The mouse comes over a page control's tabs and clicks the one named.
inline void ClickTab(QTabWidget* pages, const QString& caption)
{
    ASSERT_NE(pages, nullptr);
    QTabBar* bar = pages->tabBar();
    int index = -1;
    for (int i = 0; i < pages->count(); ++i)
        if (pages->tabText(i) == caption) index = i;
    ASSERT_GE(index, 0) << caption.toStdString();
    const QPoint at = bar->tabRect(index).center();
    QMouseEvent move(QEvent::MouseMove, at, bar->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &move);
    QTest::mouseClick(bar, Qt::LeftButton, {}, at);
    ASSERT_EQ(pages->currentIndex(), index) << caption.toStdString();
}

// The window becomes the one the keyboard goes to.
inline bool Activate(QWidget* w)
{
    w->activateWindow();
    for (int i = 0; i < 100 && QApplication::activeWindow() != w; ++i) QTest::qWait(20);
    return QApplication::activeWindow() == w;
}

} // namespace zv::test

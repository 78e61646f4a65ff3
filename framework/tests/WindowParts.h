// For tests: a window's parts found by their component names. Windows keep
// their parts to themselves; a test reaches them as a user does, by what is
// on the screen.
#pragma once

#include <QObject>

#include <gtest/gtest.h>

namespace zv::test {

// `window`: a pointer or a smart pointer to the window.
template <class Part, class Window>
Part* part(const Window& window, const char* name)
{
    const QObject* w = window ? &*window : nullptr;
    Part* found = w ? w->findChild<Part*>(QLatin1String(name)) : nullptr;
    EXPECT_NE(found, nullptr) << "no part " << name;
    return found;
}

} // namespace zv::test

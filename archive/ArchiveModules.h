// The archive's windows make their data modules through this: a module of
// the class, owned by the window, created (its tables open) before the
// window uses it. A module that cannot open its tables throws, and the
// window is not made.
#pragma once

#include <QObject>

template <class Module>
QObject* NewCreatedModule(QObject* owner)
{
    auto* module = new Module(owner);
    module->DoCreate();
    return module;
}

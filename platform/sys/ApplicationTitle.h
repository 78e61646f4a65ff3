// The application title ("Zorvo"): the default caption of message boxes and the
// last component of the program's registry key. The program block sets it as
// the application name.
#pragma once

#include <QCoreApplication>
#include <QString>

namespace zv::sys {

inline QString applicationTitle()
{
    return QCoreApplication::applicationName();
}

} // namespace zv::sys

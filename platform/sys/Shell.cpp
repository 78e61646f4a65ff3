/*
 * The standard Shell is one function-local instance whose open forwards to
 * QDesktopServices::openUrl.
 */
#include "Shell.h"

#include <QDesktopServices>

namespace zv::sys {

Shell& Shell::standard()
{
    static Shell shell;
    return shell;
}

bool Shell::open(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

} // namespace zv::sys

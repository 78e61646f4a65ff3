// The desktop's "open": a document with its program, a web address in the
// browser, a "mailto:" address in the mail program. Tests install a
// RecordingShell (testing/RecordingShell.h) so nothing is started.
#pragma once

#include "Service.h"

#include <QUrl>

namespace zv::sys {

class Shell {
public:
    virtual ~Shell() = default;

    static Shell& current() { return ServiceSlot<Shell>::current(); }
    // The desktop services of Qt.
    static Shell& standard();

    // False when the desktop has nothing that opens it.
    virtual bool open(const QUrl& url);
};

using ScopedShell = ScopedService<Shell>;

} // namespace zv::sys

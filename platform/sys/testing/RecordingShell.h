// For tests: a shell that records every URL it is asked to open and opens
// nothing, installed while the object lives.
#pragma once

#include "sys/Shell.h"

#include <vector>

namespace zv::sys {

class RecordingShell : public Shell {
public:
    RecordingShell() : scope_(*this) {}

    bool open(const QUrl& url) override
    {
        opened.push_back(url);
        return true;
    }

    std::vector<QUrl> opened;

private:
    ScopedShell scope_;
};

} // namespace zv::sys

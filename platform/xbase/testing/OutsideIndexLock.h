// For tests: another program's hold of a table's index lock (the byte far
// past the data that FoxPro-family programs lock), taken on a descriptor of
// its own so that it conflicts with every handle of this process too, and
// kept until release() or the end of the object.
#pragma once

#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace xb::testing {

class OutsideIndexLock {
public:
    // `type`: F_WRLCK (a writer's hold) or F_RDLCK (a reader's).
    explicit OutsideIndexLock(const std::string& cdx, short type = F_WRLCK)
        : fd_(::open(cdx.c_str(), O_RDWR | O_CLOEXEC))
    {
        struct flock fl {};
        fl.l_type = type;
        fl.l_whence = SEEK_SET;
        fl.l_start = 0x7FFFFFFE;
        fl.l_len = 1;
        held_ = fd_ >= 0 && ::fcntl(fd_, F_OFD_SETLK, &fl) == 0;
    }
    ~OutsideIndexLock() { release(); }
    OutsideIndexLock(const OutsideIndexLock&) = delete;
    OutsideIndexLock& operator=(const OutsideIndexLock&) = delete;

    bool held() const { return held_; }
    void release()
    {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        held_ = false;
    }

private:
    int fd_ = -1;
    bool held_ = false;
};

} // namespace xb::testing

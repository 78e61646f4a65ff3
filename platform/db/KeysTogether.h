// zv::db::KeysSoughtTogether: while one stands, the prefetchKeys() calls of
// tables the server holds are gathered, and when it ends they go, those of
// one connection in one round trip: a window about to seek in several
// tables asks for all its seeks at once. Tables of this process are as
// before (their prefetchKeys() does nothing).
#pragma once

#include <memory>

namespace zv::remote {
class SeeksTogether;
}

namespace zv::db {

class KeysSoughtTogether {
public:
    KeysSoughtTogether();
    KeysSoughtTogether(const KeysSoughtTogether&) = delete;
    KeysSoughtTogether& operator=(const KeysSoughtTogether&) = delete;
    ~KeysSoughtTogether();

private:
    std::unique_ptr<remote::SeeksTogether> together_;
};

} // namespace zv::db

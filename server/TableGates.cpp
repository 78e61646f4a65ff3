#include "TableGates.h"

#include "xbase/Error.h"

#include <sys/stat.h>

namespace zv::server {

std::unique_lock<std::recursive_timed_mutex> TableGates::Gate::enter(std::chrono::milliseconds limit, const std::string& table,
                                                           const std::string& operation)
{
    std::unique_lock<std::recursive_timed_mutex> turn(mutex_, std::defer_lock);
    if (!turn.try_lock_for(limit))
        throw xb::Error(xb::Error::Kind::Locked, table, operation, "tabellen er opptatt av en annen bruker");
    return turn;
}

std::unique_lock<std::recursive_timed_mutex> TableGates::Gate::enter()
{
    return std::unique_lock<std::recursive_timed_mutex>(mutex_);
}

std::shared_ptr<TableGates::Gate> TableGates::of(const std::string& path)
{
    struct stat st {};
    const bool found = ::stat(path.c_str(), &st) == 0;
    std::lock_guard lock(mutex_);
    sweep();
    std::weak_ptr<Gate>& slot = found ? byFile_[{st.st_dev, st.st_ino}] : byName_[path];
    std::shared_ptr<Gate> gate = slot.lock();
    if (!gate) {
        gate = std::make_shared<Gate>();
        slot = gate;
    }
    return gate;
}

void TableGates::sweep()
{
    std::erase_if(byFile_, [](const auto& entry) { return entry.second.expired(); });
    std::erase_if(byName_, [](const auto& entry) { return entry.second.expired(); });
}

} // namespace zv::server

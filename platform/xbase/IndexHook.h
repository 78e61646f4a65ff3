// xb::IndexHook: what a table tells the indexes attached to it. The table calls
// these after the record bytes are on disk, while it still holds the lock that
// covered the write.
#pragma once

#include <cstdint>
#include <string>

namespace xb {

class IndexHook {
public:
    virtual ~IndexHook() = default;
    // A record was appended with these bytes (deletion flag byte first).
    virtual void recordAppended(uint32_t recno, const std::string& record) = 0;
    // A record changed; both images include the deletion flag byte.
    virtual void recordChanged(uint32_t recno, const std::string& before, const std::string& after) = 0;
    // Every record is gone (zap) or the records were renumbered (pack): rebuild.
    virtual void tableRebuilt() = 0;
};

} // namespace xb

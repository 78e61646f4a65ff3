#include "TableCursor.h"

#include <algorithm>

namespace xb {

LocalTableCursor::LocalTableCursor(std::unique_ptr<Cursor> cursor) : c_(std::move(cursor)) {}

std::unique_ptr<TableCursor> LocalTableCursor::open(const std::string& path, OpenMode mode, bool readOnly)
{
    return std::make_unique<LocalTableCursor>(Cursor::open(path, mode, readOnly));
}

bool LocalTableCursor::passes(uint32_t recno) const
{
    const Table& t = c_->table();
    return !t.hasFilter() || t.passes(t.read(recno));
}

std::optional<TagInfo> LocalTableCursor::currentTag() const
{
    const TagInfo* tag = c_->currentTag();
    if (!tag) return std::nullopt;
    return *tag;
}

void LocalTableCursor::setScope(std::optional<Value> top, std::optional<Value> bottom)
{
    c_->setScope(std::move(top), std::move(bottom));
}

std::vector<uint32_t> LocalTableCursor::visibleRecnos() const
{
    // With deleted records hidden and no other filter, the index is walked
    // without reading records (reading them in key order is a random read
    // each), and the deleted ones are then found in one pass in file order.
    Table& t = c_->table();
    if (!t.hideDeleted()) return c_->recnos();
    t.setHideDeleted(false);
    if (t.hasFilter()) {
        t.setHideDeleted(true);
        return c_->recnos();
    }
    std::vector<uint32_t> all;
    try {
        all = c_->recnos();
    } catch (...) {
        t.setHideDeleted(true);
        throw;
    }
    t.setHideDeleted(true);
    const uint32_t n = t.recordCount();
    std::vector<bool> deleted(size_t(n) + 1, false);
    bool any = false;
    for (uint32_t r = 1; r <= n; ++r) {
        if (t.read(r).deleted()) {
            deleted[r] = true;
            any = true;
        }
    }
    if (any)
        all.erase(std::remove_if(all.begin(), all.end(), [&](uint32_t b) { return b > n || deleted[b]; }),
                  all.end());
    return all;
}

} // namespace xb

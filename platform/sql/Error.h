// zv::sql::Error: every failure of the SQL provider: a statement it cannot
// read, a table or container it cannot find, a statement that is not a query.
// The text is Norwegian, since it reaches the user as it stands.
#pragma once

#include <stdexcept>
#include <string>

namespace zv::sql {

class Error : public std::runtime_error {
public:
    // `position` is the 0-based character offset in the statement where
    // reading stopped, or -1 when the fault has no place in a statement.
    explicit Error(const std::string& message, int position = -1)
        : std::runtime_error(message), position_(position) {}
    int position() const { return position_; }

private:
    int position_;
};

} // namespace zv::sql

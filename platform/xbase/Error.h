// xb::Error: every failure of the table engine. It names the file and the
// operation, so a message shown to the user says what went wrong where.
#pragma once

#include <stdexcept>
#include <string>

namespace xb {

class Error : public std::runtime_error {
public:
    enum class Kind {
        Io,          // the operating system refused a read, write or open
        Damaged,     // a file failed its consistency checks
        Locked,      // a lock is held by someone else (time-out 0)
        Syntax,      // an expression or definition string could not be read
        Type,        // an expression mixes value types
        NotFound,    // a file, field or tag that does not exist
        Invalid,     // a call that does not fit the object's state
    };

    Error(Kind kind, std::string file, std::string operation, std::string detail)
        : std::runtime_error(compose(file, operation, detail)),
          kind_(kind), file_(std::move(file)), operation_(std::move(operation)),
          detail_(std::move(detail)) {}

    Kind kind() const { return kind_; }
    const std::string& file() const { return file_; }
    const std::string& operation() const { return operation_; }
    const std::string& detail() const { return detail_; }

private:
    static std::string compose(const std::string& file, const std::string& op,
                               const std::string& detail)
    {
        std::string s = op;
        if (!file.empty()) s += " (" + file + ")";
        if (!detail.empty()) s += ": " + detail;
        return s;
    }

    Kind kind_;
    std::string file_, operation_, detail_;
};

} // namespace xb

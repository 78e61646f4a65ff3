// zv::scan::ScanError: what the scanning layer throws, with a Norwegian text
// the windows show as it stands.
#pragma once

#include <QString>

#include <stdexcept>

namespace zv::scan {

class ScanError : public std::runtime_error {
public:
    explicit ScanError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

} // namespace zv::scan

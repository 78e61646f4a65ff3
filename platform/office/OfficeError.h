// zv::office::OfficeError: what every part of the office layer throws, with
// a Norwegian text the windows show as it stands.
#pragma once

#include <QString>

#include <stdexcept>

namespace zv::office {

class OfficeError : public std::runtime_error {
public:
    explicit OfficeError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

} // namespace zv::office

// Errors of the dataset layer.
//
// zv::db::Abort is the silent stop: an event handler (BeforePost, BeforeDelete,
// BeforeScroll, ...) throws it to refuse the operation. The dataset leaves its
// state as it was before the operation and lets Abort travel on to the caller,
// which either catches it or lets the event loop drop it without a message.
//
// zv::db::DataError is every failure the user must hear about (a field that
// does not exist, a refused record lock, a record another station changed).
// It is an xb::Error, so the windows show datasets' and engine's failures
// alike; what() is the Norwegian text to show as it stands.
#pragma once

#include "xbase/Error.h"

#include <QString>

#include <exception>
#include <string>

namespace zv::db {

class Abort : public std::exception {
public:
    const char* what() const noexcept override { return "Abort"; }
};

class DataError : public xb::Error {
public:
    DataError(Kind kind, const QString& message, const QString& file = {})
        : xb::Error(kind, file.toStdString(), message.toStdString(), {}),
          message_(message.toStdString()) {}

    const char* what() const noexcept override { return message_.c_str(); }
    QString message() const { return QString::fromStdString(message_); }

private:
    std::string message_;
};

// A record lock held by another station (the engine answers at once).
class LockError : public DataError {
public:
    LockError(const QString& message, const QString& file, uint32_t recno)
        : DataError(Kind::Locked, message, file), recno_(recno) {}
    uint32_t recno() const { return recno_; }

private:
    uint32_t recno_;
};

// A value the field or the rules of its table do not take (longer than the
// field, no time of day, no amount, ...): nothing is stored and the user is
// told what to correct; trying the same again gives the same answer.
class ValueError : public DataError {
public:
    explicit ValueError(const QString& message, const QString& file = {})
        : DataError(Kind::Invalid, message, file) {}
};

// Another station wrote the record after this dataset began to edit it.
class RecordChangedError : public DataError {
public:
    RecordChangedError(const QString& message, const QString& file, uint32_t recno)
        : DataError(Kind::Invalid, message, file), recno_(recno) {}
    uint32_t recno() const { return recno_; }

private:
    uint32_t recno_;
};

} // namespace zv::db

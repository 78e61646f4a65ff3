// For tests: the stand-ins of the printing libraries (FakeZorvPrint.cpp),
// loaded from their own folder (ZV_FAKE_PRINT_DIR). Each call they get is
// recorded as "entry|a|b|c|title|code" on a line of its own.
#pragma once

#include <QLibrary>
#include <QString>

#include <gtest/gtest.h>

#include <string>

class FakePrintLibrary {
public:
    // `name`: "ZorvRapp" or "ZorvSvar".
    explicit FakePrintLibrary(const char* name) : lib_(QStringLiteral(ZV_FAKE_PRINT_DIR "/") + QLatin1String(name))
    {
        EXPECT_TRUE(lib_.load()) << lib_.errorString().toStdString();
        log_ = reinterpret_cast<const char* (*)()>(lib_.resolve("FakePrintLog"));
        reset_ = reinterpret_cast<void (*)(const char*)>(lib_.resolve("FakePrintReset"));
        reset();
    }
    // The calls since the last reset, one a line.
    std::string calls() const { return log_ ? log_() : std::string(); }
    // Forgets the calls; with `failure` every later call fails with that message.
    void reset(const char* failure = nullptr)
    {
        if (reset_) reset_(failure);
    }

private:
    QLibrary lib_;
    const char* (*log_)() = nullptr;
    void (*reset_)(const char*) = nullptr;
};

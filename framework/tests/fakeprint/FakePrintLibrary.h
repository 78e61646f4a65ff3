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
        reset_ = reinterpret_cast<void (*)(const char*, int)>(lib_.resolve("FakePrintReset"));
        hasProgress_ = reinterpret_cast<int (*)()>(lib_.resolve("FakePrintHasProgressHandler"));
        reset();
    }
    // The calls since the last reset, one a line.
    std::string calls() const { return log_ ? log_() : std::string(); }
    // Forgets the calls; with `failure` every later call fails with that
    // message; with `steps` each call is a long print that reports that many
    // pages, 30 ms apart, to the program's progress handler.
    void reset(const char* failure = nullptr, int steps = 0)
    {
        if (reset_) reset_(failure, steps);
    }
    // True while the program's progress handler is set (during a call only).
    bool hasProgressHandler() const { return hasProgress_ && hasProgress_(); }

private:
    QLibrary lib_;
    const char* (*log_)() = nullptr;
    void (*reset_)(const char*, int) = nullptr;
    int (*hasProgress_)() = nullptr;
};

// How the library talks to the user: through the host the program installed.
#pragma once

#include "zvcheck.h"

#include <cstdint>
#include <string>

namespace zvcheck {

void setHost(const ZvCheckHost* host);

// The registration file of the host ("" when none).
std::string registrationFile();

void showMessage(const std::string& text);
bool askYesNo(const std::string& text);

// The progress window of one entry point; hidden again when it goes.
class Progress {
public:
    Progress() = default;
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void caption(const std::string& text);
    void status(const std::string& text);
    void show();
    // Reports record `done` of `total`; repaints only when the percentage moves.
    void step(uint64_t done, uint64_t total);

private:
    bool shown_ = false;
    int last_ = -1;
};

} // namespace zvcheck

#include "CheckHost.h"

#include <cstdint>
#include <cstdio>

namespace zvcheck {

namespace {

ZvCheckHost currentHost{};
bool hostSet = false;
std::string currentRegistration;

} // namespace

void setHost(const ZvCheckHost* host)
{
    hostSet = host != nullptr;
    currentHost = host ? *host : ZvCheckHost{};
    currentRegistration = host && host->registrationFile ? host->registrationFile : "";
    currentHost.registrationFile = nullptr;
}

std::string registrationFile() { return currentRegistration; }

void showMessage(const std::string& text)
{
    if (hostSet && currentHost.message) {
        currentHost.message(currentHost.context, text.c_str());
        return;
    }
    std::fprintf(stderr, "zvcheck: %s\n", text.c_str());
}

bool askYesNo(const std::string& text)
{
    if (hostSet && currentHost.confirm) return currentHost.confirm(currentHost.context, text.c_str()) != 0;
    std::fprintf(stderr, "zvcheck: %s (Nei)\n", text.c_str());
    return false;
}

Progress::~Progress()
{
    if (shown_ && hostSet && currentHost.progressVisible) currentHost.progressVisible(currentHost.context, 0);
}

void Progress::caption(const std::string& text)
{
    if (hostSet && currentHost.progressCaption) currentHost.progressCaption(currentHost.context, text.c_str());
}

void Progress::status(const std::string& text)
{
    if (hostSet && currentHost.progressStatus) currentHost.progressStatus(currentHost.context, text.c_str());
}

void Progress::show()
{
    if (shown_) return;
    shown_ = true;
    if (hostSet && currentHost.progressVisible) currentHost.progressVisible(currentHost.context, 1);
}

void Progress::step(uint64_t done, uint64_t total)
{
    if (total == 0) return;
    const int percent = int(done * 100 / total);
    if (percent == last_) return;
    last_ = percent;
    if (hostSet && currentHost.progressPercent) currentHost.progressPercent(currentHost.context, percent);
}

} // namespace zvcheck

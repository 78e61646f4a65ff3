// What the window bases need from the logged-in session: the user's rights
// byte for a rights area, the user's code and the program's trace list.
//
// Without installed providers the logged-in user (`SecClass`) and the main
// window's trace list serve; before anyone has logged in a window has no
// rights at all, so nothing is enabled by accident. Tests install their own.
#pragma once

#include "core/uSecClass.h"

#include <QString>

#include <cstdint>
#include <functional>

struct TFormServices {
    std::function<uint8_t(TKind kind)> rights;
    std::function<QString()> userCode;
    std::function<void(const QString& line)> trace;
};

// Installs the providers; returns the ones they replace.
TFormServices SetFormServices(TFormServices services);
// The user's rights byte for `kind` (0 without a provider).
uint8_t FormRights(TKind kind);
bool FormHasRight(TKind kind, uint8_t bits);
QString FormUserCode();
void FormTrace(const QString& line);

// Installs providers for the lifetime of the object (tests, the main window).
class TScopedFormServices {
public:
    explicit TScopedFormServices(TFormServices services) : old_(SetFormServices(std::move(services))) {}
    ~TScopedFormServices() { SetFormServices(std::move(old_)); }
    TScopedFormServices(const TScopedFormServices&) = delete;
    TScopedFormServices& operator=(const TScopedFormServices&) = delete;

private:
    TFormServices old_;
};

// What the window bases need from the logged-in session: the user's rights
// byte for a rights area, the user's code and the program's trace list.
//
// Without installed providers the logged-in user (`SecClass`) and the main
// window's trace list serve; before anyone has logged in a window has no
// rights at all, so nothing is enabled by accident. Tests install their own.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>

// The rights area of a window: a `TKind` value.
using TFormKind = int;

// Rights bits of an area, as the rights byte holds them.
enum : uint8_t {
    frRead = 0x01,
    frChange = 0x02,
    frCreate = 0x04,
    frDelete = 0x08,
    frStatus = 0x10,
    frSystem = 0x20,
};

// The system area (`akSystem`) and the addressee area (`akAdressat`).
constexpr TFormKind kFormKindSystem = 0;
constexpr TFormKind kFormKindAdressat = 1;

struct TFormServices {
    std::function<uint8_t(TFormKind kind)> rights;
    std::function<QString()> userCode;
    std::function<void(const QString& line)> trace;
};

// Installs the providers; returns the ones they replace.
TFormServices SetFormServices(TFormServices services);
// The user's rights byte for `kind` (0 without a provider).
uint8_t FormRights(TFormKind kind);
bool FormHasRight(TFormKind kind, uint8_t bits);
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

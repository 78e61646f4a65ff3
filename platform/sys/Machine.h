// The identity of this workstation: computer name, user name, its network
// addresses. From one place so tests can set them (install a FixedMachine with
// ScopedService<Machine>).
#pragma once

#include "Service.h"

#include <QString>
#include <QStringList>

namespace zv::sys {

class Machine {
public:
    virtual ~Machine() = default;

    static Machine& current() { return ServiceSlot<Machine>::current(); }
    static Machine& standard();

    // The host name without its domain, at most 253 characters.
    virtual QString computerName() const;
    // The login name of the user running the program.
    virtual QString userName() const;
    // Hardware addresses of the network adapters that have one, loopback
    // excluded, in the system's order, written "00-1A-2B-3C-4D-5E".
    virtual QStringList hardwareAddresses() const;
    // The first IPv4 address of an adapter that is up (loopback excluded);
    // empty when there is none.
    virtual QString ipAddress() const;

    // The first of hardwareAddresses(); empty when there is none.
    QString firstHardwareAddress() const;
};

using ScopedMachine = ScopedService<Machine>;

} // namespace zv::sys

// A workstation with a set identity (tests).
#pragma once

#include "Machine.h"

namespace zv::sys {

// Each public field feeds its override directly, so a test changes one part of the identity by
// assigning that field; the defaults use the same formats the standard Machine returns.
class FixedMachine : public Machine {
public:
    QString name = QStringLiteral("TESTMASKIN");
    QString user = QStringLiteral("testbruker");
    QStringList addresses = {QStringLiteral("00-1A-2B-3C-4D-5E")};
    QString ip = QStringLiteral("10.0.0.17");

    QString computerName() const override { return name; }
    QString userName() const override { return user; }
    QStringList hardwareAddresses() const override { return addresses; }
    QString ipAddress() const override { return ip; }
};

} // namespace zv::sys

/*
 * Reads the workstation's identity from the live system on each call: Qt's host information for
 * the name, the password database for the user and the network interface list for addresses.
 * standard() returns one function-local instance shared by every caller.
 */
#include "Machine.h"

#include <QNetworkInterface>
#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

namespace zv::sys {
namespace {

bool usable(const QNetworkInterface& adapter)
{
    return adapter.isValid() && !adapter.flags().testFlag(QNetworkInterface::IsLoopBack);
}

// An address made only of "0", ":" and "-" counts as absent, so 00:00:00:00:00:00 is skipped.
bool isZeroAddress(const QString& address)
{
    for (QChar c : address) {
        if (c != u'0' && c != u':' && c != u'-')
            return false;
    }
    return true;
}

} // namespace

Machine& Machine::standard()
{
    static Machine machine;
    return machine;
}

QString Machine::computerName() const
{
    // Example: "host.office.local" gives "host", then at most 253 characters are kept.
    return QSysInfo::machineHostName().section(u'.', 0, 0).left(253);
}

QString Machine::userName() const
{
    // Falls back to $USER when the effective user has no password entry or an empty name.
    if (const passwd* entry = getpwuid(geteuid()); entry && entry->pw_name && *entry->pw_name)
        return QString::fromLocal8Bit(entry->pw_name);
    return qEnvironmentVariable("USER");
}

QStringList Machine::hardwareAddresses() const
{
    QStringList addresses;
    for (const QNetworkInterface& adapter : QNetworkInterface::allInterfaces()) {
        const QString address = adapter.hardwareAddress();
        if (usable(adapter) && !address.isEmpty() && !isZeroAddress(address))
            addresses << QString(address).replace(u':', u'-').toUpper();
    }
    return addresses;
}

QString Machine::ipAddress() const
{
    for (const QNetworkInterface& adapter : QNetworkInterface::allInterfaces()) {
        if (!usable(adapter) || !adapter.flags().testFlag(QNetworkInterface::IsUp))
            continue;
        for (const QNetworkAddressEntry& entry : adapter.addressEntries()) {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol && !entry.ip().isLoopback())
                return entry.ip().toString();
        }
    }
    return {};
}

QString Machine::firstHardwareAddress() const
{
    const QStringList addresses = hardwareAddresses();
    return addresses.isEmpty() ? QString() : addresses.front();
}

} // namespace zv::sys

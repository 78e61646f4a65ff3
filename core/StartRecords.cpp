#include "StartRecords.h"

#include "uGlobals.h"
#include "zvDmLookup.h"

#include "db/Errors.h"
#include "db/TableDataSet.h"
#include "sys/Clock.h"
#include "sys/Dialogs.h"
#include "sys/Machine.h"

#include <functional>

using zv::db::TableDataSet;
using zv::sys::Dialogs;

namespace {

const QString kStar = QStringLiteral("*");

QString Field(const TableDataSet& t, const char* name)
{
    return t.field(QLatin1String(name)).asString();
}

// The code table on its T+KODE order for the life of the guard.
class TCodeOrder {
public:
    explicit TCodeOrder(TableDataSet& t) : t_(t), saved_(t.indexName())
    {
        if (saved_.compare(QLatin1String("NMK50"), Qt::CaseInsensitive) != 0)
            t_.setIndexName(QStringLiteral("NMK50"));
    }
    ~TCodeOrder()
    {
        if (t_.indexName() != saved_)
            t_.setIndexName(saved_);
    }

private:
    TableDataSet& t_;
    QString saved_;
};

enum class TOnLocked { Ask, GiveUp };

// Puts the record "*" + kode into edit (appending it, with a record id of its
// own, when it is missing), runs `write` on it and posts it. While another
// workstation holds the record, `question` is asked (Yes tries again) unless
// the caller gives up at once. False when nothing was written.
bool WriteStarRecord(TdmLookup& lookup, const QString& kode, TOnLocked onLocked, const QString& question,
                     const std::function<void(TableDataSet&)>& write)
{
    TableDataSet& t = *lookup.tNmk50;
    TCodeOrder order(t);
    for (;;) {
        t.refreshBeforeSeek();
        try {
            if (t.findKey(kStar + kode, true)) {
                t.edit();
            } else {
                t.append();
                t.field(QStringLiteral("T")).setValue(kStar);
                t.field(QStringLiteral("KODE")).setValue(kode);
                lookup.AssignTabId(t);
            }
        } catch (const zv::db::LockError&) {
            if (onLocked == TOnLocked::Ask
                && Dialogs::current().yesNo(question, {}, zv::sys::DialogButton::Yes, zv::sys::DialogIcon::Question))
                continue;
            return false;
        } catch (const zv::db::Abort&) {
            if (t.editing())
                t.cancel();
            return false;
        }
        try {
            write(t);
            t.post();
        } catch (...) {
            if (t.editing())
                t.cancel();
            throw;
        }
        return true;
    }
}

QString DateText(const QDate& d)
{
    return d.toString(QStringLiteral("dd.MM.yyyy"));
}

QString TimeText(const QTime& t)
{
    return t.toString(QStringLiteral("hh:mm:ss"));
}

} // namespace

QString MachineKey(const zv::sys::Machine& machine)
{
    QString source = machine.firstHardwareAddress();
    if (source.isEmpty())
        source = machine.computerName();
    int sum = 0;
    if (!HexByteSumOf(source, sum))
        sum = 0;
    return PadRight(QString::number(sum).right(6), 6);
}

QString LoginMark(const QDateTime& at)
{
    return QStringLiteral("INN") + DateText(at.date()) + QLatin1Char(' ') + TimeText(at.time());
}

QString LogoutMark(const QDateTime& at)
{
    return QStringLiteral("UT") + DateText(at.date()) + TimeText(at.time());
}

TVersionRenewals RenewalsAfter(const QString& recorded)
{
    TVersionRenewals r;
    r.labTables = recorded > QLatin1String("1.001") && recorded < QLatin1String("3.700");
    r.archiveCards = recorded > QLatin1String("1.001") && recorded < QLatin1String("1.026");
    return r;
}

TStartRecords::TStartRecords(TdmLookup& lookup) : lookup_(lookup) {}

QString TStartRecords::ReadVersion(const QString& name)
{
    try {
        TableDataSet& t = *lookup_.tNmk50;
        TCodeOrder order(t);
        t.refreshBeforeSeek();
        if (t.findKey(kStar + PadRight(name, 6), true)) {
            const QString version = Field(t, "TEKST").trimmed();
            if (!version.isEmpty())
                return version;
        }
    } catch (const std::exception&) {
        // An unreadable record counts as no record.
    }
    return QStringLiteral("1");
}

bool TStartRecords::WriteVersion(const QString& name, const QString& version)
{
    const QString kode = PadRight(name.isEmpty() ? QStringLiteral("ZORVO") : name, 6);
    const QString text = version.isEmpty() ? GetExeVersion() : version;
    return WriteStarRecord(lookup_, kode, TOnLocked::Ask,
                           QStringLiteral("Systemet er låst av en annen bruker. Prøv igjen..."),
                           [&](TableDataSet& t) { t.field(QStringLiteral("TEKST")).setValue(text); });
}

bool TStartRecords::RegisterLogin(const QString& userName)
{
    const zv::sys::Machine& machine = zv::sys::Machine::current();
    const QDateTime now = zv::sys::Clock::current().now();
    const QString ip = machine.ipAddress();
    const QString address = ip.isEmpty() ? machine.computerName() : ip;
    return WriteStarRecord(
        lookup_, MachineKey(machine), TOnLocked::Ask, QStringLiteral("Systemet er låst av en annen bruker. Prøve igjen?"),
        [&](TableDataSet& t) {
            const QString mark = Field(t, "PLSU");
            const QDate since = t.field(QStringLiteral("DATO")).asDate();
            if (mark.startsWith(QLatin1String("INN")) && since != now.date())
                Dialogs::current().message(Field(t, "TEKST").trimmed() + QStringLiteral(" er allerede pålogget på maskin ")
                                           + machine.computerName() + QLatin1Char(' ') + ip + QStringLiteral(" siden ")
                                           + mark.mid(3, 30).trimmed() + QLatin1Char('?'));
            t.field(QStringLiteral("DIVERSE")).setValue(address);
            t.field(QStringLiteral("DATO")).setValue(now.date());
            t.field(QStringLiteral("TEKST")).setValue(userName);
            t.field(QStringLiteral("PLSU")).setValue(LoginMark(now));
        });
}

bool TStartRecords::RegisterLogout()
{
    const QDateTime now = zv::sys::Clock::current().now();
    return WriteStarRecord(lookup_, MachineKey(zv::sys::Machine::current()), TOnLocked::Ask,
                           QStringLiteral("Logger nedlukking...\rSystemet er låst av en annen bruker. Prøv igjen..."),
                           [&](TableDataSet& t) { t.field(QStringLiteral("PLSU")).setValue(LogoutMark(now)); });
}

bool TStartRecords::CheckNews()
{
    const QDate today = zv::sys::Clock::current().now().date();
    bool firstToday = false;
    const bool written = WriteStarRecord(lookup_, QStringLiteral("NEWS  "), TOnLocked::GiveUp, {}, [&](TableDataSet& t) {
        firstToday = t.field(QStringLiteral("DATO")).asDate() != today;
        t.field(QStringLiteral("DATO")).setValue(today);
        t.field(QStringLiteral("TEKST")).setValue(QStringLiteral("Dato for siste nyheter"));
    });
    return written && firstToday;
}

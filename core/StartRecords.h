// The shared records of the code table (NMK50) that the main window keeps for
// the run of the program: the version records ("*ZORVO ", and "*ZOR2X " of
// the older edition, only read), this workstation's log-in record ("*" + its
// machine key) and the news record ("*NEWS  ").
//
// Each write locks the record first; while another workstation holds it the
// user is asked whether to try again, and No writes nothing. The code table
// is left on the order it had.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

class TdmLookup;

namespace zv::sys {
class Machine;
}

// The key of a workstation's log-in record: the decimal byte sum of its first
// hardware address (of its computer name when it has none; a name that is no
// hexadecimal text counts 0), its last 6 characters, padded with blanks to 6.
// Workstations whose sums agree share one record.
QString MachineKey(const zv::sys::Machine& machine);

// PLSU of a log-in record: "INN" + date + " " + time at log-in, "UT" + date +
// time at log-out.
QString LoginMark(const QDateTime& at);
QString LogoutMark(const QDateTime& at);

// Which tables a start renews after an update from the version `recorded`
// (the versions are compared as texts, as the records store them).
struct TVersionRenewals {
    bool labTables = false;     // NMK24 and NMK241
    bool archiveCards = false;  // NMK01
};
TVersionRenewals RenewalsAfter(const QString& recorded);

class TStartRecords {
public:
    explicit TStartRecords(TdmLookup& lookup);

    // TEKST (trimmed) of the version record "*" + name; "1" when it is
    // missing or cannot be read.
    QString ReadVersion(const QString& name);
    // The version record "*" + name ("ZORVO" when empty) gets `version` (the
    // running program's when empty), created with a record id of its own
    // when missing. False when nothing was written.
    bool WriteVersion(const QString& name = {}, const QString& version = {});

    // This workstation's log-in record: its address, today, the user's name
    // and the log-in mark. A record still marked as logged in since an
    // earlier day is told to the user first. False when nothing was written.
    bool RegisterLogin(const QString& userName);
    // The log-out mark on this workstation's own record. False when nothing
    // was written.
    bool RegisterLogout();

    // True on the first call of a day among all workstations: the news
    // record then gets today's date. False when the record is held elsewhere.
    bool CheckNews();

private:
    TdmLookup& lookup_;
};

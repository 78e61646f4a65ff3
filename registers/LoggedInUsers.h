// The log-in records the main window writes in the code table (kind "*",
// KODE the workstation's machine key, TEKST the user's name, DIVERSE the
// workstation, PLSU "INN" + date + " " + time while logged in, "UT" + date +
// time after the log-out), as the list of logged-in users reads them.
#pragma once

#include <QDate>
#include <QString>

struct TLoginState {
    enum Kind {
        NotLoggedIn,   // not a log-in record, or logged out: left alone
        LeftOver,      // logged in on an earlier day and never out: removed
        LoggedIn,      // logged in today (or on a day that cannot be read)
    };
    Kind kind = NotLoggedIn;
    QString since;     // date and time of the log-in, as stored
};

// What a record's PLSU says on `today`. The log-in date is compared as a
// date; a date that cannot be read is never taken for an old one.
TLoginState LoginStateOf(const QString& plsu, const QDate& today);

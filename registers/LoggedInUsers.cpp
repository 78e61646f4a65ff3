/*
 * Reads a PLSU text: an "INN" prefix marks a log-in, and its date, tried in three formats, is
 * compared with today to tell a left-over log-in from a current one.
 */
#include "LoggedInUsers.h"

namespace {

QDate LoginDate(const QString& text)
{
    for (const char* format : {"dd.MM.yyyy", "d.M.yyyy", "dd.MM.yy"}) {
        QDate d = QDate::fromString(text.trimmed(), QLatin1String(format));
        if (d.isValid()) {
            // Two-digit years read as 19xx, and those below 1950 move on a century, so "05.03.24"
            // becomes 2024.
            if (d.year() < 1950) d = d.addYears(100);
            return d;
        }
    }
    return {};
}

} // namespace

TLoginState LoginStateOf(const QString& plsu, const QDate& today)
{
    TLoginState state;
    if (!plsu.startsWith(QLatin1String("INN"))) return state;
    state.since = plsu.mid(3, 20).trimmed();
    const QDate day = LoginDate(plsu.mid(3, 10));
    state.kind = day.isValid() && day < today ? TLoginState::LeftOver : TLoginState::LoggedIn;
    return state;
}

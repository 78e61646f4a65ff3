/*
 * Builds a list window's HTML listing, with a Norwegian sub-heading that names the weekday, day,
 * month, year and time the listing was made.
 */
#include "uListListing.h"

#include "GridHTML.h"

#include <array>

QString ListingSubHeading(const QDateTime& when)
{
    // Qt numbers weekdays 1 (Monday) to 7 and months 1 to 12, so both indexes subtract one. An
    // invalid date returns empty text before either array is indexed.
    static const std::array<const char*, 7> days{"mandag", "tirsdag", "onsdag", "torsdag",
                                                 "fredag", "lørdag", "søndag"};
    static const std::array<const char*, 12> months{"januar", "februar", "mars",      "april",   "mai",      "juni",
                                                    "juli",   "august",  "september", "oktober", "november", "desember"};
    const QDate d = when.date();
    if (!d.isValid()) return QString();
    return QStringLiteral("Utlisting : %1, %2 %3 %4, kl %5")
        .arg(QString::fromUtf8(days[size_t(d.dayOfWeek() - 1)]))
        .arg(d.day())
        .arg(QString::fromUtf8(months[size_t(d.month() - 1)]))
        .arg(d.year())
        .arg(when.time().toString(QStringLiteral("hh:mm")));
}

bool ListToHTML(const QString& caption, QTableView* grid, const QDateTime& when)
{
    // The caption serves as both the document title and the heading.
    return GridToHTML(caption, caption, ListingSubHeading(when), grid);
}

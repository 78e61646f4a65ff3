// The sub-heading of a list's HTML listing: when it was made, in Norwegian
// ("Utlisting : mandag, 4 desember 2006, kl 14:05").
#pragma once

#include <QDateTime>
#include <QString>

QString ListingSubHeading(const QDateTime& when);

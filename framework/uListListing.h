// The HTML listing of a list window, and its sub-heading's HTML listing: when it was made, in Norwegian
// ("Utlisting : mandag, 4 desember 2006, kl 14:05").
#pragma once

#include <QDateTime>
#include <QString>

QString ListingSubHeading(const QDateTime& when);

class QTableView;

// The list's HTML listing (printing and export alike): the grid's rows under
// the window caption as title and heading, and the time as sub-heading.
bool ListToHTML(const QString& caption, QTableView* grid, const QDateTime& when);

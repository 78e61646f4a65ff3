// How an addressee is shown: its status text, its internal id as the users
// know it ("ZorID: ..."), its name in the list, and the colours of its row.
#pragma once

#include <QColor>
#include <QDate>
#include <QString>

// The text of an addressee status letter; empty for an unknown one.
QString AdrStatusName(const QString& status);

// "ZorID: " + the office's municipality number + the internal id with leading
// zeros to seven digits.
QString AdrIdText(const QString& hostMunicipality, const QString& virid);

// The name as the list shows it: ".." in front of an attached addressee's
// name (TILKNYTTET not empty), so attached ones stand out.
QString AdrListName(const QString& navn, const QString& tilknyttet);

// The text colour of a row that is not selected: grey for an inactive
// addressee, blue for an attached one; invalid for the grid's own colour.
QColor AdrRowColor(const QString& navn, const QString& tilknyttet);

// The colour of an approved-until date: red for a date before today, blue
// for today, a later date or a text that is no date.
QColor GodkjTilColor(const QDate& godkjTil, const QDate& today);

// JournalNumberRule: the journal year (AAR) and journal number (JRNLNR) of a
// new archive card of the post journal (NMK01). Every writer of new cards
// numbers by it: the card window's module, the document merge and the
// transfer of answered laboratory series.
//
// Guarantees: numbers count within the calendar year of the clock of the
// workstation that stores the card; the first card of a year gets 00001 and
// every further card the highest number of that year plus one. The number is
// computed and the card written while the semaphore record is held, so two
// workstations never give the same number, and a number once on file is
// never given again (also when a workstation's clock shows an earlier year
// than the latest card). A refused semaphore gives no number at all, and the
// caller stores nothing.
#pragma once

#include <QDate>
#include <QString>

class TdmSemaphor;

namespace zv::db {
class TableDataSet;
}

// The four-digit year of a two-digit journal year: a year above "70" (text
// comparison) belongs to the 1900s, any other to the 2000s. This is the year
// of the journal order NMK011 and of the document folders.
QString JournalYear(const QString& aar);
// The two-digit journal year of a date.
QString JournalAar(const QDate& date);

// The text of "Godt nytt år fra Vorlix!", shown when a card opens a new year.
QString NewYearGreeting();

// Gives `card`, a new NMK01 record in insert state, its AAR and JRNLNR:
// takes the semaphore of `module` (asking while another workstation holds
// it), reads the latest journal year and the highest number of this year, and
// keeps the semaphore until the card is written or its insert cancelled.
// With `greet`, a year that differs from the latest card's shows
// NewYearGreeting(). False, and nothing set, when the user gave up the
// semaphore. Failures of the key reading throw as TdmStandard::NextKey does.
bool AssignJournalNumber(TdmSemaphor& module, zv::db::TableDataSet& card, bool greet);

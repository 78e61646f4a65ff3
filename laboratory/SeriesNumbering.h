// The numbers of laboratory series (NMKJR). A series is known by its
// two-digit year PAAR and its number JRNLNR within that year (4 characters),
// and ordered by the four-digit year and the number (tag NMKJR1). The numbers
// of one year run 1 to 9999 right-aligned ("   1", "  10", "9999"), then
// A001 to A999, B001 to B999 and so on to Z999, so that the year's series
// stay in number order under that tag.
//
// The data module reads the last series in that order and asks for the next
// number while it holds the semaphore record, so two workstations never give
// two series the same number.
#pragma once

#include <QString>

#include <optional>

// The four-digit year of a two-digit series year: 19yy after "70", else
// 20yy; 0 when PAAR is not a two-digit number.
int SeriesFullYear(const QString& paar);

// The year part of the NMKJR1 key: "19" + PAAR after "70", else "20" + PAAR
// (the index expression, also for a PAAR that is not a number).
QString SeriesYearKey(const QString& paar);

// The NMKJR1 key of a series: SeriesYearKey + JRNLNR as stored.
QString SeriesOrderKey(const QString& paar, const QString& jrnlnr);

// The series number as people write it: PAAR + "/" + the trimmed JRNLNR.
QString SeriesLabel(const QString& paar, const QString& jrnlnr);

struct TSeriesNumber {
    QString Paar;       // two digits
    QString JrnlNr;     // four characters
    bool NewYear = false;   // the first series of a year: its yearly tables are due
};

// Why no next number could be given: the message the user sees.
struct TSeriesNumberError {
    QString Text;
};

// The number of the series after the last one on file (`lastPaar`,
// `lastJrnlNr` as stored; both empty for an empty table) in `currentYear`:
//   - the last series is of this year or a later one and has a number: the
//     next number of that year ("  41" after "  40", "A001" after "9999",
//     "A018" after "A017", "B001" after "A999");
//   - otherwise the first number of this year, "   1".
// The numbers after "Z999", and a last number that cannot be read as one of
// these forms, give an error: the year is not continued with a number that
// would break the order.
std::optional<TSeriesNumber> NextSeriesNumber(const QString& lastPaar, const QString& lastJrnlNr, int currentYear,
                                              TSeriesNumberError* error = nullptr);

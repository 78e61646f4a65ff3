// The rules of the laboratory import that need no table and no window: the
// order number a laboratory quotes back, the measurement uncertainty of an
// answer, the record kind of a sample from its customer, the names of the
// exchange file and of the tables it may hold, and the name an imported file
// is kept under.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>

class TAnalysisCode;

// An order number as a laboratory quotes it back in its series (ORDRE):
// the kind digit, the order id and the MOD10 check digit of the digits
// before it ("3426": kind 3, order 42, check digit 6).
struct TQuotedOrder {
    bool CheckDigitHolds = false;
    QChar Kind;        // the first digit
    QString OrderId;   // the digits between the first and the last, right-aligned to 7
};

// Reads a quoted order number (trimmed). It holds when it is digits only, at
// least three of them, and its last digit is the check digit of the others.
TQuotedOrder ReadQuotedOrder(const QString& ordre);

// The measurement uncertainty written with an imported answer, from the
// laboratory's analysis code: the uncertainty at or above the code's
// threshold when the answer's display form and the threshold both read as
// numbers (after "," became "." and "%" a blank in the code's parts), else
// the uncertainty below it; when either does not read as a number, the lower
// uncertainty as stored.
QString ImportUncertainty(const TAnalysisCode& code, const QString& displayedAnswer);

// The addressee codes (REKV) of the customers of the sample kinds 2 to 5:
// the settings LABKUN, MHVKUN, IMPKUN and KJKKUN as stored.
using TKindCustomers = std::array<QString, 4>;

// The record kind (TYPE) of an imported sample whose customer has the code
// `rekv`: "2" to "5" when it is the customer of that kind (codes compared
// padded to 6), else "1".
QString SampleTypeOfCustomer(const QString& rekv, const TKindCustomers& customers);

// Whether a file of the laboratory data folder is an exchange file waiting
// for import: its name begins with "ZOR_DATA." in any case.
bool IsLabDataFileName(const QString& fileName);

// The exchange file's table files the import takes from a zip, by the name
// of the entry: the laboratory's id, series, code, addressee and sampling
// place tables and the yearly sample tables "ZOR20" + two digits, as .DBF
// with their memo files (.FPT). Names are matched without regard to case
// and must stand alone (no folder, no drive); index files and anything else
// are left in the zip. The name the file is written under (upper case);
// empty when the entry is not taken.
QString ExchangeTableFileName(const QString& entryName);

// The yearly sample table of the series year `paar`: "ZOR20" + paar + ".DBF".
QString ExchangeYearFileName(const QString& paar);

// The name an imported exchange file is kept under in the imported folder:
// the day of the month without a leading zero and the time as hhmmss, with
// ".zip"; when a file of that name is there already (found without regard
// to case), "-2", "-3" ... before ".zip", so no file is ever replaced.
QString ImportedFileName(const QDateTime& when, const QStringList& namesInFolder);

// What the run says of a year table the exchange file lacks: its name and
// the series (year/journal number) that were therefore not imported.
QString MissingYearText(const QString& yearFile, const QStringList& labNrs);

// What the run says of a sample (year/journal number-sample number) whose
// answers were not all stored: `lost` of its `total`.
QString LostAnswersText(const QString& sample, int lost, int total);

// An exchange file of an import that did not finish every file: its name,
// where it lies now (the folder it waits in, or the file it was put aside
// as), what of it was stored and what not.
struct TUnfinishedImport {
    QString Name;            // the exchange file's name
    QString Folder;          // the folder it still lies in, when it was not moved
    QString MovedTo;         // the file it was moved to, when it was
    QStringList Reasons;     // what was not done
    int Samples = 0;         // samples stored from it
    int Answers = 0;         // answers stored from it
    bool Imported = false;   // the file was imported whole (no reasons)
};

// The closing message of an import that did not finish every file:
// "Importen er ikke fullført." and, per file, what was stored of it, where it
// lies and what was not stored (at most ten reasons; the number of the
// others after them). A file that stored nothing "ble ikke importert"; one
// that stored some "ble bare delvis importert" with the numbers; one
// imported whole in the same run "er importert" with its numbers.
QString UnfinishedImportText(const QList<TUnfinishedImport>& files);

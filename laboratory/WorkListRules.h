// The rules of the laboratory's work lists ("Arbeidsliste"), without tables
// or widgets: which samples a definition takes, the name of a list's table,
// what a grid cell shows and where the cursor goes next, and the colour a
// validated result gets. Tested with tables of cases.
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <utility>
#include <vector>

// The text of a cell whose sample does not have the column's analysis.
inline constexpr const char* kBlockedCell = "/////";

// The analyses of a work list: five columns.
inline constexpr int kWorkListColumns = 5;

// Whether a sample of material `sampleMaterial` belongs on a list of
// `definitionMaterial` (trimmed): blank takes every material; two, four or
// six characters take the materials that begin with (or, six, equal) them;
// any other length takes every material.
bool MaterialMatches(const QString& definitionMaterial, const QString& sampleMaterial);

// The answer of the first analysis slot (AN11..AN25 as (code, answer) pairs
// in slot order) whose code equals `code`; nothing for a blank code or when
// the sample does not have the analysis.
std::optional<QString> SampleAnswer(const std::vector<std::pair<QString, QString>>& analyses, const QString& code);

// The file of the list of a definition with code `kode`: "NMKARB" + the
// trimmed code + ".DBF". The code names a file in the data folder, so only a
// code of letters and digits gives a name; any other (blank, a dot, a slash,
// a blank inside) gives an empty text and the list is not used.
QString WorkListTableName(const QString& kode);

// The columns (1-5) of a list whose rows name another analysis than the
// definition now has there: a row's ARBnn is the code the list was made
// with (blank where the sample lacked it), so a row with a code that is not
// the definition's (trailing blanks ignored) was made for another
// definition. Such a list would show and write one analysis under another's
// title; it is made again before results are typed.
std::vector<int> WorkListStaleColumns(const std::array<QString, kWorkListColumns>& definitionCodes,
                                      const std::vector<std::array<QString, kWorkListColumns>>& rowCodes);

// The reference a list row carries: the series' addressee's name and the
// sample's trimmed reference (the reference alone without a name).
QString WorkListReference(const QString& addresseeName, const QString& sampleReference);

// The title of a sample's row and of an analysis column of the grid.
QString WorkListRowTitle(const QString& jrnlnr, const QString& prvnr, const QString& referanse);
QString WorkListColumnTitle(const QString& code, const QString& text, const QString& plsu);

// The colour of a validated cell by its deviation d in percent: 1 < d < 10
// green, 9 < d < 50 yellow, d > 50 red, anything else (d ≤ 1, exactly 50,
// -1 for no history) uncoloured.
enum class TDeviationColour { None, Green, Yellow, Red };
TDeviationColour DeviationColour(double deviation);

// The cell the cursor goes to from (column, row) on Enter or Down: the next
// cell below in the same column that is not blocked; after the last row from
// row 1 of the next column; the same cell when none remains. `cells` holds
// the grid's result cells by column (index 0 = column 1) and row (index 0 =
// row 1).
std::pair<int, int> NextResultCell(const std::vector<QStringList>& cells, int column, int row);

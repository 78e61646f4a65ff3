// The mail merge of a letter template with rows of values, done by this
// program's own code on OpenDocument texts.
//
// mergeRows() makes one document holding one copy of the template per row,
// each copy's merge fields filled from its row by column name (compared
// trimmed, without regard to letter case). Each copy after the first starts
// on a new page with the template's first page style, a section break as a
// word processor separates merged letters (removeSectionBreaks() takes them
// out again); merge fields in headers and footers get each copy's values
// through a page style of the copy's own.
//
// The merge data come from the caller, or from a data file the way a word
// processor reads one: an HTML table (row 1 the column names), or a
// document whose first table holds them.
#pragma once

#include "TextDocument.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace zv::office {

struct MergeData {
    QStringList columns;
    QVector<QStringList> rows;   // one value per column; a short row has empty values

    // The column of that name (trimmed, any letter case), -1 when there is none.
    int columnIndex(const QString& name) const;
};

struct MergeResult {
    TextDocument document;
    // The template's fields no column names, each once; they were left empty.
    QStringList missingFields;
};

// Throws OfficeError "Det er ingen data å flette." without rows.
MergeResult mergeRows(const TextDocument& main, const MergeData& data);

// Reads the rows of the first table of an HTML file in code page 1252
// (character references and "<br>" line breaks understood). Throws
// OfficeError when the file cannot be read or holds no table.
MergeData readHtmlMergeTable(const QString& path);

// A data document: one table, row 1 the column names, each further row one
// row of values.
void writeMergeTableDocument(const MergeData& data, const QString& path);
MergeData readMergeTableDocument(const QString& path);

} // namespace zv::office

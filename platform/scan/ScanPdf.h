// The pages of a scan as one PDF: a page of the PDF for each scanned page,
// each the paper size the scan covered (its pixels at its resolution).
#pragma once

#include "Scanner.h"

#include <QString>
#include <QVector>

namespace zv::scan {

// Writes the pages into the PDF `path` (its folder must exist). The file
// appears whole or not at all: an existing file of that name is kept when
// writing fails. Throws ScanError when there are no pages or the file cannot
// be written.
void WritePagesToPdf(const QVector<ScannedPage>& pages, const QString& path);

} // namespace zv::scan

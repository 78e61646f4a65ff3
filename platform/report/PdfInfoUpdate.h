// Adds the author to a PDF's document information. Qt's PDF writer sets the
// title and creator but has no author, so the author goes in as an
// incremental update: the information dictionary is written again with
// /Author, followed by a cross-reference section and a trailer that point
// back at the original ones. Readers take the newest definition; nothing of
// the original file is changed.
#pragma once

#include <QByteArray>
#include <QString>

namespace zv::report {

// The PDF with `author` in its information dictionary; the PDF unchanged when
// its trailer cannot be read (a cross-reference stream, say).
QByteArray withAuthor(const QByteArray& pdf, const QString& author);

// What withAuthor appends, from the PDF's first bytes (where the information
// dictionary stands), its last bytes (the trailer) and its size; empty when
// they cannot be read. So a PDF written to a file need not be read back.
QByteArray authorUpdate(const QByteArray& head, const QByteArray& tail, qint64 size, const QString& author);

// A PDF text string: UTF-16BE with its byte-order mark, in hexadecimal.
QByteArray pdfTextString(const QString& text);

} // namespace zv::report

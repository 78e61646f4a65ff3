/*
 * authorUpdate takes the newest trailer and its startxref value and copies the existing
 * information dictionary. From these it builds the bytes to append: the dictionary again with
 * /Author, a one-entry cross-reference section and a trailer whose /Prev points at the earlier
 * section. withAuthor passes the whole PDF as both head and tail.
 */
#include "PdfInfoUpdate.h"

#include <QRegularExpression>

namespace zv::report {

QByteArray pdfTextString(const QString& text)
{
    // Each QChar becomes four hex digits after the byte-order mark; "A" gives <FEFF0041>, and a
    // character outside the BMP gives two groups, one for each surrogate.
    QByteArray hex = "<FEFF";
    for (QChar c : text)
        hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return hex + '>';
}

QByteArray authorUpdate(const QByteArray& head, const QByteArray& tail, qint64 size, const QString& author)
{
    const qsizetype startxref = tail.lastIndexOf("startxref");
    // The trailer is searched backwards from the last startxref, so the newest trailer is the one
    // used.
    const qsizetype trailerAt = tail.lastIndexOf("trailer", startxref);
    if (startxref < 0 || trailerAt < 0)
        return {};
    const QString trailer = QString::fromLatin1(tail.mid(trailerAt, startxref - trailerAt));
    const QString end = QString::fromLatin1(tail.mid(startxref));
    const auto count = QRegularExpression(QStringLiteral("/Size\\s+(\\d+)")).match(trailer);
    const auto root = QRegularExpression(QStringLiteral("/Root\\s+(\\d+\\s+\\d+\\s+R)")).match(trailer);
    const auto info = QRegularExpression(QStringLiteral("/Info\\s+(\\d+)\\s+0\\s+R")).match(trailer);
    const auto prev = QRegularExpression(QStringLiteral("startxref\\s+(\\d+)")).match(end);
    if (!count.hasMatch() || !root.hasMatch() || !info.hasMatch() || !prev.hasMatch())
        return {};

    // The original information dictionary, to keep its title, creator and dates.
    const QByteArray objectStart = "\n" + info.captured(1).toLatin1() + " 0 obj";
    // The leading newline keeps "12 0 obj" from matching inside "112 0 obj".
    const qsizetype at = head.indexOf(objectStart);
    const qsizetype open = at < 0 ? -1 : head.indexOf("<<", at);
    const qsizetype stop = at < 0 ? -1 : head.indexOf("endobj", at);
    if (open < 0 || stop < 0 || open > stop)
        return {};
    // The last ">>" before endobj closes the outer dictionary, so nested dictionaries inside it
    // are kept whole.
    const qsizetype close = head.lastIndexOf(">>", stop);
    if (close < open)
        return {};
    const QByteArray dict = head.mid(open + 2, close - open - 2);

    QByteArray out;
    if (!tail.endsWith('\n'))
        out += '\n';
    // Offsets count from the start of the file and include the newline added above; a 5000-byte
    // PDF without a final newline gets the object at 5001.
    const qint64 objectOffset = size + out.size();
    out += info.captured(1).toLatin1() + " 0 obj\n<<" + dict + " /Author " + pdfTextString(author) + " >>\nendobj\n";
    const qint64 xrefOffset = size + out.size();
    out += "xref\n" + info.captured(1).toLatin1() + " 1\n";
    // An entry line is a 10-digit offset, generation 00000 and "n", 20 bytes with its space and
    // newline.
    out += QByteArray::number(objectOffset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + count.captured(1).toLatin1() + " /Root " + root.captured(1).toLatin1() + " /Info " +
           info.captured(1).toLatin1() + " 0 R /Prev " + prev.captured(1).toLatin1() + " >>\nstartxref\n" +
           QByteArray::number(xrefOffset) + "\n%%EOF\n";
    return out;
}

QByteArray withAuthor(const QByteArray& pdf, const QString& author)
{
    return pdf + authorUpdate(pdf, pdf, pdf.size(), author);
}

} // namespace zv::report

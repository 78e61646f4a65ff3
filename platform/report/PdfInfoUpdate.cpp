#include "PdfInfoUpdate.h"

#include <QRegularExpression>

namespace zv::report {

QByteArray pdfTextString(const QString& text)
{
    QByteArray hex = "<FEFF";
    for (QChar c : text)
        hex += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return hex + '>';
}

QByteArray withAuthor(const QByteArray& pdf, const QString& author)
{
    const qsizetype startxref = pdf.lastIndexOf("startxref");
    const qsizetype trailerAt = pdf.lastIndexOf("trailer", startxref);
    if (startxref < 0 || trailerAt < 0)
        return pdf;
    const QString trailer = QString::fromLatin1(pdf.mid(trailerAt, startxref - trailerAt));
    const QString tail = QString::fromLatin1(pdf.mid(startxref));
    const auto size = QRegularExpression(QStringLiteral("/Size\\s+(\\d+)")).match(trailer);
    const auto root = QRegularExpression(QStringLiteral("/Root\\s+(\\d+\\s+\\d+\\s+R)")).match(trailer);
    const auto info = QRegularExpression(QStringLiteral("/Info\\s+(\\d+)\\s+0\\s+R")).match(trailer);
    const auto prev = QRegularExpression(QStringLiteral("startxref\\s+(\\d+)")).match(tail);
    if (!size.hasMatch() || !root.hasMatch() || !info.hasMatch() || !prev.hasMatch())
        return pdf;

    // The original information dictionary, to keep its title, creator and dates.
    const QByteArray objectStart = "\n" + info.captured(1).toLatin1() + " 0 obj";
    const qsizetype at = pdf.indexOf(objectStart);
    const qsizetype open = at < 0 ? -1 : pdf.indexOf("<<", at);
    const qsizetype end = at < 0 ? -1 : pdf.indexOf("endobj", at);
    if (open < 0 || end < 0 || open > end)
        return pdf;
    const qsizetype close = pdf.lastIndexOf(">>", end);
    if (close < open)
        return pdf;
    const QByteArray dict = pdf.mid(open + 2, close - open - 2);

    QByteArray out = pdf;
    if (!out.endsWith('\n'))
        out += '\n';
    const qsizetype objectOffset = out.size();
    out += info.captured(1).toLatin1() + " 0 obj\n<<" + dict + " /Author " + pdfTextString(author) + " >>\nendobj\n";
    const qsizetype xrefOffset = out.size();
    out += "xref\n" + info.captured(1).toLatin1() + " 1\n";
    out += QByteArray::number(objectOffset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + size.captured(1).toLatin1() + " /Root " + root.captured(1).toLatin1() + " /Info " +
           info.captured(1).toLatin1() + " 0 R /Prev " + prev.captured(1).toLatin1() + " >>\nstartxref\n" +
           QByteArray::number(xrefOffset) + "\n%%EOF\n";
    return out;
}

} // namespace zv::report

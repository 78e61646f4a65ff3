/*
 * Builds the import report as ISO-8859-1 bytes. The constructor writes the header and the opening
 * element, and AddSample and Add append to the body. Failures are kept apart and written only by
 * Xml, which also closes the document, so samples can be added at any time before Xml or Save.
 * Every value passes through Escaped, attributes included.
 */
#include "LabImportReport.h"

#include <QRegularExpression>
#include <QSaveFile>

namespace {

QByteArray Attribute(const char* name, const QString& value)
{
    return QByteArray(name) + "=\"" + TLabImportReport::Escaped(value) + '"';
}

} // namespace

QString TLabImportReport::OneLine(const QString& text)
{
    QString line;
    // Splits on runs of line breaks and drops blank parts, then joins them: ": " after a part that
    // ends without punctuation, a blank after one ending in . ! ? : or ;. For example,
    // "Feil.\rPrøv igjen" gives "Feil. Prøv igjen".
    for (const QString& part : text.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts)) {
        const QString piece = part.trimmed();
        if (piece.isEmpty())
            continue;
        if (!line.isEmpty())
            line += QStringLiteral(".!?:;").contains(line.back()) ? QStringLiteral(" ") : QStringLiteral(": ");
        line += piece;
    }
    return line;
}

TLabImportReport::TLabImportReport(const QDate& today, const QString& version)
{
    head_ = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
            "<?xml-stylesheet type=\"text/xsl\" href=\"tsnlab.xsl\"?>\n"
            "<Virksomhet "
            + Attribute("Dato", today.toString(QStringLiteral("dd.MM.yyyy"))) + ' ' + Attribute("Versjon", version) + ">\n";
}

void TLabImportReport::Add(const TLabImportReport& next)
{
    // The header stays this report's own; the other report's messages are not taken.
    body_ += next.body_;
    failures_ += next.failures_;
}

QByteArray TLabImportReport::Escaped(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    // Taken as code points, so a character above U+FFFF becomes one reference, not two surrogates.
    const QList<uint> codes = text.toUcs4();
    for (const uint c : codes) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default:
            // Control characters have no place in XML 1.0, not even as references.
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
                break;
            if ((c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF || c > 0x10FFFF)
                break;
            // Code points below 0x80 and from 0xA0 to 0xFF are written as the ISO-8859-1 byte
            // itself. The rest, including 0x80 to 0x9F, become decimal references; for example,
            // U+20AC becomes "&#8364;".
            if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
                out += char(c);
            else
                out += "&#" + QByteArray::number(c) + ';';
        }
    }
    return out;
}

void TLabImportReport::Line(const QByteArray& line)
{
    body_ += line;
    body_ += '\n';
}

void TLabImportReport::Element(const char* name, const QString& value)
{
    Line('<' + QByteArray(name) + '>' + Escaped(value) + "</" + QByteArray(name) + '>');
}

void TLabImportReport::AddSample(const TReportSample& s)
{
    Line("<Labdata " + Attribute("LABNR", s.LabNr) + '>');
    if (s.Place.isEmpty())
        Element("ADRESSAT", s.Addressee);
    else
        Line("<ADRESSAT>" + Escaped(s.Addressee) + "<Br/>" + Escaped(s.Place) + "</ADRESSAT>");
    Element("MOTTATT", s.Received);
    Element("SVARDATO", s.Answered);
    Line("<Prove " + Attribute("PRVNR", s.SampleNr) + '>');
    Element("TATTDATO", s.Taken);
    Element("MATERIALE", s.Material);
    Element("REFERANSE", s.Reference);
    for (const TReportAnalysis& a : s.Analyses) {
        Line("<Analyse " + Attribute("KODE", a.Code) + '>');
        Element("ANALYSE", a.Text);
        Element("SVAR", a.Answer);
        Element("BENEVNING", a.Unit);
        Line("</Analyse>");
    }
    Line("</Prove>");
    Line("</Labdata>");
}

void TLabImportReport::AddFailure(const QString& text)
{
    failures_ << text;
}

void TLabImportReport::AddMessage(const QString& line)
{
    messages_ << line;
}

QList<QPair<QString, QString>> TLabImportReport::MessageRows() const
{
    QList<QPair<QString, QString>> rows;
    for (const QString& line : messages_) {
        const qsizetype at = line.indexOf(QLatin1Char(';'));
        // Splits at the first ";" only: "Adressat;Kode;X" gives the label "Adressat" and the text
        // "Kode;X". A line without ";" gets an empty label.
        rows.append(at < 0 ? qMakePair(QString(), line) : qMakePair(line.left(at), line.mid(at + 1)));
    }
    return rows;
}

QByteArray TLabImportReport::Xml() const
{
    QByteArray doc = head_ + body_;
    for (const QString& failure : failures_)
        doc += "<Feil>" + Escaped(OneLine(failure)) + "</Feil>\n";
    doc += "</Virksomhet>\n";
    return doc;
}

bool TLabImportReport::Save(const QString& path, QString* error) const
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file, and commit replaces the target, so a failed write
    // leaves an older report as it was.
    if (file.open(QIODevice::WriteOnly)) {
        file.write(Xml());
        if (file.commit())
            return true;
    }
    if (error)
        *error = file.errorString();
    return false;
}

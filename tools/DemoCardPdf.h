// The part of mkdemo that shows a new user the card's PDFs: an application
// received as a PDF and taken in as the main document of its card ("Legg
// til hoveddokument"), and a site plan scanned into the same card's
// attachments, named by the time of the scan as scanning names it.
#pragma once

#include "DemoArchiveDocuments.h"

#include "core/ArchiveDocumentPath.h"
#include "office/ZipArchive.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

namespace demo {

inline const char* const kDemoPdfCard = "Søknad om godkjenning av boblebad";

// A one-page A4 PDF of the lines in Helvetica, written without a painter
// (mkdemo runs without a window system). Norwegian letters are in the
// font's Windows encoding, which holds them where Latin-1 does.
inline QByteArray DemoPdf(const QStringList& lines)
{
    QByteArray content = "BT /F1 12 Tf 72 770 Td 18 TL\n";
    for (const QString& line : lines) {
        QByteArray text = line.toLatin1();
        text.replace('\\', "\\\\").replace('(', "\\(").replace(')', "\\)");
        content += "(" + text + ") Tj T*\n";
    }
    content += "ET\n";
    const QByteArray objects[] = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R >> >> "
        "/Contents 5 0 R >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < qsizetype(std::size(objects)); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

inline void WriteDemoFile(const QString& path, const QByteArray& bytes)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        throw std::runtime_error("kunne ikke skrive " + path.toStdString());
}

inline void AddCardPdfDemo(const QString& folder, int firstTabId)
{
    int tabid = firstTabId;
    const QString documents = DemoDocumentFolder(folder, tabid);
    const std::vector<DemoRecord> cards = ReadDemoTable(folder, "NMK01.DBF");
    const DemoRecord* card = nullptr;
    for (const DemoRecord& c : cards)
        if (c.value(QStringLiteral("AAR")) == year() && c.value(QStringLiteral("OVERSKRIFT")) == QString::fromUtf8(kDemoPdfCard))
            card = &c;
    if (!card)
        return;
    const QString aar = card->value(QStringLiteral("AAR"));
    const QString jrnlnr = card->value(QStringLiteral("JRNLNR"));
    const QDate regdato = QDate::fromString(card->value(QStringLiteral("REGDATO")), QStringLiteral("yyyyMMdd"));
    auto cardPath = [&](const QString& extension) {
        const QString path = ArchiveDocumentPath(documents, aar, jrnlnr, regdato, extension);
        QDir().mkpath(QFileInfo(path).absolutePath());
        return path;
    };

    WriteDemoFile(cardPath(ArchiveExt::Pdf),
                  DemoPdf({QStringLiteral("Søknad om godkjenning av boblebad"), QString(),
                           QStringLiteral("Hønefoss Treningssenter AS søker om godkjenning av et boblebad"),
                           QStringLiteral("for 8 personer i garderobeanlegget."),
                           QStringLiteral("Vannbehandling: sandfilter, klor og UV."),
                           QStringLiteral("Situasjonsplan følger som vedlegg."), QString(),
                           QStringLiteral("Med vennlig hilsen"), QStringLiteral("Kari Nilsen, daglig leder")}));

    // Scanned the morning the application came.
    const QString scanned = QDateTime(regdato, QTime(9, 14, 32)).toString(QStringLiteral("ddMMyyhhmmss")) + ArchiveExt::Pdf;
    QTemporaryDir scratch;
    const QString page = scratch.filePath(scanned);
    WriteDemoFile(page, DemoPdf({QStringLiteral("Situasjonsplan, boblebad i garderobeanlegget"),
                                 QStringLiteral("Målestokk 1:100")}));
    zv::office::ZipArchive archive = zv::office::ZipArchive::open(cardPath(ArchiveExt::Zip), true);
    archive.addFile(page, scanned);
    archive.commit();
    Rows(folder, QStringLiteral("NMKVEDL.DBF"))
        .add({{"DATO", regdato.toString(Qt::ISODate)},
              {"AAR", aar},
              {"JRNLNR", jrnlnr},
              {"FILNAVN", scanned},
              {"MERKNAD", QStringLiteral("Situasjonsplan, skannet")}});
}

} // namespace demo

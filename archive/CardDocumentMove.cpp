#include "CardDocumentMove.h"

#include "ArchiveDocuments.h"

#include "core/ArchiveDocumentPath.h"

#include "sys/SystemText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// Every kind of file a card can have beside its main document.
const QString* const kCardExtensions[] = {&ArchiveExt::Doc, &ArchiveExt::Pdf,  &ArchiveExt::Zip,
                                          &ArchiveExt::Msg, &ArchiveExt::Tiff, &ArchiveExt::Txt};

} // namespace

bool TCardDocumentMove::Move(const QString& docPath, const QString& aar, const QString& jrnlnr, const QDate& from,
                             const QDate& to, QString& refused)
{
    moved_.clear();
    const QString fromDoc = ArchiveDocumentPath(docPath, aar, jrnlnr, from);
    const QString toDoc = ArchiveDocumentPath(docPath, aar, jrnlnr, to);
    if (fromDoc.endsWith(QLatin1Char('/')) || toDoc.endsWith(QLatin1Char('/')))
        return true;
    const QString fromFolder = QFileInfo(fromDoc).absolutePath();
    const QString toFolder = QFileInfo(toDoc).absolutePath();
    if (QDir(fromFolder) == QDir(toFolder))
        return true;
    QStringList files;
    for (const QString* ext : kCardExtensions) {
        const QString file = ArchiveDocumentPath(docPath, aar, jrnlnr, from, *ext);
        if (QFileInfo(file).isFile())
            files << file;
    }
    if (files.isEmpty())
        return true;
    const QString cannot = QStringLiteral("Arkivkortets dokumenter kan ikke flyttes til %1:\r").arg(toFolder);
    if (!DocumentAreaReachable(docPath)) {
        refused = DocumentAreaUnreachableText(docPath);
        return false;
    }
    if (ArchiveFiles::Exists(fromDoc) && ArchiveFiles::InUse(fromDoc)) {
        refused = cannot + QStringLiteral("Dokumentet %1 er åpent. Lukk det og lagre igjen.").arg(fromDoc);
        return false;
    }
    for (const QString& file : files) {
        const QString target = ArchiveDocumentPath(docPath, aar, jrnlnr, to, QLatin1Char('.') + QFileInfo(file).suffix());
        if (QFileInfo::exists(target)) {
            refused = cannot + QStringLiteral("%1 finnes der fra før.").arg(target);
            return false;
        }
    }
    if (!MakeDocumentFolder(docPath, toDoc, refused))
        return false;
    for (const QString& file : files) {
        const QString target = QDir(toFolder).filePath(QFileInfo(file).fileName());
        QFile f(file);
        if (!f.rename(target)) {
            refused = cannot + QStringLiteral("%1 kunne ikke flyttes (%2).").arg(file, zv::sys::norwegianReason(f.errorString()));
            const QStringList left = Undo();
            if (!left.isEmpty())
                refused += QStringLiteral("\rDisse ble flyttet og kunne ikke flyttes tilbake: ") + left.join(QStringLiteral(", "));
            return false;
        }
        moved_.emplace_back(file, target);
    }
    return true;
}

QStringList TCardDocumentMove::Undo()
{
    QStringList left;
    while (!moved_.empty()) {
        const auto [from, to] = moved_.back();
        moved_.pop_back();
        if (!QFile::rename(to, from))
            left << to;
    }
    return left;
}

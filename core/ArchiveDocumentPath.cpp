/*
 * Builds the path of an archive card's document file below the document folder, and decides what a
 * card without documents, or an office without a folder, gets instead. The folder helpers check
 * the area in a fixed order, set and then reachable, before anything is made, and hand back the
 * text to show.
 */
#include "ArchiveDocumentPath.h"

#include "JournalNumberRule.h"
#include "uGlobals.h"

#include "db/DataSet.h"
#include "sys/Folders.h"

#include <QDir>
#include <QFileInfo>

namespace {

// With a folder set this gives docPath + "/", which names no file; without one it gives an empty
// string.
QString NoDocument(const QString& docPath)
{
    return DocumentAreaSet(docPath) ? docPath + QLatin1Char('/') : QString();
}

} // namespace

QString ArchiveDocumentPath(const QString& docPath, const QString& aar, const QString& jrnlnr,
                            const QDate& regDato, const QString& extension)
{
    const QString year = aar.trimmed();
    const QString number = jrnlnr.trimmed();
    // A blank year or number, an invalid date or no folder all end here, so no partial name is
    // ever built.
    if (number.isEmpty() || year.isEmpty() || !regDato.isValid() || !DocumentAreaSet(docPath))
        return NoDocument(docPath);
    // The header's example traced: aar "26", jrnlnr "12" and a May date give the month part "05"
    // and the name "A" + "26" + "00012" + ".DOC".
    const QString relative = JournalYear(PadZero(year, 2)) + QLatin1Char('/')
                             + PadZero(QString::number(regDato.month()), 2) + QStringLiteral("/A")
                             + PadZero(year, 2) + PadZero(number, 5) + extension;
    return zv::sys::Folders::resolve(docPath, relative);
}

QString ArchiveDocumentPath(const QString& docPath, const zv::db::DataSet& card, const QString& extension)
{
    if (!card.active() || card.state() == zv::db::DataSetState::Insert || card.isEmpty())
        return NoDocument(docPath);
    return ArchiveDocumentPath(docPath, card.field(QStringLiteral("AAR")).asString(),
                               card.field(QStringLiteral("JRNLNR")).asString(),
                               card.field(QStringLiteral("REGDATO")).asDate(), extension);
}

QString WithExtension(const QString& path, const QString& extension)
{
    const QFileInfo info(path);
    // For ".../A2600012.DOC" the suffix is "DOC", so the last four characters, dot included, are
    // cut before ".PDF" is added; a path without a suffix just gets the extension appended.
    if (info.suffix().isEmpty())
        return path + extension;
    return path.left(path.size() - info.suffix().size() - 1) + extension;
}

bool DocumentAreaSet(const QString& docPath)
{
    return !docPath.trimmed().isEmpty();
}

QString DocumentAreaMissingText()
{
    return QStringLiteral("Dokumentområdet er ikke satt.\r"
                          "Velg Innstillinger, siden \"Database-opplysninger\", og angi \"Dokumentområde\".");
}

bool DocumentAreaReachable(const QString& docPath)
{
    return DocumentAreaSet(docPath) && QFileInfo(docPath).isDir();
}

QString DocumentAreaUnreachableText(const QString& docPath, bool deleting)
{
    return QStringLiteral("Dokumentområdet %1 er ikke tilgjengelig.\r%2 Kontroller at området er tilkoblet, og prøv igjen.")
        .arg(QDir::toNativeSeparators(docPath),
             deleting ? QStringLiteral("Ingenting er slettet.") : QStringLiteral("Ingenting er lagret."));
}

bool MakeFolderOf(const QString& docPath, const QString& path, QString& message)
{
    const QString area = QDir::cleanPath(docPath.trimmed());
    // Only a path inside the cleaned area is held to the area's checks; a path outside it skips
    // them.
    if (DocumentAreaSet(docPath) && QDir::cleanPath(path).startsWith(area + QLatin1Char('/')))
        return MakeDocumentFolder(docPath, path, message);
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        message = QStringLiteral("Kunne ikke lage ") + folder + QStringLiteral("!");
        return false;
    }
    return true;
}

bool MakeDocumentFolder(const QString& docPath, const QString& documentPath, QString& message)
{
    if (!DocumentAreaSet(docPath)) {
        message = DocumentAreaMissingText();
        return false;
    }
    // This is checked after DocumentAreaSet so each case gets its own message; a share that is not
    // mounted stops here, before mkpath could create folders where it should be.
    if (!DocumentAreaReachable(docPath)) {
        message = DocumentAreaUnreachableText(docPath);
        return false;
    }
    const QString folder = QFileInfo(documentPath).absolutePath();
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        message = QStringLiteral("Kunne ikke lage ") + folder + QStringLiteral("!");
        return false;
    }
    return true;
}

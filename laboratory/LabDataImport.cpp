/*
 * Drives the laboratory import. It finds the exchange files in the LABDAT folder, imports each one
 * through TdmEdtTsnProver with the user's windows, and moves each finished file into the Imported
 * sub-folder. ImportLabData asks the user, checks the status right, makes Imported, runs the
 * installed backup, then imports every waiting file into one shared report and sums up what each
 * file stored. OpenLabDataFile imports one chosen file and does not move it. The backup and the
 * file chooser are process-wide callbacks held in function-local statics, and the Set functions
 * replace them.
 */
#include "LabDataImport.h"

#include "LabImportRules.h"
#include "LabImportWindows.h"
#include "zvdmEdtTsnProver.h"

#include "core/uGlobals.h"
#include "core/uSecClass.h"
#include "core/uTraceList.h"
#include "core/zvDmLookup.h"

#include "sys/Clock.h"
#include "sys/Dialogs.h"
#include "sys/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

using zv::sys::Dialogs;

namespace {

const QString kLabSystem = QStringLiteral("Zorvo laboratorium");

TLabTablesBackup& Backup()
{
    // The backup is made on first use and is empty until SetLabTablesBackup installs one, so
    // ImportLabData can test it before calling it.
    static TLabTablesBackup backup;
    return backup;
}

TLabFileChooser& Chooser()
{
    // The chooser is empty until SetLabFileChooser installs one; OpenLabDataFile then falls back
    // to the file dialog.
    static TLabFileChooser chooser;
    return chooser;
}

// An exchange file of the run: what it stored, where it lies now, and why
// not all of it was stored.
TUnfinishedImport Unfinished(const QString& fileName, const TLabImportResult& result)
{
    TUnfinishedImport f;
    f.Name = QFileInfo(fileName).fileName();
    // The file is described where it lies after the run: its new path when it was moved, otherwise
    // the folder it stayed in.
    if (!result.MovedTo.isEmpty())
        f.MovedTo = QDir::toNativeSeparators(result.MovedTo);
    else
        f.Folder = QDir::toNativeSeparators(QFileInfo(fileName).absolutePath());
    f.Reasons = result.Failures;
    // The list of failures comes first; the single Failure is used only when that list is empty.
    if (f.Reasons.isEmpty() && !result.Failure.isEmpty())
        f.Reasons << result.Failure;
    f.Samples = result.SamplesStored;
    f.Answers = result.AnalysesStored;
    f.Imported = result.Done;
    return f;
}

QString WithoutTrailingSeparator(QString folder)
{
    // Trailing '/' or '\' characters are stripped, but at least one character is kept, so a root
    // such as "/" survives.
    while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'))))
        folder.chop(1);
    return folder;
}

} // namespace

QString LabDataFolder()
{
    // Without dmLookup there is no setting to read and the folder is empty, which stops both
    // ImportLabData and LabDataWaiting.
    return dmLookup ? WithoutTrailingSeparator(dmLookup->CodeText(QStringLiteral("*"), QStringLiteral("LABDAT")).trimmed())
                    : QString();
}

QStringList WaitingLabDataFiles(const QString& folder)
{
    QStringList files;
    if (folder.isEmpty())
        return files;
    const QDir dir(folder);
    // Only plain files that IsLabDataFileName accepts are listed, in name order, with their full
    // paths.
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name))
        if (IsLabDataFileName(name))
            files << dir.filePath(name);
    return files;
}

bool LabDataWaiting()
{
    const QString folder = LabDataFolder();
    // A folder that is set but does not exist counts as nothing waiting.
    return !folder.isEmpty() && QFileInfo(folder).isDir() && !WaitingLabDataFiles(folder).isEmpty();
}

QString ImportedFolder(const QString& folder)
{
    const QString found = zv::sys::Folders::findFile(folder, QStringLiteral("Imported"));
    // An existing sub-folder found by Folders::findFile is used; otherwise "Imported" is joined to
    // the folder.
    const QString path = found.isEmpty() ? QDir(folder).filePath(QStringLiteral("Imported")) : found;
    // mkpath also returns true when the folder already exists, so an existing folder gives its
    // path.
    return QDir().mkpath(path) ? path : QString();
}

QString MoveToImported(const QString& fileName, QString* error)
{
    const QString folder = ImportedFolder(QFileInfo(fileName).absolutePath());
    if (folder.isEmpty()) {
        if (error)
            *error = QStringLiteral("Katalogen Imported kunne ikke opprettes.");
        return {};
    }
    const QString target = QDir(folder).filePath(
        ImportedFileName(zv::sys::Clock::current().now(), QDir(folder).entryList(QDir::Files)));
    QFile file(fileName);
    // QFile::rename fails rather than overwriting an existing target, and on failure the file
    // stays where it was.
    if (!file.rename(target)) {
        if (error)
            *error = file.errorString();
        return {};
    }
    return target;
}

TLabImportResult ImportLabFile(const QString& fileName, QWidget* owner, bool moveWhenDone, TLabImportReport* runReport)
{
    TLabImportResult result;
    TLabImportWindows windows(owner);
    try {
        // The module is created, given the run's report, and then made to import. Any
        // std::exception it throws becomes a result that is not done, with the text as Failure and
        // in Failures, and is shown to the user.
        TdmEdtTsnProver module(nullptr, windows);
        module.DoCreate();
        module.RunReport = runReport;
        result = module.ImportLabData(fileName);
        module.DoDestroy();
    } catch (const std::exception& e) {
        result.Done = false;
        result.Failure = QString::fromUtf8(e.what());
        result.Failures << result.Failure;
        Dialogs::current().error(QStringLiteral("Kunne ikke importere ") + QDir::toNativeSeparators(fileName)
                                 + QStringLiteral("\r") + result.Failure);
    }
    // Only a finished import is moved. A failed move turns the result into not done, so the caller
    // reports the file as unfinished even though its data were stored.
    if (result.Done && moveWhenDone) {
        QString error;
        const QString target = MoveToImported(fileName, &error);
        if (target.isEmpty()) {
            result.Done = false;
            result.Failure = error;
            result.Failures << QStringLiteral("Kunne ikke flytte filen til Imported: ") + error;
            Dialogs::current().error(QStringLiteral("Kunne ikke flytte importert fil \r")
                                     + QDir::toNativeSeparators(fileName) + QStringLiteral("\r") + error);
        }
    }
    return result;
}

void ImportLabData(QWidget* owner)
{
    if (!Dialogs::current().yesNo(QStringLiteral("Vil du importere labprøver nå?"), kLabSystem))
        return;
    const QString folder = LabDataFolder();
    // With no folder set or without the akMhv status right, the run ends without a message.
    if (folder.isEmpty() || !SecClass || !SecClass->Has(akMhv, rtStatus))
        return;
    // Imported is made before anything else, so a finished file always has a place to go.
    if (ImportedFolder(folder).isEmpty()) {
        Dialogs::current().error(QStringLiteral("Kunne ikke importere labdata, da katalogen ")
                                 + QDir::toNativeSeparators(QDir(folder).filePath(QStringLiteral("Imported")))
                                 + QStringLiteral(" ikke kunne opprettes!"));
        return;
    }
    // Without the copies the import could not be undone: it waits.
    QString missing;
    try {
        // The backup runs only when one is installed. An exception from it stops the run before
        // any file is imported, while the names of missing tables are only shown after the run.
        missing = Backup() ? Backup()() : QString();
    } catch (const std::exception& e) {
        Dialogs::current().error(QString::fromUtf8(e.what()));
        return;
    }
    // Every file is named when one is not finished: what each one stored.
    QList<TUnfinishedImport> files;
    bool allDone = true;
    // One report of the whole run: each file's samples and failures.
    TLabImportReport report(zv::sys::Clock::current().today(), GetExeVersion());
    // Files run in name order. A failed file does not stop the rest, and each file's outcome is
    // kept for the summary.
    for (const QString& file : WaitingLabDataFiles(folder)) {
        const TLabImportResult result = ImportLabFile(file, owner, true, &report);
        allDone = allDone && result.Done;
        files << Unfinished(file, result);
    }
    // Missing tables are told first. Then comes the summary of unfinished files, or the success
    // message only when every file was done and no table was missing.
    if (!missing.isEmpty())
        Dialogs::current().message(QStringLiteral("Finner ikke") + missing);
    if (!allDone)
        Dialogs::current().warning(UnfinishedImportText(files));
    else if (missing.isEmpty())
        Dialogs::current().message(QStringLiteral("Importen er fullført!"));
}

bool OpenLabDataFile(QWidget* owner)
{
    // An installed chooser replaces the dialog; the dialog opens in the LABDAT folder and filters
    // on zor_data.* in either case.
    const QString file = Chooser() ? Chooser()(owner)
                                   : QFileDialog::getOpenFileName(owner, QStringLiteral("Velg datafil for import"),
                                                                  LabDataFolder(),
                                                                  QStringLiteral("Labdata (zor_data.* ZOR_DATA.*);;Alle filer (*)"));
    if (file.isEmpty())
        return false;
    // The chosen file is not moved and has no run report of its own.
    const TLabImportResult result = ImportLabFile(file, owner, false);
    if (!result.Done)
        Dialogs::current().warning(UnfinishedImportText({Unfinished(file, result)}));
    return result.Done;
}

void SetLabTablesBackup(TLabTablesBackup backup)
{
    Backup() = std::move(backup);
}

void SetLabFileChooser(TLabFileChooser chooser)
{
    Chooser() = std::move(chooser);
}

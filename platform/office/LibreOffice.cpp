/*
 * Runs LibreOffice without a window to convert documents to PDF and to print them. Every run goes
 * through run(), which finds the program, prepends the shared profile and headless options, starts
 * it in a session of its own, and kills that process group when the time limit passes.
 * convertToPdf checks all jobs first, splits them into runs, converts each run into a fresh
 * temporary folder, and moves each PDF to its target through place(). print chooses the printer
 * option and checks the exit code.
 */
#include "LibreOffice.h"

#include "DocumentLock.h"
#include "OfficeError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>

#include <signal.h>
#include <unistd.h>

namespace zv::office {

namespace {

constexpr int kDocumentsPerRun = 100;

QString notInstalledText()
{
    return QStringLiteral("LibreOffice er ikke installert på denne maskinen (programmet soffice finnes ikke).\r"
                          "Dokumenter kan ikke skrives ut eller gjøres om til PDF uten det.");
}

// The profile folder of this process; made on first use, removed at exit.
QString profileUrl()
{
    // Being static, the folder is made on the first call, shared by every run of the process, and
    // removed when statics are destroyed at exit. QTemporaryDir fills in the XXXXXX.
    static QTemporaryDir profile(QDir(QDir::tempPath()).filePath(QStringLiteral("zorvo-libreoffice-XXXXXX")));
    if (!profile.isValid())
        throw OfficeError(QStringLiteral("Kan ikke lage en midlertidig mappe for LibreOffice i %1.").arg(QDir::tempPath()));
    return QUrl::fromLocalFile(profile.path()).toString();
}

QStringList commonArguments()
{
    return {QStringLiteral("-env:UserInstallation=") + profileUrl(), QStringLiteral("--headless"),
            QStringLiteral("--invisible"), QStringLiteral("--nologo"), QStringLiteral("--norestore"),
            QStringLiteral("--nodefault"), QStringLiteral("--nofirststartwizard")};
}

struct RunResult {
    int exitCode = -1;
    QString output;
};

// Runs LibreOffice in a process group of its own, so a hung run is stopped
// with every process it started.
RunResult run(const QStringList& arguments, const QString& workingFolder)
{
    const QString soffice = LibreOffice::program();
    if (soffice.isEmpty())
        throw OfficeError(notInstalledText());
    QProcess process;
    process.setProgram(soffice);
    process.setArguments(commonArguments() + arguments);
    process.setWorkingDirectory(workingFolder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    // setsid in the child makes it the leader of a new session and process group whose id is its
    // own pid, so kill(-pid) below reaches every process it started.
    process.setChildProcessModifier([] { ::setsid(); });
    process.start();
    // A program that does not start within 30 seconds is reported as not installed.
    if (!process.waitForStarted(30000))
        throw OfficeError(notInstalledText());
    if (!process.waitForFinished(LibreOffice::timeoutSeconds() * 1000)) {
        ::kill(-pid_t(process.processId()), SIGKILL);
        process.waitForFinished(5000);
        throw OfficeError(QStringLiteral("LibreOffice svarte ikke innen %1 sekunder og ble stoppet.")
                              .arg(LibreOffice::timeoutSeconds()));
    }
    RunResult result;
    // A crash yields -1, so print treats it as a failure.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = QString::fromLocal8Bit(process.readAll()).trimmed();
    return result;
}

// What LibreOffice said, without its chatter about Java.
QString said(const QString& output)
{
    // Drops javaldx lines, blank lines and lines starting with "convert ", then joins the rest
    // with carriage returns, as the other messages break lines.
    QStringList lines;
    for (const QString& line : output.split(QLatin1Char('\n')))
        if (!line.contains(QLatin1String("javaldx")) && !line.trimmed().isEmpty() && !line.startsWith(QLatin1String("convert ")))
            lines << line.trimmed();
    return lines.join(QLatin1Char('\r'));
}

// Puts a finished PDF in place: copied beside the target, then renamed over it.
void place(const QString& made, const QString& target)
{
    // Checked again here, since the PDF may have been opened while LibreOffice worked.
    refuseWhenOpenElsewhere(target);
    // The copy lies beside the target, so rename stays within one file system and replaces the
    // target in one step. The temporary folder may be on another file system, where rename would
    // fail.
    const QString temporary = target + QStringLiteral(".%1.tmp").arg(::getpid());
    QFile::remove(temporary);
    if (!QFile::copy(made, temporary))
        throw OfficeError(QStringLiteral("Kan ikke lagre %1.").arg(target));
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(temporary);
        throw OfficeError(QStringLiteral("Kan ikke lagre %1 (%2).").arg(target, why));
    }
}

} // namespace

QString LibreOffice::program()
{
    const QString chosen = qEnvironmentVariable("ZORVO_SOFFICE");
    // A $ZORVO_SOFFICE that is set but not executable gives empty, without falling back to the
    // path.
    if (!chosen.isEmpty())
        return QFileInfo(chosen).isExecutable() ? chosen : QString();
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

int LibreOffice::timeoutSeconds()
{
    bool ok = false;
    const int chosen = qEnvironmentVariableIntValue("ZORVO_SOFFICE_TIMEOUT", &ok);
    // Unset, unreadable, zero or negative values give 300.
    return ok && chosen > 0 ? chosen : 300;
}

void LibreOffice::convertToPdf(const QVector<PdfJob>& jobs)
{
    // Every job is checked before anything runs, so one bad job stops the call with nothing
    // converted.
    for (const PdfJob& job : jobs) {
        if (!QFileInfo(job.document).isFile())
            throw OfficeError(QStringLiteral("Dokumentet %1 finnes ikke.").arg(job.document));
        refuseWhenOpenElsewhere(job.pdf);
        if (!QFileInfo(job.pdf).absoluteDir().exists())
            throw OfficeError(QStringLiteral("Mappen %1 finnes ikke.").arg(QFileInfo(job.pdf).absolutePath()));
    }
    // LibreOffice names each PDF after its document: documents of one run
    // need names of their own. A run takes a limited number of documents
    // (LibreOffice leaves the rest of a long list undone without a word).
    QVector<QVector<PdfJob>> runs;
    QVector<std::set<QString>> namesOfRun;
    for (const PdfJob& job : jobs) {
        const QString base = QFileInfo(job.document).completeBaseName();
        int r = 0;
        // First fit: a job goes into the first run that lacks its base name and is not full. Jobs
        // a/x.odt, b/x.odt and c/y.odt give the runs {a/x, c/y} and {b/x}.
        while (r < runs.size() && (namesOfRun[r].count(base) || runs[r].size() >= kDocumentsPerRun))
            ++r;
        if (r == runs.size()) {
            runs.append(QVector<PdfJob>());
            namesOfRun.append(std::set<QString>());
        }
        runs[r].append(job);
        namesOfRun[r].insert(base);
    }
    QString firstFailure;
    for (const QVector<PdfJob>& batch : runs) {
        // Each run writes into an empty folder of its own, which is removed when the iteration
        // ends.
        QTemporaryDir out(QDir(QDir::tempPath()).filePath(QStringLiteral("zorvo-pdf-XXXXXX")));
        if (!out.isValid())
            throw OfficeError(QStringLiteral("Kan ikke lage en midlertidig mappe i %1.").arg(QDir::tempPath()));
        QStringList arguments{QStringLiteral("--convert-to"), QStringLiteral("pdf:writer_pdf_Export"),
                              QStringLiteral("--outdir"), out.path()};
        for (const PdfJob& job : batch)
            arguments << QFileInfo(job.document).absoluteFilePath();
        // The exit code is not consulted here; each document counts as done only when its PDF
        // exists with a size above zero.
        const RunResult result = run(arguments, out.path());
        for (const PdfJob& job : batch) {
            const QString made = QDir(out.path()).filePath(QFileInfo(job.document).completeBaseName() + QStringLiteral(".pdf"));
            if (QFileInfo(made).size() > 0) {
                // An error from place ends the whole call, and runs not yet made are not made.
                place(made, job.pdf);
            } else if (firstFailure.isEmpty()) {
                firstFailure = QStringLiteral("LibreOffice kunne ikke lage PDF av %1.").arg(job.document);
                const QString why = said(result.output);
                if (!why.isEmpty())
                    firstFailure += QStringLiteral("\r") + why;
            }
        }
    }
    if (!firstFailure.isEmpty())
        throw OfficeError(firstFailure);
}

void LibreOffice::print(const QString& document, const QString& printer)
{
    if (!QFileInfo(document).isFile())
        throw OfficeError(QStringLiteral("Dokumentet %1 finnes ikke.").arg(document));
    QStringList arguments;
    if (printer.isEmpty()) {
        // With no default printer and no printer at all there is nothing to print on; "-p" prints
        // on the default one.
        if (QPrinterInfo::defaultPrinter().isNull() && QPrinterInfo::availablePrinterNames().isEmpty())
            throw OfficeError(QStringLiteral("Det er ingen skriver satt opp på denne maskinen."));
        arguments << QStringLiteral("-p");
    } else {
        if (!QPrinterInfo::availablePrinterNames().contains(printer))
            throw OfficeError(QStringLiteral("Skriveren %1 finnes ikke på denne maskinen.").arg(printer));
        arguments << QStringLiteral("--pt") << printer;
    }
    arguments << QFileInfo(document).absoluteFilePath();
    const RunResult result = run(arguments, QFileInfo(document).absolutePath());
    if (result.exitCode != 0)
        throw OfficeError(QStringLiteral("LibreOffice kunne ikke skrive ut %1.\r%2").arg(document, said(result.output)));
}

} // namespace zv::office

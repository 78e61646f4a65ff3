/*
 * Keeps the run's trace. TTraceList stamps each message with date and time and writes its lines
 * through QSaveFile, so a failed write leaves any earlier file in place. MainTrace hands a line to
 * whichever sink SetMainTraceSink installed last. TraceFailure sends a failure both to qWarning
 * and through MainTrace.
 */
#include "uTraceList.h"

#include <QFile>
#include <QSaveFile>

#include <utility>

namespace {

TTraceSink* g_sink = nullptr;

} // namespace

void TTraceList::Add(const QString& msg, const QDateTime& when)
{
    // When the list already holds 100 lines, it is emptied first, so the 101st line stands alone
    // in it.
    if (lines_.size() >= kTraceLines)
        lines_.clear();
    lines_.append(when.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) + QLatin1Char(' ') + msg);
}

bool TTraceList::SaveToFile(const QString& path) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    for (const QString& line : lines_)
        file.write(line.toUtf8() + '\n');
    // What the program did is for this user (and support) alone.
    return file.commit() && QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TTraceSink* SetMainTraceSink(TTraceSink* sink)
{
    return std::exchange(g_sink, sink);
}

void MainTrace(const QString& msg)
{
    if (g_sink)
        g_sink->Trace(msg);
}

void TraceFailure(const QString& where, const QString& what)
{
    const QString line = where + QStringLiteral(": ") + what;
    qWarning("%s", qPrintable(line));
    MainTrace(line);
}

void TraceFailure(const QString& where, const std::exception& error)
{
    TraceFailure(where, QString::fromUtf8(error.what()));
}

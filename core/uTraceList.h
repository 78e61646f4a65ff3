// The trace list of the run: the last lines the program wrote about what it
// did (windows opened, tables opened, access refused), kept by the main
// window, shown in the trace window and written to "TraceLst.log" (mode
// 0600) in the user's private temporary folder when the main window goes.
//
// Every part of the program writes through MainTrace(). No caller passes a
// password or other secret into a trace line.
#pragma once

#include <QDateTime>
#include <QStringList>

#include <exception>

// At most kTraceLines lines: the line after a full list empties it first, so
// the list and its log never hold more.
class TTraceList {
public:
    static constexpr int kTraceLines = 100;

    // Appends date, time and the message ("dd.mm.yyyy hh:mm:ss msg").
    void Add(const QString& msg, const QDateTime& when);
    const QStringList& Lines() const { return lines_; }
    bool IsEmpty() const { return lines_.isEmpty(); }
    // Replaces the file with the lines, one a line, readable by this user
    // only; false when it cannot be written.
    bool SaveToFile(const QString& path) const;

private:
    QStringList lines_;
};

// Where MainTrace() writes: the main window while it exists.
class TTraceSink {
public:
    virtual void Trace(const QString& msg) = 0;

protected:
    ~TTraceSink() = default;
};

// Installs the sink (nullptr: none); returns the one it replaces.
TTraceSink* SetMainTraceSink(TTraceSink* sink);
// One trace line through the main window; nothing when there is none.
void MainTrace(const QString& msg);

// A failure the program steps over without stopping the user ("where: what"):
// a trace line, and a warning on the program's error output, so that no
// error vanishes without a word.
void TraceFailure(const QString& where, const QString& what);
void TraceFailure(const QString& where, const std::exception& error);

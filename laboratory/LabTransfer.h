// The transfer of answered series ("Overføring av besvarte"): the batch run
// that finishes the laboratory's series. A run
//   1. (unless the last run's letters are to be written again) removes the
//      samples of the series transferred last time from the samples in work,
//      once their copies in the year's table are read back, and takes the
//      series with a temporary answer back under work;
//   2. looks at every series in work and picks the answered, approved ones;
//   3. transfers each of them: copies its samples to the year's table, writes
//      its invoice line, files its reply letter as an outgoing archive card
//      with the letter's PDF, and only then marks it transferred; a paper
//      copy is printed afterwards, separately;
//   4. writes temporary letters for the series marked for one.
// A series is transferred whole or not at all: its row is locked and its
// letter's folder tried before anything is written, and when a step fails
// what the steps before it wrote (sample copies, invoice line, archive card
// and its PDF) is taken back. The log says why, the series keeps its status
// and its samples, and the run goes on with the next series; a later run
// takes it up again and writes each row once. The end of the run says how
// many series were not transferred.
#pragma once

#include "zvdmOverforing.h"

#include <QStringList>

#include <functional>

// What the first look at a series in work finds.
enum class TFirstLook {
    Nothing,          // not answered, or not approved and not marked for a temporary answer
    Confirmable,      // answered, still under work: only reported
    WrittenEarlier,   // "S": its letter went earlier; moved without a letter
    Transfer,         // approved and answered: transferred with its letter
    Temporary,        // marked for a temporary answer
};
// `status` the first character of BESVART; `answered` every analysis answered.
TFirstLook FirstLook(const QString& status, bool answered);
// The statuses of a series still under work.
bool SeriesUnderWork(const QString& status);

// What the run's end says of the series it could not transfer:
// "1 serie ble ikke overført." / "3 serier ble ikke overført.".
QString NotTransferredText(int failed);

class TWriteUndo;

class TLabTransfer {
public:
    explicit TLabTransfer(TdmOverforing& dm);

    // What the dialog shows while the run goes.
    std::function<void(const QString&)> ShowStep;         // "Status:"
    std::function<void(const QString&)> ShowSeries;       // the series at work
    std::function<void(int position, int count)> ShowSeriesProgress;
    std::function<void(int position, int count)> ShowStepProgress;
    // The reply letter of a series as a PDF for the archive; empty when it
    // could not be made (the reason shown to the user already).
    std::function<QByteArray(const TTransferSeries&)> MakeLetterPdf;
    // The paper copy of a letter, through the print dialog.
    std::function<void(const TTransferSeries&)> PrintLetter;

    // "Ta med svar som ble skrevet sist på nytt".
    bool WriteLastAgain = false;
    QString UserCode;

    // The run; the lines go to Log. Throws only when the series in work
    // cannot be read at all.
    void Run();

    QStringList Log;
    int Transferred = 0;
    int Failed = 0;

private:
    void ClearLastRun();
    void TransferSeries(const TTransferSeries& series, bool withLetter);
    void TemporaryLetter(const TTransferSeries& series);
    QByteArray LetterPdf(const TTransferSeries& series);
    void Fail(const TTransferSeries& series, const QString& why);
    void FailAndTakeBack(const TTransferSeries& series, const QString& why, TWriteUndo& undo);
    void Step(const QString& text);
    void Progress(int position);

    TdmOverforing& dm_;
    std::vector<TTransferSeries> series_;
};

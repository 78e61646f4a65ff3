#include "LabTransfer.h"

#include "zvdmLabInvoiceLines.h"

#include "core/WriteUndo.h"
#include "core/uGlobals.h"

#include "sys/Clock.h"

#include <set>

namespace {

constexpr int kSteps = 5;

QString Quoted(const char* text)
{
    return QLatin1Char('"') + QString::fromUtf8(text) + QLatin1Char('"');
}

// The series' row in NMKJR held for the time of its transfer.
class TSeriesLock {
public:
    TSeriesLock(TdmOverforing& dm, const QString& pkSerie) : dm_(dm), recno_(dm.LockSeries(pkSerie)) {}
    ~TSeriesLock() { dm_.UnlockSeries(recno_); }
    TSeriesLock(const TSeriesLock&) = delete;
    TSeriesLock& operator=(const TSeriesLock&) = delete;

private:
    TdmOverforing& dm_;
    uint32_t recno_;
};

} // namespace

QString NotTransferredText(int failed)
{
    return QString::number(failed) + (failed == 1 ? QStringLiteral(" serie") : QStringLiteral(" serier"))
           + QStringLiteral(" ble ikke overført.");
}

bool SeriesUnderWork(const QString& status)
{
    static const QStringList kUnderWork = {QStringLiteral(" "), QStringLiteral("M"), QStringLiteral("N"),
                                           QStringLiteral("U"), QStringLiteral("m")};
    return kUnderWork.contains(status.isEmpty() ? QStringLiteral(" ") : status.left(1));
}

TFirstLook FirstLook(const QString& status, bool answered)
{
    const QString s = status.isEmpty() ? QStringLiteral(" ") : status.left(1);
    if (answered && SeriesUnderWork(s)) return TFirstLook::Confirmable;
    if (answered) return s == QLatin1String("S") ? TFirstLook::WrittenEarlier : TFirstLook::Transfer;
    if (s == QLatin1String("M") || s == QLatin1String("m")) return TFirstLook::Temporary;
    return TFirstLook::Nothing;
}

TLabTransfer::TLabTransfer(TdmOverforing& dm) : dm_(dm) {}

void TLabTransfer::Step(const QString& text)
{
    if (ShowStep) ShowStep(text);
}

void TLabTransfer::Progress(int position)
{
    if (ShowStepProgress) ShowStepProgress(position, kSteps);
}

void TLabTransfer::Fail(const TTransferSeries& series, const QString& why)
{
    ++Failed;
    Log << series.Label() + QStringLiteral(" Ikke overført: ") + why;
}

void TLabTransfer::Run()
{
    // A year's table that cannot take the samples stops the run before it
    // writes anything, with one message, not one per table check.
    if (const QString refusal = dm_.YearTablesRefusal(dm_.SeriesInWork()); !refusal.isEmpty())
        throw TZvError(refusal);
    if (!WriteLastAgain) ClearLastRun();
    series_ = dm_.SeriesInWork();
    const int count = int(series_.size());
    if (ShowSeriesProgress) ShowSeriesProgress(0, count);
    Step(QStringLiteral("Gjennomgår prøvefiler, finner labnummer for sending"));

    // The first look: which series go, which are only reported. A series is
    // marked transferred on file only when all of it went.
    std::set<QString> toTransfer;
    int underWork = 0;
    for (int i = 0; i < count; ++i) {
        const TTransferSeries& s = series_[size_t(i)];
        const QString status = s.Status();
        if (SeriesUnderWork(status)) ++underWork;
        switch (FirstLook(status, dm_.SeriesAnswered(s))) {
        case TFirstLook::Confirmable:
            Log << s.Label() + QStringLiteral(" Alle analysene er besvart. Kan bekreftes");
            break;
        case TFirstLook::WrittenEarlier:
            Log << s.Label() + QStringLiteral(" Svarbrev skrevet tidligere. Overføres til NMK20") + s.Paar;
            break;
        case TFirstLook::Transfer:
            Log << s.Label() + QLatin1Char(' ') + QString::number(s.AntSvar) + QStringLiteral(" svarbrev. Overføres til ")
                       + Quoted("Besvarte hittil i år");
            toTransfer.insert(s.PkSerie);
            break;
        case TFirstLook::Temporary: Log << s.Label() + QStringLiteral(" Midlertidig svar"); break;
        case TFirstLook::Nothing: break;
        }
        if (ShowSeriesProgress) ShowSeriesProgress(i + 1, count);
    }
    Log << QStringLiteral("Antall labnummer fremdeles under arbeid: ") + QString::number(underWork);

    Step(QStringLiteral("Skriver svarbrev:"));
    if (ShowSeriesProgress) ShowSeriesProgress(0, count);
    for (int i = 0; i < count; ++i) {
        const TTransferSeries& s = series_[size_t(i)];
        Step(QStringLiteral("Jobber..."));
        Progress(0);
        QString status = dm_.CurrentSeriesStatus(s.PkSerie);
        if (toTransfer.count(s.PkSerie)) status = QStringLiteral("J");
        if (status == QLatin1String("J") || status == QLatin1String("S"))
            TransferSeries(s, status == QLatin1String("J") && s.AntSvar > 0);
        else if (status == QLatin1String("M") || status == QLatin1String("m"))
            TemporaryLetter(s);
        Progress(kSteps);
        if (ShowSeriesProgress) ShowSeriesProgress(i + 1, count);
    }
    Step(QStringLiteral("Lagrer ny status:"));
    if (Failed > 0) {
        if (ShowSeries) ShowSeries(NotTransferredText(Failed));
        Step(QStringLiteral("Oppgavene er ikke fullført"));
        Log << QString() << NotTransferredText(Failed) + QStringLiteral(" Se årsaken over.");
        return;
    }
    if (ShowSeries) ShowSeries(QStringLiteral("Ferdig"));
    Step(QStringLiteral("Oppgavene er fullført"));
}

void TLabTransfer::FailAndTakeBack(const TTransferSeries& series, const QString& why, TWriteUndo& undo)
{
    const QStringList left = undo.Undo();
    Fail(series, left.isEmpty() ? why
                                : why + QStringLiteral(" Dette kunne ikke tas tilbake: ") + left.join(QStringLiteral("; ")));
}

QByteArray TLabTransfer::LetterPdf(const TTransferSeries& series)
{
    const QByteArray pdf = MakeLetterPdf ? MakeLetterPdf(series) : QByteArray();
    if (pdf.isEmpty()) Fail(series, QStringLiteral("svarbrevet kunne ikke lages som PDF til arkivet."));
    return pdf;
}

// The letter is made first, and what can be known to fail is looked at
// before anything is written: the series' row is locked and the letter's
// folder takes a file. Then the copies, the invoice line, the filed letter
// and the status are written, each noted, and when one of them fails the
// ones before are taken back: the series is left as it was, and a later
// run writes each row once.
void TLabTransfer::TransferSeries(const TTransferSeries& series, bool withLetter)
{
    QByteArray pdf;
    if (withLetter) {
        if (ShowSeries) ShowSeries(QStringLiteral("Skriver jnr. ") + series.Jrnlnr);
        Step(QStringLiteral("Skriver svarbrev:"));
        pdf = LetterPdf(series);
        if (pdf.isEmpty()) return;
    }
    Progress(1);
    TWriteUndo undo;
    QString done;
    try {
        const TSeriesLock lock(dm_, series.PkSerie);
        if (withLetter) dm_.CheckLetterFolder();
        Step(QStringLiteral("Overfører til NMK20") + series.Paar + QLatin1Char(':'));
        const int samples = dm_.CopySamplesToYear(series, &undo);
        Progress(2);
        if (SeriesInvoiced(series.Faktura)) {
            Step(QStringLiteral("Overfører til NMK85"));
            const QDate today = zv::sys::Clock::current().today();
            dm_.InvoiceLines->WriteSeriesLine({SeriesInvoiceRecipient(series.FaktAddr, series.AdrFakt, series.Kunde,
                                                                      series.Rekv),
                                               series.Rekv, series.Faktura, series.Paar, series.Jrnlnr,
                                               series.SvarDato, today},
                                              &undo);
        }
        Progress(3);
        QString filed;
        if (withLetter) {
            const TFiledLetter card = dm_.FileReplyLetter(series, pdf, false, UserCode, &undo);
            filed = QStringLiteral(", svarbrev arkivert som ") + card.Aar + QLatin1Char('/') + card.Jrnlnr;
        }
        Progress(4);
        dm_.SetSeriesStatus(series.PkSerie, QStringLiteral("O"), &undo);
        done = series.Label() + QStringLiteral(" Overført ") + QString::number(samples)
               + QStringLiteral(" prøve(r) til NMK20") + series.Paar + filed;
    } catch (const std::exception& e) {
        FailAndTakeBack(series, QString::fromUtf8(e.what()), undo);
        return;
    }
    undo.Forget();
    ++Transferred;
    Log << done;
    if (withLetter && PrintLetter) PrintLetter(series);
}

void TLabTransfer::TemporaryLetter(const TTransferSeries& series)
{
    if (ShowSeries) ShowSeries(QStringLiteral("Midlertidig svar, jnr. ") + series.Jrnlnr);
    Step(QStringLiteral("Skriver midlertidig svar:"));
    const QByteArray pdf = LetterPdf(series);
    if (pdf.isEmpty()) return;
    TWriteUndo undo;
    try {
        const TSeriesLock lock(dm_, series.PkSerie);
        dm_.CheckLetterFolder();
        const TFiledLetter card = dm_.FileReplyLetter(series, pdf, true, UserCode, &undo);
        dm_.SetSeriesStatus(series.PkSerie, QStringLiteral("m"), &undo);
        Log << series.Label() + QStringLiteral(" Midlertidig svar arkivert som ") + card.Aar + QLatin1Char('/') + card.Jrnlnr;
    } catch (const std::exception& e) {
        FailAndTakeBack(series, QString::fromUtf8(e.what()), undo);
        return;
    }
    undo.Forget();
    // The online clients' register is not touched by the transfer.
    Step(QStringLiteral("Overfører til NMK57:"));
    if (PrintLetter) PrintLetter(series);
}

// The series transferred last time leave the samples in work, each only
// after its samples' copies in the year's table were written again and read
// back; a temporary answer goes back under work.
void TLabTransfer::ClearLastRun()
{
    const std::vector<TTransferSeries> rows = dm_.SeriesInWork();
    if (ShowSeries) ShowSeries(QStringLiteral("Oppdaterer ") + Quoted("prøver under arbeid") + QStringLiteral("..."));
    int position = 0;
    for (const TTransferSeries& s : rows) {
        const QString status = s.Status();
        try {
            if (status == QLatin1String("F") || status == QLatin1String("O")) {
                dm_.CopySamplesToYear(s);
                dm_.SetSeriesStatus(s.PkSerie, QStringLiteral("F"));
                dm_.RemoveSamplesFromWork(s);
                Log << s.Label() + QStringLiteral(" Overført sist. Fjernes fra prøver under arbeid.");
            } else if (status == QLatin1String("m")) {
                dm_.SetSeriesStatus(s.PkSerie, QStringLiteral("U"));
            }
        } catch (const std::exception& e) {
            Fail(s, QString::fromUtf8(e.what()));
        }
        if (ShowStepProgress) ShowStepProgress(++position, int(rows.size()));
    }
}

// The status of a laboratory series (NMKJR.BESVART) and how the series
// window's "Stat&us" moves it. A new series is under work ("U"); the user
// marks it answered ("B") when every analysis has its answer, or asks for a
// temporary answer ("M") while some are missing, and can take either back to
// "U". The other statuses belong to the transfer of answered series, which
// sends the letters and moves the samples to the year's tables; the series
// window leaves them alone.
//
// Every move the window makes ends in the approval dialog: the case officers
// who read the series sign it, and only their OK changes the record.
#pragma once

#include "core/uGlobals.h"

#include <QDate>
#include <QString>

#include <array>
#include <span>

namespace SeriesStatus {
inline constexpr const char* Working = "U";          // "Under arbeid"
inline constexpr const char* Answered = "B";         // "Besvart"
inline constexpr const char* Finished = "F";         // "Ferdig overført"
inline constexpr const char* TransferredLast = "O";  // "Overført sist"
inline constexpr const char* TemporarySent = "m";    // "Midlertidig svar sendt"
inline constexpr const char* Temporary = "M";        // "Midlertidig svar"
inline constexpr const char* Written = "S";          // "Skrevet svar"
} // namespace SeriesStatus

// The status texts the series window shows (table SeriesStatusTexts); a code
// without a row shows an empty text.
std::span<const TCodePair> SeriesStatusTexts();
QString SeriesStatusText(const QString& status);

// The samples of a series with status "F" have been moved to the year's
// sample table NMK20<PAAR>; all others are still in NMK21.
bool SeriesSamplesInYearTable(const QString& status);
// The sample table of a series: "NMK20" + PAAR + ".DBF" or "NMK21.DBF".
QString SeriesSampleTable(const QString& status, const QString& paar);

// What "Stat&us" does on a series of a status.
struct TStatusChange {
    bool Enabled = false;     // the action is offered
    QString Question;         // asked first (Yes/No, "Status-sjekk"); empty: none
    QString Target;           // the status the approval gives (after Yes, or at once)
};
// `allAnswered`: every analysis of the series' samples has its answer
// (SeriesAnswered); it matters only for a series under work.
TStatusChange StatusChangeFor(const QString& status, bool allAnswered);

// The caption of the status questions.
inline constexpr const char* kStatusQuestionCaption = "Status-sjekk";

// The series fields an approved status change writes.
struct TSeriesApproval {
    QString Besvart;
    std::array<QString, 3> Saksbeh;   // SAKSBEH, SAKSBEH1, SAKSBEH2 (blank codes stay blank)
    QDate SvarDato;                   // invalid: cleared
};
// A change to `target`, signed by `officers`, approved on `today`: the answer
// date is today for every status but "U", which clears it.
TSeriesApproval ApproveStatus(const QString& target, const std::array<QString, 3>& officers, const QDate& today);

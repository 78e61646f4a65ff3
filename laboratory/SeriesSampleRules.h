// The rules of the samples of a laboratory series (NMK21, and NMK20<yy>
// once the series is transferred), without tables or windows.
//
// A sample is numbered within its series (PRVNR, "  1", "  2", ...); a
// sample may have several rows, one per analysis set-up (PARNR "0" for its
// first row, then "1", "2", ...). Each row holds up to fifteen analysis codes
// in AN11..AN25, used from AN11 on without gaps, each with its answer in the
// SV field of the same number.
#pragma once

#include "SeriesCompleteness.h"

#include "db/TableText.h"

#include <QString>
#include <QStringList>

#include <array>

// The sample number after `lastPrvnr` (as stored; blank or unreadable counts
// as 0), right-aligned in three characters.
QString NextSampleNumber(const QString& lastPrvnr);
// PRONR: the one byte that stands for the sample number, the number + 47
// ("0" for sample 1, ":" for sample 11, byte 128 for sample 81), given as the
// text that the table's code page `cp` stores as that byte: the byte is the
// code, whatever character the code page shows for it. Empty for a number
// the byte cannot hold (below 1 or above kMaxSeriesSamples).
QString SampleCharacter(const QString& prvnr, zv::db::CodePage cp);
// The highest sample number a series can hold: PRONR's byte is the number
// + 47 and ends at 255.
inline constexpr int kMaxSeriesSamples = 255 - 47;
// The refusal of samples past the last number a series can hold.
QString SeriesFullText(int lastNumber, int wanted);
// The sample's number in the sample list: "3 (1)" for the second set-up row
// of sample 3, the number as stored for a first row.
QString SampleNumberText(const QString& prvnr, const QString& parnr);
// The caption of the sample record window's sample: "26/41-  3 (oppsett 0)".
QString SampleInfoText(const QString& paar, const QString& jrnlnr, const QString& prvnr, const QString& parnr);

// The keys of the set-up records (code table kind "G") that may hold the
// analyses of set-up `setup` for material `material`, in the order they are
// tried: the material's own, its group's (first two characters and two
// blanks), every material's (four blanks).
QStringList SetupRecordKeys(const QString& material, const QString& setup);

// What adding analysis codes to a row did: the codes that found no free
// field (a row holds fifteen) are named, and so are the codes the row had
// already (never added twice); the others stored.
struct TAddedAnalyses {
    TSampleAnswers Row;
    QStringList Refused;
    QStringList Present;
    bool Changed = false;
};
// Adds `codes` (analysis codes, each stored in four characters) into the
// first free analysis fields, in order.
TAddedAnalyses AddAnalysisCodes(const TSampleAnswers& row, const QStringList& codes);
// The analysis of field slot `slot` taken out, the later ones moved up with
// their answers, so the fields stay without gaps.
TSampleAnswers RemoveAnalysis(const TSampleAnswers& row, int slot);
// The analysis of `slot` and its answer swapped with those of the slot
// `delta` (+1 or -1) away; the row unchanged when there is no such analysis.
TSampleAnswers MoveAnalysis(const TSampleAnswers& row, int slot, int delta);
// The number of analyses of the row (the slots in use from AN11 on).
int AnalysisCount(const TSampleAnswers& row);
// The answer fields ("SV12") that hold an answer while their analysis code
// is blank: an answer belongs to its analysis and is not stored without it.
QStringList AnswersWithoutAnalysis(const TSampleAnswers& row);

// The time a sample was taken, as typed into "hh:mm": the stored "hh:mm"
// (one-digit hours and minutes padded with a zero), empty for nothing
// typed; the message that refuses an hour of 24 or more or a minute of 60 or
// more, or a text that is no time, is put in `refusal`.
QString SampleTime(const QString& typed, QString* refusal);

// The approval statuses of a business (NMK12) and the copy of the newest one
// the addressee carries (NMKADR STATUS, STATUSDATO, GODKJTIL).
//
// The addressee mirrors the newest status record of the business itself;
// sub-units keep their own statuses, which never reach the addressee. After a
// delete the newest remaining record is mirrored, and only when none remains
// is the addressee's status cleared.
#pragma once

#include "core/uGlobals.h"

#include <QDate>
#include <QString>

#include <optional>
#include <span>
#include <vector>

// M "Meldt", G "Godkjent", O "Opphørt", S "Stengt", P "Plangodkjent",
// N "Nektet godkjent", F "Foreløpig registrering", in the order offered.
std::span<const TCodePair> AdrStatusPairs();
QString AdrStatusCodeText(const QString& code);

struct TStatusRecord {
    QDate dato;
    QString status;
    QDate godkjTil;
    QString uehid;   // empty: the business itself
};

// The record the addressee mirrors among the addressee's records in stored
// order (by date, equal dates in the order written): the last one of the
// business itself; nothing when there is none.
std::optional<TStatusRecord> MirroredStatus(const std::vector<TStatusRecord>& records);

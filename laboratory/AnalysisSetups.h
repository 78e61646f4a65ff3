// How an analysis set-up (code table kind "G") is found for a trade: a
// set-up's key is a 4-character trade part followed by the set-up code,
// where the trade part is a full trade code, a 2-character trade group
// followed by two blanks, or four blanks for a set-up of every trade. The
// most particular set-up that exists is the one used.
#pragma once

#include <QString>
#include <QStringList>

// The trade parts to try for `tradeCode`, most particular first: the code
// cut or padded to 4, its first two characters and two blanks, four blanks.
QStringList SetupTradeParts(const QString& tradeCode);

// The code-table key (T+KODE) of the set-up `setupCode` for `tradePart`.
QString SetupKey(const QString& tradePart, const QString& setupCode);

// What the user is told when the set-up `setupCode` names analysis codes
// that the analysis register no longer has (`missing`, as the set-up keeps
// them): those codes are left out of what the set-up adds. Empty when none
// is missing.
QString MissingSetupAnalysesText(const QString& setupCode, const QStringList& missing);

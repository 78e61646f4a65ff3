// The check of a laboratory result against the limit values of NMK66. A
// limit row holds, for a material, an analysis and the date it is valid
// from, the lower and upper acceptable values and the lower and upper normal
// values, a norm text and a guide-value text.
//
// Which rows apply: those of the sample's material code and analysis code;
// when there are none, those of the material code cut to 4, then to 2
// characters, then those for every material (a blank material code). The
// first of these keys that has rows decides. Of its rows the newest one
// valid on the sample date applies (the newest of all when there is no
// date). When no row of that key is valid on the sample date the result gets
// no mark and no norm.
//
// The mark: "*" when the value lies outside the acceptable values, else "!"
// when it lies outside the normal values, else " ". A bound left blank is no
// bound at all.
#pragma once

#include <QChar>
#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

struct TLimitRow {
    QDate ValidFrom;                       // DATO
    QString Norm;                          // NORMER
    QString GuideValue;                    // VEILNORM
    std::optional<double> LowAcceptable;   // LAKSEPT
    std::optional<double> LowNormal;       // LNORMAL
    std::optional<double> HighNormal;      // HNORMAL
    std::optional<double> HighAcceptable;  // HAKSEPT
};

struct TLimitCheck {
    QChar Mark = QLatin1Char(' ');
    QString Norm;   // the norm text of the row used; empty when none applied
};

// The keys sought in NMK66 (material padded to 6, analysis padded to 4), in
// the order they are tried.
QStringList LimitKeys(const QString& materialCode, const QString& analysisCode);

// The rows of one key, newest first.
using TLimitRowsOf = std::function<std::vector<TLimitRow>(const QString& key)>;

// The mark and norm of `value` for a sample of `materialCode` taken on
// `sampleDate` (invalid: no date), analysed for `analysisCode`.
TLimitCheck CheckLimitRows(const QString& materialCode, const QString& analysisCode, const QDate& sampleDate,
                           double value, const TLimitRowsOf& rowsOf);

// The mark of a value against one row.
QChar LimitMark(const TLimitRow& row, double value);
// The norm text of a row: the norm, followed by " (veil." + the guide value
// + ")" when there is one.
QString LimitNormText(const TLimitRow& row);

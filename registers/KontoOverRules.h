// The rules of the account overview (NMKKONOVER) without the window: the
// years offered, the filter of the view, amounts as the table stores them
// (text with two decimals and a decimal comma), the totals in exact
// decimals, and the key of a new entry.
#pragma once

#include "core/Money.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

// The account box's item for every account of the year. It only chooses
// the view: no entry is ever stored under it.
QString AllAccountsItem();

// The year box: the current year minus 3 up to plus 2, ascending; the
// current year is the fourth item.
QStringList KontoOverYears(const QDate& today);
constexpr int kKontoOverCurrentYearIndex = 3;

// The filter of the view: the entries of the year (its last two digits)
// and of the account, or of every account. The values are quoted so that
// they cannot end their literal.
QString KontoOverFilter(const QString& year, const QString& account);

// An amount as stored: empty for an empty entry, else the amount with two
// decimals and a decimal comma ("1500" -> "1500,00", "12.5" -> "12,50").
// Nothing for text that is no amount.
std::optional<QString> KontoAmountText(const QString& typed);

// The totals of the view.
struct TKontoTotals {
    zv::Money In;
    zv::Money Out;
    // Stored amounts no reading could make sense of (left out of the sums).
    int Unreadable = 0;

    void Add(const QString& in, const QString& out);
    zv::Money Difference() const { return In - Out; }
};
// An amount of the totals as the window shows it ("1500,00").
QString KontoTotalText(const zv::Money& amount);

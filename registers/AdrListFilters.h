// The filters the main window's addressee actions put on the addressee list,
// by the Tag of the action, and the trade filter.
//
//   Tag  rows shown
//    0   all
//    1   no inspection category (positions 1-3 of KATEGORIER all say no)
//    2   some inspection category
//    5   laboratory customers (position 4 says yes)
//    6   position 5 of KATEGORIER says yes
//    8   inspection sites (INSPSTED "H")
//    9   water works (REKV = VANNVERK)
//   10   the trade filter: a trade the user picks, on the addressee or on one
//        of its sub-units
//
// The category filters read a flag as yes for "1" and for "J" (see
// AdrCategories.h). The trade filter's expression is a marker the addressee
// list recognises and answers with its own record test (TradeFilterMatches):
// it names no typed text, and the list never lets the engine answer it from
// an index.
#pragma once

#include <QString>

#include <functional>
#include <optional>

inline constexpr int kAdrTradeFilterTag = 10;

// The marker expression of the trade filter.
QString TradeFilterExpression();

// The filter of an action's Tag; "" for a Tag without one.
QString AdrBrowseFilter(int tag);

// The sub-unit key (NMKUEH tag VIRID+BRANSJE) that finds a sub-unit of the
// addressee `virid` with the trade: a partial key for a two-character trade,
// the whole key for a four-character one, nothing for other lengths.
std::optional<QString> SubunitTradeKey(const QString& virid, const QString& trade);

// The trade filter on one addressee: a two-character trade matches every
// BRANSJE that begins with it, a longer one only that trade; otherwise the
// addressee matches when `hasSubunit` finds a sub-unit for SubunitTradeKey.
bool TradeFilterMatches(const QString& trade, const QString& bransje, const QString& virid,
                        const std::function<bool(const QString& key)>& hasSubunit);

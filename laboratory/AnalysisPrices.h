// The price update of the analyses: every priced analysis (a price above 0
// in whole kroner, PLSU 26-29 of its code record) is raised by a whole
// percentage, the raise rounded to whole kroner with halves to the even
// kroner (9 kr + 5 % stays 9, 10 kr + 5 % stays 10, 30 kr + 5 % is 32).
#pragma once

#include <QString>

#include <optional>

// The percentage typed ("5", " 12 "); nothing when it is not a whole number.
std::optional<int> PricePercentage(const QString& typed);
// The price after the raise; nothing when it would not fit the four places
// of the price (above 9999).
std::optional<int> RaisedPrice(int price, int percent);

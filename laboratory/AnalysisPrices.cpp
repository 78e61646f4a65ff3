/*
 * Reads a typed percentage and raises a whole-krone price by it, keeping the result between 0 and
 * 9999.
 */
#include "AnalysisPrices.h"

#include <cstdlib>

namespace {

constexpr int kHighestPrice = 9999;

} // namespace

std::optional<int> PricePercentage(const QString& typed)
{
    bool ok = false;
    const int percent = typed.trimmed().toInt(&ok);
    return ok ? std::optional<int>(percent) : std::nullopt;
}

std::optional<int> RaisedPrice(int price, int percent)
{
    // The raise is price × percent / 100, counted in hundredths of a krone.
    const long long hundredths = static_cast<long long>(price) * percent;
    long long kroner = hundredths / 100;
    const long long rest = std::llabs(hundredths % 100);
    // Halves round to even. At 10%, 125 gives 1250 hundredths: 12 with a rest of 50, kept as 12,
    // giving 137. For 135 the whole part is 13, which is odd, so it becomes 14, giving 149.
    if (rest > 50 || (rest == 50 && kroner % 2 != 0))
        kroner += hundredths < 0 ? -1 : 1;
    const long long raised = price + kroner;
    if (raised > kHighestPrice || raised < 0)
        return std::nullopt;
    return int(raised);
}

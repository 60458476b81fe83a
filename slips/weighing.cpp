#include "slips/weighing.h"

#include "core/numbers.h"

#include <cstdlib>

namespace tolvane {

double BagsWeight(double bags, double weightPerBag) {
    const auto b = Thousandths(bags);
    const auto w = Thousandths(weightPerBag);
    if (!b || !w) return bags * weightPerBag;
    // Millionths, rounded to thousandths; 128 bits hold any product of two such counts.
    const __int128 millionths = __int128(*b) * *w;
    const __int128 magnitude = (millionths < 0 ? -millionths : millionths) + 500;
    const __int128 thousandths = magnitude / 1000;
    return double(millionths < 0 ? -thousandths : thousandths) / 1000.0;
}

std::optional<double> NetWeight(double gross, double tare, double bagsWeight) {
    if (IsPending(gross, tare)) return std::nullopt;
    const auto g = Thousandths(gross);
    const auto t = Thousandths(tare);
    const auto bw = Thousandths(bagsWeight);
    if (!g || !t || !bw) return (gross - tare) - bagsWeight;
    return double(*g - *t - *bw) / 1000.0;
}

}  // namespace tolvane

#pragma once

#include <optional>

namespace tolvane {

// A slip is pending, waiting for its second weighing, while its gross or its tare is 0.
inline bool IsPending(double gross, double tare) {
    return gross == 0 || tare == 0;
}

// The bags weight of a slip: bags times weight per bag, computed in thousandths and rounded to
// them, halves away from zero (2.5 bags of 0.125 give 0.313). Values with more decimals than a
// box may keep are multiplied as they are, for the range check at Save to name.
double BagsWeight(double bags, double weightPerBag);

// The net weight of a slip, gross less tare less bags weight, computed in thousandths. None while
// the slip is pending (its gross or tare is still 0): it has no net weight yet.
std::optional<double> NetWeight(double gross, double tare, double bagsWeight);

}  // namespace tolvane

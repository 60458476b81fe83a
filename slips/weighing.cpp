/*
 * Computes a slip's bags and net weights in whole thousandths, reads a weight out of an indicator
 * frame, and tracks one slip window's weighing state. Weighing moves from Empty through New
 * (begun), or from Shown through Picked (picked), and saved or cleared return it to Shown or
 * Empty. The window reports operator actions through the void methods and asks the const ones
 * which weight a reading, save or pick-up touches. The chosen kind outlives cleared(), while the
 * stored weights, stored kind, proposed number and typed flag are reset.
 */
#include "slips/weighing.h"

#include "core/numbers.h"

#include <cstdlib>

namespace tolvane {

double BagsWeight(double bags, double weightPerBag) {
    const auto b = Thousandths(bags);
    const auto w = Thousandths(weightPerBag);
    // When either value has no thousandths form, the plain double product is returned unrounded.
    if (!b || !w) return bags * weightPerBag;
    // Millionths, rounded to thousandths; 128 bits hold any product of two such counts.
    const __int128 millionths = __int128(*b) * *w;
    // Adding 500 before the division rounds halves away from zero, for example 1.5 bags of 0.001
    // give 1500 millionths, then 2000, then 2, which is 0.002.
    const __int128 magnitude = (millionths < 0 ? -millionths : millionths) + 500;
    const __int128 thousandths = magnitude / 1000;
    return double(millionths < 0 ? -thousandths : thousandths) / 1000.0;
}

std::optional<double> NetWeight(double gross, double tare, double bagsWeight) {
    if (IsPending(gross, tare)) return std::nullopt;
    const auto g = Thousandths(gross);
    const auto t = Thousandths(tare);
    const auto bw = Thousandths(bagsWeight);
    // When any weight has no thousandths form, the result is plain double arithmetic.
    if (!g || !t || !bw) return (gross - tare) - bagsWeight;
    // Subtracting integers keeps exact thousandths, for example 1800.5, 700.25 and 0.313 give
    // 1800500 - 700250 - 313 = 1099937, which is 1099.937.
    return double(*g - *t - *bw) / 1000.0;
}

std::optional<QString> WeightInFrame(const QString& frame) {
    const QString six = frame.left(6);
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        while (i < six.size() && six.at(i) == QLatin1Char(' ')) ++i;
    };
    skipBlanks();
    // At most one sign is accepted, and blanks may stand on both sides of it.
    if (i < six.size() && (six.at(i) == QLatin1Char('+') || six.at(i) == QLatin1Char('-'))) {
        ++i;
        skipBlanks();
    }
    bool digit = false, point = false;
    for (; i < six.size(); ++i) {
        const QChar c = six.at(i);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digit = true;
        else if (c == QLatin1Char('.') && !point)
            point = true;
        else
            return std::nullopt;
    }
    // A frame of only blanks, a sign or a point, such as "  -  ", carries no weight.
    if (!digit) return std::nullopt;
    // The six characters are returned untrimmed, with any blanks and sign, so "  +12.5kg" yields "
    // +12.".
    return six;
}

double StoredNetWeight(double gross, double tare, double bagsWeight, double storedNet) {
    if (!IsPending(gross, tare)) return storedNet;
    // Computed as those versions did: in double precision, or later in thousandths.
    const auto g = Thousandths(gross);
    const auto t = Thousandths(tare);
    const auto bw = Thousandths(bagsWeight);
    // A pending net equal to the one its weights give, in either arithmetic, reads as 0, for
    // example gross 1800, tare 0 and bags 2 with a stored net of 1798; a stored net of 500 is
    // returned as it is.
    const bool fromWeights = storedNet == (gross - tare) - bagsWeight ||
                             (g && t && bw && storedNet == double(*g - *t - *bw) / 1000.0);
    return fromWeights ? 0 : storedNet;
}

QString KindText(WeightKind kind) {
    return kind == WeightKind::Gross ? QStringLiteral("Gross") : QStringLiteral("Tare");
}

std::optional<WeightKind> KindNamed(const QString& text) {
    // Matching is exact and case-sensitive, so "gross" names no kind.
    if (text == QLatin1String("Gross")) return WeightKind::Gross;
    if (text == QLatin1String("Tare")) return WeightKind::Tare;
    return std::nullopt;
}

// The chosen kind, weighed kind and source survive clearing.
void Weighing::cleared() {
    state_ = State::Empty;
    storedKind_.clear();
    proposed_.reset();
    typed_ = false;
    storedGross_ = storedTare_ = storedSlipNo_ = 0;
}

void Weighing::begun(std::optional<qint64> proposedSlipNo) {
    // Clearing first drops any typed flag and stored slip, so proposed_ is set only after it.
    cleared();
    state_ = State::New;
    weighed_ = chosen_;
    proposed_ = proposedSlipNo;
}

void Weighing::slipNoTyped() {
    typed_ = true;
    proposed_.reset();
}

void Weighing::shown(double gross, double tare, const QString& storedKind, double slipNo) {
    cleared();
    state_ = State::Shown;
    storedGross_ = gross;
    storedTare_ = tare;
    storedKind_ = storedKind;
    storedSlipNo_ = slipNo;
}

void Weighing::picked() {
    // Only a shown slip can be picked, so a second call keeps the weight derived first.
    if (state_ != State::Shown) return;
    state_ = State::Picked;
    // The weight still 0 is the one weighed now; with both or neither 0, the chosen kind.
    const bool noGross = storedGross_ == 0, noTare = storedTare_ == 0;
    // For example, gross 1800 with tare 0 makes the tare the weight being taken.
    weighed_ = noGross != noTare ? (noGross ? WeightKind::Gross : WeightKind::Tare) : chosen_;
}

void Weighing::saved(double gross, double tare, const QString& storedKind, double slipNo) {
    // State returns to Shown with the values as stored.
    shown(gross, tare, storedKind, slipNo);
}

std::optional<double> Weighing::lookUpFailed() {
    if (state_ != State::Picked) return std::nullopt;
    // Enter no longer looks up until the operator types again.
    typed_ = false;
    return storedSlipNo_;
}

Weighing::KindChange Weighing::kindChosen(WeightKind kind) {
    // The choice is recorded in every state, so a later begun() weighs this kind.
    const bool changed = kind != chosen_;
    chosen_ = kind;
    if (!changed) return KindChange::Nothing;
    switch (state_) {
        case State::New:
            weighed_ = kind;
            // Typed weights are the operator's own; a reading of the other kind is of no weighing
            // now.
            return source_ == Source::Indicator ? KindChange::MoveWeighing : KindChange::Nothing;
        case State::Picked:
            // The stored first weight is never weighed again: another kind means another truck.
            cleared();
            return KindChange::EndPick;
        case State::Empty:
        case State::Shown:
            return KindChange::Nothing;
    }
    return KindChange::Nothing;
}

std::optional<WeightKind> Weighing::readingGoesTo() const {
    if (state_ == State::New || state_ == State::Picked) return weighed_;
    return std::nullopt;
}

std::optional<WeightKind> Weighing::savedWeighing() const {
    switch (state_) {
        case State::Empty:
            // A save before begun() records the first weighing of the chosen kind.
            return chosen_;
        case State::New:
        case State::Picked:
            return weighed_;
        case State::Shown:
            return std::nullopt;
    }
    return std::nullopt;
}

WeightKind Weighing::weightToTake() const {
    return state_ == State::Picked ? weighed_ : chosen_;
}

QString Weighing::kindToStore() const {
    if (const std::optional<WeightKind> weighing = savedWeighing()) return KindText(*weighing);
    // A shown slip keeps its stored GrossTare text.
    return storedKind_;
}

bool Weighing::looksUp(const QString& slipNoText) const {
    // A number of blanks only is never looked up.
    return typed_ && !slipNoText.trimmed().isEmpty();
}

std::optional<QString> Weighing::missingWeight(double gross, double tare) const {
    const std::optional<WeightKind> weighing = savedWeighing();
    if (!weighing) return std::nullopt;
    const double weight = *weighing == WeightKind::Gross ? gross : tare;
    // The comparison is exact, so only a weight of exactly 0 refuses the save.
    if (weight != 0) return std::nullopt;
    return QStringLiteral("%1 is empty: weigh the vehicle before saving.")
        .arg(*weighing == WeightKind::Gross ? QStringLiteral("Gross Wt.")
                                            : QStringLiteral("Tare Wt."));
}

bool Weighing::takesPickedUpTare() const {
    switch (state_) {
        case State::Empty:
        case State::New:
            return true;
        case State::Picked:
            // Once the gross is being weighed, the tare is stored and is kept.
            return weighed_ == WeightKind::Tare;
        case State::Shown:
            return false;
    }
    return false;
}

std::optional<WeightKind> Weighing::keptWeight() const {
    if (state_ != State::Picked) return std::nullopt;
    return weighed_ == WeightKind::Gross ? WeightKind::Tare : WeightKind::Gross;
}

std::optional<QString> Weighing::renumbering(double slipNo) const {
    // Number comparison is exact; for example, stored 42 with 43 typed refuses the save.
    if (state_ != State::Picked || slipNo == storedSlipNo_) return std::nullopt;
    // Saved so, the weight taken for the truck of the number typed would complete this slip.
    return QStringLiteral(
               "Slip No. %1 is being weighed, but Slip No. shows %2: nothing was saved."
               "\rPress Enter in Slip No. to look up %2, or type %1 again.")
        .arg(NumberForm(storedSlipNo_), NumberForm(slipNo));
}

}  // namespace tolvane

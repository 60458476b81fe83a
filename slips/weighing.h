#pragma once

#include <QString>
#include <QtGlobal>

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

// The weight a frame of the indicator carries: its first six characters (the whole frame when
// it is shorter), when they are a number as an indicator writes it: blanks or a sign before
// digits with at most one decimal point, and nothing else. None for any other frame (noise on
// the line, a status text): such a frame is no reading.
std::optional<QString> WeightInFrame(const QString& frame);

// The net weight a stored slip has, as it is shown, printed and listed: its stored net, except
// that a pending slip has only a net typed for it. Earlier versions stored for every pending
// slip the net its weights gave (its one weight less the bags weight), which is no net; that,
// like 0, gives 0.
double StoredNetWeight(double gross, double tare, double bagsWeight, double storedNet);

// The two weights of a slip.
enum class WeightKind { Gross, Tare };
// "Gross" or "Tare", as the kind box and the GrossTare field write them.
QString KindText(WeightKind kind);
// The kind a text names exactly; none for any other text.
std::optional<WeightKind> KindNamed(const QString& text);

// The weighing rules of one slip window, without its widgets: the window tells it what the
// operator did and asks it which box a reading goes to, which slip number Enter looks up, what
// a change of kind does, and what a save records. The rules: a slip's stored weights change only
// by the weighing the operator began (a new slip's first weighing, or a picked slip's missing
// weight) or by a correction typed in the manual window; a save that records a weighing needs
// that weighing's weight; only a slip number the operator typed is looked up; a picked slip keeps
// its stored weight and its number while it is weighed.
class Weighing {
public:
    // Where the window's weights come from: the indicator (the automatic window, whose weight
    // boxes only readings fill), or the keyboard (the manual window).
    enum class Source { Indicator, Keyboard };
    explicit Weighing(Source source) : source_(source) {}

    enum class State {
        Empty,   // cleared for a new slip, none begun
        New,     // a new slip begun: its first weighing is being taken
        Picked,  // a pending slip taken for its second weighing
        Shown,   // a stored slip that is only shown: nothing is weighed
    };
    State state() const { return state_; }
    // The kind chosen in the window (at first "Gross").
    WeightKind chosen() const { return chosen_; }

    // ---- What the operator did ----
    // The window was cleared for a new slip.
    void cleared();
    // A new slip was begun with the chosen kind; proposedSlipNo is the number the window
    // proposed for it, if any.
    void begun(std::optional<qint64> proposedSlipNo);
    // The operator typed in the slip-number box: that number is stored as typed, and Enter
    // looks it up.
    void slipNoTyped();
    // A stored slip is shown, with its stored weights, the kind of its latest weighing and its
    // number.
    void shown(double gross, double tare, const QString& storedKind, double slipNo);
    // The slip shown was taken for its second weighing; nothing happens when none is shown.
    void picked();
    // The slip on show was stored; it is only shown from now on.
    void saved(double gross, double tare, const QString& storedKind, double slipNo);
    // Enter in the slip-number box found no pending slip. A picked slip keeps its own number:
    // returned, for the box, which shows it again as not typed. None: the typed number stays.
    std::optional<double> lookUpFailed();
    // What the window does when the operator chooses another kind.
    enum class KindChange {
        Nothing,       // no weighing follows the kind, or it is the chosen one already
        MoveWeighing,  // a new slip's first weighing is now of this kind: empty the other box
        EndPick,       // the pick has ended: clear the window and begin a new slip of this kind
    };
    KindChange kindChosen(WeightKind kind);

    // ---- What the window asks ----
    // The box a reading of the indicator goes into: a new slip's chosen weight, a picked slip's
    // missing one; none while nothing is weighed.
    std::optional<WeightKind> readingGoesTo() const;
    // The weighing a save records: the first weighing of a new slip (begun or not), the missing
    // weight of a picked one; none for a slip that is only shown (a save corrects it).
    std::optional<WeightKind> savedWeighing() const;
    // The weight the operator is asked for after a pick: the missing one, or the chosen kind's.
    WeightKind weightToTake() const;
    // GrossTare as a save stores it: the kind of the weighing it records, or the stored one.
    QString kindToStore() const;
    // Whether Enter in the slip-number box looks the number up: only one the operator typed.
    bool looksUp(const QString& slipNoText) const;
    // The number the window proposed, while the operator has not typed over it.
    std::optional<qint64> proposedSlipNo() const { return proposed_; }
    // The refusal of a save whose weighing has no weight (0 or an empty box), naming the box;
    // none when the save may go ahead.
    std::optional<QString> missingWeight(double gross, double tare) const;
    // Whether the tare pick-up may fill the tare box: not over a stored tare, nor into a slip
    // that is only shown.
    bool takesPickedUpTare() const;
    // The stored weight of a picked slip, which takes no typing while the other is weighed;
    // none while no slip is picked.
    std::optional<WeightKind> keptWeight() const;
    // The refusal of a save that would store a picked slip under another number than its own
    // (a number typed over it and not looked up); none when the save may go ahead.
    std::optional<QString> renumbering(double slipNo) const;

private:
    Source source_;
    State state_ = State::Empty;
    WeightKind chosen_ = WeightKind::Gross;
    WeightKind weighed_ = WeightKind::Gross;  // the weight being taken (New, Picked)
    QString storedKind_;                      // GrossTare of the slip shown
    std::optional<qint64> proposed_;
    bool typed_ = false;
    double storedGross_ = 0;
    double storedTare_ = 0;
    double storedSlipNo_ = 0;
};

}  // namespace tolvane

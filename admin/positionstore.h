#pragma once

#include "core/database.h"

#include <QStringList>
#include <QVector>
#include <array>
#include <optional>

namespace tolvane {

// The five flags of a rights entry, in the order a save writes them.
enum RightsFlag { FlagAdd, FlagModify, FlagDelete, FlagView, FlagPrint };
inline constexpr int kRightsFlags = 5;
inline constexpr int kRightsEntries = 12;

struct RightsEntry {
    QString entry;  // as stored in UserProfile.Entry
    bool viewOnly;  // only the View flag is written
};

// The twelve entries in the order a save writes them. The first three ("Sales", "Purchase",
// "User") are the ones the program consults; the rest are kept for the accounting side.
const std::array<RightsEntry, kRightsEntries>& RightsEntries();
// "Add", "Modify", "Delete", "View", "Print".
const std::array<QString, kRightsFlags>& RightsFlagNames();

using EntryFlags = std::array<bool, kRightsFlags>;  // true: ticked, stored as "Y"

// A position and its rights matrix, as the positions window edits it.
struct PositionRecord {
    qint64 positionId = 0;  // 0 until stored
    QString name;
    std::array<EntryFlags, kRightsEntries> rights{};  // by RightsEntries() index
};

struct PositionItem {
    qint64 positionId = 0;
    QString name;
};

// Positions and their rights rows. Users and rights rows refer to a position by its name,
// which is unique as accountnames.h compares names and is stored without blanks around it. Every
// write first checks the logged-in account as stored (CheckLoggedInAccount in
// core/modvouchermodify.h) inside its transaction and lets its run-time error through.
class PositionStore {
public:
    explicit PositionStore(Database& db) : db_(db) {}
    // On the program's shared company connection (a run-time error when it is not open).
    static PositionStore company();

    // Every position, in name order.
    QVector<PositionItem> positions();
    // The names in stored order, as the user window offers them.
    QStringList positionNames();
    // The position with its rights: a stored "Y" ticks a flag; "N", Null, any other text and a
    // missing rights row leave it clear. Empty when there is no such position.
    std::optional<PositionRecord> position(qint64 positionId);
    // Whether a position has this name, compared as accountnames.h says.
    bool nameTaken(const QString& name);
    // Whether a user holds the position, compared as accountnames.h says.
    bool heldByUser(const QString& name);

    enum class Outcome {
        Done,
        NameTaken,
        LooksLikeSuperUser,  // the name can pass for "SUPER USER" without being it
        HeldByUser,
    };
    // Why a new position may not have this name; none when it may.
    std::optional<Outcome> nameRefused(const QString& name);
    // Numbers the position (highest PositionId plus 1, or 1) and stores it with its twelve
    // rights rows in one transaction, unless the name is refused; sets positionId. On failure
    // nothing is stored. A blank name is a run-time error.
    Outcome addPosition(PositionRecord& rec);
    // Writes the position's row and its twelve rights rows again, in one transaction.
    void rewritePosition(const PositionRecord& rec);
    // Removes the position and its rights rows in one transaction, unless a user holds it.
    // "No current record." when the position is gone.
    Outcome deletePosition(qint64 positionId);

private:
    void writeRows(const PositionRecord& rec);
    // Removes the position's row and its rights rows.
    void removeRows(qint64 positionId, const QString& name);
    Database& db_;
};

}  // namespace tolvane

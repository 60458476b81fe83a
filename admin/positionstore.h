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
// which is unique as accountnames.h compares names and is stored without blanks around it; its
// rights rows go with it. Every write first checks the logged-in account as stored
// (CheckLoggedInAccount in core/modvouchermodify.h) inside its transaction and lets its run-time
// error through.
class PositionStore {
public:
    explicit PositionStore(Database& db) : db_(db) {}
    // On the program's shared company connection (a run-time error when it is not open).
    static PositionStore company();

    // Every position, in name order.
    QVector<PositionItem> positions();
    // The names in stored order, as the user window offers them.
    QStringList positionNames();
    // The position with its rights as the program grants them (GetUserRight read through the
    // deny rule): a flag is held unless its entry's rights row holds exactly "N" there, so a
    // Null, any other text and a missing rights row hold it. Empty when there is no such
    // position.
    std::optional<PositionRecord> position(qint64 positionId);
    // Whether the position as loaded is still stored: the same number under the same name.
    bool exists(const PositionRecord& loaded);
    // Whether a position has this name, compared as accountnames.h says.
    bool nameTaken(const QString& name);
    // Whether a user holds the position, compared as accountnames.h says.
    bool heldByUser(const QString& name);

    enum class Outcome {
        Done,
        NameTaken,
        LooksLikeSuperUser,  // the name can pass for "SUPER USER" without being it
        HeldByUser,
        Gone,  // the position as loaded was deleted, or its number is another position's now
    };
    // Why a new position may not have this name; none when it may.
    std::optional<Outcome> nameRefused(const QString& name);
    // Numbers the position (highest PositionId plus 1, or 1) and stores it with its twelve
    // rights rows in one transaction, unless the name is refused; rights rows left of an
    // earlier position of that name go. Sets positionId. On failure nothing is stored. A blank
    // name is a run-time error.
    Outcome addPosition(PositionRecord& rec);
    // Writes, in one transaction, the flags the edit changed of the position as loaded into
    // its rights rows as stored now (adding the entry's row when it has none); a flag changed
    // elsewhere and not here stays. Gone, with nothing written, when the position as loaded no
    // longer exists.
    Outcome updatePosition(const PositionRecord& loaded, const PositionRecord& edited);
    // Removes the position as loaded and its rights rows in one transaction, unless a user
    // holds it or it no longer exists.
    Outcome deletePosition(const PositionRecord& loaded);

private:
    void writeRows(const PositionRecord& rec);
    // Removes the rights rows of every spelling of the name (as accountnames.h compares names).
    void removeRightsRows(const QString& name);
    // Whether the position holds one flag of an entry (by index), as the rights lookup reads it.
    bool granted(const QString& position, int entry, int flag);
    // Stores one flag of an entry of the position.
    void writeFlag(const QString& position, int entry, int flag, bool held);
    Database& db_;
};

}  // namespace tolvane

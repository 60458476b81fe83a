#pragma once

#include "core/database.h"

#include <QDateTime>
#include <QHash>
#include <QStringList>
#include <QVector>
#include <optional>

namespace tolvane {

// How the settings window edits a field of Options, and so how it shows and writes it.
enum class OptionKind {
    Flag,       // check box: only "Y" ticks it; writes "Y" when ticked, else "N"
    List,       // fixed list: selects the item equal to the text (case counts); writes the
                // chosen item's text, "" with none
    TypedList,  // list whose text can also be typed: writes the text as shown
    Text,       // text box; Null shows empty
    Number,     // number box; Null shows empty; writes the number the text starts with, else 0
};

struct OptionField {
    QString name;
    OptionKind kind;
    QStringList items;  // lists
    QString fallback;   // List: the item a Null selects; TypedList: shown for Null or ""
    bool anyOtherFallsBack = false;  // List: a text no item equals selects the fallback too
    bool keptUnselected = false;     // List: with no item chosen the stored value stays
};

// Every field of Options the settings window edits, in the order it writes them.
const QVector<OptionField>& OptionFields();
// One of them by name (as written there).
const OptionField& OptionFieldNamed(const QString& name);

// One field as its control holds it.
struct OptionControl {
    bool ticked = false;  // Flag
    int item = -1;        // List: the chosen item; -1 none
    QString text;         // TypedList, Text, Number
};

// The settings as the window holds them: every field of the row by name, shown on screen or
// not, and the time of day of the daily summary (invalid: none stored).
struct SettingsRecord {
    QHash<QString, OptionControl> fields;
    QDateTime smsTime;
};

// A stored value as its control shows it. A Null never fails: it shows as unticked, the
// field's fallback item or text, or an empty box.
OptionControl ShownOption(const OptionField& field, const QVariant& stored);
// What a save writes from a control; none when the field keeps its stored value.
std::optional<QVariant> StoredOption(const OptionField& field, const OptionControl& shown);

// The settings row and the time of the daily summary.
class OptionsStore {
public:
    explicit OptionsStore(Database& db) : db_(db) {}
    // On the program's company database.
    static OptionsStore company();

    // The first Options row as the controls show it, with the time of the first VatJournal
    // row. "No current record." when Options has no row.
    SettingsRecord load();
    // Writes settings edited from loaded (as load() gave them) into the first Options row and
    // the time into the first VatJournal row, adding that row when the table is empty. Another
    // program's change since loaded stays: a field the edit left as loaded is written only
    // while the database still holds what was loaded. A field changed both here and there to
    // different values refuses the save, and nothing is written: the result is then empty,
    // otherwise the settings as now stored. One transaction: on any failure (no Options row
    // among them) neither table changes. The logged-in account is checked as stored at the
    // write (CheckLoggedInAccount, whose run-time error passes).
    std::optional<SettingsRecord> save(const SettingsRecord& loaded, const SettingsRecord& edited);

private:
    Database& db_;
};

}  // namespace tolvane

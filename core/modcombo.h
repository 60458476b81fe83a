#pragma once

#include "core/database.h"

class QComboBox;

namespace modCombo {

// Fills the combo box's list from the first column of the query's rows, "N.A." first when
// addNA; Null values are skipped, duplicates kept. On an error the list keeps what was added
// and a box shows the error number and description.
void FillCombo(QComboBox* combo, const QString& sql, bool addNA, const tolvane::Params& params = {});

// Completes the box's typed text with the first list item that begins with it (ignoring case)
// and selects the added tail, so the next typed character replaces it.
void ComboAutoComplete(QComboBox* combo);

// Makes an editable combo box a free-text box with the completion above: an edit that lengthens
// the text completes it; one that shortens it (Backspace, Delete, Cut) leaves what remains, so a
// name that begins a stored one can be entered. Text set by the program never completes, and
// Enter never adds the text to the list.
void AttachAutoComplete(QComboBox* combo);

}  // namespace modCombo


#pragma once

#include "core/database.h"

#include <QString>
#include <optional>

namespace tolvane {

// The position with every right, compared exactly, letter case included.
inline const QString kSuperUserPosition = QStringLiteral("SUPER USER");

// How user and position names are told apart, so that names that look alike in every list are
// one name. Blanks before and after a name do not count and a run of blanks counts as one,
// whatever the kind of blank (a no-break space is a blank); invisible characters (a zero-width
// space, a soft hyphen) do not count; a compatibility form is its plain character (a fullwidth
// Ｓ is S); letters are compared by full Unicode case folding ("Ölçer" is "ölçer", "STRASSE"
// is "Straße"). A name of blanks is none.
QString nameKey(const QString& name);
bool sameName(const QString& a, const QString& b);

// Whether a name can pass for "SUPER USER": it is that name as nameKey compares names, or one
// whose letters are look-alikes of its letters (a Cyrillic Е for the Latin E). "SUPER USER"
// itself is one.
bool looksLikeSuperUser(const QString& name);
// A position name as a list shows it: a name that can pass for "SUPER USER" without being it
// shows every character other than the letters A to Z, a to z and the digits as "[U+XXXX]",
// so that it cannot pass for it on screen either; any other name as it is.
QString shownPositionName(const QString& name);

// The user the login finds for a name: the lowest UserID among the users whose name is that
// name (as nameKey compares names), passing over exceptUserId; none for a blank name. Names
// are compared here, over the few rows of the table: the engine folds the case of plain ASCII
// letters only.
std::optional<Row> firstUserNamed(Database& db, const QString& name,
                                  std::optional<qint64> exceptUserId = std::nullopt);

}  // namespace tolvane

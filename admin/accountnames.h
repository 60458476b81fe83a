#pragma once

#include <QString>

namespace tolvane {

// How user and position names are told apart. Blanks before and after a name do not count, and
// letters are compared by full Unicode case folding ("Ölçer" is "ölçer", "STRASSE" is
// "Straße"), so names that look alike in every list are one name. A name of blanks is none.
QString nameKey(const QString& name);
bool sameName(const QString& a, const QString& b);

}  // namespace tolvane

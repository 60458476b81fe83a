#pragma once

#include <QString>

namespace tolvane {

// The exit status of a start that cannot go on (the database engine, or the company database,
// cannot serve); a normal end is 0.
inline constexpr int kStartFailed = 1;

// Gives a program its name (on its windows and as the title of its prompts) and its icon, and
// checks the database engine. False, after telling the user what is wrong, when the engine
// cannot serve.
bool StartProgram(const QString& title, const QString& iconName);

}  // namespace tolvane

#pragma once

#include <QString>
#include <exception>
#include <string>

namespace tolvane {

// The program's run-time error: a number, a description and the source that raised it.
// Every procedure that traps errors catches this and shows the error box.
class RuntimeError : public std::exception {
public:
    RuntimeError(long number, QString description, QString source = {})
        : number_(number), description_(std::move(description)), source_(std::move(source)),
          what_(description_.toStdString()) {}

    long number() const { return number_; }
    const QString& description() const { return description_; }
    const QString& source() const { return source_; }
    const char* what() const noexcept override { return what_.c_str(); }

private:
    long number_;
    QString description_;
    QString source_;
    std::string what_;
};

// Error numbers the program raises itself (the engine's own errors carry SQLite's codes).
namespace err {
constexpr long ObjectNotSet = 91;      // use of a connection that was never opened
constexpr long FileNotFound = 3024;    // database file missing
constexpr long BadPassword = 3031;     // wrong database key
constexpr long CannotOpen = 3051;      // database file the program may not read
constexpr long NoCurrentRecord = 3021; // read or edit with no current row
constexpr long ItemNotFound = 3265;    // unknown field name
constexpr long AccountChanged = 3033;  // the logged-in account was deleted or moved meanwhile
constexpr long RightRefused = 3112;    // the position's rights as stored now do not allow it
constexpr long CompanyRestored = 3734;  // a write found the data replaced by a restore elsewhere
}  // namespace err

}  // namespace tolvane

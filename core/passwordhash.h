#pragma once

#include <QString>

namespace tolvane {

// User passwords are kept as salted slow hashes of the password folded to upper case, so the
// login compares them without regard to case.
QString HashPassword(const QString& plain);
bool VerifyPassword(const QString& storedHash, const QString& plain);
// Whether a stored value is a hash VerifyPassword can check a password against (of a kind the
// library knows, whole), without knowing the password.
bool IsPasswordHash(const QString& storedHash);

}  // namespace tolvane

#pragma once

#include "core/database.h"
#include "core/settings.h"

#include <QString>

namespace tolvane {

// Writes a consistent copy of the open database db to the file `path`, encrypted with `key`,
// replacing the file. The copy is read in one transaction, so a write by another connection
// is either wholly in it or not at all; it is built under a temporary name beside `path`
// and moved into place only when complete, and is readable by its owner only.
// Must not be called inside a transaction of db (a database cannot be attached there).
void WriteEncryptedSnapshot(Database& db, const QString& path,
                            const QString& key = DatabasePassword());

}  // namespace tolvane

#pragma once

#include "core/database.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace tolvane {

// The bytes of a consistent copy of the database file that db has open, still encrypted as the
// file is, so the copy opens with the same key. The pages are copied as they lie on disk, in
// one read transaction of db: the main file, with the committed frames of its write-ahead log
// laid over it as a checkpoint would lay them. A write by another connection or program is
// wholly in the copy or not at all. Changes nothing in the file; safe off the window thread
// on a connection of that thread's own. Must not be called inside a transaction of db.
// inside, when given, runs inside that read transaction, on the data the copy holds; what it
// throws ends the snapshot.
QByteArray EncryptedSnapshot(Database& db, const std::function<void(Database&)>& inside = {});

// Writes EncryptedSnapshot(db) as the file `path`, replacing it only once the copy is
// complete; the new file is readable by its owner only.
void WriteEncryptedSnapshot(Database& db, const QString& path);

}  // namespace tolvane

#pragma once

#include <QString>

namespace tolvane::refresh {

// How long the compaction waits for another program's write, and a reader to let go, before it
// gives up.
inline constexpr int kBusyWaitMs = 5000;

struct CompactOutcome {
    // False when another program was still using the database: the compacted database is
    // complete and safe, and the file becomes smaller once that program lets it go.
    bool fileShrunk = true;
};

// Compacts the database file at path (opened with key; an empty key opens a plain file) in
// place, through an open connection, so that there is never a moment without the database and
// nothing is left beside it; the key and the data stay. First the whole file is checked: a
// damaged file is reported and left as it was. When another program is writing, the
// compaction waits up to busyWaitMs and then is refused, with nothing changed. Throws
// RuntimeError.
CompactOutcome CompactInPlace(const QString& path, const QString& key,
                              int busyWaitMs = kBusyWaitMs);

}  // namespace tolvane::refresh

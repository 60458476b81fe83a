#pragma once

#include "core/runtimeerror.h"

#include <QByteArray>
#include <QString>
#include <utility>

#include <unistd.h>

namespace tolvane {

// The run-time error of a failed file call, by the system's error code: Jet's number and words
// ("Permission denied", "Disk full"), with the system's own words where Jet has none. creating
// tells a missing folder ("Path not found") from a missing file.
RuntimeError FileError(int code, const QString& source, bool creating = false);

// Writes data as the file path, replacing it only once the new file is complete and on disk,
// so a failure never leaves a half-written file under that name. New files are readable by
// their owner only: they hold company data. Throws FileError. The data goes first into
// "<path>.XXXXXX", which its writer keeps locked until the file has its name: one left
// behind when the program ended is unlocked.
void WriteFileReplacing(const QString& path, const QByteArray& data, const QString& source);

// Whether name is that of a file WriteFileReplacing begins for a name that matches pattern (a
// wildcard such as "*.bk"): finished or not, in use or left behind.
bool IsUnfinishedFileName(const QString& name, const QString& pattern);

// Removes from folder the files WriteFileReplacing began for a name that matches pattern (a
// wildcard such as "*.bk") and left unfinished: unlocked, and with first bytes that ours
// accepts (so that a file of another program with a like name stays). A file still being
// written, an empty one, and one that cannot be read or removed stay; nothing is reported.
void RemoveUnfinishedFiles(const QString& folder, const QString& pattern,
                           bool (*ours)(const QByteArray& head));

// A file descriptor, closed when it goes.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

}  // namespace tolvane

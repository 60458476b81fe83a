/*
 * File helpers for the backup code: they map an errno to a run-time error, write a file through a
 * locked temporary that is renamed over the target, and sweep up temporaries a stopped program
 * left behind. The lock links the two halves. WriteFileReplacing holds it with flock from the
 * temporary's creation until the rename. RemoveUnfinishedFiles removes a file only if it can take
 * that lock at once.
 */
#include "datacare/privatefile.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

namespace tolvane {

namespace {
// mkostemp puts six letters or digits in place of the X's.
constexpr char kTempSuffix[] = ".XXXXXX";
}  // namespace

// creating matters only for a missing path: ENOENT during a write means the folder is gone ("Path
// not found"), not the file.
RuntimeError FileError(int code, const QString& source, bool creating) {
    switch (code) {
        case ENOENT:
        case ENOTDIR:
            return creating ? RuntimeError(76, QStringLiteral("Path not found"), source)
                            : RuntimeError(53, QStringLiteral("File not found"), source);
        case EACCES:
        case EPERM:
        case EROFS:
        case ETXTBSY:
            return RuntimeError(70, QStringLiteral("Permission denied"), source);
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return RuntimeError(61, QStringLiteral("Disk full"), source);
        case ENOMEDIUM:
            return RuntimeError(71, QStringLiteral("Disk not ready"), source);
        case EIO:
            return RuntimeError(57, QStringLiteral("Device I/O error"), source);
        case ENOMEM:
            return RuntimeError(7, QStringLiteral("Out of memory"), source);
        default:
            // Any other code becomes error 75, with the system's text in brackets.
            return RuntimeError(75,
                                QStringLiteral("Path/File access error (%1)")
                                    .arg(QString::fromLocal8Bit(std::strerror(code))),
                                source);
    }
}

void WriteFileReplacing(const QString& path, const QByteArray& data, const QString& source) {
    const QByteArray target = QFile::encodeName(path);
    // The temporary sits in the target's folder, so the rename stays on one file system and
    // replaces the target in a single step.
    QByteArray temp = target + kTempSuffix;
    // mkostemp creates the file exclusively, readable by its owner only, and writes the chosen
    // name back into temp.
    Fd fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (fd.get() < 0) throw FileError(errno, source, true);
    // Held until the file has its name; a file system without locks just goes without.
    ::flock(fd.get(), LOCK_EX);
    try {
        qint64 done = 0;
        // A write can take fewer bytes than asked, so the loop resumes at done, and EINTR just
        // retries.
        while (done < data.size()) {
            const ssize_t w =
                ::write(fd.get(), data.constData() + done, size_t(data.size() - done));
            if (w < 0) {
                if (errno == EINTR) continue;
                throw FileError(errno, source, true);
            }
            done += w;
        }
        // Without fsync before the rename, a crash could leave the target name on a file whose
        // data never reached the disk.
        if (::fsync(fd.get()) != 0) throw FileError(errno, source, true);
        if (::rename(temp.constData(), target.constData()) != 0)
            throw FileError(errno, source, true);
    } catch (...) {
        ::unlink(temp.constData());
        // The temporary is unlinked before the rethrow, and fd closes as the function leaves,
        // which drops the lock.
        throw;
    }
}

// For "*.bk" the anchored expression is the wildcard's pattern, then a dot and exactly six letters
// or digits. "data.bk.a1B2c3" matches; "data.bk" and "data.bk.tmp" do not.
bool IsUnfinishedFileName(const QString& name, const QString& pattern) {
    const QRegularExpression unfinished(QRegularExpression::anchoredPattern(
        QRegularExpression::wildcardToRegularExpression(
            pattern, QRegularExpression::UnanchoredWildcardConversion) +
        QStringLiteral("\\.[A-Za-z0-9]{6}")));
    return unfinished.match(name).hasMatch();
}

void RemoveUnfinishedFiles(const QString& folder, const QString& pattern,
                           bool (*ours)(const QByteArray& head)) {
    const QDir dir(folder);
    // Hidden files are listed too, since a name that fits the pattern may begin with a dot.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
        if (!IsUnfinishedFileName(name, pattern)) continue;
        const QByteArray path = QFile::encodeName(dir.filePath(name));
        // O_NOFOLLOW refuses symbolic links and O_NONBLOCK keeps a FIFO from stalling the open;
        // the fstat check below keeps regular files only.
        Fd fd(::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
        struct stat st {};
        if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        // Its writer holds the lock while it writes, and loses it when it ends.
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
        QByteArray head(4, Qt::Uninitialized);
        const ssize_t n = ::read(fd.get(), head.data(), size_t(head.size()));
        // An empty file reads 0 bytes and stays. A file shorter than four bytes passes ours only
        // the bytes it has.
        if (n <= 0 || !ours(head.left(n))) continue;
        // Still the file just looked at, not one renamed into its place meanwhile.
        struct stat now {};
        // If the stat fails, the file stays.
        if (::stat(path.constData(), &now) == 0 && now.st_dev == st.st_dev &&
            now.st_ino == st.st_ino)
            ::unlink(path.constData());
    }
}

}  // namespace tolvane

#include "datacare/privatefile.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>

namespace tolvane {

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
            return RuntimeError(75,
                                QStringLiteral("Path/File access error (%1)")
                                    .arg(QString::fromLocal8Bit(std::strerror(code))),
                                source);
    }
}

void WriteFileReplacing(const QString& path, const QByteArray& data, const QString& source) {
    const QByteArray target = QFile::encodeName(path);
    QByteArray temp = target + ".XXXXXX";
    Fd fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (fd.get() < 0) throw FileError(errno, source, true);
    try {
        qint64 done = 0;
        while (done < data.size()) {
            const ssize_t w =
                ::write(fd.get(), data.constData() + done, size_t(data.size() - done));
            if (w < 0) {
                if (errno == EINTR) continue;
                throw FileError(errno, source, true);
            }
            done += w;
        }
        if (::fsync(fd.get()) != 0) throw FileError(errno, source, true);
        if (::close(fd.release()) != 0) throw FileError(errno, source, true);
        if (::rename(temp.constData(), target.constData()) != 0)
            throw FileError(errno, source, true);
    } catch (...) {
        ::unlink(temp.constData());
        throw;
    }
}

}  // namespace tolvane

#include "datacare/snapshot.h"

#include "core/runtimeerror.h"
#include "datacare/privatefile.h"

#include <sqlcipher/sqlite3.h>

#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <vector>

namespace tolvane {

namespace {

const QString kSource = QStringLiteral("EncryptedSnapshot");

// The write-ahead log's layout: a header, then frames of a header and one page each.
constexpr qsizetype kLogHeader = 32;
constexpr qsizetype kFrameHeader = 24;
constexpr quint32 kLogMagic = 0x377f0682;  // the low bit tells the checksums' byte order
constexpr quint32 kLogVersion = 3007000;
constexpr qint64 kReadChunk = 16 << 20;

quint32 be32(const uchar* p) {
    return qFromBigEndian<quint32>(p);
}

// The log's running checksum over n bytes (a multiple of 8) taken as pairs of 32-bit words.
void addChecksum(bool bigEndian, const uchar* p, qsizetype n, quint32& s1, quint32& s2) {
    for (qsizetype i = 0; i < n; i += 8) {
        const quint32 a =
            bigEndian ? qFromBigEndian<quint32>(p + i) : qFromLittleEndian<quint32>(p + i);
        const quint32 b =
            bigEndian ? qFromBigEndian<quint32>(p + i + 4) : qFromLittleEndian<quint32>(p + i + 4);
        s1 += a + s2;
        s2 += b + s1;
    }
}

// The engine's own handle of the main file or of its log: reading through it opens no second
// descriptor, whose closing would drop this process's locks on the file.
sqlite3_file* engineFile(Database& db, int op) {
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db.handle(), "main", op, &file) != SQLITE_OK || !file ||
        !file->pMethods)
        return nullptr;
    return file;
}

[[noreturn]] void readError(const Database& db, int rc) {
    throw RuntimeError(rc & 0xff,
                       QStringLiteral("Cannot read '%1': %2")
                           .arg(db.path(), QString::fromUtf8(sqlite3_errstr(rc))),
                       kSource);
}

QByteArray readWhole(const Database& db, sqlite3_file* file) {
    sqlite3_int64 size = 0;
    if (const int rc = file->pMethods->xFileSize(file, &size); rc != SQLITE_OK) readError(db, rc);
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    for (qint64 at = 0; at < size; at += kReadChunk) {
        const int n = int(std::min(kReadChunk, size - at));
        const int rc = file->pMethods->xRead(file, bytes.data() + at, n, at);
        // A checkpoint may shorten the file meanwhile; the engine fills the missing part with
        // zeros, and every page there lies in the log.
        if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ) readError(db, rc);
    }
    return bytes;
}

// Lays the committed frames of the log over the main file's image, as the engine's recovery
// reads a log: frames count while their salts match the header's and the running checksum
// holds, and only up to the last frame that ends a transaction. Frames of a transaction still
// being written, or left from an earlier round of the log, are ignored.
void applyLog(const Database& db, const QByteArray& log, QByteArray& image, qsizetype pageSize) {
    const auto* h = reinterpret_cast<const uchar*>(log.constData());
    if (log.size() < kLogHeader) return;
    const quint32 magic = be32(h);
    if ((magic & ~1u) != kLogMagic || be32(h + 4) != kLogVersion) return;
    const bool bigEndian = magic & 1;
    quint32 s1 = 0, s2 = 0;
    addChecksum(bigEndian, h, 24, s1, s2);
    if (s1 != be32(h + 24) || s2 != be32(h + 28)) return;  // no log begun yet
    if (qsizetype(be32(h + 8)) != pageSize)
        throw RuntimeError(SQLITE_CORRUPT,
                           QStringLiteral("The log of '%1' has pages of %2 bytes, the file of %3.")
                               .arg(db.path())
                               .arg(be32(h + 8))
                               .arg(pageSize),
                           kSource);

    struct Frame {
        quint32 page;
        qsizetype offset;  // of the page's bytes in the log
    };
    std::vector<Frame> frames;
    size_t committed = 0;
    quint32 pages = 0;  // the database's size in pages after the last committed transaction
    for (qsizetype at = kLogHeader; at + kFrameHeader + pageSize <= log.size();
         at += kFrameHeader + pageSize) {
        const uchar* f = h + at;
        const quint32 page = be32(f);
        if (page == 0 || std::memcmp(f + 8, h + 16, 8) != 0) break;
        addChecksum(bigEndian, f, 8, s1, s2);
        addChecksum(bigEndian, f + kFrameHeader, pageSize, s1, s2);
        if (s1 != be32(f + 16) || s2 != be32(f + 20)) break;
        frames.push_back({page, at + kFrameHeader});
        if (const quint32 size = be32(f + 4)) {
            committed = frames.size();
            pages = size;
        }
    }
    if (committed == 0) return;
    image.resize(qsizetype(pages) * pageSize, '\0');
    for (size_t i = 0; i < committed; ++i) {
        const Frame& frame = frames[i];
        if (frame.page <= pages)
            std::memcpy(image.data() + qsizetype(frame.page - 1) * pageSize, h + frame.offset,
                        size_t(pageSize));
    }
}

}  // namespace

QByteArray EncryptedSnapshot(Database& db, const std::function<void(Database&)>& inside) {
    if (db.inTransaction())
        throw RuntimeError(1, QStringLiteral("A snapshot cannot be taken inside a transaction."),
                           kSource);
    db.executeScript(QStringLiteral("BEGIN;"));
    try {
        // The first read opens the read transaction. From here on no checkpoint writes a page
        // this copy would see wrong, and the log cannot start over.
        db.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        if (inside) inside(db);
        const qsizetype pageSize = db.scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
        const bool logged =
            db.scalar(QStringLiteral("PRAGMA journal_mode")).toString() == QLatin1String("wal");
        sqlite3_file* main = engineFile(db, SQLITE_FCNTL_FILE_POINTER);
        if (!main) readError(db, SQLITE_CANTOPEN);
        QByteArray image = readWhole(db, main);
        if (logged) {
            sqlite3_file* log = engineFile(db, SQLITE_FCNTL_JOURNAL_POINTER);
            if (!log) readError(db, SQLITE_CANTOPEN);
            applyLog(db, readWhole(db, log), image, pageSize);
        }
        db.executeScript(QStringLiteral("COMMIT;"));
        return image;
    } catch (...) {
        try {
            if (db.inTransaction()) db.executeScript(QStringLiteral("ROLLBACK;"));
        } catch (const std::exception&) {
            // The first error is the one worth reporting.
        }
        throw;
    }
}

void WriteEncryptedSnapshot(Database& db, const QString& path) {
    const QByteArray image = EncryptedSnapshot(db);
    try {
        WriteFileReplacing(path, image, kSource);
    } catch (const RuntimeError& e) {
        throw RuntimeError(e.number(),
                           QStringLiteral("Cannot write the snapshot '%1': %2")
                               .arg(path, e.description()),
                           kSource);
    }
}

}  // namespace tolvane

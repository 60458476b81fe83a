/*
 * Wraps an encrypted engine connection. openFile checks the file, opens it writable or read-only,
 * sets the key, probes one read to tell a wrong key or a damaged file, and switches to write-ahead
 * logging. prepare accepts a single statement and binds Qt values by their type; Statement, query
 * and forEach step its rows into Row and Recordset, and the table helpers build on forEach and
 * execute. Writes run inside Transaction, which takes the write lock or, when nested, a savepoint.
 * Transaction compares the restore stamp kept in user_version and refuses a write after a restore
 * this connection has not yet seen. Engine errors become RuntimeError carrying the primary result
 * code.
 */
#include "core/database.h"

#include <sqlcipher/sqlite3.h>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QUrl>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

namespace tolvane {

namespace {

// The source named by every RuntimeError raised in this file.
const QString kSource = QStringLiteral("Database");

struct StmtDeleter {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

// Converts by the type stored in this row, not the declared column type. Text is read with its
// byte length, so embedded NUL characters are kept. NULL gives an invalid QVariant. The engine's
// pointers hold only until the next step, so values are copied here.
QVariant columnValue(sqlite3_stmt* s, int i) {
    switch (sqlite3_column_type(s, i)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(s, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(s, i));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)),
                                          sqlite3_column_bytes(s, i)));
    case SQLITE_BLOB: {
        const void* p = sqlite3_column_blob(s, i);
        return QVariant(QByteArray(static_cast<const char*>(p), sqlite3_column_bytes(s, i)));
    }
    default:
        return QVariant();
    }
}

// Read once per statement and shared by every Row it yields, so each row carries only its values.
std::shared_ptr<const QStringList> columnNames(sqlite3_stmt* s) {
    QStringList names;
    const int n = sqlite3_column_count(s);
    for (int i = 0; i < n; ++i) names << QString::fromUtf8(sqlite3_column_name(s, i));
    return std::make_shared<const QStringList>(std::move(names));
}

// Case-insensitive, and the first match wins when a name appears twice; -1 when the name is
// absent.
int indexIn(const QStringList& names, const QString& field) {
    for (int i = 0; i < names.size(); ++i)
        if (names.at(i).compare(field, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

// How long a statement waits for another connection's write lock before it fails. Writes are
// short under write-ahead logging, but another program may hold the lock for a while (a
// compaction, a repair of every table), and a save must not fail for that.
constexpr int kBusyMilliseconds = 60000;

// Whether the permissions of a file or folder allow reading (R_OK), writing (W_OK) or searching
// (X_OK). For root, which the system lets do all of these, the owner's bits count, so a file
// marked read-only stays so.
bool permitted(const QString& path, int mode) {
    const QByteArray native = QFile::encodeName(path);
    // access() answers for the real user and lets root read or write anything, so it is asked only
    // for other users.
    if (::geteuid() != 0) return ::access(native.constData(), mode) == 0;
    struct stat st {};
    if (::stat(native.constData(), &st) != 0) return false;
    // For example, a file of mode 0444 asked for W_OK needs S_IWUSR, which is not set, so the
    // answer is false even for root.
    mode_t need = 0;
    if (mode & R_OK) need |= S_IRUSR;
    if (mode & W_OK) need |= S_IWUSR;
    if (mode & X_OK) need |= S_IXUSR;
    return (st.st_mode & need) == need;
}

// Always absolute, even for a relative path.
QString folderOf(const QString& path) { return QFileInfo(path).absolutePath(); }

QString systemError(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

// The engine keeps a write-ahead log and its index beside the file, under these names.
const char* const kSideFiles[] = {"-wal", "-shm"};

// A log with frames in it holds writes that the file itself does not have yet.
bool hasLog(const QString& path) { return QFileInfo(path + QStringLiteral("-wal")).size() > 0; }

// The engine gives a side file the database file's mode when it creates it; one created while
// the file was read-only keeps the file unusable once it may be written again.
void letOwnerWriteSideFiles(const QString& path) {
    // Each side file that exists but lacks owner write gets owner read and write added to its
    // current mode; side files that do not exist are left alone.
    for (const char* suffix : kSideFiles) {
        const QString side = path + QString::fromLatin1(suffix);
        const QFileInfo fi(side);
        if (fi.exists() && !(fi.permissions() & QFile::WriteOwner))
            QFile::setPermissions(side, fi.permissions() | QFile::ReadOwner | QFile::WriteOwner);
    }
}

// The file the program may read, or a run-time error that names the file, its folder and the
// system's cause.
void checkReadable(const QString& path) {
    const QFileInfo fi(path);
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        // Saved at once, before later calls can change errno.
        const int cause = errno;
        // A missing file, or a part of the path that is not a folder, reads as a missing file. Any
        // other cause, such as EACCES on a folder, reads as a folder that cannot be searched.
        if (cause == ENOENT || cause == ENOTDIR)
            throw RuntimeError(err::FileNotFound,
                               QStringLiteral("Could not find file '%1'.").arg(path), kSource);
        throw RuntimeError(err::CannotOpen,
                           QStringLiteral("The folder '%1' cannot be searched for the file '%2': "
                                          "%3.")
                               .arg(folderOf(path), fi.fileName(), systemError(cause)),
                           kSource);
    }
    // A folder or device at the path counts as no file.
    if (!S_ISREG(st.st_mode))
        throw RuntimeError(err::FileNotFound, QStringLiteral("Could not find file '%1'.").arg(path),
                           kSource);
    // permitted sets no errno, so the message uses the description of EACCES.
    if (!permitted(path, R_OK))
        throw RuntimeError(err::CannotOpen,
                           QStringLiteral("The file '%1' in the folder '%2' cannot be opened: %3.")
                               .arg(fi.fileName(), folderOf(path), systemError(EACCES)),
                           kSource);
    // The engine would take an empty file for a new database and write one into it.
    if (st.st_size == 0)
        throw RuntimeError(SQLITE_CORRUPT,
                           QStringLiteral("The file '%1' is damaged: it is empty.").arg(path),
                           kSource);
}

// The message is the same whatever name was missing.
[[noreturn]] void itemNotFound(const QString& field) {
    Q_UNUSED(field);
    throw RuntimeError(err::ItemNotFound, QStringLiteral("Item not found in this collection."),
                       kSource);
}

}  // namespace

// Embedded quotes are doubled: a"b becomes "a""b", so any name stays one identifier.
QString quoteIdent(const QString& name) {
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// NULL counts as equal to an empty string or a numeric zero, so an edit from empty to NULL (or
// back) is no change. Otherwise type and value must both match: a qlonglong 1 and an int 1 differ.
bool sameStoredValue(const QVariant& was, const QVariant& is) {
    const auto empty = [](const QVariant& v) {
        if (isNull(v)) return true;
        switch (v.metaType().id()) {
        case QMetaType::QString: return v.toString().isEmpty();
        case QMetaType::LongLong:
        case QMetaType::Int:
        case QMetaType::Double: return v.toDouble() == 0;
        default: return false;
        }
    };
    // Emptiness decides only when at least one side is NULL; two empty strings go to the
    // type-and-value test.
    if (isNull(was) || isNull(is)) return empty(was) && empty(is);
    return was.metaType() == is.metaType() && was == is;
}

QString dateToStored(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// Midnight is stored as a plain date: 2024-03-05 00:00:00 gives "2024-03-05", while 08:30:00 on
// that day gives "2024-03-05 08:30:00". Milliseconds are dropped.
QString dateTimeToStored(const QDateTime& dt) {
    const QTime t = dt.time();
    if (t.hour() == 0 && t.minute() == 0 && t.second() == 0) return dateToStored(dt.date());
    return dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// Reads both stored forms back, with a date alone meaning midnight. Any other text gives an
// invalid QDateTime.
QDateTime storedToDateTime(const QVariant& v) {
    if (isNull(v)) return {};
    const QString s = v.toString().trimmed();
    QDateTime dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(s, QStringLiteral("yyyy-MM-dd"));
        if (d.isValid()) dt = QDateTime(d, QTime(0, 0));
    }
    return dt;
}

// Escapes with a backslash, so the result only works in a LIKE whose ESCAPE is backslash: "50%_a"
// becomes "50\%\_a".
QString likeLiteral(const QString& userText) {
    QString out;
    out.reserve(userText.size());
    for (QChar c : userText) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

// ---- Row / Recordset ----

const QStringList& Row::names() const {
    // A Row built without names has no fields; the empty list lives for the whole program, so the
    // reference stays valid.
    static const QStringList empty;
    return names_ ? *names_ : empty;
}

int Row::indexOf(const QString& field) const { return names_ ? indexIn(*names_, field) : -1; }

// Unknown names throw ItemNotFound instead of returning an invalid value.
const QVariant& Row::value(const QString& field) const {
    const int i = indexOf(field);
    if (i < 0) itemNotFound(field);
    return values_.at(i);
}

Recordset::Recordset(std::shared_ptr<const QStringList> names, QVector<QVector<QVariant>> rows)
    : names_(std::move(names)), rows_(std::move(rows)) {}

const QStringList& Recordset::fieldNames() const {
    static const QStringList empty;
    return names_ ? *names_ : empty;
}

// No record is current before the first row, after the last, or in an empty set.
const QVariant& Recordset::value(const QString& field) const {
    if (pos_ < 0 || pos_ >= rows_.size())
        throw RuntimeError(err::NoCurrentRecord, QStringLiteral("No current record."), kSource);
    const int i = indexIn(fieldNames(), field);
    if (i < 0) itemNotFound(field);
    return rows_.at(pos_).at(i);
}

Row Recordset::current() const {
    if (pos_ < 0 || pos_ >= rows_.size())
        throw RuntimeError(err::NoCurrentRecord, QStringLiteral("No current record."), kSource);
    // The Row shares the recordset's name list.
    return Row(names_, rows_.at(pos_));
}

// ---- Database ----

std::shared_ptr<Database> Database::open(const QString& path, const QString& key) {
    // Opens read-only when either the file or its folder cannot be written; the folder matters
    // because the engine keeps its log files beside the database.
    return openFile(path, key, !(writableFile(path) && writableFolder(path)));
}

std::shared_ptr<Database> Database::openReadOnly(const QString& path, const QString& key) {
    return openFile(path, key, true);
}

bool Database::writableFile(const QString& path) {
    return permitted(path, W_OK);
}

// Creating files in a folder needs both write and search permission on it.
bool Database::writableFolder(const QString& path) {
    return permitted(folderOf(path), W_OK | X_OK);
}

std::shared_ptr<Database> Database::openFile(const QString& path, const QString& key,
                                             bool readOnly) {
    // Runs first, so a missing, unreadable or empty file gets its own message rather than the
    // engine's.
    checkReadable(path);
    // Read through its log when it has one; otherwise as the file lies, without a lock and
    // without a side file, so that a file only read stays as it was and nothing is left
    // beside it that its owner could not remove or write.
    const bool asItLies = readOnly && !hasLog(path);
    // Done before the engine opens the side files, for the reason given at letOwnerWriteSideFiles.
    if (!readOnly) letOwnerWriteSideFiles(path);
    QByteArray name = path.toUtf8();
    int flags = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (asItLies) {
        name = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded() +
               "?immutable=1";
        flags |= SQLITE_OPEN_URI;
    }
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(name.constData(), &raw, flags, nullptr);
    // The engine may hand back a handle even when opening fails, so it is closed here; closing a
    // null handle does nothing.
    if (rc != SQLITE_OK) {
        const QString msg = raw ? QString::fromUtf8(sqlite3_errmsg(raw)) : QString();
        sqlite3_close(raw);
        throw RuntimeError(rc, QStringLiteral("%1 '%2'.").arg(msg, path), kSource);
    }
    // From here the Database owns the handle, so any throw below closes the connection through its
    // destructor.
    std::shared_ptr<Database> db(new Database(raw, path));
    // Set before the key and the probe, so those wait for a busy file too.
    sqlite3_busy_timeout(raw, kBusyMilliseconds);
    if (!key.isEmpty()) {
        // Single quotes are doubled so the key stays one SQL string: it's becomes 'it''s'.
        QString k = key;
        k.replace(QLatin1Char('\''), QStringLiteral("''"));
        db->executeScript(QStringLiteral("PRAGMA key = '%1';").arg(k));
    }
    // PRAGMA key always succeeds; the first read tells whether the key fits and whether the
    // file holds all the pages its header counts (a file cut short is damaged).
    char* errmsg = nullptr;
    const int probe = sqlite3_exec(raw, "SELECT count(*) FROM sqlite_master;", nullptr, nullptr,
                                   &errmsg);
    sqlite3_free(errmsg);
    // A wrong key and a file that is not a database give the same code. When a key was given, it
    // is reported as a bad password.
    if (probe == SQLITE_NOTADB) {
        if (!key.isEmpty())
            throw RuntimeError(err::BadPassword,
                               QStringLiteral("Not a valid password. The database password does "
                                              "not open '%1' (or the file is not a database).")
                                   .arg(path),
                               kSource);
        throw RuntimeError(probe,
                           QStringLiteral("Unrecognized database format '%1'.").arg(path), kSource);
    }
    // Masking keeps only the primary code, so extended corruption codes are caught here too.
    if ((probe & 0xff) == SQLITE_CORRUPT)
        throw RuntimeError(SQLITE_CORRUPT,
                           QStringLiteral("The file '%1' is damaged: %2.")
                               .arg(path, QString::fromUtf8(sqlite3_errstr(SQLITE_CORRUPT))),
                           kSource);
    if (probe != SQLITE_OK) db->raise(probe, path);
    // Write-ahead logging: a long read (a statement of every slip) never holds off another
    // program's save, and a save never waits for a reader. The mode stays with the file.
    // Two programs making that switch at the same moment: the engine does not wait for the
    // other one (its own read of the file would hold the other off), so this waits as a busy
    // file is waited for.
    for (int waited = 0; !sqlite3_db_readonly(raw, "main"); waited += 5) {
        const int rc = sqlite3_exec(raw, "PRAGMA journal_mode = WAL;", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) break;
        // Only a busy answer is retried, every 5 ms; after 60000 ms in all (12000 tries), or on
        // any other error, it raises. A read-only connection never enters the loop.
        if ((rc & 0xff) != SQLITE_BUSY || waited >= kBusyMilliseconds) db->raise(rc, path);
        sqlite3_sleep(5);
    }
    // Read at opening, so the first write can tell a restore made after this connection opened.
    db->knownStamp_ = db->restoreStamp();
    return db;
}

// close_v2 delays the actual close until statements still alive are finalized.
Database::~Database() { sqlite3_close_v2(db_); }

// Prefers the connection's message, which names the cause, over the generic text for the code. The
// code is masked to its primary value.
void Database::raise(int rc, const QString& context) const {
    QString msg = QString::fromUtf8(sqlite3_errmsg(db_));
    if (msg.isEmpty()) msg = QString::fromUtf8(sqlite3_errstr(rc));
    if (!context.isEmpty()) msg += QStringLiteral(" (%1)").arg(context);
    throw RuntimeError(rc & 0xff, msg, kSource);
}

// Returns a statement the caller must finalize; Statement does so in its destructor.
sqlite3_stmt* Database::prepare(const QString& sql, const Params& params) {
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    int rc = sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &raw, &tail);
    if (rc != SQLITE_OK) raise(rc);
    // Held by the deleter while the checks run, so any throw below finalizes it; release() hands
    // it to the caller only once binding succeeded.
    Stmt s(raw);
    // SQL made only of blanks or comments compiles to no statement and a null handle.
    if (!s) throw RuntimeError(SQLITE_MISUSE, QStringLiteral("Empty query."), kSource);
    // Anything left after the first statement other than blanks or a lone semicolon is refused,
    // before anything has run.
    if (tail && !QByteArray(tail).trimmed().isEmpty() && QByteArray(tail).trimmed() != ";")
        throw RuntimeError(SQLITE_MISUSE, QStringLiteral("Only one statement may be run at a time."),
                           kSource);
    // Counts must match exactly: "a = ? AND b = ?" with one value fails with SQLITE_RANGE instead
    // of binding NULL to b.
    if (sqlite3_bind_parameter_count(raw) != params.size())
        throw RuntimeError(SQLITE_RANGE,
                           QStringLiteral("The query takes %1 values but was given %2.")
                               .arg(sqlite3_bind_parameter_count(raw))
                               .arg(params.size()),
                           kSource);
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& v = params.at(i);
        const int n = i + 1;
        // A null QVariant binds SQL NULL, whatever its type.
        if (isNull(v)) {
            rc = sqlite3_bind_null(raw, n);
        } else {
            switch (v.metaType().id()) {
            // A bool binds as the integer 0 or 1.
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Long:
            case QMetaType::LongLong:
            case QMetaType::Short:
            case QMetaType::UShort:
                rc = sqlite3_bind_int64(raw, n, v.toLongLong());
                break;
            // These may not fit a signed 64-bit integer, so they are bound as reals.
            case QMetaType::ULongLong:
            case QMetaType::ULong:
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(raw, n, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                rc = sqlite3_bind_blob64(raw, n, b.constData(), sqlite3_uint64(b.size()),
                                         SQLITE_TRANSIENT);
                break;
            }
            // Dates bind in the same text forms that storedToDateTime reads back.
            case QMetaType::QDate:
                rc = sqlite3_bind_text(raw, n, dateToStored(v.toDate()).toUtf8().constData(), -1,
                                       SQLITE_TRANSIENT);
                break;
            case QMetaType::QDateTime:
                rc = sqlite3_bind_text(raw, n, dateTimeToStored(v.toDateTime()).toUtf8().constData(),
                                       -1, SQLITE_TRANSIENT);
                break;
            // Any other type binds as its string form, in UTF-8.
            default: {
                const QByteArray t = v.toString().toUtf8();
                rc = sqlite3_bind_text64(raw, n, t.constData(), sqlite3_uint64(t.size()),
                                         SQLITE_TRANSIENT, SQLITE_UTF8);
            }
            }
        }
        if (rc != SQLITE_OK) raise(rc);
    }
    return s.release();
}

// Reads every row into memory at once; forEach hands them over one at a time instead.
Recordset Database::query(const QString& sql, const Params& params) {
    Statement s(*this, sql, params);
    QVector<QVector<QVariant>> rows;
    const int n = s.columnCount();
    while (s.step()) {
        QVector<QVariant> row(n);
        for (int i = 0; i < n; ++i) row[i] = s.value(i);
        rows.push_back(std::move(row));
    }
    return Recordset(s.names(), std::move(rows));
}

void Database::forEach(const QString& sql, const Params& params,
                       const std::function<bool(const Row&)>& fn) {
    Statement s(*this, sql, params);
    const int n = s.columnCount();
    while (s.step()) {
        QVector<QVariant> values(n);
        for (int i = 0; i < n; ++i) values[i] = s.value(i);
        // When fn returns false, stepping stops and the remaining rows are never read; the
        // Statement is finalized on return.
        if (!fn(Row(s.names(), std::move(values)))) return;
    }
}

std::optional<Row> Database::firstRow(const QString& sql, const Params& params) {
    std::optional<Row> out;
    // Stops after the first row.
    forEach(sql, params, [&](const Row& r) {
        out = r;
        return false;
    });
    return out;
}

bool Database::hasRow(const QString& sql, const Params& params) {
    return firstRow(sql, params).has_value();
}

QVariant Database::scalar(const QString& sql, const Params& params) {
    const auto r = firstRow(sql, params);
    // An empty result, a row without columns and a NULL first column all give an invalid QVariant.
    return r && r->size() > 0 ? r->at(0) : QVariant();
}

qint64 Database::execute(const QString& sql, const Params& params) {
    Statement s(*this, sql, params);
    // A write outside a transaction gets one of its own, so it passes the checks every write
    // transaction makes.
    std::optional<Transaction> tx;
    // When stepping throws, tx's destructor rolls the write back.
    if (!inTransaction() && !sqlite3_stmt_readonly(s.handle())) tx.emplace(*this);
    while (s.step()) {
    }
    // Read before the commit: the number of rows changed by this INSERT, UPDATE or DELETE.
    const qint64 changed = sqlite3_changes(db_);
    if (tx) tx->commit();
    return changed;
}

void Database::executeScript(const QString& sql) {
    char* errmsg = nullptr;
    const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &errmsg);
    if (rc != SQLITE_OK) {
        const QString msg = errmsg ? QString::fromUtf8(errmsg) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(errmsg);
        throw RuntimeError(rc & 0xff, msg, kSource);
    }
}

QStringList Database::tableNames() {
    QStringList out;
    forEach(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"), {},
            [&](const Row& r) {
                out << r.at(0).toString();
                return true;
            });
    return out;
}

// Cached under the lower-cased table name; a restore clears the cache. checkedTable still queries
// the engine on every call.
QStringList Database::fieldNames(const QString& table) {
    const QString t = checkedTable(table);
    auto it = schemaCache_.constFind(t.toLower());
    if (it != schemaCache_.constEnd()) return *it;
    QStringList fields;
    forEach(QStringLiteral("PRAGMA table_info(%1)").arg(quoteIdent(t)), {}, [&](const Row& r) {
        fields << r.value(QStringLiteral("name")).toString();
        return true;
    });
    schemaCache_.insert(t.toLower(), fields);
    return fields;
}

// Returns the table name as stored, whatever case was asked for: "voucher" gives "Voucher".
QString Database::checkedTable(const QString& table) {
    const QVariant name = scalar(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
        {table});
    if (isNull(name))
        throw RuntimeError(SQLITE_ERROR, QStringLiteral("no such table: %1").arg(table), kSource);
    return name.toString();
}

// Returns the field's stored spelling; an unknown field throws ItemNotFound.
QString Database::checkedField(const QString& table, const QString& field) {
    const QStringList fields = fieldNames(table);
    const int i = indexIn(fields, field);
    if (i < 0) itemNotFound(field);
    return fields.at(i);
}

// Each table and field name is checked against the schema before it is put into the SQL; values
// are only ever bound. The result is the inserted row's rowid.
qint64 Database::addRow(const QString& table, const Fields& fields) {
    const QString t = checkedTable(table);
    QStringList cols, marks;
    Params values;
    for (const auto& [name, value] : fields) {
        cols << quoteIdent(checkedField(t, name));
        marks << QStringLiteral("?");
        values << value;
    }
    // With no fields, every column takes its default.
    const QString sql = fields.isEmpty()
                            ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteIdent(t))
                            : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(quoteIdent(t), cols.join(QLatin1Char(',')),
                                       marks.join(QLatin1Char(',')));
    execute(sql, values);
    return sqlite3_last_insert_rowid(db_);
}

// Its own transaction (a savepoint when nested) makes the existence check and the update see the
// same data. A missing key throws even when there are no fields to set.
void Database::editRow(const QString& table, const QString& keyField, const QVariant& key,
                       const Fields& fields) {
    const QString t = checkedTable(table);
    const QString k = quoteIdent(checkedField(t, keyField));
    Transaction tx(*this);
    if (!hasRow(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(quoteIdent(t), k), {key}))
        throw RuntimeError(err::NoCurrentRecord, QStringLiteral("No current record."), kSource);
    if (!fields.isEmpty()) {
        QStringList sets;
        Params values;
        for (const auto& [name, value] : fields) {
            sets << quoteIdent(checkedField(t, name)) + QStringLiteral(" = ?");
            values << value;
        }
        values << key;
        execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                    .arg(quoteIdent(t), sets.join(QLatin1Char(',')), k),
                values);
    }
    tx.commit();
}

// where is put into the SQL as given; its placeholders are bound from params.
qint64 Database::nextNumber(const QString& table, const QString& field, const QString& where,
                            const Params& params) {
    const QString t = checkedTable(table);
    const QString f = quoteIdent(checkedField(t, field));
    QString sql = QStringLiteral("SELECT MAX(%1) FROM %2").arg(f, quoteIdent(t));
    if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where;
    // MAX 41 gives 42; MAX 41.5 gives 42.5, which rounds to 42; MAX 42.5 gives 43.5, which rounds
    // to 44. An empty table or all-NULL field gives 1.
    const QVariant max = scalar(sql, params);
    // Stored numbers may be fractional: the next one is rounded half to even.
    return isNull(max) ? 1 : qint64(std::nearbyint(max.toDouble() + 1.0));
}

// The transaction makes reading MAX and inserting one write under the lock, so two saves cannot
// take the same number. Any value given for idField, in any letter case, is dropped.
qint64 Database::addNumberedRow(const QString& table, const QString& idField, const Fields& fields) {
    Transaction tx(*this);
    const qint64 id = nextNumber(table, idField);
    Fields all;
    all.reserve(fields.size() + 1);
    all.push_back({idField, id});
    for (const auto& f : fields)
        if (f.first.compare(idField, Qt::CaseInsensitive) != 0) all.push_back(f);
    addRow(table, all);
    tx.commit();
    return id;
}

namespace {

// Lets setRestoreNoticed and checkRestoreStamp run on different threads.
std::mutex restoreNoticedLock;
std::function<void()> restoreNoticed;

}  // namespace

// Kept in the file header's user_version field; a file never stamped reads 0.
qint32 Database::restoreStamp() {
    return qint32(scalar(QStringLiteral("PRAGMA user_version")).toLongLong());
}

// Carries the known stamp over to a new connection, so reopening does not quietly accept a restore
// the earlier connection had not been told of.
void Database::continueFrom(const Database& earlier) {
    knownStamp_ = earlier.knownStamp_;
}

// Accepts the data now in the file as known, and drops schema cached from the data before it.
void Database::adoptRestoredData() {
    knownStamp_ = restoreStamp();
    schemaCache_.clear();
}

// Draws until the stamp is nonzero and differs from the one replaced, so every connection still
// holding the old stamp sees a change. bounded gives 0 to max − 1.
void Database::stampAsRestored(qint32 replaced) {
    qint32 stamp = 0;
    while (stamp == 0 || stamp == replaced)
        stamp = qint32(QRandomGenerator::system()->bounded(std::numeric_limits<qint32>::max()));
    executeScript(QStringLiteral("PRAGMA user_version = %1;").arg(stamp));
}

void Database::setRestoreNoticed(std::function<void()> handler) {
    const std::lock_guard<std::mutex> hold(restoreNoticedLock);
    restoreNoticed = std::move(handler);
}

// Called under the write lock, with before read ahead of it. Say known is 7: with before 7 and now
// 9, the restore committed while this write waited, so it proceeds and known stays 7; the next
// write reads before 9 and lands below. With before 9 and now 9, known becomes 9, the handler runs
// and this write throws; later writes go through.
void Database::checkRestoreStamp(qint32 before) {
    const qint32 now = restoreStamp();
    if (now == knownStamp_) return;
    // The restored data may have another schema.
    schemaCache_.clear();
    // A restore that committed while this write waited for its lock: the write goes into the
    // restored data, as it would had it come a moment later; the next write tells.
    if (before == knownStamp_) return;
    knownStamp_ = now;
    std::function<void()> notice;
    {
        const std::lock_guard<std::mutex> hold(restoreNoticedLock);
        notice = restoreNoticed;
    }
    // Called outside the lock, so the handler may itself call setRestoreNoticed.
    if (notice) notice();
    throw RuntimeError(err::CompanyRestored,
                       QStringLiteral("The company data was replaced by a restore from a backup "
                                      "on another desk. Nothing was saved here. The windows now "
                                      "show the restored data: check it, and do the work again "
                                      "if it is still needed."),
                       kSource);
}

// Returns at most `most` problems; a lone "ok" means none. A check that fails itself is reported
// through its error's description.
QStringList Database::integrityProblems(int most) {
    QStringList found;
    try {
        forEach(QStringLiteral("PRAGMA integrity_check(%1)").arg(most), {}, [&](const Row& r) {
            found << r.at(0).toString();
            return true;
        });
    } catch (const RuntimeError& e) {
        found << e.description();
    }
    if (found == QStringList{QStringLiteral("ok")}) found.clear();
    return found;
}

// Autocommit is off exactly while a transaction is open.
bool Database::inTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

bool Database::isReadOnly() const {
    return sqlite3_db_readonly(db_, "main") == 1;
}

QString Database::checkEngine() {
    if (qstrcmp(sqlite3_libversion(), SQLITE_VERSION) != 0)
        return QStringLiteral("The database engine is version %1, but the program was built for %2.")
            .arg(QString::fromLatin1(sqlite3_libversion()), QStringLiteral(SQLITE_VERSION));
    sqlite3* mem = nullptr;
    if (sqlite3_open_v2(":memory:", &mem, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(mem);
        return QStringLiteral("The database engine cannot open a database.");
    }
    bool cipher = false;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(mem, "PRAGMA cipher_version", -1, &s, nullptr) == SQLITE_OK)
        cipher = sqlite3_step(s) == SQLITE_ROW;
    sqlite3_finalize(s);
    sqlite3_close(mem);
    return cipher ? QString()
                  : QStringLiteral("The database engine has no encryption (SQLCipher is missing).");
}

// ---- Statement ----

Statement::Statement(Database& db, const QString& sql, const Params& params)
    : db_(db), stmt_(db.prepare(sql, params)), names_(columnNames(stmt_)) {}

Statement::~Statement() { sqlite3_finalize(stmt_); }

// True on a row, false once done; any other result throws through raise.
bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) db_.raise(rc);
    return false;
}

int Statement::columnCount() const { return names_->size(); }

QVariant Statement::value(int column) const { return columnValue(stmt_, column); }

// ---- Transaction ----

namespace {
// Gives each savepoint a fresh name, so nested savepoints never share one.
int savepointCounter = 0;
}

Transaction::Transaction(Database& db) : db_(db) {
    // Nested use (a numbered insert inside a caller's transaction) becomes a savepoint.
    if (db_.inTransaction()) {
        nested_ = QStringLiteral("tv_sp%1").arg(++savepointCounter);
        db_.executeScript(QStringLiteral("SAVEPOINT %1;").arg(nested_));
    } else {
        // Read before the lock is taken, so a restore that holds it now is told from one
        // that was over before this write began.
        const qint32 before = db_.restoreStamp();
        // IMMEDIATE takes the write lock at once (waiting up to the busy timeout), so the stamp
        // check and the writes that follow see the same data.
        db_.executeScript(QStringLiteral("BEGIN IMMEDIATE;"));
        try {
            db_.checkRestoreStamp(before);
        } catch (...) {
            // A refused write leaves no transaction open on the connection.
            db_.executeScript(QStringLiteral("ROLLBACK;"));
            throw;
        }
    }
}

Transaction::~Transaction() {
    if (done_) return;
    try {
        // A savepoint is rolled back and then released, which removes it and leaves the caller's
        // transaction open.
        if (nested_.isEmpty())
            db_.executeScript(QStringLiteral("ROLLBACK;"));
        else
            db_.executeScript(QStringLiteral("ROLLBACK TO %1; RELEASE %1;").arg(nested_));
    } catch (const RuntimeError&) {
        // The engine may already have rolled back after the failure.
    }
}

void Transaction::commit() {
    if (nested_.isEmpty())
        db_.executeScript(QStringLiteral("COMMIT;"));
    else
        db_.executeScript(QStringLiteral("RELEASE %1;").arg(nested_));
    // Set only after the commit succeeds, so a failed COMMIT is still rolled back by the
    // destructor.
    done_ = true;
}

}  // namespace tolvane

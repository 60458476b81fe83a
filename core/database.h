#pragma once

#include "core/runtimeerror.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;

namespace tolvane {

// Null is an invalid QVariant; the empty text is a valid, empty QString.
inline bool isNull(const QVariant& v) { return !v.isValid() || v.isNull(); }

// Whether a stored value is still the one read before, as a window that shows it sees it: the
// same kind of value and the same value (a text changed only in letter case is changed), except
// that a Null and its type's empty value (the empty text, the number 0) are the same, as the
// Null repair turns one into the other without changing what a window shows.
bool sameStoredValue(const QVariant& was, const QVariant& is);

// Dates are stored as ISO text: "yyyy-MM-dd", plus " hh:mm:ss" when the time is not midnight.
QString dateToStored(const QDate& d);
QString dateTimeToStored(const QDateTime& dt);
// Reads a stored date (or date and time); invalid when the value is Null or not a date.
QDateTime storedToDateTime(const QVariant& v);

// A table or field name as SQL text, in double quotes. Check a name from outside against the
// schema first: quoting only keeps a name from being read as SQL.
QString quoteIdent(const QString& name);

// Escapes % _ and \ in user text so that it matches literally in "LIKE ? ESCAPE '\'".
QString likeLiteral(const QString& userText);

// One row of a result: values by case-blind field name.
class Row {
public:
    Row() = default;
    Row(std::shared_ptr<const QStringList> names, QVector<QVariant> values)
        : names_(std::move(names)), values_(std::move(values)) {}

    bool isEmpty() const { return !names_; }
    int size() const { return values_.size(); }
    const QStringList& names() const;
    int indexOf(const QString& field) const;  // -1 when absent
    // Throws "Item not found in this collection." for an unknown field.
    const QVariant& value(const QString& field) const;
    const QVariant& at(int i) const { return values_.at(i); }
    QString text(const QString& field) const { return value(field).toString(); }
    double number(const QString& field) const { return value(field).toDouble(); }

private:
    std::shared_ptr<const QStringList> names_;
    QVector<QVariant> values_;
};

// A read-only snapshot of a query's rows with a cursor, as the windows use them. The statement
// is finished before the recordset is handed out, so an open recordset never holds a lock.
// For queries that may return many rows use Database::forEach instead.
class Recordset {
public:
    Recordset() = default;
    Recordset(std::shared_ptr<const QStringList> names, QVector<QVector<QVariant>> rows);

    qint64 recordCount() const { return rows_.size(); }
    bool eof() const { return pos_ >= rows_.size(); }
    bool bof() const { return pos_ < 0; }
    void moveFirst() { pos_ = 0; }
    void moveLast() { pos_ = rows_.size() - 1; }
    void moveNext() { if (pos_ < rows_.size()) ++pos_; }
    void movePrevious() { if (pos_ >= 0) --pos_; }
    int position() const { return pos_; }
    // Throws "No current record." when the cursor is off the rows.
    const QVariant& value(const QString& field) const;
    Row current() const;
    const QStringList& fieldNames() const;

private:
    std::shared_ptr<const QStringList> names_;
    QVector<QVector<QVariant>> rows_;
    int pos_ = 0;
};

using Params = QVector<QVariant>;
using Fields = QVector<std::pair<QString, QVariant>>;

// One open database file. Every value goes in as a bound parameter; table and field names used
// by the row writers are checked against the file's schema.
class Database {
public:
    // Opens an existing file read-write and shared; never creates one. With a key the file is
    // decrypted with it. A file that may not be written, itself or in its folder (where the
    // engine keeps the file's log; see writableFile and writableFolder), opens as openReadOnly
    // opens it. Every failure names the file and its cause: missing (err::FileNotFound), not
    // readable or in a folder that cannot be searched (err::CannotOpen, in the system's
    // words), damaged (SQLITE_CORRUPT) or not opening with the key (err::BadPassword).
    static std::shared_ptr<Database> open(const QString& path, const QString& key = {});
    // The same for reading only: nothing is ever written to the file, not even a change of its
    // journal mode or a checkpoint of its log, so a file found unusable is left as it was.
    // Without a log beside it the file is read as it lies, taking no lock and creating no side
    // file; so a snapshot that must not catch another program's write half done reads a
    // writable file through open().
    static std::shared_ptr<Database> openReadOnly(const QString& path, const QString& key = {});
    // Whether the file's permissions let this program write it. A file marked read-only
    // counts as read-only even for root, whom the system would let write it.
    static bool writableFile(const QString& path);
    // Whether the folder that holds the file at path lets this program add files (likewise).
    static bool writableFolder(const QString& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const QString& path() const { return path_; }

    Recordset query(const QString& sql, const Params& params = {});
    // Reads only the first row; the rest is never fetched.
    std::optional<Row> firstRow(const QString& sql, const Params& params = {});
    bool hasRow(const QString& sql, const Params& params = {});
    // First column of the first row, Null when there is no row.
    QVariant scalar(const QString& sql, const Params& params = {});
    // Streams the rows to fn; fn returns false to stop early.
    void forEach(const QString& sql, const Params& params, const std::function<bool(const Row&)>& fn);
    // Runs an action query and returns the number of rows it changed.
    qint64 execute(const QString& sql, const Params& params = {});
    // Runs several statements without values (schema scripts).
    void executeScript(const QString& sql);

    // Adds a row; returns its rowid.
    qint64 addRow(const QString& table, const Fields& fields);
    // Rewrites the row whose keyField equals key; "No current record." when there is none.
    void editRow(const QString& table, const QString& keyField, const QVariant& key,
                 const Fields& fields);
    // Highest value of field plus 1, or 1 when no row matches. Call it inside an immediate
    // transaction together with the insert that uses the number.
    qint64 nextNumber(const QString& table, const QString& field, const QString& where = {},
                      const Params& params = {});
    // Adds a row numbered max+1 in idField, atomically with respect to other connections.
    qint64 addNumberedRow(const QString& table, const QString& idField, const Fields& fields);

    QStringList tableNames();
    QStringList fieldNames(const QString& table);  // in declared order

    // What the engine's check of the whole file finds: nothing when the file is whole,
    // otherwise up to most problems, the last of them the error that stopped the check (the
    // encrypted engine reports a page it cannot read as an error, not as damage).
    QStringList integrityProblems(int most = 100);

    // Every restore stamps the data it writes with a new number (the file's user_version), so
    // that a program learns of a restore it did not make. A connection knows the stamp of the
    // data its program works on: the file's at opening, an earlier connection's when it
    // continues that one's work, the file's again when its program restored it. A write
    // transaction that begins on data of another stamp is not made: the handler below is told
    // and the write fails once with err::CompanyRestored; the connection then knows the
    // restored data. A write that waited for the restore's lock lands in the restored data,
    // and the next one tells.
    qint32 restoreStamp();  // the file's, as committed now
    void continueFrom(const Database& earlier);
    void adoptRestoredData();
    // Writes a new stamp, unlike replaced, into this database (the data a restore writes).
    void stampAsRestored(qint32 replaced);
    // Called on the writing thread; set it before any write.
    static void setRestoreNoticed(std::function<void()> handler);

    bool inTransaction() const;
    bool isReadOnly() const;
    sqlite3* handle() const { return db_; }

    // Empty when the linked engine matches its header and has the cipher; otherwise what is wrong.
    static QString checkEngine();

private:
    friend class Statement;
    friend class Transaction;
    // Inside a write transaction begun when the file's stamp was before.
    void checkRestoreStamp(qint32 before);
    Database(sqlite3* db, QString path) : db_(db), path_(std::move(path)) {}
    static std::shared_ptr<Database> openFile(const QString& path, const QString& key,
                                              bool readOnly);
    sqlite3_stmt* prepare(const QString& sql, const Params& params);
    [[noreturn]] void raise(int rc, const QString& context = {}) const;
    QString checkedTable(const QString& table);
    QString checkedField(const QString& table, const QString& field);

    sqlite3* db_ = nullptr;
    QString path_;
    qint32 knownStamp_ = 0;
    QHash<QString, QStringList> schemaCache_;  // lower-case table name -> fields
};

// One prepared statement with its values bound, finalized when it goes. Readers that scan
// many rows read the engine's values straight from handle() between steps.
class Statement {
public:
    Statement(Database& db, const QString& sql, const Params& params = {});
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // True while there is a row; false when the rows are done. Throws on an error.
    bool step();
    int columnCount() const;
    QVariant value(int column) const;
    // The column names, shared by every row read from this statement.
    const std::shared_ptr<const QStringList>& names() const { return names_; }
    sqlite3_stmt* handle() const { return stmt_; }

private:
    Database& db_;
    sqlite3_stmt* stmt_;
    std::shared_ptr<const QStringList> names_;
};

// BEGIN IMMEDIATE on construction; rolls back unless commit() was called.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    void commit();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    Database& db_;
    QString nested_;  // savepoint name when opened inside another transaction
    bool done_ = false;
};

}  // namespace tolvane

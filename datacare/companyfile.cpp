#include "datacare/companyfile.h"

#include "core/accountnames.h"
#include "core/clock.h"
#include "core/dbmodule.h"
#include "core/passwordhash.h"
#include "datacare/clshuffman.h"
#include "datacare/privatefile.h"
#include "datacare/snapshot.h"

#include <sqlcipher/sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <utility>

#include <sys/stat.h>

namespace tolvane {

namespace {

const QString kSource = QStringLiteral("Restore");
// Jet's number for a file or folder step that failed.
constexpr long kPathFileAccess = 75;
// Jet's number for a file that is not a database it can use.
constexpr long kNotRestorable = 3049;
// A file name's limit is 255 bytes; the temporary names written beside it add a few.
constexpr int kMaxNameBytes = 200;
// The names of backup files.
const QString kBackupPattern = QStringLiteral("*.bk");

// The tables of a company database of this program, each with the fields the program reads:
// a table or field missing stops the window or tool that reads it (the login included).
const QList<std::pair<QString, QStringList>> kSystemTables = {
    {QStringLiteral("Voucher"),
     QStringLiteral("VoucherID TransactionType OT1 GrossTare VchNo FromDate ToDate FromTime "
                    "ToTime GrossWt TareWt BagsWt NetWt VehicleNo SupplierName Bags WPB ItemName "
                    "BuyerName FirstCharges SecondCharges PurchaseBillNo GRRRNo Date "
                    "PurchaseBillDate CashDetails1 CashDetails2 CashDetails3 LongNarration")
         .split(QLatin1Char(' '))},
    {QStringLiteral("Options"),
     QStringLiteral("AllowRestrictedEntries PrintWhat ClosingStockValuation BillFooter1 "
                    "BillFooter2 BillFooter3 BillFooter4 MaintainBillingDetails "
                    "AskForBillPrinting OT1 OT2 OT3 OT4 OT5 OT6 OT7 OT8 OT9 OT10 OT11 OT12 OT13 "
                    "OT14 OT15 OT16 OT17 OT18 OT19 OT20 OT21 OT22 OT33 OT34 PrintCompanyName "
                    "PartyLastPrice ItemValuationPrice DateSelectionMethod "
                    "BuffaloMilkPurchaseSet BuffaloMilkSaleSet CowMilkPurchaseSet CowMilkSaleSet "
                    "VLCMilkPurchaseSet VLCMilkSaleSet GetMilkRates DefaultSNFAddition "
                    "DefaultSNFAdditionCow DefaultSNFAdditionVLC BFatMin BFatMax BFatInterval "
                    "BSNFMin BSnfMax BSnfInterval CFatMin CFatMax CFatInterval CSNFMin CSNFMax "
                    "CSNFInterval ON1 ON2 ON3 ON4")
         .split(QLatin1Char(' '))},
    {QStringLiteral("VatJournal"), {QStringLiteral("Date")}},
    {QStringLiteral("Company"),
     QStringLiteral("CompanyName DealsIn Address Address2 City Phone Mobile Email TinNo CSTNo")
         .split(QLatin1Char(' '))},
    {QStringLiteral("Users"),
     QStringLiteral("UserID UserName UserFullName UserPosition Password").split(QLatin1Char(' '))},
    {QStringLiteral("Position"), {QStringLiteral("PositionId"), QStringLiteral("PositionName")}},
    {QStringLiteral("UserProfile"),
     QStringLiteral("Position Entry Add Modify Delete View Print").split(QLatin1Char(' '))},
    {QStringLiteral("FinancialYear"), {QStringLiteral("StartDate")}},
    {QStringLiteral("Account"),
     QStringLiteral("Address City Address2 State Phone ITPAN TinNo CSTNo TDSCategoryID "
                    "TDSCategoryName PayeeID PayeeName HalfYearlyDR AnnualDR")
         .split(QLatin1Char(' '))},
    {QStringLiteral("Items"), {QStringLiteral("OT1")}},
    {QStringLiteral("MilkRates"), {}}};

[[noreturn]] void notRestorable(const QString& why) {
    throw RuntimeError(kNotRestorable, why, kSource);
}

// Why each user of the position SUPER USER could not log in, as the login finds users and
// checks passwords; empty when one of them could.
QStringList superUsersWhoCannotLogIn(Database& db) {
    QList<Row> superUsers;
    db.forEach(QStringLiteral("SELECT UserID, UserName, Password FROM Users WHERE UserPosition = ? "
                              "COLLATE BINARY ORDER BY UserID"),
               {kSuperUserPosition}, [&](const Row& r) {
                   superUsers << r;
                   return true;
               });
    QStringList why;
    for (const Row& r : std::as_const(superUsers)) {
        const QVariant& id = r.at(0);
        const QVariant& name = r.at(1);
        const QVariant& password = r.at(2);
        QString who = isNull(id) ? QStringLiteral("a user without a number")
                                 : QStringLiteral("user number %1").arg(id.toLongLong());
        std::optional<Row> found;
        if (!isNull(name)) found = firstUserNamed(db, name.toString());
        if (found) who += QStringLiteral(" (%1)").arg(name.toString());
        if (isNull(id))  // logged in, none of its writes would pass the account check
            why << who + QStringLiteral(" has no number");
        else if (!found)
            why << who + QStringLiteral(" has no name");
        else if (isNull(password) || !IsPasswordHash(password.toString()))
            why << who + QStringLiteral(" has no password the login can check");
        else if (found->at(0).toLongLong() != id.toLongLong())
            why << who +
                       QStringLiteral(" has the name of user number %1, whom the login finds first")
                           .arg(found->at(0).toLongLong());
        else
            return {};
    }
    return why;
}

QString safeFileNamePart(QString text) {
    static const QString refused = QStringLiteral("/\\:*?\"<>|");
    for (QChar& c : text)
        if (c.unicode() < 32 || c.unicode() == 127 || refused.contains(c)) c = QLatin1Char('_');
    return text;
}

}  // namespace

void CheckCompanyDatabase(const QString& path, const QString& key) {
    std::shared_ptr<Database> db;
    try {
        db = Database::openReadOnly(path, key);
    } catch (const RuntimeError&) {
        // The engine cannot tell another key from a damaged first page.
        notRestorable(
            QStringLiteral("It holds no company database that opens with the "
                           "database password (another key, or a damaged file)."));
    }
    const QStringList problems = db->integrityProblems(1);
    if (!problems.isEmpty())
        notRestorable(QStringLiteral("The database in it is damaged (%1).").arg(problems.first()));
    const QStringList tables = db->tableNames();
    QStringList missing;
    for (const auto& [table, fields] : kSystemTables)
        if (!tables.contains(table, Qt::CaseInsensitive)) missing << table;
    if (!missing.isEmpty())
        notRestorable(QStringLiteral("It is not a company database of this program: it has no "
                                     "table %1.")
                          .arg(missing.join(QStringLiteral(", "))));
    for (const auto& [table, fields] : kSystemTables) {
        const QStringList present = db->fieldNames(table);
        for (const QString& field : fields)
            if (!present.contains(field, Qt::CaseInsensitive))
                notRestorable(QStringLiteral("Its table %1 has no field %2, which this program "
                                             "reads%3.")
                                  .arg(table, field,
                                       table == QLatin1String("Users")
                                           ? QStringLiteral(": after the restore nobody could "
                                                            "log in")
                                           : QString()));
    }
    // Restored, it must still let someone log in, and someone restore and manage the users.
    if (!db->hasRow(QStringLiteral("SELECT 1 FROM Users")))
        notRestorable(QStringLiteral("It has no user: after the restore nobody could log in."));
    if (!db->hasRow(QStringLiteral("SELECT 1 FROM Users WHERE UserPosition = ? COLLATE BINARY"),
                    {kSuperUserPosition}))
        notRestorable(
            QStringLiteral("None of its users holds the position SUPER USER: after the "
                           "restore nobody could restore again or manage the users."));
    const QStringList cannot = superUsersWhoCannotLogIn(*db);
    if (!cannot.isEmpty())
        notRestorable(QStringLiteral("No user of the position SUPER USER in it could log in: %1. "
                                     "After the restore nobody could restore again or manage the "
                                     "users.")
                          .arg(cannot.join(QStringLiteral("; "))));
}

namespace {

qint64 pageSize(Database& db) {
    return db.scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
}

// A copy of every page of source into target, in one write transaction of target's connection
// that begins with the copy: from then on no other connection, of this program or another,
// commits a write to target until finish() (their writes wait for the lock) or the copy goes
// unfinished (then nothing is written).
class PageCopy {
public:
    PageCopy(Database& target, Database& source) {
        if (pageSize(source) != pageSize(target))
            notRestorable(QStringLiteral("Its pages are of %1 bytes, those of the company "
                                         "database of %2 bytes.")
                              .arg(pageSize(source))
                              .arg(pageSize(target)));
        copy_ = sqlite3_backup_init(target.handle(), "main", source.handle(), "main");
        if (!copy_)
            throw RuntimeError(sqlite3_errcode(target.handle()) & 0xff,
                               QString::fromUtf8(sqlite3_errmsg(target.handle())), kSource);
        // No page yet: this only takes the lock (waiting as any write waits).
        check(sqlite3_backup_step(copy_, 0), SQLITE_OK);
    }
    ~PageCopy() {
        if (copy_) sqlite3_backup_finish(copy_);
    }
    PageCopy(const PageCopy&) = delete;
    PageCopy& operator=(const PageCopy&) = delete;

    void finish() {
        const int rc = sqlite3_backup_step(copy_, -1);
        sqlite3_backup_finish(std::exchange(copy_, nullptr));
        check(rc, SQLITE_DONE);
    }

private:
    void check(int rc, int expected) {
        if (rc == expected) return;
        sqlite3_backup_finish(std::exchange(copy_, nullptr));
        throw RuntimeError(rc & 0xff, QString::fromUtf8(sqlite3_errstr(rc)), kSource);
    }

    sqlite3_backup* copy_ = nullptr;
};

}  // namespace

QString CompanyFilePath() {
    return QDir(dbModule::DataPath()).filePath(QString::fromLatin1(kCompanyDbFile));
}

QString RestoreTempPath() {
    return QDir(dbModule::DataPath()).filePath(QStringLiteral("Bookwell12_bk.mdb"));
}

QString BackupFolder() { return QDir(dbModule::DataPath()).filePath(QStringLiteral("Backup")); }

QString ReplacedCopyPath(const QDateTime& at) {
    return QDir(BackupFolder())
        .filePath(QStringLiteral("Bookwell12_replaced_") +
                  at.toString(QStringLiteral("yyyy-MM-dd_hh-mm-ss")) + QStringLiteral(".bk"));
}

void RemoveRestoreLeftovers() {
    const QString temp = RestoreTempPath();
    RemoveDatabaseFile(temp);
    // The coder writes a file under its name and six characters of its own, then renames it.
    const QDir folder(dbModule::DataPath());
    const QString unfinished = QFileInfo(temp).fileName() + QStringLiteral(".??????");
    for (const QString& name : folder.entryList({unfinished}, QDir::Files | QDir::Hidden))
        QFile::remove(folder.filePath(name));
}

QString CompanyDatabaseUnwritable() {
    const QString path = QDir::toNativeSeparators(CompanyFilePath());
    const bool file = Database::writableFile(CompanyFilePath());
    const bool folder = Database::writableFolder(CompanyFilePath());
    if (file && folder) return {};
    const QString inFolder =
        QStringLiteral("its folder ") + QDir::toNativeSeparators(dbModule::DataPath());
    const QString what = folder ? QStringLiteral("it")
                         : file ? inFolder
                                : QStringLiteral("it and to ") + inFolder;
    return QStringLiteral(
               "The company database %1 is read-only: a restore cannot write it. Ask "
               "your administrator to allow writing to %2, then restore again.")
        .arg(path, what);
}

void RemoveUnfinishedBackups(const QString& folder) {
    RemoveUnfinishedFiles(folder, kBackupPattern, &clsHuffman::MayBeginStream);
}

bool IsUnfinishedBackupName(const QString& fileName) {
    return IsUnfinishedFileName(fileName, kBackupPattern);
}

void MakeOwnerFolder(const QString& path) {
    if (QFileInfo(path).isDir()) return;
    if (::mkdir(QFile::encodeName(path).constData(), S_IRWXU) != 0) {
        const int cause = errno;
        if (cause == EEXIST && QFileInfo(path).isDir()) return;  // made by another program
        throw FileStepError(QStringLiteral("create the folder"), path, cause);
    }
}

RuntimeError FileStepError(const QString& what, const QString& path, int cause) {
    return RuntimeError(kPathFileAccess,
                        QStringLiteral("Path/File access error: cannot %1 '%2': %3")
                            .arg(what, QDir::toNativeSeparators(path),
                                 QString::fromLocal8Bit(std::strerror(cause))));
}

CompanyChoice ReadCompanyChoice() {
    auto db = Database::open(CompanyFilePath(), DatabasePassword());
    const auto row = db->firstRow(
        QStringLiteral("SELECT rowid AS CompanyID, CompanyName FROM Company ORDER BY rowid"));
    CompanyChoice c;
    c.path = QDir::toNativeSeparators(dbModule::DataPath());
    if (row) {
        c.id = row->text(QStringLiteral("CompanyID"));
        c.name = row->text(QStringLiteral("CompanyName"));
    }
    return c;
}

QString BackupFileName(const QString& folder, const QString& companyId,
                       const QString& companyName) {
    const QString head = safeFileNamePart(companyId) + QLatin1Char('_');
    const QString tail = QStringLiteral("_Backup.bk");
    QString name = safeFileNamePart(companyName);
    while (!name.isEmpty() && (head + name + tail).toUtf8().size() > kMaxNameBytes) {
        name.chop(1);
        if (!name.isEmpty() && name.back().isHighSurrogate()) name.chop(1);
    }
    return QDir(folder).filePath(head + name + tail);
}

void WriteBackup(clsHuffman& coder, const QString& target, BackupStep& step,
                 const std::function<void(Database&)>& inSnapshot) {
    step = BackupStep::Snapshot;
    QByteArray snapshot;
    {
        auto db = Database::open(CompanyFilePath(), DatabasePassword());
        snapshot = EncryptedSnapshot(*db, inSnapshot);
    }
    step = BackupStep::Coding;
    // A backup cut off here before (the program ended) left its unfinished file.
    RemoveUnfinishedBackups(QFileInfo(target).absolutePath());
    coder.EncodeToFileOrThrow(std::move(snapshot), target);
}

void DecodeAndCheckBackup(clsHuffman& coder, const QString& backupFile, const QString& key) {
    const QString temp = RestoreTempPath();
    RemoveDatabaseFile(temp);  // left by a run that was cut off
    try {
        coder.DecodeFileTo(backupFile, temp);
    } catch (const RuntimeError& e) {
        // The decoder runs off the end of a stream that was cut short.
        if (e.number() == 9) notRestorable(QStringLiteral("The file is damaged or cut short."));
        notRestorable(e.description());
    }
    PrepareRestore(temp, key);
}

void PrepareRestore(const QString& decodedPath, const QString& key) {
    CheckCompanyDatabase(decodedPath, key);
    // Other programs learn of the restore at their next write: the restored data's stamp is
    // new, unlike that of the data it replaces. (Another restore between now and the write
    // stamps its own new number.)
    const qint32 replaced = Database::openReadOnly(CompanyFilePath(), key)->restoreStamp();
    Database::open(decodedPath, key)->stampAsRestored(replaced);
}

void RestoreCompanyDatabase(const QString& decodedPath, const QString& keepPath, clsHuffman& coder,
                            const QString& key, const std::function<void(Database&)>& underLock) {
    auto live = Database::open(CompanyFilePath(), key);
    auto source = Database::openReadOnly(decodedPath, key);
    // From the kept copy to the end of the write one lock is held: a save of another desk is
    // wholly in the kept copy, or waits and lands in the restored data.
    PageCopy copy(*live, *source);
    QByteArray present;
    {
        auto reader = Database::open(CompanyFilePath(), key);
        if (underLock) underLock(*reader);
        present = EncryptedSnapshot(*reader);
    }
    // The present data becomes a backup like any other (encrypted as the file is: with key),
    // so that a wrong restore is undone in the restore window.
    try {
        MakeOwnerFolder(QFileInfo(keepPath).absolutePath());
        coder.EncodeToFileOrThrow(std::move(present), keepPath);
    } catch (const RuntimeError& e) {
        throw RuntimeError(e.number(),
                           QStringLiteral("The present data cannot be kept in '%1': %2")
                               .arg(QDir::toNativeSeparators(keepPath), e.description()),
                           kSource);
    }
    try {
        copy.finish();
    } catch (...) {
        QFile::remove(keepPath);  // the database it copies is unchanged
        throw;
    }
}

void RemoveDatabaseFile(const QString& path) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QString::fromLatin1(suffix));
}

}  // namespace tolvane

// The coder's restore lives here, with the rest of the work on the company file.
void clsHuffman::DecodeFile(const QString& SourceFile, const QString& DestFile) {
    using namespace tolvane;
    DecodeFileTo(SourceFile, DestFile);
    // The decoded database goes into the company database through an open connection, after
    // the checks of a restore: replacing the file under the connections that hold it open
    // would corrupt it.
    try {
        PrepareRestore(DestFile);
        RestoreCompanyDatabase(DestFile, ReplacedCopyPath(tolvane::clock().now()), *this);
    } catch (...) {
        RemoveDatabaseFile(DestFile);
        throw;
    }
    RemoveDatabaseFile(DestFile);
}

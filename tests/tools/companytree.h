#pragma once

// Company databases laid out in folders, for the Refresh tests.
#include "core/database.h"
#include "core/settings.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace tolvane::test {

// Every name in a folder, hidden ones included.
inline QStringList folderEntries(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A fresh copy of the delivered company database at folder/name, with the company named
// company (or no Company row when company is Null) and the financial year starting on
// yearStart (or no FinancialYear row when it is Null). Returns the file's path.
inline QString placeCompany(const QString& folder, const QVariant& company,
                            const QVariant& yearStart,
                            const QString& name = QString::fromLatin1(kCompanyDbFile)) {
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(name);
    if (!QFile::copy(QDir(pristineFolder()).filePath(QString::fromLatin1(kCompanyDbFile)), path))
        qFatal("cannot copy the company database to %s", qPrintable(path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    auto db = Database::open(path, DatabasePassword());
    if (isNull(company))
        db->execute(QStringLiteral("DELETE FROM Company"));
    else
        db->execute(QStringLiteral("UPDATE Company SET CompanyName = ?"), {company});
    if (isNull(yearStart))
        db->execute(QStringLiteral("DELETE FROM FinancialYear"));
    else
        db->execute(QStringLiteral("UPDATE FinancialYear SET StartDate = ?"), {yearStart});
    return path;
}

// Fills the database with slips and deletes all but five of them, leaving free pages.
inline void addDeletedSlips(const QString& path) {
    auto db = Database::open(path, DatabasePassword());
    Transaction tx(*db);
    for (int id = 1; id <= 3000; ++id)
        db->addRow(QStringLiteral("Voucher"),
                   {{QStringLiteral("VoucherID"), id},
                    {QStringLiteral("TransactionType"), QStringLiteral("Weight Slip")},
                    {QStringLiteral("VchNo"), id},
                    {QStringLiteral("VehicleNo"), QStringLiteral("PB10 AX %1").arg(id)},
                    {QStringLiteral("LongNarration"), QString(200, QLatin1Char('a' + id % 26))}});
    db->execute(QStringLiteral("DELETE FROM Voucher WHERE VoucherID > 5"));
    tx.commit();
}

// The contents of a closed database file, read without writing to it.
inline QStringList contents(const QString& path) {
    auto db = Database::open(path, DatabasePassword());
    return contents(*db);
}

// Overwrites bytes in the middle of pages first to last of a closed database file.
inline void damagePages(const QString& path, int first, int last, int pageSize = 1024) {
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite)) qFatal("cannot open %s", qPrintable(path));
    for (int page = first; page <= last; ++page) {
        f.seek(qint64(page - 1) * pageSize + pageSize / 2);
        f.write(QByteArray(16, '\x5a'));
    }
}

}  // namespace tolvane::test

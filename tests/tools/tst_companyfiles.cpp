/*
 * Tests refresh::FindCompanyFiles, which walks a folder tree and calls back for each company
 * database it can open with the given key. walk turns each callback into one line of company name,
 * folder relative to the start, year start and file name, so that both the order and the content
 * of the results can be compared as one list. The trees mix good files, a name in another case,
 * junk, a rekeyed file, a folder that cannot be read and symbolic links that lead back into the
 * tree.
 */
#include "tests/tools/companytree.h"
#include "tools/refresh/companyfiles.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace tolvane;
using namespace tolvane::test;

class tst_CompanyFiles : public QObject {
    Q_OBJECT

    static QStringList walk(const QString& folder, const QString& key = DatabasePassword()) {
        QStringList out;
        refresh::FindCompanyFiles(folder, key, [&](const refresh::CompanyFile& f) {
            // A Null company name or year start becomes an empty field, as in the Beta line below.
            out << QStringLiteral("%1 | %2 | %3 | %4")
                       .arg(f.companyName.toString(), QDir(folder).relativeFilePath(f.folder),
                            f.yearStart.toString(), QFileInfo(f.filePath).fileName());
        });
        return out;
    }

private slots:
    // Depth first, a folder's own file before its subfolders; only the exact file name counts;
    // a file that is no company database is left out; loops through links end.
    void walkFindsCompanyDatabasesInTreeOrder() {
        QTemporaryDir tree;
        const QString root = tree.path();
        // The root's own file is expected first, with "." as its relative folder.
        placeCompany(root, QStringLiteral("Alpha"), QStringLiteral("2026-04-01"));
        // Same name in another case: not listed.
        placeCompany(root + QStringLiteral("/a"), QStringLiteral("Cased"),
                     QStringLiteral("2026-04-01"), QStringLiteral("bookwell12.MDB"));
        // No FinancialYear row: still listed, with an empty year field.
        placeCompany(root + QStringLiteral("/b"), QStringLiteral("Beta"), QVariant());
        placeCompany(root + QStringLiteral("/b/deep"), QStringLiteral("Bravo"),
                     QStringLiteral("2024-04-01"));
        // No Company row: left out of the listing.
        placeCompany(root + QStringLiteral("/c"), QVariant(), QStringLiteral("2026-04-01"));
        QDir().mkpath(root + QStringLiteral("/d"));
        {
            // The right file name with no database inside it is skipped without an error.
            QFile junk(root + QStringLiteral("/d/Bookwell12.mdb"));
            QVERIFY(junk.open(QIODevice::WriteOnly));
            junk.write("not a database");
        }
        const QString other = placeCompany(root + QStringLiteral("/e"), QStringLiteral("Other key"),
                                           QStringLiteral("2026-04-01"));
        // Rekeyed, so the delivered key no longer opens it and the walk leaves it out.
        Database::open(other, DatabasePassword())
            ->executeScript(QStringLiteral("PRAGMA rekey = 'other';"));
        // Golf sits two levels down, under g, which also holds a link to itself.
        placeCompany(root + QStringLiteral("/g/h"), QStringLiteral("Golf"),
                     QStringLiteral("2023-04-01"));
        // Three links: deep/up back to the root, link-to-b to a folder already in the tree and
        // g/self relative to its own folder; each company must still appear once and the walk must
        // end.
        QVERIFY(QFile::link(root, root + QStringLiteral("/b/deep/up")));
        QVERIFY(QFile::link(root + QStringLiteral("/b"), root + QStringLiteral("/link-to-b")));
        QVERIFY(QFile::link(QStringLiteral("."), root + QStringLiteral("/g/self")));
        // One kept in the engine's rollback journal mode, as a file from elsewhere may be.
        Database::open(root + QStringLiteral("/b/Bookwell12.mdb"), DatabasePassword())
            ->executeScript(QStringLiteral("PRAGMA journal_mode = DELETE;"));
        const QByteArray before = fileBytes(root + QStringLiteral("/Bookwell12.mdb"));
        // Kept in rollback journal mode, so opening it for the listing could leave a journal
        // beside it; the folder check below shows none.
        const QByteArray beforeB = fileBytes(root + QStringLiteral("/b/Bookwell12.mdb"));

        QCOMPARE(walk(root),
                 QStringList({QStringLiteral("Alpha | . | 2026-04-01 | Bookwell12.mdb"),
                              QStringLiteral("Beta | b |  | Bookwell12.mdb"),
                              QStringLiteral("Bravo | b/deep | 2024-04-01 | Bookwell12.mdb"),
                              QStringLiteral("Golf | g/h | 2023-04-01 | Bookwell12.mdb")}));
        // Listing writes nothing and leaves nothing beside the files.
        QVERIFY(fileBytes(root + QStringLiteral("/Bookwell12.mdb")) == before);
        QVERIFY(fileBytes(root + QStringLiteral("/b/Bookwell12.mdb")) == beforeB);
        // Only the database and its subfolder remain in b, with no journal or other side file.
        QCOMPARE(folderEntries(root + QStringLiteral("/b")),
                 QStringList({QStringLiteral("Bookwell12.mdb"), QStringLiteral("deep")}));
        // A walk that starts below a loop's link ends too.
        QCOMPARE(walk(root + QStringLiteral("/b/deep/up/g")),
                 QStringList({QStringLiteral("Golf | h | 2023-04-01 | Bookwell12.mdb")}));
    }

    // A folder that cannot be read is passed over and the walk goes on with the next one.
    void unreadableFolderIsPassedOver() {
        QTemporaryDir tree;
        const QString root = tree.path();
        placeCompany(root + QStringLiteral("/a"), QStringLiteral("Alpha"),
                     QStringLiteral("2026-04-01"));
        placeCompany(root + QStringLiteral("/b"), QStringLiteral("Closed"),
                     QStringLiteral("2026-04-01"));
        placeCompany(root + QStringLiteral("/c"), QStringLiteral("Charlie"),
                     QStringLiteral("2026-04-01"));
        // Taking every permission bit off b makes it unreadable to an ordinary user.
        QVERIFY(QFile::setPermissions(root + QStringLiteral("/b"), QFileDevice::Permissions()));
        // The superuser reads every folder; then the closed one is listed like the others.
        const bool closed = !QDir(root + QStringLiteral("/b")).isReadable();
        QStringList expected = {QStringLiteral("Alpha | a | 2026-04-01 | Bookwell12.mdb"),
                                QStringLiteral("Charlie | c | 2026-04-01 | Bookwell12.mdb")};
        // When b can be read, Closed is listed between Alpha and Charlie in tree order.
        if (!closed) expected.insert(1, QStringLiteral("Closed | b | 2026-04-01 | Bookwell12.mdb"));
        QCOMPARE(walk(root), expected);
        // The bits are given back so that QTemporaryDir can remove the tree.
        QFile::setPermissions(root + QStringLiteral("/b"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void otherKeyFindsNothing() {
        QTemporaryDir tree;
        placeCompany(tree.path(), QStringLiteral("Alpha"), QStringLiteral("2026-04-01"));
        // With the wrong key the valid file is simply not listed; no error escapes the walk.
        QCOMPARE(walk(tree.path(), QStringLiteral("not the key")), QStringList());
        // A starting folder that does not exist yields an empty list rather than an error.
        QCOMPARE(walk(tree.path() + QStringLiteral("/missing")), QStringList());
    }
};

QTEST_MAIN(tst_CompanyFiles)
#include "tst_companyfiles.moc"

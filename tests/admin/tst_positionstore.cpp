/*
 * Tests PositionStore against the accounts database of a fresh AccountsEnv, which, as the counts
 * below show, starts with SUPER USER and its twelve UserProfile rows. The tests cover how new
 * position ids are numbered, which rights rows a new position gets, and when a name counts as one
 * already taken (letter case, blanks, look-alike letters). They also cover loading and updating
 * rights, the two list orders, and deleting a position. Each test gets its store from
 * PositionStore::company(). It checks the Outcome returned and then reads the tables directly
 * through env.number, scalar or rightsRows, so both the API and the stored rows are verified.
 */
#include "admin/positionstore.h"
#include "tests/admin/adminfixture.h"

using namespace adminfixture;

class tst_PositionStore : public QObject {
    Q_OBJECT

    static QStringList rightsRows(Database& db, const QString& position) {
        QStringList rows;
        // Each row is rendered as "Position|Entry|Add|Modify|Delete|View|Print" in rowid order, so
        // the expected lists also pin the order in which rows were written, and a second row for
        // one entry shows up separately.
        db.forEach(QStringLiteral("SELECT * FROM UserProfile WHERE Position = ? ORDER BY rowid"),
                   {position}, [&](const Row& r) {
                       QStringList cells{r.text("Position"), r.text("Entry")};
                       for (const char* f : {"Add", "Modify", "Delete", "View", "Print"})
                           cells << (isNull(r.value(f)) ? QString("-") : r.text(f));
                       rows << cells.join('|');
                       return true;
                   });
        return rows;
    }

private slots:
    // The new id is one past the highest stored id, not the row count plus one: {1, 2, 7} gives 8,
    // and an empty table gives 1.
    void numbering_data() {
        QTest::addColumn<QList<int>>("stored");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("empty table") << QList<int>{} << qint64(1);
        QTest::newRow("one") << QList<int>{1} << qint64(2);
        QTest::newRow("gaps after deletions") << QList<int>{1, 2, 7} << qint64(8);
    }
    void numbering() {
        QFETCH(QList<int>, stored);
        QFETCH(qint64, expected);
        AccountsEnv env;
        // This removes SUPER USER too, so only the listed ids take part in the numbering.
        env.db().execute("DELETE FROM Position");
        for (int id : stored)
            env.db().addRow("Position",
                            {{"PositionId", id}, {"PositionName", QString("P%1").arg(id)}});
        PositionRecord rec;
        rec.name = "Weigher";
        QCOMPARE(PositionStore::company().addPosition(rec), PositionStore::Outcome::Done);
        // addPosition writes the id it chose back into the record passed in.
        QCOMPARE(rec.positionId, expected);
        QCOMPARE(env.number("SELECT PositionId FROM Position WHERE PositionName = 'Weigher'"),
                 expected);
    }

    void twelveRowsForANewPosition() {
        AccountsEnv env;
        PositionRecord rec;
        rec.name = "O'Hara's crew";  // a quote goes in as it is typed
        // The rights index follows the entry order of the rows below: 0 is Sales and 2 is User.
        rec.rights[0][FlagAdd] = true;
        rec.rights[2][FlagPrint] = true;
        QCOMPARE(PositionStore::company().addPosition(rec), PositionStore::Outcome::Done);
        // The name is read after the add because addPosition may rewrite rec.name, for example by
        // trimming blanks.
        const QString p = rec.name;
        // Unset flags are written as "N". The six report-like entries get only a View flag, and
        // their other four columns stay Null.
        QCOMPARE(rightsRows(env.db(), p),
                 (QStringList{p + "|Sales|Y|N|N|N|N", p + "|Purchase|N|N|N|N|N",
                              p + "|User|N|N|N|N|Y", p + "|Account Vouchers|N|N|N|N|N",
                              p + "|Account Reports|-|-|-|N|-", p + "|Customer|N|N|N|N|N",
                              p + "|Items|N|N|N|N|N", p + "|Order Register|-|-|-|N|-",
                              p + "|Bill Register|-|-|-|N|-", p + "|Inventory Reports|-|-|-|N|-",
                              p + "|Order Totals|-|-|-|N|-", p + "|Bill Totals|-|-|-|N|-"}));
        // The lookup every window uses sees the new rows.
        QCOMPARE(modVoucherModify::GetUserRight(p, "Sales", "Add").toString(), QString("Y"));
        QCOMPARE(modVoucherModify::GetUserRight(p, "Sales", "View").toString(), QString("N"));
    }

    // "super User" matches the stored SUPER USER in another case.
    void duplicateNamesInAnyCase() {
        AccountsEnv env;
        PositionStore store = PositionStore::company();
        PositionRecord rec;
        rec.name = "super User";
        QCOMPARE(store.addPosition(rec), PositionStore::Outcome::NameTaken);
        // A refused add leaves positionId at 0 and writes neither a Position row nor any rights
        // rows.
        QCOMPARE(rec.positionId, qint64(0));
        QCOMPARE(env.number("SELECT COUNT(*) FROM Position"), qint64(1));
        QCOMPARE(env.number("SELECT COUNT(*) FROM UserProfile"), qint64(12));
        QVERIFY(store.nameTaken("SUPER USER"));
        // Whole names are compared, so a prefix of a stored name is free.
        QVERIFY(!store.nameTaken("SUPER"));
    }

    // Position names that look alike in every list are one name, also when a user holds one.
    void namesAlike_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("alike");
        // clang-format off
        QTest::newRow("Ü and ü") << "Ürün" << "ÜRÜN" << true;
        QTest::newRow("Ç and ç") << "Çalışan" << "çalışan" << true;
        QTest::newRow("ß and SS") << "Straße" << "STRASSE" << true;
        QTest::newRow("trailing blank") << "Clerk" << "Clerk " << true;
        QTest::newRow("blanks around, other case") << "Clerk" << "  cLERK\t" << true;
        // Dotless ı and dotted i are not folded together, so this pair stays two names.
        QTest::newRow("dotless and dotted i differ") << "Çalışan" << "Çalisan" << false;
        // Inner blanks of any kind and any count match one space; a zero-width space is ignored;
        // fullwidth letters match their plain forms.
        QTest::newRow("no-break space") << "Night Shift" << QString("Night") + QChar(0xa0) + "Shift" << true;
        QTest::newRow("two blanks") << "Night Shift" << "Night  Shift" << true;
        QTest::newRow("zero-width space") << "Clerk" << QString("Cle") + QChar(0x200b) + "rk" << true;
        QTest::newRow("fullwidth letters") << "Clerk" << QString::fromUtf8("Ｃｌｅｒｋ") << true;
        // clang-format on
    }
    void namesAlike() {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, alike);
        AccountsEnv env;
        PositionStore store = PositionStore::company();
        PositionRecord first;
        first.name = stored;
        QCOMPARE(store.addPosition(first), PositionStore::Outcome::Done);
        QCOMPARE(store.nameTaken(typed), alike);
        // The user holds the typed spelling, so heldByUser(stored) is true only when the two
        // spellings are alike. That same match is what blocks the delete.
        env.addUser(2, "ravi", typed);
        QCOMPARE(store.heldByUser(stored), alike);
        QCOMPARE(store.deletePosition(first),
                 alike ? PositionStore::Outcome::HeldByUser : PositionStore::Outcome::Done);
        // For an unlike pair the first position was deleted, so the duplicate checks below do not
        // apply.
        if (!alike) return;
        PositionRecord second;
        second.name = typed;
        QCOMPARE(store.addPosition(second), PositionStore::Outcome::NameTaken);
        // The 2 counted here are SUPER USER plus the first position; the second add wrote nothing.
        QCOMPARE(env.number("SELECT COUNT(*) FROM Position"), qint64(2));
        // The first spelling stays as it was stored and is not replaced by the typed one.
        QCOMPARE(env.db().scalar("SELECT PositionName FROM Position WHERE PositionId = ?",
                                 {first.positionId}),
                 QVariant(stored));
    }

    // No new position can pass for SUPER USER in a list, by letter case, blanks or letters of
    // another script that look the same; SUPER USER itself may be made again once gone.
    void namesThatPassForSuperUser_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("superUserStored");
        QTest::addColumn<PositionStore::Outcome>("outcome");
        // This letter looks like a Latin E but does not fold to one. The normal name match
        // therefore misses it, and only the look-alike check catches it.
        const QString cyrillicE = QString(QChar(0x0415));
        // clang-format off
        QTest::newRow("SUPER USER") << "SUPER USER" << true << PositionStore::Outcome::NameTaken;
        QTest::newRow("in another case") << "Super User" << true << PositionStore::Outcome::NameTaken;
        QTest::newRow("with a no-break space") << QString("SUPER") + QChar(0xa0) + "USER" << true << PositionStore::Outcome::NameTaken;
        // With SUPER USER stored, a look-alike gives LooksLikeSuperUser rather than NameTaken.
        QTest::newRow("with Cyrillic E") << "SUP" + cyrillicE + "R US" + cyrillicE + "R" << true << PositionStore::Outcome::LooksLikeSuperUser;
        // When SUPER USER is gone, any variant other than its exact spelling is refused as a
        // look-alike. Compare the stored case above, where the same variant gives NameTaken, so
        // the duplicate check's outcome wins when both checks apply.
        QTest::newRow("in another case, none stored") << "super user" << false << PositionStore::Outcome::LooksLikeSuperUser;
        QTest::newRow("with Cyrillic E, none stored") << "SUP" + cyrillicE + "R USER" << false << PositionStore::Outcome::LooksLikeSuperUser;
        QTest::newRow("SUPER USER again, none stored") << "SUPER USER" << false << PositionStore::Outcome::Done;
        // Only the exact spelling may be recreated, and a longer name is simply another name.
        QTest::newRow("another name") << "SUPER USERS" << true << PositionStore::Outcome::Done;
        // clang-format on
    }
    void namesThatPassForSuperUser() {
        QFETCH(QString, name);
        QFETCH(bool, superUserStored);
        QFETCH(PositionStore::Outcome, outcome);
        AccountsEnv env;
        if (!superUserStored) env.db().execute("DELETE FROM Position");
        PositionStore store = PositionStore::company();
        PositionRecord rec;
        rec.name = name;
        QCOMPARE(store.addPosition(rec), outcome);
        // The expected count is the surviving SUPER USER, if kept, plus one when the add
        // succeeded. For example, "SUPER USER again, none stored" gives 0 + 1 = 1.
        QCOMPARE(env.number("SELECT COUNT(*) FROM Position"),
                 qint64(superUserStored ? 1 : 0) + (outcome == PositionStore::Outcome::Done));
    }

    // A name is stored without the blanks around it; a name of blanks is none.
    void blanksAroundNames() {
        AccountsEnv env;
        PositionStore store = PositionStore::company();
        PositionRecord rec;
        rec.name = " Night Shift  ";
        QCOMPARE(store.addPosition(rec), PositionStore::Outcome::Done);
        // The trimmed name is written back into the caller's record as well as stored.
        QCOMPARE(rec.name, QString("Night Shift"));
        QCOMPARE(store.position(rec.positionId)->name, QString("Night Shift"));
        // The rights rows carry the trimmed name, so the plain-text lookups find them.
        QCOMPARE(env.number("SELECT COUNT(*) FROM UserProfile WHERE Position = 'Night Shift'"),
                 qint64(12));
        PositionRecord blank;
        blank.name = "   ";
        // A name that is empty after trimming throws RuntimeError instead of returning an Outcome.
        QVERIFY_THROWS_EXCEPTION(RuntimeError, store.addPosition(blank));
        QVERIFY(!store.nameTaken("  "));
        // The 2 counted here are SUPER USER and Night Shift; the throwing add left nothing behind.
        QCOMPARE(env.number("SELECT COUNT(*) FROM Position"), qint64(2));
    }

    // The rights show as the program grants them: only an "N" in the entry's first row denies.
    // An update writes only the flags changed; the rows it does not change stay as stored.
    void loadAndUpdateKeepWhatIsStored() {
        AccountsEnv env;
        // Clerk is inserted directly with no rights rows; addRights below supplies only some of
        // its entries.
        env.db().addRow("Position", {{"PositionId", 5}, {"PositionName", "Clerk"}});
        const QVariant Y("Y"), N("N"), Null;
        // "Purchase" has no row; a lower-case y and a Null hold; the unseen entries hold a mix
        // that must survive; a second "Sales" row is not the one the lookup reads.
        env.addRights("CLERK", "Sales", {Y, QVariant("y"), Null, Y, N});
        env.addRights("Clerk", "Sales", {N, N, N, N, N});
        env.addRights("Clerk", "User", {N, Y, N, N, N});
        env.addRights("Clerk", "Account Vouchers", {Y, N, Y, N, Y});
        env.addRights("Clerk", "Items", {Y, Y, Y, Y, Y});
        env.addRights("Clerk", "Bill Totals", {Y, Y, Y, N, Y});
        PositionStore store = PositionStore::company();
        auto rec = store.position(5);
        QVERIFY(rec);
        QCOMPARE(rec->name, QString("Clerk"));
        // Sales is read from the "CLERK" row, the first by rowid and matched regardless of case.
        // Its Y, y, Null, Y, N become true, true, true, true, false: only "N" denies.
        QCOMPARE(rec->rights[0], (EntryFlags{true, true, true, true, false}));
        // Purchase has no row at all, so every flag reads as granted.
        QCOMPARE(rec->rights[1], (EntryFlags{true, true, true, true, true}));
        QCOMPARE(rec->rights[2], (EntryFlags{false, true, false, false, false}));
        QCOMPARE(rec->rights[3], (EntryFlags{true, false, true, false, true}));
        // Bill Totals stores View as "N", so View reads false.
        QCOMPARE(rec->rights[11][FlagView], false);
        // An id with no Position row gives an empty result.
        QVERIFY(!store.position(6));

        // The record as loaded is kept as the old side; updatePosition compares it with the edited
        // copy to find the flags that changed.
        const PositionRecord loaded = *rec;
        rec->rights[2][FlagAdd] = true;      // User Add given
        rec->rights[1][FlagDelete] = false;  // Purchase Delete, of no row, taken away
        rec->rights[0][FlagModify] = false;  // Sales Modify, held by the "y", taken away
        QCOMPARE(store.updatePosition(loaded, *rec), PositionStore::Outcome::Done);
        // The update keeps id 5, so the position is not deleted and added again.
        QCOMPARE(env.number("SELECT PositionId FROM Position WHERE PositionName = 'Clerk'"),
                 qint64(5));
        // The "CLERK" Sales row only has Modify changed from "y" to "N", and its Null stays. The
        // second Sales row is untouched, and User Add becomes "Y". Purchase gets a new row
        // appended with only Delete set and the other flags left Null.
        QCOMPARE(
            rightsRows(env.db(), "Clerk"),
            (QStringList{"CLERK|Sales|Y|N|-|Y|N", "Clerk|Sales|N|N|N|N|N", "Clerk|User|Y|Y|N|N|N",
                         "Clerk|Account Vouchers|Y|N|Y|N|Y", "Clerk|Items|Y|Y|Y|Y|Y",
                         "Clerk|Bill Totals|Y|Y|Y|N|Y", "Clerk|Purchase|-|-|N|-|-"}));
        // The new Purchase row has Nulls that still grant, so after reloading only Delete is
        // false.
        QCOMPARE(store.position(5)->rights[1], (EntryFlags{true, true, false, true, true}));
    }

    void listInNameOrder() {
        AccountsEnv env;
        env.db().addRow("Position", {{"PositionId", 2}, {"PositionName", "weigher"}});
        env.db().addRow("Position", {{"PositionId", 3}, {"PositionName", "Accounts"}});
        QStringList names;
        for (const PositionItem& p : PositionStore::company().positions()) names << p.name;
        // positions() is sorted by name.
        QCOMPARE(names, (QStringList{"Accounts", "SUPER USER", "weigher"}));
        // positionNames() is not sorted: it lists SUPER USER first, then the added rows in the
        // order they were inserted.
        QCOMPARE(PositionStore::company().positionNames(),
                 (QStringList{"SUPER USER", "weigher", "Accounts"}));
    }

    void deleteRefusedWhileAUserHoldsIt() {
        AccountsEnv env;
        PositionStore store = PositionStore::company();
        PositionRecord rec;
        rec.name = "Night Shift";
        store.addPosition(rec);
        // The user's position is stored in another case and still counts as holding Night Shift.
        env.addUser(2, "ravi", "NIGHT SHIFT");
        QVERIFY(store.heldByUser("Night Shift"));
        QCOMPARE(store.deletePosition(rec), PositionStore::Outcome::HeldByUser);
        // A refused delete leaves the position's rights rows in place.
        QCOMPARE(env.number("SELECT COUNT(*) FROM UserProfile WHERE Position = 'Night Shift'"),
                 qint64(12));
        // Moving the only holder to SUPER USER frees the position for deletion.
        env.db().execute("UPDATE Users SET UserPosition = 'SUPER USER' WHERE UserID = 2");
        QCOMPARE(store.deletePosition(rec), PositionStore::Outcome::Done);
        QVERIFY(!store.position(rec.positionId));
        QCOMPARE(env.number("SELECT COUNT(*) FROM UserProfile WHERE Position = 'Night Shift'"),
                 qint64(0));
        // The 12 rows left are SUPER USER's, so the delete removed only the rows of the named
        // position.
        QCOMPARE(env.number("SELECT COUNT(*) FROM UserProfile"), qint64(12));
        // A second delete of the same record finds no row and reports Gone rather than Done.
        QCOMPARE(store.deletePosition(rec), PositionStore::Outcome::Gone);
    }
};

QTEST_MAIN(tst_PositionStore)
#include "tst_positionstore.moc"

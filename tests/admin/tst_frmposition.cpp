/*
 * Drives the positions window through its widgets against a seeded accounts database, then checks
 * what the window shows and what it wrote to the Position and UserProfile tables. Small helpers
 * read state back: listed gives the names in the positions list, ticked gives the checked rights
 * boxes as "Entry:Flag", and rightsRow packs one stored UserProfile row into five characters. Each
 * test builds its own AccountsEnv and opens a fresh window. It acts by clicks and key presses and
 * compares the messages recorded by env.prompts with the database afterwards. Answers to questions
 * are queued on env.prompts before the click that asks them.
 */
#include "admin/frmposition.h"
#include "core/settings.h"
#include "tests/admin/adminfixture.h"

#include <QGroupBox>
#include <QTreeWidget>

using namespace adminfixture;

namespace {

QTreeWidget* list(QWidget* w) {
    return child<QTreeWidget>(w, "lv1");
}

// Reads column 1 of each top-level row, the column holding the position name, in the order the
// list shows them, so a comparison checks that order as well.
QStringList listed(QWidget* w) {
    QStringList names;
    for (int i = 0; i < list(w)->topLevelItemCount(); ++i)
        names << list(w)->topLevelItem(i)->text(1);
    return names;
}

// The ticked boxes of the three shown entries, as "Sales:Add" and so on.
QStringList ticked(QWidget* w) {
    QStringList out;
    // Entries run outer and flags inner, so the result has a fixed order a test can compare with a
    // literal list. Each box is named chk followed by the entry and the flag, as chkSalesAdd.
    for (const char* entry : {"Sales", "Purchase", "User"})
        for (const char* flag : {"Add", "Modify", "Delete", "View", "Print"})
            if (check(w, qPrintable(QString("chk%1%2").arg(entry, flag)))->isChecked())
                out << QString("%1:%2").arg(entry, flag);
    return out;
}

// Returns "none" when the position has no row for the entry. Otherwise it returns one character
// per right in the order Add, Modify, Delete, View, Print, with "-" for a Null cell and the stored
// text for any other cell. So "---N-" means only View is stored, as N.
QString rightsRow(Database& db, const QString& position, const QString& entry) {
    const auto r = db.firstRow("SELECT * FROM UserProfile WHERE Position = ? AND Entry = ?",
                               {position, entry});
    if (!r) return "none";
    QStringList cells;
    for (const char* f : {"Add", "Modify", "Delete", "View", "Print"})
        cells << (isNull(r->value(f)) ? QString("-") : r->text(f));
    return cells.join("");
}

// Delivers pending events so that focus changes and messages the window queued have happened
// before the test looks at them.
void settle() {
    QCoreApplication::processEvents();
}

}  // namespace

class tst_frmPosition : public QObject {
    Q_OBJECT
private slots:
    // On opening only the search frame shows, and Delete stays disabled until a position is
    // loaded; New turns into Save and opens the rights frame with every box clear.
    void newPosition() {
        AccountsEnv env;
        auto w = openForm<frmPosition>();
        QVERIFY(child<QGroupBox>(w.get(), "fraSearch")->isVisible());
        QVERIFY(!child<QGroupBox>(w.get(), "fraRights")->isVisible());
        QCOMPARE(listed(w.get()), QStringList{"SUPER USER"});
        QVERIFY(!button(w.get(), "cmdDelete")->isEnabled());

        click(button(w.get(), "cmdAdd"));
        QCOMPARE(button(w.get(), "cmdAdd")->text(), QString("&Save"));
        QVERIFY(child<QGroupBox>(w.get(), "fraRights")->isVisible());
        QVERIFY(box(w.get(), "txtPositionName")->hasFocus());
        QVERIFY(ticked(w.get()).isEmpty());
        QTest::keyClicks(box(w.get(), "txtPositionName"), "Weigher");
        for (const char* name : {"chkSalesAdd", "chkSalesView", "chkUserModify"})
            tick(w.get(), name);
        click(button(w.get(), "cmdAdd"));

        QCOMPARE(env.prompts.messageTexts(), QStringList{"New Position has been Added."});
        QCOMPARE(env.prompts.lastMessage().icon, Icon::Information);
        QCOMPARE(env.prompts.lastMessage().title, ProgramTitle());
        QCOMPARE(listed(w.get()), (QStringList{"SUPER USER", "Weigher"}));
        QCOMPARE(button(w.get(), "cmdAdd")->text(), QString("&New"));
        QVERIFY(child<QGroupBox>(w.get(), "fraSearch")->isVisible());
        // The new position is numbered 2, next after the one seeded position.
        QCOMPARE(env.number("SELECT PositionId FROM Position WHERE PositionName = 'Weigher'"),
                 qint64(2));
        // Ticking Add and View gives Sales YNNYN. Every shown right is written, Y when ticked and
        // N when not, so an untouched shown entry such as Purchase gets five N.
        QCOMPARE(rightsRow(env.db(), "Weigher", "Sales"), QString("YNNYN"));
        QCOMPARE(rightsRow(env.db(), "Weigher", "Purchase"), QString("NNNNN"));
        QCOMPARE(rightsRow(env.db(), "Weigher", "User"), QString("NYNNN"));
        // Entries that have no boxes in this window are written too. Items gets five N, while Bill
        // Totals gets only its View cell, as N, and its other cells stay Null.
        QCOMPARE(rightsRow(env.db(), "Weigher", "Items"), QString("NNNNN"));
        QCOMPARE(rightsRow(env.db(), "Weigher", "Bill Totals"), QString("---N-"));

        // A new position starts with every box clear again.
        click(button(w.get(), "cmdAdd"));
        QVERIFY(ticked(w.get()).isEmpty());
        QVERIFY(box(w.get(), "txtPositionName")->text().isEmpty());
    }

    // Each row types a name that must be refused; title is the expected caption, ProgramTitle for
    // an empty name and a fixed caption for a taken name.
    void saveRefused_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("title");
        // clang-format off
        QTest::newRow("empty name") << "" << "Fill up Position Name" << ProgramTitle();
        QTest::newRow("existing name in another case") << "Super user" << "Master Already Exists"
                                                       << "Can Not Create Position";
        // A name of blanks counts as empty. The rows around it show a taken name is still found in
        // another case, beyond ASCII too (ürün against the stored ÜRÜN), and with a trailing
        // blank.
        QTest::newRow("name of blanks") << "   " << "Fill up Position Name" << ProgramTitle();
        QTest::newRow("Ü and ü") << "ürün" << "Master Already Exists" << "Can Not Create Position";
        QTest::newRow("Ç and ç") << "çalışan" << "Master Already Exists" << "Can Not Create Position";
        QTest::newRow("trailing blank") << "Clerk " << "Master Already Exists" << "Can Not Create Position";
        // clang-format on
    }
    void saveRefused() {
        QFETCH(QString, name);
        QFETCH(QString, message);
        QFETCH(QString, title);
        AccountsEnv env;
        // Seeds three positions, each numbered one past the current maximum, so the table holds
        // four with SUPER USER; the counts at the end show that the refusal added none.
        for (const char* stored : {"ÜRÜN", "Çalışan", "Clerk"})
            env.db().addRow("Position", {{"PositionId", env.number("SELECT MAX(PositionId) + 1 "
                                                                   "FROM Position")},
                                         {"PositionName", stored}});
        auto w = openForm<frmPosition>();
        click(button(w.get(), "cmdAdd"));
        typeText(box(w.get(), "txtPositionName"), name);
        // One ticked box lets the test check that a refusal keeps the chosen rights as well as the
        // typed name.
        tick(w.get(), "chkSalesAdd");
        click(button(w.get(), "cmdAdd"));
        // Settles before reading the prompts so that anything the window posts after the click is
        // recorded too.
        settle();
        QCOMPARE(env.prompts.messageTexts(), QStringList{message});
        QCOMPARE(env.prompts.lastMessage().title, title);
        // The entry stays as typed, ready to be corrected.
        QCOMPARE(button(w.get(), "cmdAdd")->text(), QString("&Save"));
        QVERIFY(box(w.get(), "txtPositionName")->hasFocus());
        QCOMPARE(box(w.get(), "txtPositionName")->text(), name);
        QCOMPARE(ticked(w.get()), QStringList{"Sales:Add"});
        QCOMPARE(env.number("SELECT COUNT(*) FROM Position"), qint64(4));
        // The rights table keeps the 12 rows the seeded database has, so a refused save writes no
        // rights at all.
        QCOMPARE(env.number("SELECT COUNT(*) FROM UserProfile"), qint64(12));
    }

    // Leaving the name box checks the name at once. A taken name, here typed in another case,
    // brings a message and puts the focus back in the box.
    void leavingTheNameBox() {
        AccountsEnv env;
        auto w = openForm<frmPosition>();
        QLineEdit* name = box(w.get(), "txtPositionName");
        click(button(w.get(), "cmdAdd"));
        QTest::keyClicks(name, "super USER");
        QTest::keyClick(name, Qt::Key_Tab);
        settle();
        QCOMPARE(env.prompts.messageTexts(), QStringList{"Master Already Exists"});
        QCOMPARE(env.prompts.lastMessage().title, QString("Can Not Create Position"));
        QCOMPARE(env.prompts.lastMessage().icon, Icon::Information);
        QVERIFY(name->hasFocus());

        // The focus going to another window (a message box among them) is no leaving, so
        // the message cannot bring itself back.
        env.prompts.clear();
        {
            QLineEdit other;
            other.show();
            other.activateWindow();
            // Waits until the other window is really active, since activation happens
            // asynchronously; only then does the empty prompt list prove the check did not run.
            QVERIFY(QTest::qWaitForWindowActive(&other));
            settle();
            QVERIFY(env.prompts.asked().isEmpty());
        }
        // Coming back to the window must give the focus to the name box again without running a
        // new check.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QVERIFY(name->hasFocus());

        // An empty box takes the focus back without a word; a free name lets it go on.
        name->clear();
        QTest::keyClick(name, Qt::Key_Tab);
        settle();
        // An empty box keeps the focus and records no prompt.
        QVERIFY(name->hasFocus());
        QTest::keyClicks(name, "Weigher");
        QTest::keyClick(name, Qt::Key_Return);  // Enter moves on as Tab does
        settle();
        QVERIFY(check(w.get(), "chkSalesAdd")->hasFocus());
        QVERIFY(env.prompts.asked().isEmpty());

        // Close still closes with an empty name.
        typeInto(name, "");
        // Close must get past the name check even though the box is empty and holds the focus.
        click(button(w.get(), "cmdClose"));
        settle();
        QVERIFY(!w->isVisible());
        QVERIFY(env.prompts.asked().isEmpty());
    }

    // Each right shows as the program grants it: only an "N" denies, so a Null, a lower-case y
    // and a missing rights row show as held. An update writes only the rights changed.
    void loadAndUpdate() {
        AccountsEnv env;
        // Position 5 keeps its number across the update, and "Clerk" lists before SUPER USER.
        env.db().addRow("Position", {{"PositionId", 5}, {"PositionName", "Clerk"}});
        const QVariant Y("Y"), N("N");
        // Sales holds Y, N, Null, Y and a lower-case y, so only Modify shows clear. Purchase has
        // no row at all and so shows all five boxes ticked.
        env.addRights("Clerk", "Sales", {Y, N, QVariant(), Y, QVariant("y")});
        env.addRights("Clerk", "User", {N, Y, N, N, N});
        env.addRights("Clerk", "Items", {Y, Y, Y, Y, Y});
        env.addRights("Clerk", "Order Totals", {QVariant(), QVariant(), QVariant(), Y, QVariant()});
        auto w = openForm<frmPosition>();
        QCOMPARE(listed(w.get()), (QStringList{"Clerk", "SUPER USER"}));
        openPosition(w.get(), "Clerk");
        QLineEdit* name = box(w.get(), "txtPositionName");
        QCOMPARE(name->text(), QString("Clerk"));
        // A loaded name is read-only and selected, and the button reads Update, so only the rights
        // of an existing position change here.
        QVERIFY(name->isReadOnly());
        QVERIFY(name->hasFocus());
        QCOMPARE(name->selectedText(), QString("Clerk"));
        QCOMPARE(button(w.get(), "cmdAdd")->text(), QString("&Update"));
        QVERIFY(button(w.get(), "cmdDelete")->isEnabled());
        QCOMPARE(ticked(w.get()),
                 (QStringList{"Sales:Add", "Sales:Delete", "Sales:View", "Sales:Print",
                              "Purchase:Add", "Purchase:Modify", "Purchase:Delete", "Purchase:View",
                              "Purchase:Print", "User:Modify"}));

        // Clears Purchase View and Sales Add, which were shown ticked. User Add is ticked and then
        // cleared again, so it ends as it started.
        tick(w.get(), "chkPurchaseView");
        tick(w.get(), "chkSalesAdd");
        tick(w.get(), "chkUserAdd");
        tick(w.get(), "chkUserAdd");  // and back: not changed
        click(button(w.get(), "cmdAdd"));
        QCOMPARE(env.prompts.messageTexts(), QStringList{"Position Updated Successfully"});
        QCOMPARE(button(w.get(), "cmdAdd")->text(), QString("&New"));
        QVERIFY(!button(w.get(), "cmdDelete")->isEnabled());
        QCOMPARE(env.number("SELECT PositionId FROM Position WHERE PositionName = 'Clerk'"),
                 qint64(5));
        // Sales becomes NN-Yy. Only Add is rewritten, as N, while the Null Delete and the
        // lower-case Print stay as stored because they were not changed.
        QCOMPARE(rightsRow(env.db(), "Clerk", "Sales"), QString("NN-Yy"));
        // Purchase had no row, so the update creates one holding only the changed View, as N, with
        // the other cells Null.
        QCOMPARE(rightsRow(env.db(), "Clerk", "Purchase"), QString("---N-"));
        QCOMPARE(rightsRow(env.db(), "Clerk", "User"), QString("NYNNN"));
        // What the window does not show is never written again.
        QCOMPARE(rightsRow(env.db(), "Clerk", "Items"), QString("YYYYY"));
        QCOMPARE(rightsRow(env.db(), "Clerk", "Order Totals"), QString("---Y-"));
        QCOMPARE(rightsRow(env.db(), "Clerk", "Bill Totals"), QString("none"));
        // Five rows: the four seeded ones plus the new Purchase row.
        QCOMPARE(env.number("SELECT COUNT(*) FROM UserProfile WHERE Position = 'Clerk'"),
                 qint64(5));
    }

    // A name that can pass for SUPER USER is refused when typed, and one stored before shows in
    // the list as what it is.
    void lookAlikesOfSuperUser() {
        AccountsEnv env;
        // Builds SUPER USER with each E replaced by the Cyrillic letter U+0415, which looks the
        // same on screen.
        const QString cyrillic = QString("SUP%1R US%1R").arg(QChar(0x0415));
        env.addPosition(cyrillic);
        auto w = openForm<frmPosition>();
        // The list writes the look-alike with its non-ASCII letters and its blank as code points
        // in brackets, so it cannot be read as SUPER USER.
        QCOMPARE(listed(w.get()), (QStringList{"SUPER USER", "SUP[U+0415]R[U+0020]US[U+0415]R"}));
        click(button(w.get(), "cmdAdd"));
        // Only the second E differs in this name, and that alone is enough for a refusal.
        typeText(box(w.get(), "txtPositionName"), QString("SUPER US%1R").arg(QChar(0x0415)));
        click(button(w.get(), "cmdAdd"));
        QCOMPARE(env.prompts.messageTexts(),
                 QStringList{"The name \"SUPER[U+0020]US[U+0415]R\" can pass for SUPER USER, the "
                             "position with every right: choose another name."});
        QCOMPARE(env.prompts.lastMessage().title, QString("Can Not Create Position"));
        QCOMPARE(button(w.get(), "cmdAdd")->text(), QString("&Save"));
        // Two positions remain, SUPER USER and the look-alike stored directly; the refused name
        // added none.
        QCOMPARE(env.number("SELECT COUNT(*) FROM Position"), qint64(2));
    }

    void deletePosition() {
        AccountsEnv env;
        // The apostrophe checks that a quoted name survives the queries of a delete. The user
        // below holds the position as o'hara, in another case, and still counts as using it.
        env.db().addRow("Position", {{"PositionId", 5}, {"PositionName", "O'Hara"}});
        env.addRights("O'Hara", "Sales", {"Y", "Y", "Y", "Y", "Y"});
        env.addUser(2, "ravi", "o'hara");
        auto w = openForm<frmPosition>();
        openPosition(w.get(), "O'Hara");
        click(button(w.get(), "cmdDelete"));
        QCOMPARE(env.prompts.messageTexts(),
                 QStringList{"This Position has been used in users and can not be deleted"});
        QCOMPARE(env.prompts.lastMessage().icon, Icon::Critical);
        QCOMPARE(env.prompts.lastMessage().title, QString("Can Not Delete"));
        // A refused delete leaves the position loaded with Delete enabled.
        QVERIFY(button(w.get(), "cmdDelete")->isEnabled());

        // Once the user holds another position it may go; No keeps it loaded.
        env.db().execute("UPDATE Users SET UserPosition = 'SUPER USER'");
        env.prompts.clear();
        // Queues No for the confirmation, whose text joins the name and the question with a
        // carriage return.
        env.prompts.answer(Answer::No);
        click(button(w.get(), "cmdDelete"));
        QCOMPARE(env.prompts.lastMessage().text,
                 QString("Position Name: O'Hara\rAre you sure you want to Delete this Position?"));
        QCOMPARE(env.prompts.lastMessage().buttons, Buttons::YesNo);
        QCOMPARE(env.prompts.lastMessage().icon, Icon::Question);
        // After No the position stays loaded for update but Delete is disabled, so the test opens
        // the position again before the next try.
        QVERIFY(!button(w.get(), "cmdDelete")->isEnabled());
        QCOMPARE(button(w.get(), "cmdAdd")->text(), QString("&Update"));
        QCOMPARE(env.number("SELECT COUNT(*) FROM Position"), qint64(2));

        env.prompts.clear();
        openPosition(w.get(), "O'Hara");
        env.prompts.answer(Answer::Yes);
        click(button(w.get(), "cmdDelete"));
        QCOMPARE(env.prompts.messageTexts().last(), QString("Position Deleted"));
        QCOMPARE(listed(w.get()), QStringList{"SUPER USER"});
        // The position's rights rows go with it, which leaves the 12 rows of the seeded database.
        QCOMPARE(env.number("SELECT COUNT(*) FROM UserProfile WHERE Position = 'O''Hara'"),
                 qint64(0));
        QCOMPARE(env.number("SELECT COUNT(*) FROM UserProfile"), qint64(12));
    }

    // Logged in as boss, a SUPER USER whom another program deletes, gives another position or
    // replaces meanwhile: the positions window's save, update and delete write nothing.
    void anAccountChangedMeanwhileWritesNothing_data() {
        QTest::addColumn<QString>("command");  // "new", "update" or "delete"
        QTest::addColumn<QString>("meanwhile");
        const QString moved = "UPDATE Users SET UserPosition = 'Weigher' WHERE UserName = 'boss'";
        // clang-format off
        QTest::newRow("new, deleted") << "new" << "DELETE FROM Users WHERE UserName = 'boss'";
        QTest::newRow("new, moved") << "new" << moved;
        QTest::newRow("update, moved") << "update" << moved;
        QTest::newRow("delete, moved") << "delete" << moved;
        // The usual way a super user is replaced: the new one takes the old one's number.
        QTest::newRow("update, number given to a new account")
            << "update" << "DELETE FROM Users WHERE UserName = 'boss'; INSERT INTO Users VALUES "
                           "(2, 'chief', 'chief', 'SUPER USER', (SELECT Password FROM Users "
                           "WHERE UserID = 1))";
        // clang-format on
    }
    void anAccountChangedMeanwhileWritesNothing() {
        QFETCH(QString, command);
        QFETCH(QString, meanwhile);
        // Logs in as SUPER USER with user id 2, the id boss is given next, so the session matches
        // the stored account until the other connection changes it.
        AccountsEnv env("SUPER USER", 2);
        env.addPosition("Clerk");
        env.addUser(2, "boss", "SUPER USER");
        auto w = openForm<frmPosition>();
        if (command == "new") {
            click(button(w.get(), "cmdAdd"));
            QTest::keyClicks(box(w.get(), "txtPositionName"), "Night Shift");
        } else {
            openPosition(w.get(), "Clerk");
            tick(w.get(), "chkUserDelete");
        }
        env.prompts.answer(Answer::Yes);  // the delete question
        // A second connection to the same database file plays the other program and changes the
        // accounts after the window has loaded its data.
        Database::open(env.home.file("Bookwell12.mdb"), DatabasePassword())
            ->executeScript(meanwhile + ";");
        // Takes a snapshot of the database before the click; an equal snapshot afterwards shows
        // the command wrote nothing to any table, not just to Position.
        const QStringList before = test::contents(env.db());
        click(button(w.get(), command == "delete" ? "cmdDelete" : "cmdAdd"));
        QCOMPARE(env.prompts.messageTexts().last(),
                 QString("Your account was changed by another user: log in again."));
        QCOMPARE(env.prompts.lastMessage().icon, Icon::Exclamation);
        QCOMPARE(test::contents(env.db()), before);
    }
};

QTEST_MAIN(tst_frmPosition)
#include "tst_frmposition.moc"

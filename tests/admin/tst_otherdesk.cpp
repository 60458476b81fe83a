// The users, positions and company windows with another desk on the same company database: its
// changes, made through a connection of its own between the window's load and its save, stay
// unless the window changed the same field otherwise, which one box refuses; a user or position
// deleted there is not written back, nor one that took its number.
#include "admin/frmcompany.h"
#include "admin/frmposition.h"
#include "admin/frmusers.h"
#include "core/settings.h"
#include "tests/admin/adminfixture.h"

using namespace adminfixture;

// Runs one data-driven test over the three admin windows. Each row names a window, a change made
// in it, SQL run from a second connection, the message texts expected when the save is clicked,
// and the stored record as stored() summarises it. The test slot builds the fixture database,
// opens the window and loads the record. It then applies the change, runs the other desk's SQL and
// clears the prompts, so only messages from the save click are compared. The refusal rows also
// check the message icon and what the window shows afterwards.
Q_DECLARE_METATYPE(QStringList)

namespace {

// The exact refusal text from the users window; besides being compared, it switches on the extra
// checks of icon, position combo and button caption.
const QString kUserChanged =
    "Another user changed some of this user's details that you changed here since this window "
    "showed them: nothing was saved. The user is shown again as stored now; make your changes "
    "again and update.";
const QString kCompanyChanged =
    "Another user changed some of the company details you changed here since this window showed "
    "them: nothing was saved. The details are shown again as they are now; make your changes "
    "again and update.";

// The other desk's statements; HASH(x) stands for a stored hash of the password x.
void otherDesk(AccountsEnv& env, QString sql) {
    // Static, so it is compiled once; it captures the word characters between HASH( and ).
    static const QRegularExpression hash("HASH\\((\\w+)\\)");
    // Each pass searches again from the start and replaces only the first remaining match, so
    // offsets from a match are never used after the string has changed length; "HASH(other)"
    // becomes the quoted hash of "other".
    for (auto m = hash.match(sql); m.hasMatch(); m = hash.match(sql))
        sql.replace(m.capturedStart(), m.capturedLength(), "'" + HashPassword(m.captured(1)) + "'");
    // A separate Database opened on the same file, not env.db(), so the statements arrive as
    // another desk's connection would send them.
    Database::open(env.home.file("Bookwell12.mdb"), DatabasePassword())->executeScript(sql);
}

// Five characters in Add, Modify, Delete, View, Print order, "-" for a Null flag, or "none" when
// the position has no row for the entry; Sales YYYYY with Delete cleared reads YYNYY.
QString rightsOf(AccountsEnv& env, const QString& position, const char* entry) {
    const auto r = env.db().firstRow("SELECT * FROM UserProfile WHERE Position = ? AND Entry = ?",
                                     {position, entry});
    if (!r) return "none";
    QString flags;
    for (const char* f : {"Add", "Modify", "Delete", "View", "Print"})
        flags += isNull(r->value(f)) ? QString("-") : r->text(f);
    return flags;
}

// What the window's row holds now, in the table's words.
QString stored(AccountsEnv& env, const QString& window) {
    // User 2 as name|full name|position|password, the password found by trying the three known
    // ones ("?" if none fits), e.g. "ravi|ravi|Clerk|old".
    if (window == "users") {
        const auto r = env.db().firstRow("SELECT * FROM Users WHERE UserID = 2");
        if (!r) return "gone";
        QString password = "?";
        for (const char* p : {"old", "new", "other"})
            if (VerifyPassword(r->text("Password"), p)) password = p;
        return QStringList{r->text("UserName"), r->text("UserFullName"), r->text("UserPosition"),
                           password}
            .join('|');
    }
    // Looked up by number 4, not by name, so a different position under that number shows its own
    // name and rights; when the number is gone, rights and the row count are still read under
    // Weigher, so rows left behind are seen. The fixture gives Weigher 12 UserProfile rows.
    if (window == "positions") {
        const QVariant name =
            env.db().scalar("SELECT PositionName FROM Position WHERE PositionId = 4");
        const QString position = isNull(name) ? QString("Weigher") : name.toString();
        return QStringList{isNull(name) ? QString("gone") : position,
                           rightsOf(env, position, "Sales"), rightsOf(env, position, "User"),
                           QString::number(env.number(
                               "SELECT COUNT(*) FROM UserProfile WHERE Position = ?", {position}))}
            .join('|');
    }
    // The first Company row in rowid order, as Address|Address2|City.
    const auto r = env.db().firstRow("SELECT * FROM Company ORDER BY rowid");
    return QStringList{r->text("Address"), r->text("Address2"), r->text("City")}.join('|');
}

// The window's own change: "what:value", or "nothing".
void changeHere(QWidget* w, const QString& here) {
    // section(':', 1) keeps everything after the first colon; "txtUserName:Ravinder" gives the box
    // txtUserName and the text Ravinder.
    const QString what = here.section(':', 0, 0);
    const QString value = here.section(':', 1);
    // "nothing" and "delete" leave the window as loaded; any other prefix is taken as the object
    // name of a text box.
    if (what == "position")
        choose(child<QComboBox>(w, "cboPosition"), value);
    else if (what == "tick")
        tick(w, qPrintable(value));
    else if (what != "nothing" && what != "delete")
        typeInto(box(w, qPrintable(what)), value);
}

}  // namespace

// One data-driven test; each row gets a fresh AccountsEnv, so rows share no database state.
class tst_OtherDesk : public QObject {
    Q_OBJECT
private slots:
    // Logged in as ADMIN. The users window shows ravi (number 2, Clerk, password "old"); the
    // positions window Weigher (number 4, the highest, held by nobody: Sales YYYYY, User
    // NNNNN) or a new position; the company window the delivered row, Address2 empty.
    void changedElsewhereMeanwhile_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("here");       // the window's change
        QTest::addColumn<QString>("elsewhere");  // the other desk's SQL, before the save
        QTest::addColumn<QStringList>("told");
        QTest::addColumn<QString>("after");  // stored(window) after the save
        // Moves ravi from Clerk to Manager, touching only UserPosition.
        const QString moved = "UPDATE Users SET UserPosition = 'Manager' WHERE UserID = 2;";
        // "Delete" is quoted because it is a keyword used as a column name; only Weigher's Sales
        // row changes.
        const QString noDelete =
            "UPDATE UserProfile SET \"Delete\" = 'N' WHERE Position = 'Weigher' AND Entry = "
            "'Sales';";
        // Number 4 survives but now names Loader with one Sales row, so stored() reads
        // "Loader|YNNYY|none|1" whatever the window tried.
        const QString reused =
            "DELETE FROM Position WHERE PositionId = 4; DELETE FROM UserProfile WHERE Position = "
            "'Weigher'; INSERT INTO Position VALUES (4, 'Loader'); INSERT INTO UserProfile VALUES "
            "('Loader', 'Sales', 'Y', 'N', 'N', 'Y', 'Y');";
        const QString updated = "Position Updated Successfully";
        // The fixture's Address and its separator; rows append Address2, a separator and City, so
        // company + "|Khanna" is an empty Address2 followed by Khanna.
        const QString company = "Plot 14, Industrial Area|";
        // clang-format off
        QTest::newRow("users: nothing changed elsewhere") << "users" << "position:Weigher" << ""
            << QStringList{"User updated"} << "ravi|ravi|Weigher|old";
        QTest::newRow("users: another field changed elsewhere stays") << "users" << "txtUserName:Ravinder" << moved
            << QStringList{"User updated"} << "Ravinder|Ravinder|Manager|old";
        QTest::newRow("users: Update with nothing changed keeps the position given elsewhere") << "users" << "nothing" << moved
            << QStringList{"User updated"} << "ravi|ravi|Manager|old";
        QTest::newRow("users: a name given elsewhere is not put back") << "users" << "txtPassword:new"
            << "UPDATE Users SET UserName = 'Ravi Kumar' WHERE UserID = 2;"
            << QStringList{"User updated"} << "Ravi Kumar|ravi|Clerk|new";
        QTest::newRow("users: the same field changed alike") << "users" << "position:Manager" << moved
            << QStringList{"User updated"} << "ravi|ravi|Manager|old";
        QTest::newRow("users: the same field changed otherwise") << "users" << "position:Weigher" << moved
            << QStringList{kUserChanged} << "ravi|ravi|Manager|old";
        QTest::newRow("users: the password changed otherwise") << "users" << "txtPassword:new"
            << "UPDATE Users SET Password = HASH(other) WHERE UserID = 2;"
            << QStringList{kUserChanged} << "ravi|ravi|Clerk|other";
        QTest::newRow("users: the password changed alike") << "users" << "txtPassword:new"
            << "UPDATE Users SET Password = HASH(new) WHERE UserID = 2;"
            << QStringList{"User updated"} << "ravi|ravi|Clerk|new";
        QTest::newRow("users: deleted elsewhere") << "users" << "txtUserName:Ravinder"
            << "DELETE FROM Users WHERE UserID = 2;"
            << QStringList{"User Name: ravi not found!"} << "gone";
        QTest::newRow("users: deleted and the number given to a new account") << "users" << "txtPassword:new"
            << "DELETE FROM Users WHERE UserID = 2; INSERT INTO Users VALUES (2, 'sam', 'sam', 'Clerk', HASH(other));"
            << QStringList{"User Name: ravi not found!"} << "sam|sam|Clerk|other";

        // Ticking chkSalesDelete toggles a Y off: YYYYY becomes YYNYY, and the row count stays 12.
        QTest::newRow("positions: nothing changed elsewhere") << "positions" << "tick:chkSalesDelete" << ""
            << QStringList{updated} << "Weigher|YYNYY|NNNNN|12";
        QTest::newRow("positions: a right taken away elsewhere stays away") << "positions" << "tick:chkUserView" << noDelete
            << QStringList{updated} << "Weigher|YYNYY|NNNYN|12";
        QTest::newRow("positions: the same right changed alike") << "positions" << "tick:chkSalesDelete" << noDelete
            << QStringList{updated} << "Weigher|YYNYY|NNNNN|12";
        QTest::newRow("positions: deleted elsewhere is not brought back") << "positions" << "tick:chkSalesDelete"
            << "DELETE FROM Position WHERE PositionId = 4; DELETE FROM UserProfile WHERE Position = 'Weigher';"
            << QStringList{"The position \"Weigher\" was deleted by another user since this window showed it: nothing was saved."}
            << "gone|none|none|0";
        QTest::newRow("positions: a position under its number is not rewritten") << "positions" << "tick:chkSalesDelete" << reused
            << QStringList{"The position \"Weigher\" was deleted by another user since this window showed it: nothing was saved."}
            << "Loader|YNNYY|none|1";
        QTest::newRow("positions: a position under its number is not deleted") << "positions" << "delete" << reused
            << QStringList{"The position \"Weigher\" was already deleted by another user."}
            << "Loader|YNNYY|none|1";
        QTest::newRow("positions: deleted with nothing changed elsewhere") << "positions" << "delete" << ""
            << QStringList{"Position Name: Weigher\rAre you sure you want to Delete this Position?", "Position Deleted"}
            << "gone|none|none|0";
        // Only the Position row goes, so Weigher's 12 rights rows remain; the new Weigher ticks
        // just Sales Add and still counts 12, so the old rows were replaced, not added to.
        QTest::newRow("positions: a new one replaces the rows its name left behind") << "positions" << "new:Weigher"
            << "DELETE FROM Position WHERE PositionId = 4;"
            << QStringList{"New Position has been Added."} << "Weigher|YNNNN|NNNNN|12";
        // The window's add is refused by name, and Weigher under number 4 keeps all its rights.
        QTest::newRow("positions: one made elsewhere under the name is not replaced") << "positions" << "new:Loader"
            << "INSERT INTO Position VALUES (5, 'Loader');"
            << QStringList{"Master Already Exists"} << "Weigher|YYYYY|NNNNN|12";

        QTest::newRow("company: nothing changed elsewhere") << "company" << "txtCity:Khanna" << ""
            << QStringList{"Company Updated"} << company + "|Khanna";
        QTest::newRow("company: another field changed elsewhere stays") << "company" << "txtCity:Khanna"
            << "UPDATE Company SET Address2 = 'Near Bus Stand';"
            << QStringList{"Company Updated"} << company + "Near Bus Stand|Khanna";
        QTest::newRow("company: Update with nothing changed keeps the city given elsewhere") << "company" << "nothing"
            << "UPDATE Company SET City = 'Patiala';" << QStringList{"Company Updated"} << company + "|Patiala";
        QTest::newRow("company: the same field changed otherwise") << "company" << "txtCity:Khanna"
            << "UPDATE Company SET City = 'Patiala';" << QStringList{kCompanyChanged} << company + "|Patiala";
        QTest::newRow("company: the same field changed alike") << "company" << "txtCity:Khanna"
            << "UPDATE Company SET City = 'Khanna';" << QStringList{"Company Updated"} << company + "|Khanna";
        // Address2 was set to '' in setup; Null written elsewhere counts as the same value, so the
        // window's text is saved and City keeps the fixture's Ludhiana.
        QTest::newRow("company: an empty field made Null elsewhere is no change") << "company" << "txtAddress2:Near Bus Stand"
            << "UPDATE Company SET Address2 = NULL;" << QStringList{"Company Updated"} << company + "Near Bus Stand|Ludhiana";
        // clang-format on
    }
    void changedElsewhereMeanwhile() {
        QFETCH(QString, window);
        QFETCH(QString, here);
        QFETCH(QString, elsewhere);
        QFETCH(QStringList, told);
        QFETCH(QString, after);
        AccountsEnv env;
        // Weigher gets Sales, User and ten more entries: the 12 rows counted by stored().
        for (const char* name : {"Clerk", "Manager", "Weigher"}) env.addPosition(name);
        env.addRights("Weigher", "Sales", {"Y", "Y", "Y", "Y", "Y"});
        env.addRights("Weigher", "User", {"N", "N", "N", "N", "N"});
        for (const char* entry : {"Purchase", "Account Vouchers", "Account Reports", "Customer",
                                  "Items", "Order Register", "Bill Register", "Inventory Reports",
                                  "Order Totals", "Bill Totals"})
            env.addRights("Weigher", entry, {"N", "N", "N", "N", "N"});
        env.addUser(2, "ravi", "Clerk", "old");
        // An empty string rather than Null, which the last company row depends on.
        env.db().execute("UPDATE Company SET Address2 = ''");

        std::unique_ptr<QWidget> w;
        QPushButton* save = nullptr;
        if (window == "users") {
            w = openForm<frmUsers>();
            // The first click on cmdUpdate asks for a user name and loads ravi; the same button is
            // then the save.
            env.prompts.answerText("ravi");
            click(button(w.get(), "cmdUpdate"));
            save = button(w.get(), "cmdUpdate");
        } else if (window == "positions") {
            w = openForm<frmPosition>();
            save = button(w.get(), "cmdAdd");
            // A new: row starts an empty position with cmdAdd, types the name and then ticks
            // chkSalesAdd as its change.
            if (here.startsWith("new:")) {
                click(save);
                QTest::keyClicks(box(w.get(), "txtPositionName"), here.mid(4));
                here = "tick:chkSalesAdd";
            } else {
                openPosition(w.get(), "Weigher");
            }
            // Delete rows save through cmdDelete and answer Yes to its confirmation, which is why
            // that confirmation appears in told.
            if (here == "delete") {
                save = button(w.get(), "cmdDelete");
                env.prompts.answer(Answer::Yes);
            }
        } else {
            w = openForm<frmCompany>();
            save = button(w.get(), "cmdUpdate");
        }
        changeHere(w.get(), here);
        // Runs after the window loaded and changed its record but before the save, the window the
        // conflict handling must cover.
        if (!elsewhere.isEmpty()) otherDesk(env, elsewhere);
        // Drops messages from loading so told holds only what the save click produced.
        env.prompts.clear();
        click(save);

        QCOMPARE(env.prompts.messageTexts(), told);
        QCOMPARE(stored(env, window), after);
        // Only refusal rows check that the warning carries the exclamation icon and that the
        // window shows the stored value again.
        if (told.first() == kCompanyChanged) {
            QCOMPARE(env.prompts.lastMessage().icon, Icon::Exclamation);
            QCOMPARE(box(w.get(), "txtCity")->text(), QString("Patiala"));  // shown as stored
        }
        if (told.first() == kUserChanged) {
            QCOMPARE(env.prompts.lastMessage().icon, Icon::Exclamation);
            // The combo shows the stored position, the third field of after: Manager in the
            // refused row.
            QCOMPARE(child<QComboBox>(w.get(), "cboPosition")->currentText(),
                     after.section('|', 2, 2));
            QCOMPARE(button(w.get(), "cmdUpdate")->text(), QString("&Update"));
        }
    }
};

// QTEST_MAIN generates main, which creates the application object and runs every private slot of
// tst_OtherDesk.
QTEST_MAIN(tst_OtherDesk)
#include "tst_otherdesk.moc"

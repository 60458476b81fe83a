// The settings window on a real company database: what it shows of the stored row, what a save
// writes back (the fields never on screen included), the daily summary's time, and failures.
#include "admin/frmoptions.h"
#include "core/errorbox.h"
#include "core/settings.h"
#include "tests/admin/adminfixture.h"

#include <QDateTimeEdit>
#include <QLabel>

using namespace tolvane;
using namespace adminfixture;

// Registering QVariant lets the data tables below carry QVariant columns, so a row can store a
// Null (an invalid QVariant) as distinct from an empty string or a number.
Q_DECLARE_METATYPE(QVariant)

namespace {

// Reads one column of the settings row; the query has no WHERE, so it relies on Options holding a
// single row, which savesWhatIsShown checks. The field name is pasted into the SQL, so callers
// pass only column names.
QVariant option(Env& env, const QString& field) {
    return env.db().scalar(QStringLiteral("SELECT %1 FROM Options").arg(field));
}
// Dereferences firstRow without a check, so it is called only in tests where the settings row
// still exists; failingSave, which can delete it, uses option instead.
Row options(Env& env) {
    return *env.db().firstRow(QStringLiteral("SELECT * FROM Options"));
}
// The daily summary's time lives in VatJournal's "Date" column, quoted as an identifier; tests
// count these rows to see whether a save added one.
Recordset times(Env& env) {
    return env.db().query(QStringLiteral("SELECT \"Date\" FROM VatJournal"));
}

// The control that shows a field on screen; empty for the fields kept as data.
QString controlOf(const QString& field) {
    // Built once; a field missing here, such as OT5 or PrintWhat, gets an empty string from
    // value(), and roundTrip then skips the on-screen check for it.
    static const QHash<QString, QString> controls = {
        {"OT2", "chkOT2"},
        {"AskForBillPrinting", "chkAskForBillPrinting"},
        {"OT3", "chkOT3"},
        {"OT4", "chkOT4"},
        {"OT19", "chkClassicalPrinting"},
        {"OT22", "chkTareWeight"},
        {"OT20", "chkPickWeight"},
        {"OT21", "cboComPortWeight"},
        {"OT34", "cboBaudRate"},
        {"OT11", "txtSMSAPI"},
        {"OT12", "txtPart2"},
        {"OT13", "txtPart3"},
        {"OT33", "txtOwnerMobile"}};
    return controls.value(field);
}

// What a control shows: "ticked"/"unticked", a list's text ("" without a choice), a box's text.
QString shown(QWidget* w, const QString& control) {
    // Tries a check box first, then a list; any other control is taken to be a line edit, so
    // controlOf should name only these three kinds.
    QWidget* c = child<QWidget>(w, qPrintable(control));
    if (auto* check = qobject_cast<QCheckBox*>(c))
        return check->isChecked() ? "ticked" : "unticked";
    if (auto* combo = qobject_cast<QComboBox*>(c)) return combo->currentText();
    return qobject_cast<QLineEdit*>(c)->text();
}

// Tabs from the mobile number into the time picker, whose hours take the arrow keys.
void stepHours(QWidget* w, int hours) {
    // Tab from the mobile box must land on dtpTime, as the QCOMPARE asserts. A failing QCOMPARE
    // here leaves only this helper, not the calling test. The sign picks the key: +1 sends one Up,
    // -12 sends twelve Downs.
    QLineEdit* mobile = child<QLineEdit>(w, "txtOwnerMobile");
    mobile->setFocus();
    QTest::keyClick(mobile, Qt::Key_Tab);
    QWidget* picker = QApplication::focusWidget();
    QCOMPARE(picker->objectName(), QString("dtpTime"));
    for (int i = 0; i < qAbs(hours); ++i)
        QTest::keyClick(picker, hours > 0 ? Qt::Key_Up : Qt::Key_Down);
}

// Replaces the baud rate by keys typed at the focused list, as the operator types.
void typeBaudRate(QWidget* w, const QString& text) {
    // Focus is asserted first so that the keys reach the list. Selecting all and pressing
    // Backspace empties the editable list's text, so the typed text replaces the old rate instead
    // of adding to it.
    QComboBox* rate = combo(w, "cboBaudRate");
    rate->setFocus();
    QCOMPARE(QApplication::focusWidget(), rate);
    rate->lineEdit()->selectAll();
    QTest::keyClick(rate, Qt::Key_Backspace);
    QTest::keyClicks(rate, text);
}

// Sets the default locale for one test row and restores the C locale when it goes out of scope, so
// a German row cannot change how later rows format numbers.
struct DefaultLocale {
    explicit DefaultLocale(const QLocale& l) { QLocale::setDefault(l); }
    ~DefaultLocale() { QLocale::setDefault(QLocale::c()); }
};

}  // namespace

class tst_frmOptions : public QObject {
    Q_OBJECT
private slots:
    // Starts every run from the C locale, whatever the machine's locale, so the first rows format
    // numbers the same way everywhere.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    // A stored value, what the window shows of it, and what a save right after opening writes.
    void roundTrip_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");  // for a field on screen
        QTest::addColumn<QVariant>("saved");
        QTest::addColumn<bool>("commaLocale");
        // Null is an invalid QVariant and stands for a Null column; Y and N are the flag values
        // the rows expect a save to write.
        const QVariant Null, Y("Y"), N("N");
        QTest::newRow("flag Y") << "OT2" << Y << "ticked" << Y << false;
        // Only an exact upper-case "Y" ticks the box. Any other value shows unticked and is saved
        // as "N", including a hidden flag that never reaches the screen.
        QTest::newRow("flag lower-case y") << "OT2" << QVariant("y") << "unticked" << N << false;
        QTest::newRow("flag N") << "OT20" << N << "unticked" << N << false;
        QTest::newRow("flag Null") << "OT22" << Null << "unticked" << N << false;
        QTest::newRow("hidden flag lower-case y") << "OT5" << QVariant("y") << "" << N << false;
        QTest::newRow("hidden flag Y") << "PartyLastPrice" << Y << "" << Y << false;
        // A Null port shows and saves "2". Port 13 is beyond the twelve listed ports, so the list
        // shows nothing and the save writes an empty string. Port 5 is listed and kept.
        QTest::newRow("port Null") << "OT21" << Null << "2" << QVariant("2") << false;
        QTest::newRow("port 13") << "OT21" << QVariant("13") << "" << QVariant("") << false;
        QTest::newRow("port 5") << "OT21" << QVariant("5") << "5" << QVariant("5") << false;
        // An empty or Null rate falls back to 9600. A rate missing from the list, such as 12345,
        // stays as the editable list's text and is saved unchanged.
        QTest::newRow("baud rate empty")
            << "OT34" << QVariant("") << "9600" << QVariant("9600") << false;
        QTest::newRow("baud rate Null") << "OT34" << Null << "9600" << QVariant("9600") << false;
        QTest::newRow("baud rate not listed")
            << "OT34" << QVariant("12345") << "12345" << QVariant("12345") << false;
        QTest::newRow("gateway Null") << "OT11" << Null << "" << QVariant("") << false;
        // A gateway address holding '?', '&' and '=' must survive the load and the save character
        // for character.
        QTest::newRow("gateway") << "OT11" << QVariant("https://gw.test/s?k=1&to=")
                                 << "https://gw.test/s?k=1&to="
                                 << QVariant("https://gw.test/s?k=1&to=") << false;
        // These list fields are not on screen. The rows expect "Sorted", lower-case "manual" and
        // "Manual" to be written back as stored, while "LIFO" comes back empty.
        QTest::newRow("unselected list left as stored")
            << "PrintWhat" << QVariant("Sorted") << "" << QVariant("Sorted") << false;
        QTest::newRow("list in another case")
            << "ClosingStockValuation" << QVariant("manual") << "" << QVariant("manual") << false;
        QTest::newRow("chosen list item")
            << "BillFooter1" << QVariant("Manual") << "" << QVariant("Manual") << false;
        QTest::newRow("unmatched list emptied")
            << "ItemValuationPrice" << QVariant("LIFO") << "" << QVariant("") << false;
        // Defaults the save writes for a Null or unknown value: "Select Max Date" for the date
        // method, "1" for OT7, the helper placeholder for OT9, "FAT/SNF" for OT15, and an empty
        // string for OT10.
        QTest::newRow("date method Null")
            << "DateSelectionMethod" << Null << "" << QVariant("Select Max Date") << false;
        QTest::newRow("date method unknown") << "DateSelectionMethod" << QVariant("Today") << ""
                                             << QVariant("Select Max Date") << false;
        QTest::newRow("fat port Null") << "OT7" << Null << "" << QVariant("1") << false;
        QTest::newRow("helper Null")
            << "OT9" << Null << "" << QVariant("----Select Helper-----") << false;
        QTest::newRow("input method Null") << "OT15" << Null << "" << QVariant("FAT/SNF") << false;
        QTest::newRow("language Null") << "OT10" << Null << "" << QVariant("") << false;
        // Under the German locale the decimal mark is a comma. 0.14 and 1234.5, which would also
        // get a group separator, must still be saved as the same numbers and not as text that
        // reads wrongly.
        QTest::newRow("number") << "DefaultSNFAddition" << QVariant(0.14) << "" << QVariant(0.14)
                                << false;
        QTest::newRow("number under a comma locale")
            << "DefaultSNFAddition" << QVariant(0.14) << "" << QVariant(0.14) << true;
        QTest::newRow("large number under a comma locale")
            << "ON2" << QVariant(1234.5) << "" << QVariant(1234.5) << true;
        // A Null number is saved as 0.0, and a Null hidden text as an empty string.
        QTest::newRow("number Null") << "BFatMin" << Null << "" << QVariant(0.0) << false;
        QTest::newRow("hidden text Null")
            << "AllowRestrictedEntries" << Null << "" << QVariant("") << false;
    }
    // The order of steps matters: the locale is set before the option is stored and the form is
    // opened, so the load, the display and the save all run under it.
    void roundTrip() {
        QFETCH(QString, field);
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        QFETCH(QVariant, saved);
        QFETCH(bool, commaLocale);
        AccountsEnv env;
        // Destroyed when the test function returns, which is after the save, so the whole round
        // trip uses the row's locale.
        DefaultLocale locale(commaLocale ? QLocale(QLocale::German, QLocale::Germany)
                                         : QLocale::c());
        env.setOption(field, stored);
        auto w = openForm<frmOptions>();
        // No prompt may appear while the form loads; a stored value that breaks the load would
        // show up here as an error box.
        QVERIFY(env.prompts.asked().isEmpty());
        // The global qualifier is needed because the local QString named shown hides the helper
        // function of the same name.
        if (!controlOf(field).isEmpty()) QCOMPARE(::shown(w.get(), controlOf(field)), shown);
        update(w.get());
        // Exactly one notice is expected; any error box would add a second message or replace the
        // notice.
        QCOMPARE(env.prompts.messageTexts(), QStringList{"Options updated"});
        QCOMPARE(option(env, field), saved);
    }

    // Fields that once ended the load on a Null are read like the others: the weighbridge and
    // SMS settings after them still load, and a save keeps them.
    void nullNeverStopsTheLoad() {
        // Every field that could once stop the load is set to Null, and the fields read after them
        // are given values. Those values must appear on screen and survive the save.
        AccountsEnv env;
        const QStringList formerStops = {"AllowRestrictedEntries",
                                         "PrintCompanyName",
                                         "MaintainBillingDetails",
                                         "DefaultSNFAddition",
                                         "DefaultSNFAdditionCow",
                                         "DefaultSNFAdditionVLC",
                                         "BFatMin",
                                         "BFatMax",
                                         "BFatInterval",
                                         "BSNFMin",
                                         "BSnfMax",
                                         "BSnfInterval",
                                         "CFatMin",
                                         "CFatMax",
                                         "CFatInterval",
                                         "CSNFMin",
                                         "CSNFMax",
                                         "CSNFInterval"};
        for (const QString& f : formerStops) env.setOption(f, QVariant());
        env.setOption("OT2", "Y");
        env.setOption("OT20", "Y");
        env.setOption("OT21", "7");
        env.setOption("OT34", "19200");
        env.setOption("OT11", "http://gw.test/?to=");
        env.setOption("OT33", "9876543210");
        auto w = openForm<frmOptions>();
        QVERIFY(env.prompts.asked().isEmpty());
        QCOMPARE(shown(w.get(), "chkOT2"), QString("ticked"));
        QCOMPARE(shown(w.get(), "chkPickWeight"), QString("ticked"));
        QCOMPARE(shown(w.get(), "cboComPortWeight"), QString("7"));
        QCOMPARE(shown(w.get(), "cboBaudRate"), QString("19200"));
        QCOMPARE(shown(w.get(), "txtSMSAPI"), QString("http://gw.test/?to="));
        QCOMPARE(shown(w.get(), "txtOwnerMobile"), QString("9876543210"));
        update(w.get());
        const Row r = options(env);
        QCOMPARE(r.text("OT2"), QString("Y"));
        QCOMPARE(r.text("OT21"), QString("7"));
        QCOMPARE(r.text("OT34"), QString("19200"));
        QCOMPARE(r.text("OT11"), QString("http://gw.test/?to="));
        QCOMPARE(r.text("OT33"), QString("9876543210"));
        // After the save, a Null text field comes back as an empty string and a Null number as
        // 0.0.
        QCOMPARE(r.value("PrintCompanyName"), QVariant(""));
        QCOMPARE(r.value("CSNFInterval"), QVariant(0.0));
    }

    // Edits by keys and clicks reach the row; the time goes into the one VatJournal row, which
    // the first save adds and the second rewrites.
    void savesWhatIsShown() {
        // The test starts with no VatJournal row. With no stored time the picker shows 18:00, and
        // one Up step makes it 19:00, which the first save must store.
        AccountsEnv env;
        QCOMPARE(times(env).recordCount(), 0);
        auto w = openForm<frmOptions>();
        QDateTimeEdit* time = child<QDateTimeEdit>(w.get(), "dtpTime");
        QCOMPARE(time->time(), QTime(18, 0));  // nothing stored yet
        tick(w.get(), "chkOT3");
        tick(w.get(), "chkTareWeight");
        typeInto(box(w.get(), "txtPart2"), "&msg=");
        typeBaudRate(w.get(), "38400");
        stepHours(w.get(), +1);
        update(w.get());
        // The notice must have the title, icon and Ok button given here, not only the right text.
        QCOMPARE(env.prompts.lastMessage().text, QString("Options updated"));
        QCOMPARE(env.prompts.lastMessage().title, QString("SETTINGS"));
        QCOMPARE(env.prompts.lastMessage().icon, Icon::Information);
        QCOMPARE(env.prompts.lastMessage().buttons, Buttons::Ok);
        Row r = options(env);
        QCOMPARE(r.text("OT3"), QString("Y"));
        QCOMPARE(r.text("OT22"), QString("Y"));
        QCOMPARE(r.text("OT12"), QString("&msg="));
        QCOMPARE(r.text("OT34"), QString("38400"));
        // OT2 was never touched and is Null in a fresh row, but the save writes "N" for the
        // unticked box.
        QCOMPARE(r.text("OT2"), QString("N"));
        Recordset t = times(env);
        QCOMPARE(t.recordCount(), 1);
        QCOMPARE(storedToDateTime(t.value("Date")).time(), QTime(19, 0));

        // The window stays open with what was saved; a second save edits the same rows.
        tick(w.get(), "chkOT3");
        // Ticking chkOT3 again unticks it, so the row gets "N". Twelve Down steps take 19:00 to
        // 07:00. Both counts must stay at one, showing the second save edits the rows instead of
        // adding new ones.
        stepHours(w.get(), -12);
        update(w.get());
        QCOMPARE(env.prompts.messageTexts(), QStringList({"Options updated", "Options updated"}));
        QCOMPARE(options(env).text("OT3"), QString("N"));
        t = times(env);
        QCOMPARE(t.recordCount(), 1);
        QCOMPARE(storedToDateTime(t.value("Date")).time(), QTime(7, 0));
        QCOMPARE(env.db().scalar("SELECT COUNT(*) FROM Options").toInt(), 1);
    }

    // A stored time shows in the picker and survives a save unchanged, its date part too.
    void storedTime() {
        AccountsEnv env;
        // The stored time carries seconds and a date part. The picker shows it in 12-hour form,
        // and a save without edits must write back exactly the stored string.
        env.db().addRow("VatJournal", {{"Date", "2001-01-01 18:30:05"}});
        auto w = openForm<frmOptions>();
        QCOMPARE(child<QDateTimeEdit>(w.get(), "dtpTime")->time(), QTime(18, 30, 5));
        QCOMPARE(child<QDateTimeEdit>(w.get(), "dtpTime")->text(), QString("06:30:05 PM"));
        update(w.get());
        QCOMPARE(times(env).value("Date"), QVariant("2001-01-01 18:30:05"));
    }

    // A save that cannot be written shows the error box instead of the notice and changes
    // neither the row nor the time.
    void failingSave_data() {
        // Each way makes the save fail at a different point: every write refused, only the time
        // insert refused after the settings row was written, or no settings row to update.
        QTest::addColumn<QString>("how");
        QTest::newRow("read-only database") << "read-only";
        QTest::newRow("time refused after the row") << "time refused";
        QTest::newRow("no settings row") << "no row";
    }
    void failingSave() {
        QFETCH(QString, how);
        AccountsEnv env;
        // The edits are made before the failure is arranged, so the form holds unsaved changes
        // (OT2 ticked, a gateway typed) that must not reach the database.
        auto w = openForm<frmOptions>();
        tick(w.get(), "chkOT2");
        QVERIFY(child<QCheckBox>(w.get(), "chkOT2")->isChecked());
        typeInto(box(w.get(), "txtSMSAPI"), "http://gw.test/?to=");
        const qint64 rows = env.db().scalar("SELECT COUNT(*) FROM Options").toLongLong();
        if (how == "read-only")
            env.db().executeScript("PRAGMA query_only = ON;");
        else if (how == "time refused")
            env.db().executeScript(
                "CREATE TRIGGER refuse BEFORE INSERT ON VatJournal BEGIN SELECT RAISE(ABORT, 'disk "
                "full'); END;");
        else
            env.db().execute("DELETE FROM Options");
        update(w.get());
        // Exactly one prompt, the error box; the "Options updated" notice must not follow it.
        QCOMPARE(env.prompts.asked().size(), 1);
        const QString text = env.prompts.lastMessage().text;
        // QVERIFY2 prints the actual text when the check fails. Only the no-row case is matched
        // exactly, against error 3021.
        QVERIFY2(text.startsWith("Error No. : ") && text.endsWith("Program vendor. "),
                 qPrintable(text));
        if (how == "no row")
            QCOMPARE(text, ErrorBoxText(3021, "No current record.", ErrorBoxForm::Second));
        env.db().executeScript("PRAGMA query_only = OFF;");
        if (how != "no row") {
            // Even where only the time insert was refused, OT2 is still "N" and OT11 still Null,
            // so the settings row write does not outlast the failure.
            QCOMPARE(option(env, "OT2"), QVariant("N"));
            QVERIFY(isNull(option(env, "OT11")));
        }
        // In the no-row case the count stays at zero, so a failed save adds no row; in the other
        // cases the count is unchanged.
        QCOMPARE(env.db().scalar("SELECT COUNT(*) FROM Options").toLongLong(),
                 how == "no row" ? 0 : rows);
        QCOMPARE(times(env).recordCount(), 0);
    }

    // Two desks on one folder: desk 2's settings window was open while desk 1 changed the
    // stored settings through its own connection. Desk 2 ticks "Pick Tare Weight" and maybe
    // types a mobile number, then saves.
    void staleWindow_data() {
        // The rows vary what desk 1 changed and whether desk 2 also changed the mobile number. A
        // save goes through unless both desks changed the same field to different values.
        QTest::addColumn<QString>("elsewhere");  // desk 1's SQL
        QTest::addColumn<QString>("mobile");     // typed on desk 2; empty: left alone
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("storedMobile");
        const QString mobile1 = "UPDATE Options SET OT33 = '1111111111'";
        // clang-format off
        QTest::newRow("nothing changed elsewhere") << "" << "2222222222" << true << "2222222222";
        QTest::newRow("other fields changed elsewhere")
            << "UPDATE Options SET OT33 = '1111111111', OT2 = 'Y'" << "" << true << "1111111111";
        // Desk 2 leaves the time alone, so desk 1's new time must survive desk 2's save.
        QTest::newRow("the time changed elsewhere")
            << "UPDATE VatJournal SET \"Date\" = '2001-01-01 07:15:00'" << "" << true << "";
        QTest::newRow("the same field changed alike")
            << "UPDATE Options SET OT33 = '2222222222'" << "2222222222" << true << "2222222222";
        QTest::newRow("the same field changed otherwise") << mobile1 << "2222222222" << false << "1111111111";
        // clang-format on
    }
    void staleWindow() {
        QFETCH(QString, elsewhere);
        QFETCH(QString, mobile);
        QFETCH(bool, saved);
        QFETCH(QString, storedMobile);
        AccountsEnv env;
        // The mobile is set to an empty string so that typing on desk 2 is a change from a known
        // value. A VatJournal row is added so that a stored time exists to compare.
        env.setOption("OT33", "");
        env.db().addRow("VatJournal", {{"Date", "2001-01-01 18:30:00"}});
        auto w = openForm<frmOptions>();
        tick(w.get(), "chkTareWeight");
        if (!mobile.isEmpty()) typeInto(box(w.get(), "txtOwnerMobile"), mobile);
        if (!elsewhere.isEmpty())
            Database::open(env.home.file("Bookwell12.mdb"), DatabasePassword())->execute(elsewhere);
        // Read after desk 1's write, so before and timeBefore hold what desk 1 left, not what desk
        // 2 first loaded.
        const Row before = options(env);
        const QVariant timeBefore = times(env).value("Date");
        update(w.get());

        const Row r = options(env);
        QCOMPARE(r.text("OT33"), storedMobile);
        // OT2 must equal desk 1's value after the save, whether desk 1 changed it or not, because
        // desk 2 never touched it.
        QCOMPARE(r.text("OT2"), before.text("OT2"));  // desk 1's, whatever it was
        QCOMPARE(times(env).value("Date"), timeBefore);
        QCOMPARE(times(env).recordCount(), 1);
        // The window shows what is stored now.
        QCOMPARE(shown(w.get(), "txtOwnerMobile"), storedMobile);
        QCOMPARE(shown(w.get(), "chkOT2"), QString(r.text("OT2") == "Y" ? "ticked" : "unticked"));
        QCOMPARE(child<QDateTimeEdit>(w.get(), "dtpTime")->time(),
                 storedToDateTime(timeBefore).time());
        if (saved) {
            QCOMPARE(env.prompts.messageTexts(), QStringList{"Options updated"});
            QCOMPARE(r.text("OT22"), QString("Y"));
            return;
        }
        // On a conflict nothing is saved, not even the unrelated Tare Weight tick. An exclamation
        // box explains this, and the reload drops the tick from the screen.
        QCOMPARE(env.prompts.messageTexts(),
                 QStringList{"Another user changed some of the settings you changed here since "
                             "this window showed them: nothing was saved. The settings are shown "
                             "again as they are now; make your changes again and save."});
        QCOMPARE(env.prompts.lastMessage().icon, Icon::Exclamation);
        QCOMPARE(env.prompts.lastMessage().title, QString("SETTINGS"));
        QCOMPARE(r.value("OT22"), before.value("OT22"));
        QCOMPARE(shown(w.get(), "chkTareWeight"), QString("unticked"));
    }

    // Enter moves on and stores nothing; closing without a save leaves the row as it was.
    void keysAndClose() {
        // Return moves focus from the mobile box to the time picker and then to cmdUpdate without
        // saving. QTRY_COMPARE waits because the focus may move only after the event loop runs.
        AccountsEnv env;
        auto w = openForm<frmOptions>();
        QLineEdit* mobile = box(w.get(), "txtOwnerMobile");
        typeInto(mobile, "9876543210");
        QTest::keyClick(mobile, Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), child<QWidget>(w.get(), "dtpTime"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), child<QWidget>(w.get(), "cmdUpdate"));
        QVERIFY(env.prompts.asked().isEmpty());
        // Closing hides the window. The typed mobile never reaches the row, which stays Null, and
        // no time row is added.
        QTest::mouseClick(button(w.get(), "cmdClose"), Qt::LeftButton);
        QVERIFY(!w->isVisible());
        QVERIFY(isNull(option(env, "OT33")));
        QCOMPARE(times(env).recordCount(), 0);
    }

    // The baud rate box takes digits as they are typed, and nothing else.
    void baudRateTyped_data() {
        // Characters other than digits are dropped as they are typed. For example "+ 96.00" keeps
        // 9, 6, 0, 0 and gives 9600. "12O45" becomes 1245, which is not listed, so it is kept as
        // typed.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        // clang-format off
        // The list completes what is typed to a listed rate, as it would without the letter.
        QTest::newRow("letter O for a zero") << "96O0" << "9600";
        QTest::newRow("letter O, not listed") << "12O45" << "1245";
        QTest::newRow("letter after the rate") << "19200x" << "19200";
        QTest::newRow("sign, blank and point") << "+ 96.00" << "9600";
        QTest::newRow("a listed rate") << "115200" << "115200";
        // clang-format on
    }
    void baudRateTyped() {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        AccountsEnv env;
        auto w = openForm<frmOptions>();
        typeBaudRate(w.get(), typed);
        QCOMPARE(combo(w.get(), "cboBaudRate")->currentText(), kept);
        update(w.get());
        QCOMPARE(env.prompts.messageTexts(), QStringList{"Options updated"});
        // The text left in the list is exactly what the save stores.
        QCOMPARE(option(env, "OT34"), QVariant(kept));
    }

    // Save refuses a rate that a port cannot use, typed or loaded, naming the box, and writes
    // nothing; the lowest and highest rates are taken. An emptied box is refused too: it would
    // be read as 9600 without a word.
    void baudRateUnusable_data() {
        // Usable rates run from 50 to 4000000 inclusive. 99999999999 is also larger than a 32-bit
        // integer can hold. A stored value is loaded as it is, letters or blanks included, and
        // refused only at save.
        QTest::addColumn<QString>("stored");  // as loaded; when empty the box is typed over
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("usable");
        // clang-format off
        QTest::newRow("zero") << "" << "0" << false;
        QTest::newRow("below the lowest") << "" << "49" << false;
        QTest::newRow("the lowest") << "" << "50" << true;
        QTest::newRow("the highest") << "" << "4000000" << true;
        QTest::newRow("above the highest") << "" << "4000001" << false;
        QTest::newRow("beyond a whole number") << "" << "99999999999" << false;
        QTest::newRow("letters stored earlier") << "96O0" << "" << false;
        QTest::newRow("blank stored earlier") << " 9600" << "" << false;
        QTest::newRow("emptied") << "" << "" << false;
        // clang-format on
    }
    // With a stored value the form loads it. Otherwise the box is typed over, and an empty typed
    // value leaves the box emptied.
    void baudRateUnusable() {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, usable);
        AccountsEnv env;
        if (!stored.isEmpty()) env.setOption("OT34", stored);
        auto w = openForm<frmOptions>();
        if (stored.isEmpty()) typeBaudRate(w.get(), typed);
        const QString shown = combo(w.get(), "cboBaudRate")->currentText();
        // The load does not filter the stored text, so " 9600" and "96O0" show verbatim.
        QCOMPARE(shown, stored.isEmpty() ? typed : stored);
        // Ticking OT2 gives the save a change that must not be written when the rate is refused.
        tick(w.get(), "chkOT2");
        update(w.get());
        if (usable) {
            QCOMPARE(env.prompts.messageTexts(), QStringList{"Options updated"});
            QCOMPARE(option(env, "OT34"), QVariant(typed));
            return;
        }
        // The message differs for an empty box and for a named value. Both give the allowed range
        // and say nothing was saved.
        const QString what = shown.isEmpty() ? "The Baud Rate is empty"
                                             : "The Baud Rate \"" + shown + "\" cannot be used";
        QCOMPARE(env.prompts.messageTexts(),
                 QStringList{what + ": type a whole number from 50 to 4000000, such as 9600. "
                                    "Nothing was saved."});
        QCOMPARE(env.prompts.lastMessage().icon, Icon::Exclamation);
        QCOMPARE(env.prompts.lastMessage().title, QString("SETTINGS"));
        // On refusal the focus returns to the rate list so the operator can correct it.
        QCOMPARE(QApplication::focusWidget(), combo(w.get(), "cboBaudRate"));
        QCOMPARE(option(env, "OT2"), QVariant("N"));
        // A fresh database holds 9600, so with nothing stored beforehand the rate must still read
        // 9600.
        QCOMPARE(option(env, "OT34"), stored.isEmpty() ? QVariant("9600") : QVariant(stored));
        QCOMPARE(times(env).recordCount(), 0);
    }

    // The time box as typed: hours, minutes, seconds, then "A" for AM or "P" for PM.
    void smsTimeTyped_data() {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QTime>("saved");
        QTest::addColumn<QString>("shown");
        // 12-hour input: 12 A is 00:30 and 12 P is 12:30, and a lower-case a also selects AM.
        QTest::newRow("A gives AM")
            << QStringList{"01", "53", "00", "A"} << QTime(1, 53) << "01:53:00 AM";
        QTest::newRow("P gives PM")
            << QStringList{"01", "53", "00", "P"} << QTime(13, 53) << "01:53:00 PM";
        QTest::newRow("lower-case a")
            << QStringList{"07", "05", "09", "a"} << QTime(7, 5, 9) << "07:05:09 AM";
        QTest::newRow("12 A is just after midnight")
            << QStringList{"12", "30", "00", "A"} << QTime(0, 30) << "12:30:00 AM";
        QTest::newRow("12 P is just after noon")
            << QStringList{"12", "30", "00", "P"} << QTime(12, 30) << "12:30:00 PM";
    }
    void smsTimeTyped() {
        QFETCH(QStringList, keys);
        QFETCH(QTime, saved);
        QFETCH(QString, shown);
        AccountsEnv env;
        auto w = openForm<frmOptions>();
        QLineEdit* mobile = child<QLineEdit>(w.get(), "txtOwnerMobile");
        mobile->setFocus();
        QTest::keyClick(mobile, Qt::Key_Tab);
        QWidget* picker = QApplication::focusWidget();
        QCOMPARE(picker->objectName(), QString("dtpTime"));
        // Each group is sent as characters. The test relies on the picker moving on from hours to
        // minutes, seconds and AM/PM as each is filled.
        for (const QString& k : keys) QTest::keyClicks(picker, k);
        QCOMPARE(child<QDateTimeEdit>(w.get(), "dtpTime")->text(), shown);
        update(w.get());
        QCOMPARE(env.prompts.messageTexts(), QStringList{"Options updated"});
        QCOMPARE(storedToDateTime(times(env).value("Date")).time(), saved);
    }

    // Beside the port number: the device it opens here.
    void portDevice() {
        AccountsEnv env;
        // Set before the form opens. It maps port 3 to the USB device, while port 1, without such
        // a variable, is expected to show /dev/ttyS0.
        qputenv("TOLVANE_COM3", "/dev/ttyUSB0");
        auto w = openForm<frmOptions>();
        QComboBox* port = combo(w.get(), "cboComPortWeight");
        QLabel* device = child<QLabel>(w.get(), "lblComPortDevice");
        // Twelve ports are listed, from "1" to "12"; a fresh row selects "1".
        QCOMPARE(port->count(), 12);
        QCOMPARE(port->itemText(11), QString("12"));
        QCOMPARE(port->currentText(), QString("1"));
        QCOMPARE(device->text(), QString("opens /dev/ttyS0"));
        port->setFocus();
        // Two Down presses go from port 1 to port 3, and the label follows the selection.
        QTest::keyClick(port, Qt::Key_Down);
        QTest::keyClick(port, Qt::Key_Down);
        QCOMPARE(port->currentText(), QString("3"));
        QCOMPARE(device->text(), QString("opens /dev/ttyUSB0"));
        // Unset before the save so that the variable cannot reach later tests; the label has
        // already been checked.
        qunsetenv("TOLVANE_COM3");
        update(w.get());
        QCOMPARE(option(env, "OT21"), QVariant("3"));
    }
};

// QTEST_MAIN creates the application object the widgets need and runs every private slot. The moc
// include is needed because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(tst_frmOptions)
#include "tst_frmoptions.moc"

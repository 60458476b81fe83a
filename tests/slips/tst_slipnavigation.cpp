// Slip navigation: the four buttons from a new window and from a slip, the order by date, slip
// number and identifier, an empty table, rights and failures, and the queries' plans.
#include "core/errorbox.h"
#include "tests/slips/storedslips.h"

#include <QDateEdit>

using namespace tolvane;
using namespace slipfixture;

namespace {
// The order First, Previous, Next, Last is relied on: the index is cast to SlipStore::Step in
// stepsUseTheSlipOrder and picks the expected slip in fromANewWindow and fromASlip.
const QStringList kButtons = {"cmdFirst", "cmdPrev", "cmdNext", "cmdLast"};

// Slips 2 (auto), 5 (manual) and 9 (auto) in that order, among vouchers of other kinds with
// lower, middle and higher identifiers that navigation never shows.
void threeSlips(Database& db) {
    // Sales invoices with identifiers 1, 7 and 12 lie below, between and above the slips. A step
    // that let other kinds through would show one of them, for example 7 between 5 and 9.
    for (qint64 id : {1, 7, 12}) {
        Fields other = storedSlip(id, "Auto", id);
        setField(other, "TransactionType", "Sales Invoice");
        addVoucher(db, other);
    }
    // The slip numbers 21, 22 and 23 rise with the identifiers, so the tests expect the order 2,
    // 5, 9.
    addVoucher(db, storedSlip(2, "Auto", 21));
    addVoucher(db, storedSlip(5, "Manual", 22));
    addVoucher(db, storedSlip(9, "Auto", 23));
}

// The pointer from qPrintable lives only to the end of the statement, which is long enough for the
// button lookup.
void press(QWidget* w, const QString& name) { click(button(w, qPrintable(name))); }

// Gives the identifier, not the slip number. It is empty when the window shows no slip, as after
// an empty table or a denied view.
QString shownId(QWidget* w) { return box(w, "txtVoucherID")->text(); }

// Counts every prompt asked since the last clear, so it is false if any question, such as the
// unsaved-changes one, came before the box.
bool saidNoMore(const test::ScriptedPrompter& prompts) {
    if (prompts.asked().size() != 1) return false;
    const MessageRequest& m = prompts.lastMessage();
    return m.text == "No More Records" && m.title == "That's All" && m.icon == Icon::Information &&
           m.buttons == Buttons::Ok;
}
}  // namespace

class tst_SlipNavigation : public QObject {
    Q_OBJECT
private slots:
    // Every query of a step reads one slip through the slip-order index, never sorting the
    // slips; from a slip each one seeks its place, so none reads past every slip without a date.
    void stepsUseTheSlipOrder_data() {
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("from");
        // Four steps from four starting points make sixteen rows.
        for (int s = 0; s < 4; ++s)
            for (const char* from : {"new window", "dated slip", "undated slip", "no number"})
                QTest::addRow("%s from a %s", qPrintable(kButtons[s]), from) << s << from;
    }
    void stepsUseTheSlipOrder() {
        QFETCH(int, step);
        QFETCH(QString, from);
        Env env;
        // An empty place stands for a new window, whose queries start from an end of the order and
        // need not seek.
        std::optional<SlipStore::SlipPlace> place;
        if (from == "dated slip") place = SlipStore::SlipPlace{"2024-01-02", 5, 7};
        // The same place with the date Null, and below with the slip number Null, so that Nulls
        // are also seeked.
        if (from == "undated slip") place = SlipStore::SlipPlace{QVariant(), 5, 7};
        if (from == "no number") place = SlipStore::SlipPlace{"2024-01-02", QVariant(), 7};
        const auto queries = SlipStore::stepQueries(SlipStore::Step(step), place);
        QVERIFY(!queries.isEmpty());
        for (const auto& q : queries) {
            // A TEMP B-TREE in the SQLite plan would mean the rows are sorted. A plan that starts
            // with SEARCH instead of SCAN means the index is entered at the place.
            const QString plan = planOf(env.db(), q.sql, q.params);
            QVERIFY2(plan.contains("INDEX SlipOrder") && !plan.contains("TEMP B-TREE"),
                     qPrintable(q.sql + "\n" + plan));
            if (place) QVERIFY2(plan.startsWith("SEARCH"), qPrintable(q.sql + "\n" + plan));
        }
    }

    // Five slips, two of them No. 2 and one dated (the date sorts it last): both ways, from a
    // new window, every slip once in the slip order, then "No More Records".
    void visitsEverySlipOnce_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("then");
        QTest::addColumn<QStringList>("walk");
        for (const QString& w : {kAuto, kManual}) {
            QTest::addRow("forward / %s", qPrintable(w))
                << w << "cmdFirst"
                << "cmdNext" << QStringList{"1", "2", "5", "4", "3"};
            QTest::addRow("backward / %s", qPrintable(w))
                << w << "cmdLast"
                << "cmdPrev" << QStringList{"3", "4", "5", "2", "1"};
        }
    }
    void visitsEverySlipOnce() {
        QFETCH(QString, window);
        QFETCH(QString, start);
        QFETCH(QString, then);
        QFETCH(QStringList, walk);
        Env env;
        const struct {
            qint64 id;
            int vchNo;
            QVariant date;
        } slips[] = {{1, 1, {}}, {2, 2, {}}, {3, 3, "2024-01-01"}, {4, 4, {}}, {5, 2, {}}};
        for (const auto& s : slips) {
            Fields f = storedSlip(s.id, "Auto", s.vchNo);
            setField(f, "Date", s.date);
            addVoucher(env.db(), f);
        }
        auto w = openWindow(window);
        QStringList seen;
        // The first press comes from the start button and the rest from the step button, one per
        // remaining slip in the walk.
        press(w.get(), start);
        seen << shownId(w.get());
        for (int i = 1; i < walk.size(); ++i) {
            press(w.get(), then);
            seen << shownId(w.get());
        }
        QCOMPARE(seen, walk);
        QCOMPARE(env.prompts.asked().size(), 0);
        // One press past the end gives the box and leaves the last slip shown.
        press(w.get(), then);
        QVERIFY(saidNoMore(env.prompts));
        QCOMPARE(shownId(w.get()), walk.last());
    }

    // A slip deleted by another window meanwhile: the next press steps on from where it stood.
    void fromASlipDeletedMeanwhile_data() {
        QTest::addColumn<QString>("pressed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("<<") << "cmdPrev"
                            << "2";
        QTest::newRow(">>") << "cmdNext"
                            << "9";
    }
    void fromASlipDeletedMeanwhile() {
        QFETCH(QString, pressed);
        QFETCH(QString, shown);
        Env env;
        threeSlips(env.db());
        auto w = openWindow(kManual);
        // Slip 5 is shown, then deleted by SQL outside any window. Its place still steps to 2
        // backward and 9 forward, with no prompt.
        w->ModifyFields(5);
        env.db().execute("DELETE FROM Voucher WHERE VoucherID = 5");
        press(w.get(), pressed);
        QCOMPARE(env.prompts.asked().size(), 0);
        QCOMPARE(shownId(w.get()), shown);
    }

    void fromANewWindow_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("pressed");
        QTest::addColumn<QString>("shown");
        // In the order First, Prev, Next, Last. From a new window, Previous starts at the end (9)
        // and Next at the start (2).
        const QStringList expected = {"2", "9", "2", "9"};
        for (const QString& w : {kAuto, kManual})
            for (int i = 0; i < 4; ++i)
                QTest::addRow("%s / %s", qPrintable(kButtons[i]), qPrintable(w))
                    << w << kButtons[i] << expected[i];
    }
    void fromANewWindow() {
        QFETCH(QString, window);
        QFETCH(QString, pressed);
        QFETCH(QString, shown);
        Env env;
        threeSlips(env.db());
        auto w = openWindow(window);
        press(w.get(), pressed);
        QCOMPARE(env.prompts.asked().size(), 0);
        QCOMPARE(shownId(w.get()), shown);
        // The slip number shown is the one stored for the identifier: 21 for slip 2 and 23 for
        // slip 9.
        QCOMPARE(box(w.get(), "txtVchNo")->text(), shown == "2" ? QString("21") : QString("23"));
        QVERIFY(button(w.get(), "cmdPrint")->isEnabled());
        QVERIFY(button(w.get(), "cmdDelete")->isEnabled());
    }

    // From the lowest, a middle and the highest slip; "" when there is no further slip.
    void fromASlip_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<qint64>("from");
        QTest::addColumn<QString>("pressed");
        QTest::addColumn<QString>("shown");
        const struct {
            qint64 from;
            QStringList shown;  // First, Prev, Next, Last
        } cases[] = {{2, {"", "", "5", "9"}}, {5, {"2", "2", "9", "9"}}, {9, {"2", "5", "", ""}}};
        for (const QString& w : {kAuto, kManual})
            for (const auto& c : cases)
                for (int i = 0; i < 4; ++i)
                    QTest::addRow("%s from %lld / %s", qPrintable(kButtons[i]), c.from,
                                  qPrintable(w))
                        << w << c.from << kButtons[i] << c.shown[i];
    }
    void fromASlip() {
        QFETCH(QString, window);
        QFETCH(qint64, from);
        QFETCH(QString, pressed);
        QFETCH(QString, shown);
        Env env;
        threeSlips(env.db());
        auto w = openWindow(window);
        // ModifyFields takes the identifier as a double.
        w->ModifyFields(double(from));
        QCOMPARE(shownId(w.get()), QString::number(from));
        // The stored slip has 10 bags, as the read-back below shows. Typing 4 makes the slip
        // unsaved.
        box(w.get(), "txtBags")->setText("4");  // an unsaved change, left once agreed
        // The queued Yes answers the leave question. saidNoMore still requires a single prompt, so
        // when no slip is found the question must not be asked at all.
        env.prompts.answer(Answer::Yes);
        press(w.get(), pressed);
        if (shown.isEmpty()) {
            QVERIFY(saidNoMore(env.prompts));
            QCOMPARE(shownId(w.get()), QString::number(from));
            QCOMPARE(box(w.get(), "txtBags")->text(), QString("4"));
            // After a failed step the navigation set is left at its end.
            QVERIFY(modVoucherModify::NavigationSet.eof());
        } else {
            // The question names the slip number, not the identifier, so from slip 5 it reads No.
            // 22.
            QCOMPARE(env.prompts.messageTexts(),
                     QStringList{QString("The changes to Slip No. %1 are not saved. Leave them "
                                         "and show another slip?")
                                     .arg(QHash<qint64, int>{{2, 21}, {5, 22}, {9, 23}}[from])});
            QCOMPARE(shownId(w.get()), shown);
            // Leaving discards the typed 4. The newly shown slip has its stored 10 bags.
            QCOMPARE(box(w.get(), "txtBags")->text(), QString("10"));
        }
    }

    // Slips 1, 2 and 3 whose dates order them 1, 3, 2: the order alone decides. Slip numbers
    // run the other way round to the dates.
    void orderByDateFirst_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<qint64>("from");
        QTest::addColumn<QString>("pressed");
        QTest::addColumn<QString>("shown");
        QTest::newRow(">> from 1") << kManual << qint64(1) << "cmdNext" << "3";
        QTest::newRow(">> from 3") << kManual << qint64(3) << "cmdNext"
                                   << "2";
        QTest::newRow(">> from 2") << kAuto << qint64(2) << "cmdNext"
                                   << "";
        QTest::newRow("<< from 2") << kManual << qint64(2) << "cmdPrev"
                                   << "3";
        QTest::newRow("<< from 3") << kAuto << qint64(3) << "cmdPrev"
                                   << "1";
        QTest::newRow("<< from 1") << kAuto << qint64(1) << "cmdPrev"
                                   << "";
        QTest::newRow("|<< from 2") << kManual << qint64(2) << "cmdFirst"
                                    << "1";
        QTest::newRow("|<< from 1") << kManual << qint64(1) << "cmdFirst"
                                    << "";
        QTest::newRow(">>| from 1") << kManual << qint64(1) << "cmdLast" << "2";
        QTest::newRow(">>| from 3") << kAuto << qint64(3) << "cmdLast"
                                    << "2";
        QTest::newRow(">>| from 2") << kAuto << qint64(2) << "cmdLast"
                                    << "";
        // A from value of 0 means no slip is shown first. By date, First gives 1 and Last gives 2.
        QTest::newRow("|<< new window") << kManual << qint64(0) << "cmdFirst" << "1";
        QTest::newRow(">>| new window") << kAuto << qint64(0) << "cmdLast" << "2";
    }
    void orderByDateFirst() {
        QFETCH(QString, window);
        QFETCH(qint64, from);
        QFETCH(QString, pressed);
        QFETCH(QString, shown);
        Env env;
        const QString dates[] = {"2024-01-01", "2024-01-03", "2024-01-02"};
        // By date the order is 1, 3, 2, while the slip numbers 9, 8 and 7 would give 3, 2, 1. Each
        // expected row follows the dates.
        for (qint64 id = 1; id <= 3; ++id) {
            Fields f = storedSlip(id, id == 2 ? "Manual" : "Auto", 10 - id);
            setField(f, "Date", dates[id - 1]);
            addVoucher(env.db(), f);
        }
        auto w = openWindow(window);
        // A from value of 0 skips showing a slip, so the press comes from a new window.
        if (from) w->ModifyFields(double(from));
        press(w.get(), pressed);
        if (shown.isEmpty()) {
            QVERIFY(saidNoMore(env.prompts));
            QCOMPARE(shownId(w.get()), QString::number(from));
        } else {
            QCOMPARE(env.prompts.asked().size(), 0);
            QCOMPARE(shownId(w.get()), shown);
        }
    }

    // Equal dates and slip numbers leave the identifier to decide.
    void identifierBreaksTies() {
        Env env;
        // The three slips share slip number 5 and the date storedSlip gives them, so only the
        // identifiers order them.
        for (qint64 id : {4, 6, 8}) addVoucher(env.db(), storedSlip(id, "Auto", 5));
        auto w = openWindow(kManual);
        QStringList walk;
        for (int i = 0; i < 4; ++i) {
            press(w.get(), "cmdNext");
            walk << shownId(w.get());
        }
        // The fourth press finds nothing past 8, gives the box and keeps 8 shown.
        QCOMPARE(walk, QStringList({"4", "6", "8", "8"}));
        QVERIFY(saidNoMore(env.prompts));
        env.prompts.clear();
        // Previous after the box steps from 8 to 6, so the failed press did not lose the place.
        press(w.get(), "cmdPrev");
        QCOMPARE(shownId(w.get()), QString("6"));
        QCOMPARE(env.prompts.asked().size(), 0);
    }

    void emptyTable_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("pressed");
        for (const QString& w : {kAuto, kManual})
            for (const QString& b : kButtons)
                QTest::addRow("%s / %s", qPrintable(b), qPrintable(w)) << w << b;
    }
    void emptyTable() {
        QFETCH(QString, window);
        QFETCH(QString, pressed);
        Env env;
        // The only voucher is a sales invoice, which navigation never shows, so every button finds
        // no slip.
        Fields other = storedSlip(3, "Auto", 1);
        setField(other, "TransactionType", "Sales Invoice");
        addVoucher(env.db(), other);
        auto w = openWindow(window);
        press(w.get(), pressed);
        QVERIFY(saidNoMore(env.prompts));
        QCOMPARE(shownId(w.get()), QString());
        // With no slip shown there is nothing to delete.
        QVERIFY(!button(w.get(), "cmdDelete")->isEnabled());
    }

    // Without the View right a press that found a slip leaves the window cleared; First and
    // Previous also open the slip area again, Next and Last leave it as it was.
    void viewDenied_data() {
        QTest::addColumn<QString>("pressed");
        QTest::addColumn<bool>("areaEnabled");
        QTest::newRow("|<<") << "cmdFirst" << true;
        QTest::newRow("<<") << "cmdPrev" << true;
        QTest::newRow(">>") << "cmdNext" << false;
        QTest::newRow(">>|") << "cmdLast" << false;
    }
    void viewDenied() {
        QFETCH(QString, pressed);
        QFETCH(bool, areaEnabled);
        Env env;
        threeSlips(env.db());
        grant(env.db(), "Sales", "Y", "Y", "Y", "Y", "Y");
        auto w = openWindow(kAuto);
        // Deleting the shown slip disables the party area and leaves a new, unsaved slip in the
        // window.
        w->ModifyFields(5);
        env.prompts.answer(Answer::Yes);
        click(button(w.get(), "cmdDelete"));
        QWidget* area = child<QWidget>(w.get(), "fraParty");
        QVERIFY(!area->isEnabled());
        // View is quoted because it is an SQL keyword. The right is taken away only after the
        // window is open.
        env.db().execute("UPDATE UserProfile SET \"View\" = 'N' WHERE Position = 'CLERK'");
        env.prompts.clear();
        box(w.get(), "txtBags")->setText("4");
        env.prompts.answer(Answer::Yes);
        press(w.get(), pressed);
        // The question speaks of an unsaved slip with no number, because the shown one was
        // deleted.
        QCOMPARE(env.prompts.messageTexts(),
                 QStringList{"This slip is not saved. Leave it and show another slip?"});
        QCOMPARE(shownId(w.get()), QString());
        QCOMPARE(box(w.get(), "txtBags")->text(), QString());
        // First and Previous enable the area again; Next and Last leave it disabled as the delete
        // left it.
        QCOMPARE(area->isEnabled(), areaEnabled);
    }

    void lostTable() {
        Env env;
        threeSlips(env.db());
        auto w = openWindow(kManual);
        w->ModifyFields(5);
        // Renaming the table makes the step's query fail without changing any row.
        env.db().executeScript("ALTER TABLE Voucher RENAME TO VoucherGone;");
        press(w.get(), "cmdNext");
        QCOMPARE(env.prompts.asked().size(), 1);
        // The single box carries the SQLite error text, and the window keeps slip 5.
        QVERIFY(env.prompts.lastMessage().text.startsWith("Error No. : 1\rno such table: Voucher"));
        QVERIFY(env.prompts.lastMessage().text.endsWith("Program vendor. "));
        QCOMPARE(shownId(w.get()), QString("5"));
        env.db().executeScript("ALTER TABLE VoucherGone RENAME TO Voucher;");
        // Once the table is back, Next goes on from 5 to 9, so the failed press did not move the
        // place.
        press(w.get(), "cmdNext");
        QCOMPARE(shownId(w.get()), QString("9"));
    }
};

// Builds a main that runs each private slot once for every row its _data slot adds.
QTEST_MAIN(tst_SlipNavigation)
#include "tst_slipnavigation.moc"

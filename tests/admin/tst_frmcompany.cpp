// The company information window on a real company database: what it shows, what an update
// writes (and what it leaves alone), its checks and typing rules, and the printed slip after it.
#include "admin/frmcompany.h"
#include "core/errorbox.h"
#include "tests/admin/adminfixture.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>

using namespace tolvane;
using namespace adminfixture;

namespace {
// Rows in rowid order, so this is the row the window edits, as whichRow checks.
Row firstCompany(Env& env) {
    return *env.db().firstRow("SELECT * FROM Company ORDER BY rowid");
}
}  // namespace

// Each test builds its own environment and window, so no state passes between tests.
class tst_frmCompany : public QObject {
    Q_OBJECT
private slots:
    // The four shown fields are stored as typed; the rest of the row stays as stored, Nulls
    // included; the boxes then show the stored row.
    void updateWritesTheShownFields() {
        AccountsEnv env;
        // Fields the window does not show, NULLs among them, are set so the test can prove an
        // update leaves them alone.
        env.db().execute(
            "UPDATE Company SET TANNo = 'DELA12345B', Add5 = 'Mall Road', "
            "Website = NULL, DealsIn = NULL");
        // Snapshot of every column, compared field by field after the update.
        const Row before = firstCompany(env);
        auto w = openForm<frmCompany>();
        // Opening a valid company row raises no prompt.
        QVERIFY(env.prompts.asked().isEmpty());
        QCOMPARE(box(w.get(), "txtCompanyName")->text(), QString("Sunrise Weighbridge"));
        QCOMPARE(box(w.get(), "txtCity")->text(), QString("Ludhiana"));
        typeInto(box(w.get(), "txtCompanyName"), "Gill Dharam Kanda");
        typeInto(box(w.get(), "txtAddress"), "G.T. Road");
        // An emptied box is stored as an empty string, not NULL.
        typeInto(box(w.get(), "txtAddress2"), "");
        typeInto(box(w.get(), "txtCity"), "Khanna");
        update(w.get());
        QCOMPARE(env.prompts.messageTexts(), QStringList{"Company Updated"});
        QCOMPARE(env.prompts.lastMessage().title, QString("Company Information"));
        QCOMPARE(env.prompts.lastMessage().icon, Icon::Information);
        const Row after = firstCompany(env);
        QCOMPARE(after.value("CompanyName"), QVariant("Gill Dharam Kanda"));
        QCOMPARE(after.value("Address"), QVariant("G.T. Road"));
        QCOMPARE(after.value("Address2"), QVariant(""));
        QCOMPARE(after.value("City"), QVariant("Khanna"));
        // Every column except the four shown ones must keep its earlier value.
        for (const QString& f : before.names()) {
            if (QStringList{"CompanyName", "Address", "Address2", "City"}.contains(f)) continue;
            QCOMPARE(after.value(f), before.value(f));
        }
        QVERIFY(isNull(after.value("Website")));
        QCOMPARE(after.value("TANNo"), QVariant("DELA12345B"));
        QCOMPARE(after.value("Add5"), QVariant("Mall Road"));
        QCOMPARE(box(w.get(), "txtAddress")->text(), QString("G.T. Road"));
        QCOMPARE(button(w.get(), "cmdClose")->text(), QString("&Close"));
        // The window stays open after an update.
        QVERIFY(w->isVisible());
    }

    // Only an empty name is refused: nothing is written and the name box has the focus.
    void name_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("refused");
        QTest::newRow("empty") << "" << true;
        // Only an exactly empty name is refused; three blanks pass and are stored as typed.
        QTest::newRow("blanks") << "   " << false;
    }
    void name() {
        QFETCH(QString, name);
        QFETCH(bool, refused);
        AccountsEnv env;
        auto w = openForm<frmCompany>();
        // The city is typed first, so the refused case also proves the city was not written.
        typeInto(box(w.get(), "txtCity"), "Khanna");
        typeInto(box(w.get(), "txtCompanyName"), name);
        // Focus is moved off the name so that the later check shows the refusal moves it back.
        box(w.get(), "txtCity")->setFocus();
        update(w.get());
        const Row r = firstCompany(env);
        if (refused) {
            QCOMPARE(env.prompts.messageTexts(), QStringList{"Fill up Company Name"});
            QCOMPARE(env.prompts.lastMessage().title, QString("Company Information"));
            QCOMPARE(env.prompts.lastMessage().icon, Icon::Information);
            QCOMPARE(QApplication::focusWidget(), box(w.get(), "txtCompanyName"));
            QCOMPARE(r.text("CompanyName"), QString("Sunrise Weighbridge"));
            QCOMPARE(r.text("City"), QString("Ludhiana"));
        } else {
            QCOMPARE(env.prompts.messageTexts(), QStringList{"Company Updated"});
            QCOMPARE(r.text("CompanyName"), name);
            QCOMPARE(r.text("City"), QString("Khanna"));
        }
    }

    // The window edits the first row of a table that holds several, and an empty table gets no
    // row: an error box at opening and another at Update.
    void whichRow() {
        AccountsEnv env;
        // The added row follows the fixture's row in rowid order, so it is not the edited one.
        env.db().addRow("Company", {{"CompanyName", "Second Co"}, {"City", "Patiala"}});
        auto w = openForm<frmCompany>();
        QCOMPARE(box(w.get(), "txtCompanyName")->text(), QString("Sunrise Weighbridge"));
        typeInto(box(w.get(), "txtCompanyName"), "First Co");
        update(w.get());
        // An update inserts no row; the count stays 2.
        QCOMPARE(env.db().query("SELECT CompanyName FROM Company ORDER BY rowid").recordCount(), 2);
        QCOMPARE(firstCompany(env).text("CompanyName"), QString("First Co"));
        QVERIFY(env.db().hasRow(
            "SELECT 1 FROM Company WHERE CompanyName = 'Second Co' AND City = 'Patiala'"));
    }
    void emptyTable() {
        AccountsEnv env;
        env.db().execute("DELETE FROM Company");
        auto w = openForm<frmCompany>();
        // The expected error text, built from the code and message the same helper takes.
        const QString noRow = ErrorBoxText(3021, "No current record.", ErrorBoxForm::First);
        QCOMPARE(env.prompts.messageTexts(), QStringList{noRow});
        QCOMPARE(box(w.get(), "txtCompanyName")->text(), QString());
        typeInto(box(w.get(), "txtCompanyName"), "New Co");
        update(w.get());
        // Update shows the same error again and writes nothing.
        QCOMPARE(env.prompts.messageTexts(), QStringList({noRow, noRow}));
        QCOMPARE(env.db().scalar("SELECT COUNT(*) FROM Company").toInt(), 0);
        // The typed text is kept in the box after the refused update.
        QCOMPARE(box(w.get(), "txtCompanyName")->text(), QString("New Co"));
    }

    // Typing stops at 50 characters and skips ' # [ ] in the name; a longer stored text is
    // shown and stored whole.
    void typing() {
        AccountsEnv env;
        // Sixty characters, ten more than typing allows, stored directly in the row.
        const QString longName = QString(60, QLatin1Char('W'));
        env.db().execute("UPDATE Company SET CompanyName = ?", {longName});
        auto w = openForm<frmCompany>();
        QLineEdit* name = box(w.get(), "txtCompanyName");
        QCOMPARE(name->text(), longName);
        name->setFocus();
        name->end(false);
        QTest::keyClick(name, Qt::Key_X);
        // At the limit, a typed key is ignored while the whole stored text stays.
        QCOMPARE(name->text(), longName);
        QTest::keyClick(name, Qt::Key_Backspace);
        // Deleting still works above the limit: 60 becomes 59.
        QCOMPARE(name->text().size(), 59);
        typeInto(name, "Sharma's #1 [Weigh] Bridge");
        // The apostrophe, hash and brackets are dropped as typed, and the rest is kept.
        QCOMPARE(name->text(), QString("Sharmas 1 Weigh Bridge"));

        QLineEdit* city = box(w.get(), "txtCity");
        // Fifty-five keys are typed, and only the first 50 stay.
        typeInto(city, QString(55, QLatin1Char('k')));
        QCOMPARE(city->text(), QString(50, QLatin1Char('k')));
        QLineEdit* address = box(w.get(), "txtAddress");
        typeInto(address, "Plot 7, ");
        QApplication::clipboard()->setText(QString(60, QLatin1Char('p')));
        QTest::keyClick(address, Qt::Key_V, Qt::ControlModifier);
        // Pasting obeys the limit: 8 typed characters leave room for 42 of the 60 pasted.
        QCOMPARE(address->text(), QStringLiteral("Plot 7, ") + QString(42, QLatin1Char('p')));
        QLineEdit* line2 = box(w.get(), "txtAddress2");
        typeInto(line2, "Near Grain Market");
        QTest::keyClick(line2, Qt::Key_Return);
        // Return moves focus from the second address line to the city box.
        QTRY_COMPARE(QApplication::focusWidget(), city);
        QTest::keyClick(city, Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), button(w.get(), "cmdUpdate"));
        QVERIFY(env.prompts.asked().isEmpty());
        // Moving focus by Return saves nothing and raises no prompt.
        QCOMPARE(firstCompany(env).text("City"), QString("Ludhiana"));

        // The box's own menu pastes the same way.
        address->setText(QStringLiteral("Plot 7"));
        address->end(false);
        QContextMenuEvent menuAt(QContextMenuEvent::Mouse, QPoint(5, 5),
                                 address->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(address, &menuAt);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        for (QAction* a : menu->actions())
            if (a->text().startsWith("&Paste")) a->trigger();
        menu->close();
        // With "Plot 7" (6 characters), the menu paste keeps 44 of the 60.
        QCOMPARE(address->text(), QStringLiteral("Plot 7") + QString(44, QLatin1Char('p')));
    }

    // The next slip printed after an update carries the new name and address.
    void nextPrintedSlip() {
        AccountsEnv env;
        env.setOption("OT2", "Y");
        auto company = openForm<frmCompany>();
        typeInto(box(company.get(), "txtCompanyName"), "Gill Dharam Kanda");
        typeInto(box(company.get(), "txtCity"), "Khanna");
        update(company.get());
        // The company window is closed before the slip window opens.
        company.reset();
        auto slip = openWindow(kManual);
        beginSlip(slip.get());
        typeInto(box(slip.get(), "txtGrossWt"), "1800");
        save(slip.get());
        QVERIFY(QFile::exists(env.printedPdf()));
        const QString text = test::PdfText(env.printedPdf());
        QVERIFY2(text.contains("Gill Dharam Kanda") && text.contains("Khanna"), qPrintable(text));
        // The fixture's old company name no longer appears on the slip.
        QVERIFY(!text.contains("Sunrise"));
    }
};

QTEST_MAIN(tst_frmCompany)
#include "tst_frmcompany.moc"

#include "tests/slips/storedslips.h"

#include <QFile>
#include <QProcess>
#include <QtTest>

using namespace slipfixture;

// The Print button of a window showing a saved slip.
class tst_SlipPrint : public QObject {
    Q_OBJECT
private slots:
    void printButton_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QVariant>("ot2");
        QTest::addColumn<QVariant>("ask");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("printed");
        for (const char* w : {"auto", "manual"}) {
            QTest::addRow("asks, Yes / %s", w) << w << QVariant("Y") << QVariant("Y") << int(Answer::Yes) << true << true;
            QTest::addRow("asks, No / %s", w) << w << QVariant("Y") << QVariant("Y") << int(Answer::No) << true << false;
            QTest::addRow("print after save off / %s", w) << w << QVariant("N") << QVariant("Y") << int(Answer::No) << false << true;
            QTest::addRow("Null settings / %s", w) << w << QVariant() << QVariant() << int(Answer::No) << false << true;
        }
    }
    void printButton() {
        QFETCH(QString, window);
        QFETCH(QVariant, ot2);
        QFETCH(QVariant, ask);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, printed);
        Env env;
        Fields slip = storedSlip(1, window == "auto" ? "Auto" : "Manual", 77);
        setField(slip, "VehicleNo", "PB10AX4521");
        addVoucher(env.db(), slip);
        env.setOption("OT2", ot2);
        env.setOption("AskForBillPrinting", ask);
        auto w = openWindow(window);
        w->ModifyFields(1);
        QVERIFY(button(w.get(), "cmdPrint")->isEnabled());
        env.prompts.answer(Answer(answer));
        click(button(w.get(), "cmdPrint"));
        QCOMPARE(env.prompts.asked().size(), asked ? 1 : 0);
        if (asked) {
            QCOMPARE(env.prompts.lastMessage().text, QString("Do you wish to print Slip"));
            QCOMPARE(env.prompts.lastMessage().title, QString("Slip Print...?"));
        }
        QCOMPARE(QFile::exists(env.printedPdf()), printed);
        if (printed) {
            const QString text = test::PdfText(env.printedPdf());
            QVERIFY(text.contains("PB10AX4521"));
            QVERIFY(text.contains("Slip No. 77"));
        }
    }

    // What the boxes show is printed; the stored slip stays as it was.
    void printsTheBoxesAsShown() {
        Env env;
        addVoucher(env.db(), storedSlip(1, "Manual", 5));
        auto w = openWindow("manual");
        w->ModifyFields(1);
        typeInto(box(w.get(), "txtTareWt"), "6200");
        click(button(w.get(), "cmdPrint"));
        const QString text = test::PdfText(env.printedPdf());
        QVERIFY2(text.contains("6200") && text.contains("8975"), qPrintable(text));
        QCOMPARE(env.db().scalar("SELECT TareWt FROM Voucher WHERE VoucherID = 1").toDouble(), 5200.0);
        Recordset staged = dbModule::Printing().query("SELECT * FROM Printing");
        QCOMPARE(staged.recordCount(), 1);
        QCOMPARE(staged.value("N3").toDouble(), 6200.0);
    }

    // A failing print shows the error box with the trailing blank and leaves the window as it was.
    void failingPrintShowsTheBox() {
        Env env;
        addVoucher(env.db(), storedSlip(1, "Auto", 5));
        env.setOption("OT3", "Y");  // the user's layout, which this folder does not have
        env.setOption("OT19", "N");
        auto w = openWindow("auto");
        w->ModifyFields(1);
        click(button(w.get(), "cmdPrint"));
        QCOMPARE(env.prompts.asked().size(), 1);
        const QString text = env.prompts.lastMessage().text;
        QVERIFY(text.startsWith("Error No. : 53\rFile not found: "));
        QVERIFY(text.endsWith("Program vendor. "));
        QCOMPARE(box(w.get(), "txtVoucherID")->text(), QString("1"));
    }
};

QTEST_MAIN(tst_SlipPrint)
#include "tst_slipprint.moc"

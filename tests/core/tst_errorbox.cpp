/*
 * Tests the error box text, the Trapped wrapper and the folder picker. ErrorBoxText builds the
 * message from a number, a description and a form. Trapped runs a callable and, when it throws
 * RuntimeError, shows that text in one message box. ScriptedPrompter records each prompt and
 * supplies scripted answers, so the tests can read what was asked.
 */
#include "core/errorbox.h"
#include "core/prompts.h"
#include "core/settings.h"
#include "tests/support/testsupport.h"

#include <QtTest>

using namespace tolvane;

class tst_ErrorBox : public QObject {
    Q_OBJECT
private slots:
    void text_data() {
        QTest::addColumn<long>("number");
        QTest::addColumn<QString>("description");
        QTest::addColumn<int>("form");
        QTest::addColumn<QString>("expected");
        const QString closing = QStringLiteral(
            "If you continuously experience such errors then please contact your Program vendor.");
        // Guards the closing sentence against edits, since every long-form expectation appends it.
        QCOMPARE(closing.size(), 83);
        QTest::newRow("first") << 3024L << QStringLiteral("Could not find file 'x'.")
                               << int(ErrorBoxForm::First)
                               << QStringLiteral("Error No. : 3024\rCould not find file 'x'.\r\r") + closing;
        // The Second form is the First form plus one trailing blank.
        QTest::newRow("second has a trailing blank")
            << 3021L << QStringLiteral("No current record.") << int(ErrorBoxForm::Second)
            << QStringLiteral("Error No. : 3021\rNo current record.\r\r") + closing + QStringLiteral(" ");
        QTest::newRow("negative number") << -2147217900L << QStringLiteral("Automation error")
                                         << int(ErrorBoxForm::First)
                                         << QStringLiteral("Error No. : -2147217900\rAutomation error\r\r") + closing;
        // The Short form stops after the description and adds neither the blank lines nor the
        // closing sentence.
        QTest::newRow("short") << 53L << QStringLiteral("File not found") << int(ErrorBoxForm::Short)
                               << QStringLiteral("Error No. : 53\rFile not found");
    }
    void text() {
        QFETCH(long, number);
        QFETCH(QString, description);
        QFETCH(int, form);
        QFETCH(QString, expected);
        QCOMPARE(ErrorBoxText(number, description, ErrorBoxForm(form)), expected);
    }

    void trappedShowsOneBoxAndStops() {
        test::ScriptedPrompter prompts;
        bool after = false;
        const bool ok = Trapped(ErrorBoxForm::Second, [&] {
            throw RuntimeError(13, QStringLiteral("Type mismatch"));
            // Never reached: the throw above stops the callable, and the test checks that this
            // flag stayed false.
            after = true;
        });
        QVERIFY(!ok);
        QVERIFY(!after);
        // Exactly one box is shown, with the text the Second form gives for number 13 and its
        // description.
        QCOMPARE(prompts.messageTexts(), QStringList{ErrorBoxText(13, QStringLiteral("Type mismatch"), ErrorBoxForm::Second)});
        QCOMPARE(prompts.lastMessage().title, ProgramTitle());
        // A callable that does not throw returns true and asks nothing, so the count stays at the
        // single earlier prompt.
        QVERIFY(Trapped([] {}));
        QCOMPARE(prompts.asked().size(), 1);
    }

    void folderPickerAsksForAFolder() {
        test::ScriptedPrompter prompts;
        prompts.answerText(QStringLiteral("/srv/backups"));
        int flags = 0;
        QCOMPARE(BrowseForFolder(QStringLiteral("Please select a folder"), flags),
                 QStringLiteral("/srv/backups"));
        // An answered pick sets flags from 0 to 1.
        QCOMPARE(flags, 1);
        const FileRequest& asked = prompts.asked().last().file;
        QCOMPARE(asked.kind, FileRequest::Folder);
        QCOMPARE(asked.title, QStringLiteral("Please select a folder"));
        // Cancelled: the empty text; other flags are kept.
        flags = 64;
        // With no further scripted answer the pick is cancelled and flags keep their earlier value
        // of 64.
        QCOMPARE(BrowseForFolder(QStringLiteral("Please select a folder"), flags), QString());
        QCOMPARE(flags, 64);
    }
};

QTEST_MAIN(tst_ErrorBox)
#include "tst_errorbox.moc"

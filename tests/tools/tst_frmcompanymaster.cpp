/*
 * Drives the Refresh window, frmCompanyMaster, by keys and clicks, with each message box and
 * folder dialog answered by a ScriptedPrompter. Each test builds an Env: a TestHome with the
 * program's own company database plus a Branch subfolder holding a second company, then opens the
 * window on it. The window lists companies under the path box's folder in LV1, shows the chosen
 * entry's folder in txtSearch, refreshes the chosen company on F7 after a Yes, unlocks the path
 * box on F2, picks a folder on F3 and closes on Escape. Checks read the prompter's record of what
 * was asked and compare file bytes to show what changed.
 */
#include "core/database.h"
#include "core/settings.h"
#include "tests/tools/companytree.h"
#include "tools/refresh/frmcompanymaster.h"

#include <QLineEdit>
#include <QLocale>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

using namespace tolvane;
using namespace tolvane::test;

namespace {

// The carriage return belongs to the message text; a missing start folder and a mistyped path both
// show this same text.
const QString kNotValid = QStringLiteral("Path is not Valid\rPlease Enter a valid path");

// The program folder with its own company and a second one in a branch folder, and the
// Refresh window opened on it.
struct Env {
    // Declared first because members initialise in order and branch is built from home's path.
    TestHome home;
    // Installed before any window exists, so prompts raised while the window is built are caught
    // too.
    ScriptedPrompter prompts;
    QString branch = home.path() + QStringLiteral("/Branch");
    // Branch lies inside home, so listing home finds it after home's own file.
    QString branchFile =
        placeCompany(branch, QStringLiteral("Branch Two"), QStringLiteral("2025-04-01"));
    std::unique_ptr<frmCompanyMaster> window;

    void open() {
        window = std::make_unique<frmCompanyMaster>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // Keys in the tests are sent to the list, so it starts with focus as a user's session
        // would.
        list()->setFocus();
    }
    // These look-ups return null instead of stopping the test as child() does.
    QTreeWidget* list() const { return window->findChild<QTreeWidget*>(QStringLiteral("LV1")); }
    QLineEdit* pathBox() const {
        return window->findChild<QLineEdit*>(QStringLiteral("txtDefaultPath"));
    }
    QLineEdit* folderBox() const {
        return window->findChild<QLineEdit*>(QStringLiteral("txtSearch"));
    }
    // Column 0 of each top-level row holds the company name.
    QStringList companies() const {
        QStringList out;
        for (int i = 0; i < list()->topLevelItemCount(); ++i)
            out << list()->topLevelItem(i)->text(0);
        return out;
    }
};

// The list shows year starts in the current locale's short form, so expected text is built the
// same way.
QString shortDate(int y, int m, int d) {
    return QLocale().toString(QDate(y, m, d), QLocale::ShortFormat);
}

}  // namespace

class tst_frmCompanyMaster : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SetProgramTitle(QString::fromLatin1(kRefreshTitle)); }

    void startListsTheProgramFolder() {
        Env env;
        env.open();
        QCOMPARE(env.window->windowTitle(), QStringLiteral("Change Database Path"));
        // The window opens at the top-left corner.
        QCOMPARE(env.window->pos(), QPoint(0, 0));
        QCOMPARE(env.companies(), QStringList({QStringLiteral("Sunrise Weighbridge"),
                                               QStringLiteral("Branch Two")}));
        QTreeWidgetItem* first = env.list()->topLevelItem(0);
        QCOMPARE(first->text(3), shortDate(2026, 4, 1));
        QCOMPARE(env.list()->topLevelItem(1)->text(3), shortDate(2025, 4, 1));
        // Columns 1 and 2 are hidden; column 3 holds the year start.
        QVERIFY(env.list()->isColumnHidden(1) && env.list()->isColumnHidden(2));
        QCOMPARE(env.pathBox()->text(), env.home.path());
        QVERIFY(env.pathBox()->isReadOnly());
        QCOMPARE(env.folderBox()->text(), env.home.path());
        // A normal start asks nothing.
        QVERIFY(env.prompts.asked().isEmpty());
    }

    void startInAFolderThatIsNotThere() {
        QTemporaryDir gone;
        // TOLVANE_HOME points at a folder that does not exist only while the window is
        // constructed, then gets its old value back.
        const QByteArray old = qgetenv("TOLVANE_HOME");
        qputenv("TOLVANE_HOME", gone.filePath(QStringLiteral("missing")).toUtf8());
        ScriptedPrompter prompts;
        frmCompanyMaster window;
        qputenv("TOLVANE_HOME", old);
        // The constructor itself shows the not-valid message, with no icon and the title Refresh,
        // and lists nothing.
        QCOMPARE(prompts.messageTexts(), QStringList({kNotValid}));
        QCOMPARE(prompts.lastMessage().icon, Icon::None);
        QCOMPARE(prompts.lastMessage().title, QStringLiteral("Refresh"));
        QCOMPARE(window.findChild<QTreeWidget*>(QStringLiteral("LV1"))->topLevelItemCount(), 0);
        QCOMPARE(window.findChild<QLineEdit*>(QStringLiteral("txtSearch"))->text(), QString());
    }

    void arrowsAndClicksShowTheFolder() {
        Env env;
        env.open();
        // Moving the current entry shows that company's folder in the folder box.
        QTest::keyClick(env.list(), Qt::Key_Down);
        QCOMPARE(env.folderBox()->text(), env.branch);
        QTest::keyClick(env.list(), Qt::Key_Up);
        QCOMPARE(env.folderBox()->text(), env.home.path());
        const QRect second = env.list()->visualItemRect(env.list()->topLevelItem(1));
        QTest::mouseClick(env.list()->viewport(), Qt::LeftButton, {}, second.center());
        QCOMPARE(env.folderBox()->text(), env.branch);
        QTest::keyClick(env.list(), Qt::Key_Up);
        // Return on the list leaves the shown folder as it is.
        QTest::keyClick(env.list(), Qt::Key_Return);
        QCOMPARE(env.folderBox()->text(), env.home.path());
        QVERIFY(env.prompts.asked().isEmpty());
    }

    void f7RefreshesTheChosenCompany_data() {
        QTest::addColumn<Answer>("answer");
        QTest::newRow("yes") << Answer::Yes;
        QTest::newRow("no") << Answer::No;
    }
    void f7RefreshesTheChosenCompany() {
        QFETCH(Answer, answer);
        Env env;
        // Bloated so that a Yes can be seen in the file's size.
        addDeletedSlips(env.branchFile);
        const QByteArray branch = fileBytes(env.branchFile);
        const QByteArray own = fileBytes(env.home.file(QStringLiteral("Bookwell12.mdb")));
        env.open();
        // Down chooses the branch company, so the program's own file must stay byte for byte the
        // same.
        QTest::keyClick(env.list(), Qt::Key_Down);
        // Queued before F7 because the question is asked while the key is being handled.
        env.prompts.answer(answer);
        QTest::keyClick(env.list(), Qt::Key_F7);
        const MessageRequest question = env.prompts.asked().first().message;
        QCOMPARE(question.text, QStringLiteral("Are you sure to refresh this company file"));
        QCOMPARE(question.title, QStringLiteral("Refresh Database"));
        QCOMPARE(question.icon, Icon::Question);
        QCOMPARE(question.buttons, Buttons::YesNo);
        QVERIFY(fileBytes(env.home.file(QStringLiteral("Bookwell12.mdb"))) == own);
        // With No only the question was asked and the branch file is unchanged.
        if (answer == Answer::No) {
            QCOMPARE(env.prompts.asked().size(), 1);
            QVERIFY(fileBytes(env.branchFile) == branch);
            return;
        }
        QCOMPARE(env.prompts.messageTexts().last(),
                 QStringLiteral("Company has been refreshed successfully"));
        QCOMPARE(env.prompts.lastMessage().title, QStringLiteral("Refresh"));
        // A Yes shrinks the branch file below a quarter of its bloated size, leaves no side file
        // and keeps both companies listed.
        QVERIFY(QFileInfo(env.branchFile).size() * 4 < branch.size());
        QCOMPARE(folderEntries(env.branch), QStringList({QStringLiteral("Bookwell12.mdb")}));
        QCOMPARE(env.companies().size(), 2);
    }

    // Another program has the file open: the refresh is done, and the notice says that the
    // file shrinks once that program lets go of it.
    void f7WhileAnotherProgramUsesTheFile() {
        Env env;
        addDeletedSlips(env.branchFile);
        // A second connection holds an open read transaction on the branch file during the
        // refresh.
        auto other = Database::open(env.branchFile, DatabasePassword());
        other->executeScript(QStringLiteral("BEGIN;"));
        QCOMPARE(other->scalar(QStringLiteral("SELECT count(*) FROM Voucher")).toInt(), 5);
        env.open();
        QTest::keyClick(env.list(), Qt::Key_Down);
        env.prompts.answer(Answer::Yes);
        QTest::keyClick(env.list(), Qt::Key_F7);
        // The refresh still reports success, with a second line about the file shrinking once the
        // other program lets go.
        QCOMPARE(env.prompts.messageTexts().last(),
                 QStringLiteral("Company has been refreshed successfully\rAnother program is "
                                "using the database, so the file becomes smaller once it lets "
                                "go of it."));
        // Ends the read before other is destroyed.
        other->executeScript(QStringLiteral("COMMIT;"));
    }

    // F7 on no company, or on a damaged one, ends in the short error box; nothing changes.
    void f7Fails_data() {
        QTest::addColumn<bool>("damaged");
        QTest::addColumn<QString>("start");
        QTest::newRow("no company listed")
            << false << QStringLiteral("Error No. : 3024\rCould not find file '/Bookwell12.mdb'.");
        QTest::newRow("damaged file")
            << true << QStringLiteral("Error No. : 11\rThe database file is damaged");
    }
    void f7Fails() {
        QFETCH(bool, damaged);
        QFETCH(QString, start);
        Env env;
        if (!damaged) {
            QVERIFY(QFile::remove(env.branchFile));
            QVERIFY(QFile::remove(env.home.file(QStringLiteral("Bookwell12.mdb"))));
        }
        env.open();
        if (damaged) {
            // Damaged after it was listed.
            damagePages(env.branchFile, 2, 40);
            // Down chooses the branch file, which was damaged after the listing was made.
            QTest::keyClick(env.list(), Qt::Key_Down);
        }
        const QByteArray branch = fileBytes(env.branchFile);
        env.prompts.answer(Answer::Yes);
        QTest::keyClick(env.list(), Qt::Key_F7);
        // Two prompts: the Yes/No question, then the error box.
        QCOMPARE(env.prompts.asked().size(), 2);
        const QString box = env.prompts.lastMessage().text;
        QVERIFY2(box.startsWith(start), qPrintable(box));
        // The short box has no "Program vendor" text.
        QVERIFY(!box.contains(QStringLiteral("Program vendor")));
        QCOMPARE(env.prompts.lastMessage().icon, Icon::None);
        QVERIFY(fileBytes(env.branchFile) == branch);
    }

    void typedPathIsListed() {
        Env env;
        env.open();
        // Typing into the locked box changes nothing.
        QTest::keyClicks(env.pathBox(), QStringLiteral("typed while locked"));
        QCOMPARE(env.pathBox()->text(), env.home.path());
        // F2 on the list unlocks the box, focuses it and colours its background as the tooltip
        // base.
        QTest::keyClick(env.list(), Qt::Key_F2);
        QVERIFY(!env.pathBox()->isReadOnly());
        QVERIFY(env.pathBox()->hasFocus());
        QCOMPARE(env.pathBox()->palette().color(QPalette::Base),
                 QApplication::palette().color(QPalette::ToolTipBase));

        // A folder that is not there: the message, and the list and the lock stay.
        env.pathBox()->clear();
        QTest::keyClicks(env.pathBox(), env.home.file(QStringLiteral("Nowhere")));
        // Return on a missing folder shows the not-valid message titled Path not Valid with an
        // information icon; the old list stays and the box stays unlocked.
        QTest::keyClick(env.pathBox(), Qt::Key_Return);
        QCOMPARE(env.prompts.messageTexts(), QStringList({kNotValid}));
        QCOMPARE(env.prompts.lastMessage().title, QStringLiteral("Path not Valid"));
        QCOMPARE(env.prompts.lastMessage().icon, Icon::Information);
        QCOMPARE(env.companies().size(), 2);
        QVERIFY(!env.pathBox()->isReadOnly());

        env.pathBox()->clear();
        QTest::keyClicks(env.pathBox(), env.branch);
        // A valid folder lists only its own companies and locks the box again with a grey
        // background.
        QTest::keyClick(env.pathBox(), Qt::Key_Return);
        QCOMPARE(env.companies(), QStringList({QStringLiteral("Branch Two")}));
        QVERIFY(env.pathBox()->isReadOnly());
        QCOMPARE(env.pathBox()->palette().color(QPalette::Base), QColor(0xE0, 0xE0, 0xE0));
        // A new listing leaves the folder box as it was, until an entry is chosen.
        QCOMPARE(env.folderBox()->text(), env.home.path());
        // Over the whole test only the one not-valid message was asked.
        QCOMPARE(env.prompts.asked().size(), 1);
    }

    void f3PicksAFolder_data() {
        QTest::addColumn<bool>("fromPathBox");
        QTest::newRow("on the list") << false;
        QTest::newRow("in the path box") << true;
    }
    void f3PicksAFolder() {
        QFETCH(bool, fromPathBox);
        Env env;
        env.open();
        QWidget* target = env.list();
        if (fromPathBox) {
            QTest::keyClick(env.list(), Qt::Key_F2);
            target = env.pathBox();
        }
        // A cancelled folder dialog leaves the list and the path as they were.
        env.prompts.cancel();
        QTest::keyClick(target, Qt::Key_F3);
        QCOMPARE(env.companies().size(), 2);
        QCOMPARE(env.pathBox()->text(), env.home.path());

        // A chosen folder is listed and the path box ends locked, whether F3 came from the list or
        // from the unlocked box.
        env.prompts.answerText(env.branch);
        QTest::keyClick(target, Qt::Key_F3);
        // Both F3 presses asked for a folder with the same title.
        QCOMPARE(env.prompts.asked().size(), 2);
        for (const auto& asked : env.prompts.asked()) {
            QCOMPARE(asked.kind, ScriptedPrompter::Asked::File);
            QCOMPARE(asked.file.kind, FileRequest::Folder);
            QCOMPARE(asked.file.title, QStringLiteral("Please select a folder"));
        }
        QCOMPARE(env.companies(), QStringList({QStringLiteral("Branch Two")}));
        QCOMPARE(env.pathBox()->text(), env.branch);
        QVERIFY(env.pathBox()->isReadOnly());
        // The folder box keeps the first listing's entry, as no entry of the new list was chosen.
        QCOMPARE(env.folderBox()->text(), env.home.path());
    }

    void escEndsTheProgram() {
        Env env;
        env.open();
        // Escape hides the window; only its visibility is checked.
        QTest::keyClick(env.list(), Qt::Key_Escape);
        QVERIFY(!env.window->isVisible());
    }
};

QTEST_MAIN(tst_frmCompanyMaster)
#include "tst_frmcompanymaster.moc"

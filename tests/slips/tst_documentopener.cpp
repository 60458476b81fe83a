// The desktop's opener: whether a program took the file is xdg-open's answer, not whether
// xdg-open could be started; it runs with no input and away from the program's terminal.
#include "slips/documentopener.h"
#include "tests/slips/fakexdgopen.h"

#include <QtTest>
#include <optional>

using namespace tolvane;

class tst_DocumentOpener : public QObject {
    Q_OBJECT
private slots:
    void answersWhatTheDesktopSays_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("readsInput");
        QTest::addColumn<bool>("opened");
        QTest::newRow("a program took it") << 0 << false << true;
        QTest::newRow("no program for it") << 3 << false << false;
        QTest::newRow("the program failed") << 4 << false << false;
        QTest::newRow("a viewer reading its input") << 3 << true << false;
    }
    void answersWhatTheDesktopSays() {
        QFETCH(int, status);
        QFETCH(bool, readsInput);
        QFETCH(bool, opened);
        FakeXdgOpen desktop(status, readsInput);
        std::optional<bool> answer;
        documentOpener().open(QStringLiteral("/tmp/Statement 05-03-2024.xlsx"),
                              [&](bool took) { answer = took; });
        QVERIFY(!answer);  // the window goes on while the desktop works
        QTRY_VERIFY(answer.has_value());
        QCOMPARE(*answer, opened);
        QCOMPARE(desktop.asked(), QString("/tmp/Statement 05-03-2024.xlsx"));
        QCOMPARE(desktop.session(), QString("own"));
    }
};

QTEST_MAIN(tst_DocumentOpener)
#include "tst_documentopener.moc"

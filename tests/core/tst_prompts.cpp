#include "core/prompts.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTimer>
#include <QtTest>
#include <functional>

using namespace tolvane;

namespace {

// Runs look on the dialog that the next prompt shows, once it is on screen, then closes it.
void whenShown(std::function<void(QWidget*)> look) {
    QTimer::singleShot(0, qApp, [look] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box) qFatal("no box on screen");
        look(box);
        QTest::keyClick(box, Qt::Key_Escape);
    });
}

// Every control lies wholly inside the box, and every text is shown whole.
void nothingCut(QWidget* box) {
    for (QWidget* w : box->findChildren<QWidget*>()) {
        if (!w->isVisible()) continue;
        const QRect inBox(w->mapTo(box, QPoint(0, 0)), w->size());
        QVERIFY2(box->rect().contains(inBox), qPrintable(w->objectName()));
        if (auto* label = qobject_cast<QLabel*>(w))
            QVERIFY2(label->size().expandedTo(label->minimumSizeHint()) == label->size(),
                     qPrintable(label->text()));
    }
}

// Wide enough for the title in a bold face and a title bar's icon and three buttons.
void titleFits(QWidget* box, const QString& title) {
    QFont bold = QApplication::font();
    bold.setBold(true);
    const int bar = QFontMetrics(bold).horizontalAdvance(title) +
                    4 * box->style()->pixelMetric(QStyle::PM_TitleBarButtonSize);
    QVERIFY2(box->width() >= bar, qPrintable(QStringLiteral("%1 < %2").arg(box->width()).arg(bar)));
}

}  // namespace

// The program's own dialogs, as the user sees them.
class tst_Prompts : public QObject {
    Q_OBJECT

private slots:
    void init() { setPrompter(nullptr); }

    void messageBoxes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("icon");
        QTest::newRow("short text, long title") << "Company Updated"
                                                << "Company Information" << int(Icon::Information);
        QTest::newRow("no icon") << "OK"
                                 << "Confirmation of the Restore" << int(Icon::None);
        QTest::newRow("lines") << "Error No. : 53\rFile not found\r\rIf you continuously "
                                  "experience such errors then please contact your Program vendor."
                               << "tolvane" << int(Icon::None);
    }
    void messageBoxes() {
        QFETCH(QString, text);
        QFETCH(QString, title);
        QFETCH(int, icon);
        bool seen = false;
        whenShown([&](QWidget* box) {
            seen = true;
            QCOMPARE(box->windowTitle(), title);
            titleFits(box, title);
            nothingCut(box);
        });
        MsgBox(text, Buttons::Ok, Icon(icon), title);
        QVERIFY(seen);
    }

    void inputBox() {
        bool seen = false;
        whenShown([&](QWidget* box) {
            seen = true;
            QCOMPARE(box->windowTitle(), QString("User's Information"));
            QCOMPARE(box->findChild<QLabel*>()->text(), QString("Enter User Name: "));
            titleFits(box, box->windowTitle());
            nothingCut(box);
            // Fixed at that size.
            QCOMPARE(box->minimumSize(), box->maximumSize());
        });
        QCOMPARE(InputBox("Enter User Name: ", "User's Information"), std::nullopt);
        QVERIFY(seen);
        // Typed text and OK give the text.
        QTimer::singleShot(0, qApp, [] {
            QWidget* box = QApplication::activeModalWidget();
            QTest::keyClicks(box->findChild<QLineEdit*>(), "ravi");
            QTest::keyClick(box, Qt::Key_Return);
        });
        QCOMPARE(InputBox("Enter User Name: ", "User's Information"), QString("ravi"));
    }
};

QTEST_MAIN(tst_Prompts)
#include "tst_prompts.moc"

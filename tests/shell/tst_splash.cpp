#include "core/database.h"
#include "shell/frmlogin.h"
#include "shell/frmsplash.h"
#include "shell/mdimain.h"
#include "tests/support/testsupport.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QTimer>
#include <QtTest>

using namespace tolvane;

namespace {
QByteArray pictureBytes(QColor c, const char* format = "PNG") {
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(c);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return bytes;
}
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
QColor centreOf(const QLabel* l) {
    const QImage img = l->pixmap().toImage();
    return img.pixelColor(img.width() / 2, img.height() / 2);
}
}  // namespace

class tst_Splash : public QObject {
    Q_OBJECT
private slots:
    void pictureSources_data() {
        QTest::addColumn<QString>("package");   // none, empty, null, two, junkrow, damaged
        QTest::addColumn<QString>("jpg");       // none, red, junk
        QTest::addColumn<QString>("shows");     // builtin, red, blue
        QTest::addColumn<bool>("errorBox");
        QTest::newRow("nothing") << "none" << "none" << "builtin" << false;
        QTest::newRow("no package, file") << "none" << "red" << "red" << false;
        QTest::newRow("empty table, file") << "empty" << "red" << "red" << false;
        QTest::newRow("stored Null, file not tried") << "null" << "red" << "builtin" << false;
        QTest::newRow("first of two rows") << "two" << "red" << "blue" << false;
        QTest::newRow("stored bytes no picture") << "junkrow" << "red" << "builtin" << false;
        QTest::newRow("file no picture") << "empty" << "junk" << "builtin" << true;
        QTest::newRow("damaged package") << "damaged" << "red" << "builtin" << true;
    }
    void pictureSources() {
        QFETCH(QString, package);
        QFETCH(QString, jpg);
        QFETCH(QString, shows);
        QFETCH(bool, errorBox);
        test::TestHome home;
        test::ScriptedPrompter prompts;
        const QString pkg = home.file("Package.mdb");
        if (package == "none") {
            QFile::remove(pkg);
        } else if (package == "damaged") {
            QFile::remove(pkg);
            writeFile(pkg, QByteArray(4096, 'x'));
        } else if (package != "empty") {
            auto db = Database::open(pkg);
            if (package == "null") db->addRow("Develop", {{"SplashPicture", QVariant()}});
            if (package == "junkrow") db->addRow("Develop", {{"SplashPicture", QByteArray("not a picture")}});
            if (package == "two") {
                db->addRow("Develop", {{"SplashPicture", pictureBytes(Qt::blue)}});
                db->addRow("Develop", {{"SplashPicture", pictureBytes(Qt::green)}});
            }
        }
        if (jpg == "red") writeFile(home.file("2.jpg"), pictureBytes(Qt::red, "JPG"));
        if (jpg == "junk") writeFile(home.file("2.jpg"), "garbage");
        const QStringList tempBefore = QDir::temp().entryList(QDir::Files);

        frmSplash splash;
        const QColor c = centreOf(splash.picture);
        if (shows == "builtin") {
            QCOMPARE(splash.picture->pixmap().toImage(), frmSplash::BuiltInPicture().toImage());
        } else if (shows == "red") {
            QVERIFY(c.red() > 200 && c.green() < 60);
        } else {
            QCOMPARE(c, QColor(Qt::blue));
        }
        QCOMPARE(prompts.asked().size(), errorBox ? 1 : 0);
        if (errorBox) QVERIFY(prompts.lastMessage().text.startsWith("Error No. : "));
        QCOMPARE(QDir::temp().entryList(QDir::Files), tempBefore);
    }

    void handsOverOnceAfterTwoSeconds() {
        test::TestHome home;
        test::ScriptedPrompter prompts;
        int exits = 0;
        MdiMain::setExitHandler([&] { ++exits; });
        QPointer<frmSplash> splash = new frmSplash;
        splash->show();
        QCOMPARE(splash->Timer1->interval(), 2000);
        QVERIFY(splash->Timer1->isActive());
        QTest::mouseClick(splash, Qt::LeftButton);
        QTest::qWait(1500);
        QVERIFY(!frmLogin::instance());
        QTRY_VERIFY_WITH_TIMEOUT(frmLogin::instance() != nullptr, 2000);
        QTRY_VERIFY(splash.isNull());
        QVERIFY(frmLogin::instance()->isVisible());
        QCOMPARE(exits, 0);
        delete frmLogin::instance();
    }
};

QTEST_MAIN(tst_Splash)
#include "tst_splash.moc"

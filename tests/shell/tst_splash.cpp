#include "core/clock.h"
#include "core/database.h"
#include "core/errorbox.h"
#include "core/settings.h"
#include "shell/autobackup.h"
#include "shell/frmlogin.h"
#include "shell/frmsplash.h"
#include "shell/mdimain.h"
#include "tests/support/testsupport.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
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
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The program started as Main starts it; its splash.
frmSplash* started() {
    Main();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* splash = qobject_cast<frmSplash*>(w); splash && splash->isVisible())
            return splash;
    return nullptr;
}

// Counts the events of one type a watched object receives.
class EventCounter : public QObject {
public:
    EventCounter(QObject* watched, QEvent::Type type) : type_(type) {
        watched->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == type_) ++count;
        return false;
    }

private:
    QEvent::Type type_;
};
}  // namespace

class tst_Splash : public QObject {
    Q_OBJECT
    // A temporary folder of this test's own, so that other programs' files do not count.
    QTemporaryDir temp_;

private slots:
    void initTestCase() {
        QVERIFY(temp_.isValid());
        qputenv("TMPDIR", QFile::encodeName(temp_.path()));
        QCOMPARE(QDir::tempPath(), temp_.path());
    }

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

    // While the login loads behind it (here kept waiting by another program that holds the
    // company database locked), the splash repaints and timers run; the login shows once,
    // after its backup, and the splash then goes.
    void slowBackupKeepsTheSplashAlive() {
        test::TestHome home;
        test::ScriptedPrompter prompts;
        int exits = 0;
        MdiMain::setExitHandler([&] { ++exits; });
        auto holder = Database::open(home.file("Bookwell12.mdb"), DatabasePassword());
        holder->executeScript("PRAGMA locking_mode = EXCLUSIVE; BEGIN IMMEDIATE; COMMIT;");

        QPointer<frmSplash> splash = started();
        QVERIFY(splash);
        EventCounter paints(splash, QEvent::Paint);
        int ticks = 0;
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&] {
            ++ticks;
            if (splash) splash->update();
        });
        ticker.start(5);
        splash->Timer1_Timer();
        frmLogin* login = frmLogin::instance();
        QVERIFY(login);
        EventCounter shows(login, QEvent::Show);
        QList<int> splashProgress;
        connect(splash->backupProgress, &QProgressBar::valueChanged, this,
                [&](int p) { splashProgress << p; });

        QTRY_VERIFY(ticks >= 20 && paints.count >= 20);
        QVERIFY(!login->isVisible());
        QVERIFY(splash && splash->isVisible());
        QVERIFY(splashProgress.isEmpty());

        holder.reset();  // the other program lets go
        QTRY_VERIFY(login->isVisible());
        QTRY_VERIFY(splash.isNull());
        QCOMPARE(shows.count, 1);
        QVERIFY(!splashProgress.isEmpty());
        QCOMPARE(splashProgress.last(), 100);
        QVERIFY(QFileInfo::exists(AutoBackupFile(tolvane::clock().now().date())));
        QVERIFY(prompts.asked().isEmpty());
        QCOMPARE(exits, 0);
        delete login;
    }

    // A company database that cannot be used ends the start-up with one box naming the file
    // and the cause, the file left exactly as it was; a read-only one is said so, once.
    void startupWithAnUnusableDatabase_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("box");  // %1: the file
        QTest::newRow("missing")
            << "missing"
            << ErrorBoxText(3024,
                            "Could not find file '%1'. The program cannot start without its "
                            "company database.",
                            ErrorBoxForm::First);
        QTest::newRow("unreadable")
            << "unreadable"
            << ErrorBoxText(3051,
                            "The file '%1' cannot be opened: permission to read it is denied. "
                            "The program cannot start without its company database.",
                            ErrorBoxForm::First);
        QTest::newRow("cut in half")
            << "cut"
            << ErrorBoxText(11,
                            "The file '%1' is damaged: database disk image is malformed. The "
                            "program cannot start without its company database.",
                            ErrorBoxForm::First);
        QTest::newRow("wrong key")
            << "key"
            << ErrorBoxText(3031,
                            "Not a valid password. The database password does not open '%1' "
                            "(or the file is not a database). The program cannot start "
                            "without its company database.",
                            ErrorBoxForm::First);
        QTest::newRow("read-only")
            << "read-only"
            << "The company database %1 is read-only: no slip or setting can be saved. Ask your "
               "administrator to allow writing to it, then start the program again.";
    }
    void startupWithAnUnusableDatabase() {
        QFETCH(QString, damage);
        QFETCH(QString, box);
        test::TestHome home;
        test::ScriptedPrompter prompts;
        int exits = 0;
        MdiMain::setExitHandler([&] { ++exits; });
        const QString file = home.file("Bookwell12.mdb");
        const QByteArray key = qgetenv("TOLVANE_DB_PASSWORD");
        if (damage == "missing") QFile::remove(file);
        if (damage == "unreadable") QFile::setPermissions(file, {});
        if (damage == "read-only") QFile::setPermissions(file, QFile::ReadOwner);
        if (damage == "cut") QFile::resize(file, QFileInfo(file).size() / 2);
        if (damage == "key") qputenv("TOLVANE_DB_PASSWORD", "not the key");
        const QByteArray before = bytesOf(file);

        QPointer<frmSplash> splash = started();
        QVERIFY(splash);
        splash->Timer1_Timer();
        QTRY_VERIFY(splash.isNull());
        qputenv("TOLVANE_DB_PASSWORD", key);
        QCOMPARE(prompts.messageTexts(), QStringList{box.arg(file)});
        QCOMPARE(bytesOf(file), before);
        if (damage == "read-only") {
            QCOMPARE(prompts.lastMessage().icon, Icon::Exclamation);
            QVERIFY(frmLogin::instance() && frmLogin::instance()->isVisible());
            QVERIFY(QFileInfo::exists(AutoBackupFile(tolvane::clock().now().date())));
            QCOMPARE(exits, 0);
            delete frmLogin::instance();
        } else {
            QCOMPARE(prompts.lastMessage().icon, Icon::None);
            QVERIFY(!frmLogin::instance());
            QVERIFY(!QFileInfo::exists(home.file("Backup")));
            QCOMPARE(exits, 1);
        }
    }
};

QTEST_MAIN(tst_Splash)
#include "tst_splash.moc"

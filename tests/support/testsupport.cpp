/*
 * Test helpers for the program's tests: a prompter that answers from a scripted queue and records
 * each request, PDF text through pdftotext, logging in as a user of a database, rerunning the
 * current test row as the user nobody, scoped file-mode changes, a text dump of a database for
 * comparisons, and scoped homes and documents folders. Several helpers change process-wide state
 * (the registered prompter, environment variables, the logged-in user, file modes) in their
 * constructors and put it back in their destructors, so their objects must live as long as the
 * code under test that relies on them.
 */
#include "tests/support/testsupport.h"

#include "core/database.h"
#include "core/dbmodule.h"
#include "core/modvouchermodify.h"
#include "core/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tolvane::test {

// Registers itself for its whole lifetime; the destructor sets no prompter at all, not whichever
// one was registered before.
ScriptedPrompter::ScriptedPrompter() { setPrompter(this); }
ScriptedPrompter::~ScriptedPrompter() { setPrompter(nullptr); }

// Answers are used up in order; once the queue is empty, a Nullptr-typed variant comes back, which
// each caller below treats as having no scripted answer.
QVariant ScriptedPrompter::next() {
    if (answers_.empty()) return QVariant(QMetaType(QMetaType::Nullptr));
    QVariant v = answers_.front();
    answers_.pop_front();
    return v;
}

QStringList ScriptedPrompter::messageTexts() const {
    QStringList out;
    for (const Asked& a : asked_)
        if (a.kind == Asked::Message) out << a.message.text;
    return out;
}

// Searches from the newest request back; when no message was ever asked, it returns a static
// default-constructed request rather than failing.
const MessageRequest& ScriptedPrompter::lastMessage() const {
    for (auto it = asked_.crbegin(); it != asked_.crend(); ++it)
        if (it->kind == Asked::Message) return it->message;
    static const MessageRequest none;
    return none;
}

// Only an Int answer is used, so scripting QVariant(1) gives Answer(1); a string, or an empty
// queue, gives the request's own default.
Answer ScriptedPrompter::message(const MessageRequest& r) {
    asked_.push_back({Asked::Message, r, {}, {}});
    const QVariant v = next();
    if (v.metaType().id() == QMetaType::Int) return Answer(v.toInt());
    return r.defaultAnswer;
}

// Only a QString answer counts; any other kind, such as an Int meant for a message, gives no
// value.
std::optional<QString> ScriptedPrompter::input(const InputRequest& r) {
    asked_.push_back({Asked::Input, {}, r, {}});
    const QVariant v = next();
    if (v.metaType().id() == QMetaType::QString) return v.toString();
    return std::nullopt;
}

// A non-string answer, or an empty queue, gives an empty path.
QString ScriptedPrompter::chooseFile(const FileRequest& r) {
    asked_.push_back({Asked::File, {}, {}, r});
    const QVariant v = next();
    return v.metaType().id() == QMetaType::QString ? v.toString() : QString();
}

// "-layout" keeps the page's columns and "-" sends the text to standard output; a run longer than
// 20 seconds stops the whole test program.
QString PdfText(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(20000)) qFatal("pdftotext did not finish");
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Without a database, the delivered Bookwell12.mdb is opened read-only and held only until this
// call returns.
void logInAs(qint64 userId, Database* db, const QString& testPosition) {
    const QString position = testPosition;  // a copy: it may be the global LogIn rewrites
    std::shared_ptr<Database> delivered;
    if (!db) {
        delivered = Database::openReadOnly(QDir(pristineFolder()).filePath(QStringLiteral("Bookwell12.mdb")),
                                           DatabasePassword());
        db = delivered.get();
    }
    const auto row = db->firstRow(QStringLiteral("SELECT * FROM Users WHERE UserID = ?"), {userId});
    if (!row) qFatal("no user %lld to log in as", userId);
    modVoucherModify::LogIn(*row);
    // Set after LogIn so it replaces whatever position LogIn chose; an empty position keeps
    // LogIn's.
    if (!position.isEmpty()) modVoucherModify::CurrentUserPosition = position;
}

// The environment variable, which RanAsOrdinaryUser sets for its child, wins over the built-in
// folder.
QString pristineFolder() {
    return qEnvironmentVariable("TOLVANE_TEST_PRISTINE", QStringLiteral(TOLVANE_PRISTINE_DIR));
}

namespace {

// A folder of nobody's own below /tmp, for the whole of this test program's run: a copy of
// the test program (its own folder may be closed to other users), the delivered databases, and
// room for the child's temporary folders.
struct OrdinaryArea {
    // The folder is removed when this static object is destroyed as the program ends.
    QTemporaryDir dir{QStringLiteral("/tmp/tolvane-ordinary-XXXXXX")};
    QString program, pristine;
    bool ready = false;

    OrdinaryArea(uid_t uid, gid_t gid) {
        if (!dir.isValid()) return;
        program = dir.filePath(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
        pristine = dir.filePath(QStringLiteral("pristine"));
        // Once any step fails, ready stays false and the later copies and chowns are skipped by
        // short-circuiting.
        ready = QFile::copy(QCoreApplication::applicationFilePath(), program) &&
                QDir().mkdir(pristine);
        QStringList owned{dir.path(), program, pristine};
        for (const char* name : {"Bookwell12.mdb", "Companies12.mdb", "Package.mdb"}) {
            const QString n = QString::fromLatin1(name);
            ready = ready && QFile::copy(QDir(pristineFolder()).filePath(n),
                                         QDir(pristine).filePath(n));
            owned << QDir(pristine).filePath(n);
        }
        for (const QString& path : owned)
            ready = ready && ::chown(QFile::encodeName(path).constData(), uid, gid) == 0;
    }
};

}  // namespace

// False only when not running as root, telling the caller to run the test body itself; true means
// this row was handled here (run in a child, skipped or failed), so the caller should return at
// once.
bool RanAsOrdinaryUser() {
    if (::geteuid() != 0) return false;
    const passwd* user = ::getpwnam("nobody");
    if (!user) {
        QTest::qSkip("there is no user nobody to check file permissions as", __FILE__, __LINE__);
        return true;
    }
    const uid_t uid = user->pw_uid;
    const gid_t gid = user->pw_gid;
    // Built once, on the first call, and shared by every later row.
    static OrdinaryArea area(uid, gid);
    if (!area.ready) {
        QTest::qFail("cannot prepare a folder for the user nobody", __FILE__, __LINE__);
        return true;
    }
    // The child gets "function" or "function:tag" as its argument, which QtTest takes as the one
    // row to run.
    QString test = QString::fromLatin1(QTest::currentTestFunction());
    if (QTest::currentDataTag()) test += QLatin1Char(':') + QString::fromUtf8(QTest::currentDataTag());
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // TMPDIR and HOME point into the area so the child's temporary folders are writable by nobody;
    // TOLVANE_HOME is dropped so the parent's value is not inherited.
    env.insert(QStringLiteral("TMPDIR"), area.dir.path());
    env.insert(QStringLiteral("HOME"), area.dir.path());
    env.insert(QStringLiteral("TOLVANE_TEST_PRISTINE"), area.pristine);
    env.remove(QStringLiteral("TOLVANE_HOME"));
    child.setProcessEnvironment(env);
    child.setWorkingDirectory(area.dir.path());
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Runs in the child before the program starts: groups and gid are changed before the uid,
    // since after setuid the process may no longer change them; exit code 125 makes the check
    // fail.
    child.setChildProcessModifier([uid, gid] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(125);
    });
    child.start(area.program, {test});
    // A child that takes over 300 seconds is killed and counts as not finished.
    const bool finished = child.waitForFinished(300000);
    if (!finished) child.kill();
    const QString out = QString::fromLocal8Bit(child.readAll());
    // The row must really have run and passed there, not been passed over.
    const QString ran = QStringLiteral("::") + test.section(QLatin1Char(':'), 0, 0) +
                        (QTest::currentDataTag() ? QStringLiteral("(%1)").arg(QString::fromUtf8(
                                                       QTest::currentDataTag()))
                                                 : QStringLiteral("()"));
    bool reported = false;
    for (const QString& line : out.split(QLatin1Char('\n')))
        reported = reported || (line.startsWith(QStringLiteral("PASS")) && line.endsWith(ran));
    const bool passed = finished && child.exitStatus() == QProcess::NormalExit &&
                        child.exitCode() == 0 && reported;
    if (!passed)
        QTest::qFail(qPrintable(QStringLiteral("as the user nobody:\n") + out), __FILE__, __LINE__);
    return true;
}

// The old mode is read before chmod so the destructor can put it back; a failed chmod stops the
// test program.
ModeFor::ModeFor(const QString& path, unsigned mode) : path_(QFile::encodeName(path)) {
    old_ = modeOf(path);
    if (::chmod(path_.constData(), mode_t(mode)) != 0) qFatal("cannot chmod %s", path_.constData());
}

ModeFor::~ModeFor() { ::chmod(path_.constData(), mode_t(old_)); }

// Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the file type;
// 0 when stat fails.
unsigned modeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0;
    return unsigned(st.st_mode & 07777);
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Schema lines "type name sql" come first in sorted order, then every row of each table in rowid
// order as "table|field|field…", so two databases with equal contents give equal lists.
QStringList contents(Database& db) {
    QStringList out;
    db.forEach(QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY type, name"), {},
               [&](const Row& r) {
                   out << r.text(QStringLiteral("type")) + QLatin1Char(' ') +
                              r.text(QStringLiteral("name")) + QLatin1Char(' ') +
                              r.text(QStringLiteral("sql"));
                   return true;
               });
    for (const QString& table : db.tableNames())
        db.forEach(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(quoteIdent(table)), {},
                   [&](const Row& r) {
                       QString line = table;
                       for (int i = 0; i < r.size(); ++i)
                           line += QLatin1Char('|') + r.at(i).toString();
                       out << line;
                       return true;
                   });
    return out;
}

// The saved value is null when the variable was unset, which the destructor uses to unset it
// rather than set it empty.
TestHome::TestHome() : oldHome_(qgetenv("TOLVANE_HOME")) {
    const QDir src(pristineFolder());
    for (const char* name : {"Bookwell12.mdb", "Companies12.mdb", "Package.mdb"}) {
        const QString n = QString::fromLatin1(name);
        if (!QFile::copy(src.filePath(n), dir_.filePath(n)))
            qFatal("cannot copy %s from %s", name, qPrintable(src.path()));
        QFile::setPermissions(dir_.filePath(n), QFile::ReadOwner | QFile::WriteOwner);
    }
    qputenv("TOLVANE_HOME", dir_.path().toUtf8());
}

TestHome::~TestHome() {
    // Released before the variable is restored, so no handle into this temporary home is kept into
    // the next test.
    dbModule::CompanyDb.reset();
    dbModule::PrintingDb.reset();
    if (oldHome_.isNull())
        qunsetenv("TOLVANE_HOME");
    else
        qputenv("TOLVANE_HOME", oldHome_);
}

// The written user-dirs.dirs names path() as the documents folder, and XDG_CONFIG_HOME points at
// the folder holding it, where that file is looked up.
DocumentsFolder::DocumentsFolder() : oldConfig_(qgetenv("XDG_CONFIG_HOME")) {
    QFile dirs(dir_.filePath(QStringLiteral("user-dirs.dirs")));
    if (!dirs.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(dirs.fileName()));
    dirs.write("XDG_DOCUMENTS_DIR=\"" + QFile::encodeName(path()) + "\"\n");
    dirs.close();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.path()));
}

DocumentsFolder::~DocumentsFolder() {
    if (oldConfig_.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", oldConfig_);
}

}  // namespace tolvane::test

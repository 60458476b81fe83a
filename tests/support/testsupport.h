#pragma once

#include "core/prompts.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <QWidget>
#include <deque>

namespace tolvane {
class Database;
}

namespace tolvane::test {

// Answers every prompt from a script and records what was asked.
class ScriptedPrompter : public Prompter {
public:
    struct Asked {
        enum Kind { Message, Input, File } kind;
        MessageRequest message;
        InputRequest input;
        FileRequest file;
    };

    ScriptedPrompter();  // installs itself
    ~ScriptedPrompter() override;

    // Queued answers are used in order; with none left a message gets its default button,
    // an input box is cancelled and a file dialog is cancelled.
    void answer(Answer a) { answers_.push_back(QVariant::fromValue(int(a))); }
    void answerText(const QString& s) { answers_.push_back(s); }
    void cancel() { answers_.push_back(QVariant()); }

    const QList<Asked>& asked() const { return asked_; }
    QStringList messageTexts() const;
    const MessageRequest& lastMessage() const;
    void clear() { asked_.clear(); }

    Answer message(const MessageRequest& r) override;
    std::optional<QString> input(const InputRequest& r) override;
    QString chooseFile(const FileRequest& r) override;

private:
    QVariant next();
    std::deque<QVariant> answers_;
    QList<Asked> asked_;
};

// A program folder of fresh copies of the delivered databases for one test; the program's
// connections are dropped when it goes.
class TestHome {
public:
    TestHome();
    ~TestHome();
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    QByteArray oldHome_;
};

// A documents folder of the test's own while it lives (the desktop's user folders are read from
// XDG_CONFIG_HOME, which points to a temporary folder meanwhile). The folder itself is not made.
class DocumentsFolder {
public:
    DocumentsFolder();
    ~DocumentsFolder();
    QString path() const { return dir_.filePath(QStringLiteral("Documents")); }

private:
    QTemporaryDir dir_;
    QByteArray oldConfig_;
};

// The delivered databases as the build wrote them (or a copy of them that a test run as an
// ordinary user can read: TOLVANE_TEST_PRISTINE).
QString pristineFolder();

// Root ignores permission bits, so a test of them must run as an ordinary user. Run as root,
// this runs the current test function's current row again, in a child process of this test
// program that drops to the user nobody and works in folders nobody may use; the test fails
// when the child's run fails. It then returns true and the caller returns. Run as any other
// user it returns false at once, and the caller checks the behaviour itself.
bool RanAsOrdinaryUser();

// Gives a file or folder the permission bits mode (as chmod does) for the rest of the scope,
// then the bits it had, so that the test can clean up after itself.
class ModeFor {
public:
    ModeFor(const QString& path, unsigned mode);
    ~ModeFor();
    ModeFor(const ModeFor&) = delete;
    ModeFor& operator=(const ModeFor&) = delete;

private:
    QByteArray path_;
    unsigned old_ = 0;
};
// A file's or folder's permission bits, as chmod writes them (0600).
unsigned modeOf(const QString& path);

// The whole of a file, or nothing when it cannot be read.
QByteArray fileBytes(const QString& path);
// Every table's rows (in rowid order) and the whole schema, as text.
QStringList contents(Database& db);

// Logs in as the user with that number as db stores it; with no database, as the delivered
// company database stores it (the delivered ADMIN is number 1). A test's own position replaces
// the stored one when given, for a session that no longer matches its account.
void logInAs(qint64 userId, Database* db = nullptr, const QString& position = {});

// The text of a PDF file as pdftotext lays it out.
QString PdfText(const QString& path);

// A window's control by name; a missing one stops the test.
template <class T = QWidget>
T* child(QWidget* window, const QString& name) {
    T* c = window->findChild<T*>(name);
    if (!c) qFatal("no control %s", qPrintable(name));
    return c;
}

}  // namespace tolvane::test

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

QString pristineFolder();

// The whole of a file, or nothing when it cannot be read.
QByteArray fileBytes(const QString& path);
// Every table's rows (in rowid order) and the whole schema, as text.
QStringList contents(Database& db);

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

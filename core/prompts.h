#pragma once

#include <QString>
#include <optional>

namespace tolvane {

enum class Icon { None, Information, Question, Exclamation, Critical };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class Answer { Ok, Cancel, Yes, No, Retry };

struct MessageRequest {
    QString text;   // as the program words it; a carriage return is a line break
    QString title;  // never empty once it reaches a prompter
    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
    Answer defaultAnswer = Answer::Ok;
};

struct InputRequest {
    QString prompt;
    QString title;
    QString defaultText;
};

struct FileRequest {
    enum Kind { OpenFile, SaveFile, Folder };
    Kind kind = OpenFile;
    QString title;
    QString directory;
    QString filter;  // Qt filter form, "Backup files (*.bk)"
};

// Every modal prompt of the program goes through the installed prompter: Qt dialogs in the
// program, a scripted answerer in tests.
class Prompter {
public:
    virtual ~Prompter() = default;
    virtual Answer message(const MessageRequest& request) = 0;
    // nullopt when cancelled.
    virtual std::optional<QString> input(const InputRequest& request) = 0;
    // Empty when cancelled.
    virtual QString chooseFile(const FileRequest& request) = 0;
};

Prompter& prompter();
// Installs another prompter; nullptr restores the Qt dialogs. Not owned.
void setPrompter(Prompter* p);

// A message box. An empty title shows the program's title; the default button is the first
// one unless given.
Answer MsgBox(const QString& text, Buttons buttons = Buttons::Ok, Icon icon = Icon::None,
              const QString& title = {}, std::optional<Answer> defaultAnswer = {});
// A Yes/No question with the question icon, Yes the default; true for Yes.
bool AskYesNo(const QString& text, const QString& title = {});
std::optional<QString> InputBox(const QString& prompt, const QString& title = {},
                                const QString& defaultText = {});
QString ChooseFile(FileRequest request);
// The folder picker, owned by the active window and starting in the home folder: the chosen
// folder's full path, or the empty text when cancelled. Flags 0 become 1 (folders of the file
// system only, the one kind this platform offers) in the caller's variable.
QString BrowseForFolder(const QString& title, int& flags);

}  // namespace tolvane

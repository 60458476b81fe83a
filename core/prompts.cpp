/*
 * Routes every message box, input box and file chooser through one replaceable Prompter. The free
 * functions fill a request, using the program title when none is given, and pass it to the current
 * prompter. QtPrompter is the default: it shows the Qt dialogs and maps their results back to
 * Answer values. setPrompter swaps the current prompter.
 */
#include "core/prompts.h"

#include "core/settings.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvane {

namespace {

QString displayText(QString text) {
    // Pairs are replaced first, because replacing lone CR first would turn each CRLF into two line
    // breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QMessageBox::StandardButton toStandard(Answer a) {
    switch (a) {
    case Answer::Ok: return QMessageBox::Ok;
    case Answer::Cancel: return QMessageBox::Cancel;
    case Answer::Yes: return QMessageBox::Yes;
    case Answer::No: return QMessageBox::No;
    case Answer::Retry: return QMessageBox::Retry;
    }
    return QMessageBox::Ok;
}

QList<Answer> answersOf(Buttons b) {
    switch (b) {
    case Buttons::Ok: return {Answer::Ok};
    case Buttons::OkCancel: return {Answer::Ok, Answer::Cancel};
    case Buttons::YesNo: return {Answer::Yes, Answer::No};
    case Buttons::YesNoCancel: return {Answer::Yes, Answer::No, Answer::Cancel};
    case Buttons::RetryCancel: return {Answer::Retry, Answer::Cancel};
    }
    return {Answer::Ok};
}

// The width a box needs for its title in the window manager's title bar: the title in a bold
// face, and room for the bar's icon and buttons, which the toolkit does not know.
int titleRoom(const QString& title) {
    QFont bold = QApplication::font();
    bold.setBold(true);
    // The 160 pixels allow for the title bar's icon and buttons. For example, a title 200 pixels
    // wide in bold asks for 360.
    return QFontMetrics(bold).horizontalAdvance(title) + 160;
}

class QtPrompter : public Prompter {
public:
    Answer message(const MessageRequest& r) override {
        QMessageBox box(QApplication::activeWindow());
        box.setWindowTitle(r.title);
        box.setText(displayText(r.text));
        box.setTextFormat(Qt::PlainText);
        switch (r.icon) {
        case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
        case Icon::Information: box.setIcon(QMessageBox::Information); break;
        case Icon::Question: box.setIcon(QMessageBox::Question); break;
        case Icon::Exclamation: box.setIcon(QMessageBox::Warning); break;
        case Icon::Critical: box.setIcon(QMessageBox::Critical); break;
        }
        QMessageBox::StandardButtons buttons;
        const QList<Answer> answers = answersOf(r.buttons);
        // The button set is built from the same answer list that decodes the click, so the two
        // cannot disagree.
        for (Answer a : answers) buttons |= toStandard(a);
        box.setStandardButtons(buttons);
        box.setDefaultButton(toStandard(r.defaultAnswer));
        // The box sizes itself for its text and buttons; a strut across it makes room for the
        // title as well.
        if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
            grid->addItem(new QSpacerItem(titleRoom(r.title), 0, QSizePolicy::Minimum),
                          grid->rowCount(), 0, 1, grid->columnCount());
        // exec returns the StandardButton that was clicked, which is compared with each offered
        // answer in turn.
        const int clicked = box.exec();
        // For Buttons::YesNo there is no Cancel, so closing the box with Escape or the title bar
        // gives No, the last button.
        for (Answer a : answers)
            if (clicked == toStandard(a)) return a;
        // Closed with Escape or the title bar: the cancelling answer, else the last button.
        return answers.contains(Answer::Cancel) ? Answer::Cancel : answers.last();
    }

    std::optional<QString> input(const InputRequest& r) override {
        // Fixed at the size its prompt, box, buttons and title need, so nothing is cut.
        QDialog box(QApplication::activeWindow());
        box.setObjectName(QStringLiteral("InputBox"));
        box.setWindowTitle(r.title);
        auto* prompt = new QLabel(displayText(r.prompt), &box);
        prompt->setObjectName(QStringLiteral("prompt"));
        prompt->setTextFormat(Qt::PlainText);
        auto* edit = new QLineEdit(r.defaultText, &box);
        edit->setObjectName(QStringLiteral("text"));
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &box);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
        auto* layout = new QVBoxLayout(&box);
        layout->addWidget(prompt);
        layout->addWidget(edit);
        layout->addWidget(buttons);
        layout->addSpacerItem(new QSpacerItem(titleRoom(r.title), 0, QSizePolicy::Minimum));
        // SetFixedSize pins the dialog to its layout's size hint, which includes the title spacer,
        // so the user cannot shrink it.
        layout->setSizeConstraint(QLayout::SetFixedSize);
        // The default text starts selected, so typing replaces it and Enter keeps it.
        edit->selectAll();
        edit->setFocus();
        // Cancel, Escape and the title bar all reject the dialog and give none. An accepted empty
        // entry gives an empty string, not none.
        if (box.exec() != QDialog::Accepted) return std::nullopt;
        return edit->text();
    }

    QString chooseFile(const FileRequest& r) override {
        QWidget* parent = QApplication::activeWindow();
        switch (r.kind) {
        case FileRequest::OpenFile:
            return QFileDialog::getOpenFileName(parent, r.title, r.directory, r.filter);
        case FileRequest::SaveFile:
            return QFileDialog::getSaveFileName(parent, r.title, r.directory, r.filter);
        case FileRequest::Folder:
            return QFileDialog::getExistingDirectory(parent, r.title, r.directory);
        }
        return {};
    }
};

QtPrompter qtPrompter;
Prompter* current = &qtPrompter;

}  // namespace

Prompter& prompter() { return *current; }
// Passing null restores the built-in Qt prompter rather than leaving current empty.
void setPrompter(Prompter* p) { current = p ? p : &qtPrompter; }

Answer MsgBox(const QString& text, Buttons buttons, Icon icon, const QString& title,
              std::optional<Answer> defaultAnswer) {
    MessageRequest r;
    r.text = text;
    r.title = title.isEmpty() ? ProgramTitle() : title;
    r.icon = icon;
    r.buttons = buttons;
    // When no default is given, the first button of the set becomes the default: Ok, Yes for the
    // yes/no sets, or Retry.
    r.defaultAnswer = defaultAnswer.value_or(answersOf(buttons).first());
    return prompter().message(r);
}

bool AskYesNo(const QString& text, const QString& title) {
    // Yes is the default for Enter, and closing the box answers No, so only an explicit Yes
    // returns true.
    return MsgBox(text, Buttons::YesNo, Icon::Question, title, Answer::Yes) == Answer::Yes;
}

std::optional<QString> InputBox(const QString& prompt, const QString& title,
                                const QString& defaultText) {
    return prompter().input({prompt, title.isEmpty() ? ProgramTitle() : title, defaultText});
}

QString ChooseFile(FileRequest request) {
    if (request.title.isEmpty()) request.title = ProgramTitle();
    return prompter().chooseFile(request);
}

QString BrowseForFolder(const QString& title, int& flags) {
    if (flags == 0) flags = 1;
    FileRequest r;
    r.kind = FileRequest::Folder;
    r.title = title;
    // The folder chooser always opens at the user's home folder.
    r.directory = QDir::homePath();
    return ChooseFile(r);
}

}  // namespace tolvane

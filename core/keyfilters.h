#pragma once

#include <QObject>

class QKeyEvent;
class QLineEdit;
class QWidget;

// Key-press filters: each leaves an allowed key code alone and turns any other into 0 (no key).
namespace dbModule {
void NumericKeyPress(int& keyAscii);   // digits, the point, backspace
void PhoneKeyPress(int& keyAscii);     // also the comma and the minus sign
void YesNoKeyPress(int& keyAscii);     // Y, y, N, n, backspace
void SafeTextKeyPress(int& keyAscii);  // everything but ' # [ ]
}  // namespace dbModule

namespace tolvane {

// The character code a key press hands over: its text's first character, or the control
// character of Ctrl+letter (Ctrl+V is 22), Enter 13, Backspace 8, Escape 27, Tab 9.
// 0 for keys that produce no character (arrows, Delete, function keys).
int KeyAsciiOf(const QKeyEvent* event);

// Attaches one of the filters above to a box. It judges typed characters only: Tab and Backtab,
// cursor and editing keys, and keys held with Ctrl, Alt or Meta (Ctrl+A, Ctrl+C, the Alt+letter
// of a button) pass untouched; a paste goes in only when every character of it would. A refused
// character is cancelled and nothing else.
class KeyPressFilter : public QObject {
    Q_OBJECT
public:
    using Filter = void (*)(int&);
    static void attach(QWidget* box, Filter filter);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyPressFilter(QObject* parent, Filter f) : QObject(parent), filter_(f) {}
    bool keeps(int code) const;
    Filter filter_;
};

// A typing limit: typed and pasted text stops at maxChars characters. It restricts typing only:
// text the program sets is never cut, and a longer one can still be shortened.
class TypingLimit : public QObject {
    Q_OBJECT
public:
    static void attach(QLineEdit* box, int maxChars);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TypingLimit(QLineEdit* box, int maxChars);
    // How many characters may still go in, in place of the selection.
    int room() const;
    void pasteClipped();

    QLineEdit* box_;
    int max_;
};

// Enter in any control of an entry window also moves the focus on, as Tab does, after the
// control has handled the key itself; Enter on a push button presses it and moves nothing.
class EnterAsTab : public QObject {
    Q_OBJECT
public:
    static void install(QWidget* window);
    // The Enter being handled now moves no focus: the control's own handling has placed it, or
    // keeps it where it is. Does nothing outside the handling of an Enter.
    static void keepFocus(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit EnterAsTab(QWidget* window);
    QWidget* window_;
    bool pending_ = false;  // a Tab is on its way
    bool kept_ = false;     // and is not to be sent
};

}  // namespace tolvane

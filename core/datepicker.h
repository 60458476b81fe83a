#pragma once

#include <QDate>
#include <QDateEdit>
#include <QList>
#include <QStringList>

#include <optional>
#include <utility>

namespace tolvane {

// A date picker typed as it reads. Digits fill the day, the month and the year in the order the
// box shows them, with or without separators ("29022024", "29-02-2024", "5/3/2024"): from the
// first part when the box is entered by Tab or Shift+Tab, else from the part under the cursor.
// The picker holds the typed date as soon as it is a date, and never one moved to fit the month
// on show. A digit that would make the typed parts no date (a day 32, a 31st of February, the
// 29th of February of a year without one) is refused with a beep, and Tab or Enter leave the box
// only once the text is a date: until then it stays as typed, to be finished or put right, also
// when the focus leaves it by the mouse, and goes on where it stopped when the focus comes back
// other than by a click into it; Esc, or a click into it, gives the box back the date it had.
// Tab and Enter leave at once, instead of stepping through the box's parts.
class DatePicker : public QDateEdit {
public:
    using QDateEdit::QDateEdit;

    // The box shows typing that is no date yet; its date is still the one from before.
    bool unfinished() const;

protected:
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& pos) const override;

private:
    struct Part {
        Section section;
        int padded;     // digits shown for a date's value: 2 for "dd", 1 for "d"
        int width;      // digits a typed value has at most
        QString typed;  // digits typed so far
        bool done = false;
    };
    // Typing under way: the parts from `first` on are typed over, those before it stay as shown.
    struct Entry {
        QList<Part> parts;
        QStringList literals;  // literals[i] comes before parts[i]; the last one after them all
        int first = 0;
        int at = 0;
        QDate before;  // the date the box held when typing began
        QString shown;
    };

    // The parts of the display format, or nothing where it shows more than a numeric date.
    std::optional<Entry> newEntry() const;
    // Typing is under way and its text is still the box's text.
    bool live() const;
    // Each returns false, changing nothing, for a key that would make the typed parts no date.
    bool typeDigit(QChar digit);
    bool typeSeparator();
    void eraseDigit();
    // A part shown before the typing began, or one typed to its end.
    bool known(const Entry& e, int i) const;
    int valueOf(const Entry& e, int i) const;
    bool possible(const Entry& e) const;
    // The date the text shows; an invalid date while it shows none (yet).
    QDate typedDate(const Entry& e) const;
    // The box holds the typed date when it is one, else the date from before typing began.
    void apply();
    // Ends typing; the box shows the date it holds. Unfinished typing gives the date back.
    void endEntry();
    // Ends typing that is under way, as endEntry; forgets typing that a date set since ended.
    void settle();
    void render();

    std::optional<Entry> entry_;
    bool rendering_ = false;
};

// A command that needs the dates of these boxes (each given with its caption) refuses while one
// of them shows typing that is no date yet, rather than take the date from before the typing:
// one box names the first such box and ends with notDone, and the focus goes back to where the
// typing stopped. True when refused.
bool RefuseUnfinishedDate(const QList<std::pair<QDateEdit*, QString>>& boxes, const QString& title,
                          const QString& notDone);

}  // namespace tolvane

#include "core/datepicker.h"

#include "core/prompts.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>

#include <algorithm>

namespace tolvane {

namespace {

bool isDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isSeparator(QChar c) {
    return c.isPunct() || c == QLatin1Char(' ');
}

}  // namespace

std::optional<DatePicker::Entry> DatePicker::newEntry() const {
    Entry e;
    QString literal;
    Sections sections = NoSection;
    const QString format = displayFormat();
    for (int i = 0; i < format.size();) {
        const QChar c = format.at(i);
        int n = 1;
        while (i + n < format.size() && format.at(i + n) == c) ++n;
        i += n;
        if (!c.isLetter() && c != QLatin1Char('\'')) {
            literal += QString(n, c);
            continue;
        }
        Part p{NoSection, n, 2, {}};
        if (c == QLatin1Char('d') && n <= 2)
            p.section = DaySection;
        else if (c == QLatin1Char('M') && n <= 2)
            p.section = MonthSection;
        else if (c == QLatin1Char('y') && n == 4)
            p = Part{YearSection, 4, 4, {}};
        else
            return std::nullopt;  // names, times, two-digit years: the editor's own typing
        sections |= p.section;
        e.literals << literal;
        literal.clear();
        e.parts << p;
    }
    e.literals << literal;
    if (e.parts.size() != 3 || sections != (DaySection | MonthSection | YearSection))
        return std::nullopt;
    e.before = date();
    for (int i = 0; i < e.parts.size(); ++i)
        if (e.parts.at(i).section == currentSection()) e.first = e.at = i;
    return e;
}

bool DatePicker::unfinished() const {
    return live() && !typedDate(*entry_).isValid();
}

bool DatePicker::live() const {
    // Any other change of the text (a date set by the program) has ended the typing.
    return entry_ && lineEdit()->text() == entry_->shown;
}

bool DatePicker::known(const Entry& e, int i) const {
    const Part& p = e.parts.at(i);
    return i < e.first || (p.done && !p.typed.isEmpty());
}

int DatePicker::valueOf(const Entry& e, int i) const {
    const Part& p = e.parts.at(i);
    if (!p.typed.isEmpty()) return p.typed.toInt();
    switch (p.section) {
        case DaySection:
            return e.before.day();
        case MonthSection:
            return e.before.month();
        default:
            return e.before.year();
    }
}

bool DatePicker::possible(const Entry& e) const {
    int day = 0, month = 0, year = 0;
    for (int i = 0; i < e.parts.size(); ++i) {
        if (!known(e, i)) continue;
        const int v = valueOf(e, i);
        switch (e.parts.at(i).section) {
            case DaySection:
                if (v < 1 || v > 31) return false;
                day = v;
                break;
            case MonthSection:
                if (v < 1 || v > 12) return false;
                month = v;
                break;
            default:
                if (v < minimumDate().year() || v > maximumDate().year()) return false;
                year = v;
        }
    }
    // A day the month never has; 2000 has a 29th of February.
    if (day && month && day > QDate(2000, month, 1).daysInMonth()) return false;
    if (day && month && year) return typedDate(e).isValid();
    return true;
}

QDate DatePicker::typedDate(const Entry& e) const {
    int day = 0, month = 0, year = 0;
    for (int i = 0; i < e.parts.size(); ++i) {
        const int v = valueOf(e, i);
        switch (e.parts.at(i).section) {
            case DaySection:
                day = v;
                break;
            case MonthSection:
                month = v;
                break;
            default:
                year = v;
        }
    }
    const QDate d(year, month, day);
    return d.isValid() && d >= minimumDate() && d <= maximumDate() ? d : QDate();
}

bool DatePicker::typeDigit(QChar digit) {
    Entry e = *entry_;
    Part& p = e.parts[e.at];
    if (p.done) return false;  // the last part is full
    p.typed += digit;
    p.done = p.typed.size() == p.width;
    if (!possible(e)) return false;
    if (p.done && e.at + 1 < e.parts.size()) ++e.at;
    *entry_ = e;
    apply();
    return true;
}

bool DatePicker::typeSeparator() {
    Entry e = *entry_;
    Part& p = e.parts[e.at];
    // Right after a full part the separator is the one the box shows already.
    if (p.typed.isEmpty() || p.done) return true;
    p.done = true;
    if (!possible(e)) return false;
    if (e.at + 1 < e.parts.size()) ++e.at;
    *entry_ = e;
    apply();
    return true;
}

void DatePicker::eraseDigit() {
    Entry& e = *entry_;
    if (e.parts.at(e.at).typed.isEmpty() && e.at > e.first) --e.at;
    Part& p = e.parts[e.at];
    p.typed.chop(1);
    p.done = false;
    const bool nothingTyped = std::all_of(e.parts.cbegin(), e.parts.cend(),
                                          [](const Part& q) { return q.typed.isEmpty(); });
    if (nothingTyped)
        endEntry();
    else
        apply();
}

void DatePicker::apply() {
    const QDate typed = typedDate(*entry_);
    const QDate held = typed.isValid() ? typed : entry_->before;
    if (held != date()) setDate(held);
    if (entry_->parts.last().done) {
        // The whole date is typed; typing on starts again at its first part.
        const Section first = entry_->parts.first().section;
        endEntry();
        setSelectedSection(first);
        return;
    }
    render();
}

void DatePicker::endEntry() {
    if (!entry_) return;
    const QDate typed = typedDate(*entry_);
    const QDate held = typed.isValid() ? typed : entry_->before;
    entry_.reset();
    setDate(held);
    const QString text = textFromDateTime(dateTime());
    if (lineEdit()->text() != text) {
        const QSignalBlocker quiet(lineEdit());
        lineEdit()->setText(text);
    }
}

void DatePicker::settle() {
    if (live())
        endEntry();
    else
        entry_.reset();
}

void DatePicker::render() {
    Entry& e = *entry_;
    QString text;
    qsizetype start = 0, length = 0;
    bool partial = false;
    for (int i = 0; i < e.parts.size(); ++i) {
        text += e.literals.at(i);
        const Part& p = e.parts.at(i);
        const QString shown = p.typed.isEmpty()
                                  ? QString::number(valueOf(e, i)).rightJustified(p.padded, u'0')
                                  : p.typed;
        if (i == e.at) {
            start = text.size();
            length = shown.size();
            partial = !p.typed.isEmpty();
        }
        text += shown;
    }
    text += e.literals.last();
    // The editor's own reading of the text would put a neighbouring date in; it sees none of it.
    QLineEdit* edit = lineEdit();
    const QSignalBlocker quiet(edit);
    rendering_ = true;
    edit->setText(text);
    rendering_ = false;
    if (partial)
        edit->setCursorPosition(int(start + length));
    else
        edit->setSelection(int(start), int(length));
    e.shown = text;
}

void DatePicker::keyPressEvent(QKeyEvent* event) {
    if (!live()) entry_.reset();
    const bool plain =
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    const QString text = event->text();
    const QChar c = plain && text.size() == 1 ? text.at(0) : QChar();
    if (isDigit(c)) {
        if (!entry_) entry_ = newEntry();
        if (!entry_) return QDateEdit::keyPressEvent(event);
        if (!typeDigit(c)) QApplication::beep();
        event->accept();
        return;
    }
    if (!entry_) {
        // Erasing a part, or a separator, would leave the editor half a date to mend.
        if (isSeparator(c) || event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)
            return event->accept();
        return QDateEdit::keyPressEvent(event);
    }
    event->accept();
    if (isSeparator(c)) {
        if (!typeSeparator()) QApplication::beep();
        return;
    }
    switch (event->key()) {
        case Qt::Key_Backspace:
            return eraseDigit();
        case Qt::Key_Escape:
            for (Part& p : entry_->parts) p.typed.clear();  // nothing typed: the date from before
            return endEntry();
        default:
            // Other keys wait until the text is a date; then it is the box's date.
            if (!typedDate(*entry_).isValid()) return;
            endEntry();
            QDateEdit::keyPressEvent(event);
    }
}

QValidator::State DatePicker::validate(QString& input, int& pos) const {
    // The editor would mend typing under way into a date of its own (29-02-2025 into the 28th).
    if (rendering_ || live()) return QValidator::Intermediate;
    return QDateEdit::validate(input, pos);
}

bool DatePicker::focusNextPrevChild(bool next) {
    if (live() && !typedDate(*entry_).isValid()) {
        QApplication::beep();
        return true;
    }
    settle();
    return QWidget::focusNextPrevChild(next);
}

void DatePicker::focusInEvent(QFocusEvent* event) {
    const bool resume = unfinished();
    QDateEdit::focusInEvent(event);
    // Typing left unfinished goes on where it stopped; the editor has just shown its date.
    if (resume) return render();
    // Coming back with Shift+Tab, a date is still typed from its first part, not its year.
    if (event->reason() == Qt::BacktabFocusReason) setSelectedSection(sectionAt(0));
}

void DatePicker::focusOutEvent(QFocusEvent* event) {
    // Typing that is no date yet is never replaced by the date from before without a word: it
    // stays on show, for the command that needs the date to refuse.
    const bool keep = unfinished();
    if (!keep) settle();
    QDateEdit::focusOutEvent(event);
    if (keep) render();
}

void DatePicker::mousePressEvent(QMouseEvent* event) {
    settle();
    QDateEdit::mousePressEvent(event);
}

void DatePicker::stepBy(int steps) {
    settle();
    QDateEdit::stepBy(steps);
}

bool RefuseUnfinishedDate(const QList<std::pair<QDateEdit*, QString>>& boxes, const QString& title,
                          const QString& notDone) {
    for (const auto& [box, caption] : boxes) {
        const auto* picker = dynamic_cast<const DatePicker*>(box);
        if (!picker || !picker->unfinished()) continue;
        const QPointer<QDateEdit> alive(box);
        MsgBox(
            QStringLiteral("%1 is not a whole date: finish typing it, or press Esc to keep %2.\r%3")
                .arg(caption, box->date().toString(box->displayFormat()), notDone),
            Buttons::Ok, Icon::Exclamation, title);
        if (alive) alive->setFocus();
        return true;
    }
    return false;
}

}  // namespace tolvane

#pragma once

#include "core/datepicker.h"

#include <QDateTimeEdit>
#include <QIcon>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace tolvane {

// A themed icon (freedesktop name) with a standard fallback.
QIcon ThemeIcon(const QString& name);

// Gives a control its name, which is also how tests find it.
template <typename W>
W* named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A command button with an optional themed icon. autoDefault: Enter on the focused button
// presses it.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption,
                        const char* icon = nullptr, bool autoDefault = false);

// The coloured heading band at the top of an entry window, named lblHeader. scale enlarges
// the window's font.
QLabel* makeHeader(QWidget* parent, const QString& text, qreal scale = 1.5);

// The hourglass for the length of a piece of work, also when it fails.
struct BusyCursor {
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// A date-and-time picker (its display format chooses what it shows, a time of day for
// instance) that Tab and Enter leave at once. Where it shows AM/PM, a typed "A" makes the time
// AM and a typed "P" makes it PM.
class DateTimePicker : public QDateTimeEdit {
public:
    using QDateTimeEdit::QDateTimeEdit;

protected:
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace tolvane

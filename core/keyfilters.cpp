#include "core/keyfilters.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace dbModule {

void NumericKeyPress(int& k) {
    if (!(k == 8 || k == 46 || (k >= 48 && k <= 57))) k = 0;
}

void PhoneKeyPress(int& k) {
    if (!(k == 8 || k == 44 || k == 45 || k == 46 || (k >= 48 && k <= 57))) k = 0;
}

void YesNoKeyPress(int& k) {
    if (!(k == 8 || k == 89 || k == 121 || k == 78 || k == 110)) k = 0;
}

void SafeTextKeyPress(int& k) {
    if (k == 93 || k == 39 || k == 35 || k == 91) k = 0;
}

}  // namespace dbModule

namespace tolvane {

int KeyAsciiOf(const QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Insert:
        // Shift+Insert pastes, Ctrl+Insert copies.
        if (e->modifiers() & Qt::ShiftModifier) return 22;
        if (e->modifiers() & Qt::ControlModifier) return 3;
        return 0;
    default: break;
    }
    if ((e->modifiers() & Qt::ControlModifier) && e->key() >= Qt::Key_A && e->key() <= Qt::Key_Z)
        return e->key() - Qt::Key_A + 1;
    const QString t = e->text();
    if (t.isEmpty()) return 0;
    return t.at(0).unicode();
}

void KeyPressFilter::attach(QWidget* box, Filter filter) {
    box->installEventFilter(new KeyPressFilter(box, filter));
}

bool KeyPressFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) return false;
    int code = KeyAsciiOf(key);
    if (code == 0) return false;  // no character: cursor and editing keys pass
    filter_(code);
    if (code != 0) return false;
    // A refused shortcut (Ctrl+V) must not reach the box through the shortcut path either.
    event->accept();
    return event->type() == QEvent::KeyPress;
}

EnterAsTab::EnterAsTab(QWidget* window) : QObject(window), window_(window) {
    qApp->installEventFilter(this);
}

void EnterAsTab::install(QWidget* window) { new EnterAsTab(window); }

bool EnterAsTab::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || !w->isWidgetType() || (w != window_ && !window_->isAncestorOf(w))) return false;
    if (w != QApplication::focusWidget()) return false;  // seen once, at the focused control
    // The control handles Enter first; the Tab keystroke follows it, like a typed Tab.
    QPointer<QWidget> target(w);
    QMetaObject::invokeMethod(
        window_,
        [target] {
            QWidget* f = QApplication::focusWidget();
            if (!f) f = target;
            if (!f) return;
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QApplication::sendEvent(f, &tab);
        },
        Qt::QueuedConnection);
    return false;
}

}  // namespace tolvane

#include "core/keyfilters.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <algorithm>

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

bool KeyPressFilter::keeps(int code) const {
    filter_(code);
    return code != 0;
}

bool KeyPressFilter::eventFilter(QObject* watched, QEvent* event) {
    // Only the key press is judged: the shortcut check before it is left alone, so that a
    // button's Alt+letter works from the box.
    if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) return false;
    if (key->matches(QKeySequence::Paste)) {
        // Typing by other means: in whole, or not at all.
        const QString pasted = QApplication::clipboard()->text();
        return !std::all_of(pasted.begin(), pasted.end(),
                            [this](QChar c) { return keeps(c.unicode()); });
    }
    // Shortcuts and editing commands type nothing.
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const int code = KeyAsciiOf(key);
    if (code == 0) return false;  // no character: cursor and editing keys pass
    return !keeps(code);
}

TypingLimit::TypingLimit(QLineEdit* box, int maxChars) : QObject(box), box_(box), max_(maxChars) {}

void TypingLimit::attach(QLineEdit* box, int maxChars) {
    box->installEventFilter(new TypingLimit(box, maxChars));
    // A drop could not be cut to the limit; typing and pasting can.
    box->setAcceptDrops(false);
}

int TypingLimit::room() const {
    return max_ - int(box_->text().size() - box_->selectedText().size());
}

void TypingLimit::pasteClipped() {
    const QString clip = QApplication::clipboard()->text();
    if (clip.isEmpty() && !box_->hasSelectedText()) return;
    box_->insert(clip.left(qMax(0, room())));
}

bool TypingLimit::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Paste)) {
            pasteClipped();
            return true;
        }
        const QString typed = key->text();
        if (typed.isEmpty() || !typed.at(0).isPrint()) return false;
        return typed.size() > room();
    }
    case QEvent::InputMethod: {
        auto* im = static_cast<QInputMethodEvent*>(event);
        if (im->commitString().size() > room())
            im->setCommitString(im->commitString().left(qMax(0, room())), im->replacementStart(),
                                im->replacementLength());
        return false;
    }
    case QEvent::ContextMenu: {
        // The box's own menu, with its Paste cut to the limit like Ctrl+V.
        QMenu* menu = box_->createStandardContextMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        for (QAction* a : menu->actions())
            if (disconnect(a, SIGNAL(triggered()), box_, SLOT(paste())))
                connect(a, &QAction::triggered, this, &TypingLimit::pasteClipped);
        menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    default: return QObject::eventFilter(watched, event);
    }
}

EnterAsTab::EnterAsTab(QWidget* window) : QObject(window), window_(window) {
    qApp->installEventFilter(this);
}

void EnterAsTab::install(QWidget* window) { new EnterAsTab(window); }

void EnterAsTab::keepFocus(QWidget* window) {
    auto* self = window->findChild<EnterAsTab*>(QString(), Qt::FindDirectChildrenOnly);
    if (self && self->pending_) self->kept_ = true;
}

bool EnterAsTab::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || !w->isWidgetType() || (w != window_ && !window_->isAncestorOf(w))) return false;
    if (w != QApplication::focusWidget()) return false;  // seen once, at the focused control
    if (auto* button = qobject_cast<QPushButton*>(w)) {
        // A focused button is pressed by Enter, as by Space, and keeps the focus: moving on
        // would leave the next button under a Space meant for this one.
        if (!key->isAutoRepeat()) button->click();
        return true;
    }
    // The control handles Enter first; the Tab keystroke follows it, like a typed Tab.
    QPointer<QWidget> target(w);
    pending_ = true;
    kept_ = false;
    QMetaObject::invokeMethod(
        this,
        [this, target] {
            const bool kept = kept_;
            pending_ = kept_ = false;
            if (kept) return;
            QWidget* f = QApplication::focusWidget();
            if (!f) f = target;
            // Never into a box that the control's handling opened over the window.
            if (!f || (f != window_ && !window_->isAncestorOf(f))) return;
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QApplication::sendEvent(f, &tab);
        },
        Qt::QueuedConnection);
    return false;
}

}  // namespace tolvane

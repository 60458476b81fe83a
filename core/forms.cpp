/*
 * Shows windows either as subwindows of the registered MDI area or as top-level windows, depending
 * on whether an area is set when show runs. Either way the window is deleted on close and opens
 * active, with the keyboard on FirstControl's choice. ActivateForm and CloseForm act on the
 * enclosing QMdiSubWindow when the form has one, so the frame, not just the contents, is raised or
 * closed.
 */
#include "core/forms.h"

#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

namespace tolvane {

namespace {
// A QPointer reads as null once the area is destroyed, so later windows open on their own instead
// of into a dangling area.
QPointer<QMdiArea> mdiArea;

enum class Shape { Own, Maximized, Fixed };

bool takesKeyboard(const QWidget* w) {
    return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
}

void show(QWidget* form, Shape shape) {
    form->setAttribute(Qt::WA_DeleteOnClose);
    QWidget* shown = form;
    if (mdiArea) {
        Qt::WindowFlags flags;
        // Empty flags let addSubWindow give its usual frame; the fixed shape lists only title,
        // system menu and close, which leaves out maximize and minimize.
        if (shape == Shape::Fixed)
            flags = Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                    Qt::WindowCloseButtonHint;
        QMdiSubWindow* sub = mdiArea->addSubWindow(form, flags);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setWindowIcon(form->windowIcon());
        shown = sub;
    } else if (shape == Shape::Fixed) {
        form->setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                             Qt::WindowCloseButtonHint);
    }
    // The frame follows the contents' size and cannot be stretched past it.
    if (shape == Shape::Fixed && shown->layout())
        shown->layout()->setSizeConstraint(QLayout::SetFixedSize);
    if (shape == Shape::Maximized)
        shown->showMaximized();
    else
        shown->show();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(shown))
        mdiArea->setActiveSubWindow(sub);
    else
        form->activateWindow();
    // Focus is set after showing and activating, so it lands in the active window.
    if (QWidget* first = FirstControl(form)) first->setFocus();
}
}  // namespace

void SetMdiArea(QMdiArea* area) { mdiArea = area; }
QMdiArea* MdiArea() { return mdiArea; }

QWidget* FirstControl(QWidget* form) {
    // The load's choice counts only if it is a descendant, not the form itself, and can still take
    // Tab focus.
    QWidget* chosen = form->focusWidget();
    if (chosen && form->isAncestorOf(chosen) && takesKeyboard(chosen)) return chosen;
    // The chain is circular; the walk stops when it comes back to the form.
    for (QWidget* w = form->nextInFocusChain(); w && w != form; w = w->nextInFocusChain())
        if (form->isAncestorOf(w) && takesKeyboard(w)) return w;
    return nullptr;
}

void ShowForm(QWidget* form, bool maximized) {
    show(form, maximized ? Shape::Maximized : Shape::Own);
}

void ShowFixedForm(QWidget* form) { show(form, Shape::Fixed); }

void ActivateForm(QWidget* form) {
    // A QMdiSubWindow parent shows the form was opened inside the MDI area.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget())) {
        // A window the user maximized stays so.
        if (sub->isMinimized()) sub->showNormal();
        if (mdiArea) mdiArea->setActiveSubWindow(sub);
        return;
    }
    form->show();
    form->raise();
    form->activateWindow();
}

void CloseForm(QWidget* form) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget()))
        sub->close();
    else
        form->close();
}

}  // namespace tolvane

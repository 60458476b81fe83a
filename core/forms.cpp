#include "core/forms.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

namespace tolvane {

namespace {
QPointer<QMdiArea> mdiArea;
}

void SetMdiArea(QMdiArea* area) { mdiArea = area; }
QMdiArea* MdiArea() { return mdiArea; }

void ShowForm(QWidget* form, bool maximized) {
    form->setAttribute(Qt::WA_DeleteOnClose);
    if (mdiArea) {
        QMdiSubWindow* sub = mdiArea->addSubWindow(form);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setWindowIcon(form->windowIcon());
        if (maximized)
            sub->showMaximized();
        else
            sub->show();
        mdiArea->setActiveSubWindow(sub);
        return;
    }
    if (maximized)
        form->showMaximized();
    else
        form->show();
}

void ActivateForm(QWidget* form) {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget())) {
        sub->showNormal();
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

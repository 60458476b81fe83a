#pragma once

// What the administration window tests share: the slip tests' program folder, prompts, clock
// and control helpers, with a shown window of its own and a few more clicks.
#include "tests/slips/slipfixture.h"

#include <QCheckBox>
#include <memory>

namespace adminfixture {

using namespace slipfixture;

// A new window of that class, loaded, shown on its own and active.
template <class W>
std::unique_ptr<W> openForm() {
    auto w = std::make_unique<W>();
    w->show();
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w.get())) qFatal("window not active");
    return w;
}

// A click on a check box's square; a click beside a short caption would miss the box.
inline void tick(QWidget* w, const char* name) {
    QCheckBox* c = child<QCheckBox>(w, name);
    QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(c->height() / 2, c->height() / 2));
}

// The save button of the settings and company windows.
inline void update(QWidget* w) {
    click(button(w, "cmdUpdate"));
}

}  // namespace adminfixture

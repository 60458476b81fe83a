#pragma once

class QMdiArea;
class QWidget;

namespace tolvane {

// The main window's MDI area; windows open inside it once the main window exists.
void SetMdiArea(QMdiArea* area);
QMdiArea* MdiArea();

// Shows a window modeless: as a child of the main window when there is one, else on its own.
// The window is deleted when it closes. It opens active, with the keyboard on the control its
// load chose or else on its first control in tab order.
void ShowForm(QWidget* form, bool maximized = false);
// The same for a window of fixed size: it keeps the size its contents need and offers neither
// maximize nor minimize.
void ShowFixedForm(QWidget* form);
// Brings an already shown window forward.
void ActivateForm(QWidget* form);
// Unloads a window, whether it is an MDI child or on its own.
void CloseForm(QWidget* form);

// The control that takes the keyboard when the window opens: the one its load chose, or else
// the first in tab order that is shown, enabled and reached by Tab; nullptr when none is.
QWidget* FirstControl(QWidget* form);

}  // namespace tolvane

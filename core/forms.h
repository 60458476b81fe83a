#pragma once

class QMdiArea;
class QWidget;

namespace tolvane {

// The main window's MDI area; windows open inside it once the main window exists.
void SetMdiArea(QMdiArea* area);
QMdiArea* MdiArea();

// Shows a window modeless: as a child of the main window when there is one, else on its own.
// The window is deleted when it closes.
void ShowForm(QWidget* form, bool maximized = false);
// Brings an already shown window forward.
void ActivateForm(QWidget* form);
// Unloads a window, whether it is an MDI child or on its own.
void CloseForm(QWidget* form);

}  // namespace tolvane

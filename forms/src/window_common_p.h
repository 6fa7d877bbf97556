#pragma once
// Pieces shared by both chains of base windows.

class QDialog;
class QKeyEvent;
class QWidget;

namespace vargo::forms::detail {

// Moves `window` to the centre of its screen's available area.
void centreOnScreen(QWidget* window);

// The base windows' key handling after the controls: Esc and Enter do not
// reach QDialog's own handling (which would close the window or press a
// default button); Esc closes a general window only through its pop-up
// menu's shortcut. Returns true when the event was dealt with.
bool keepDialogKeys(QKeyEvent* event);

} // namespace vargo::forms::detail

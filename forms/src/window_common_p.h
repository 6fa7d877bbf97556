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

// While a drop-down of `window` is open (a combo box's list, a date box's
// calendar), Esc closes the drop-down: the window's Esc shortcut (Cancel,
// Exit) waits for the next Esc.
void keepEscapeForPopups(QWidget* window);

} // namespace vargo::forms::detail

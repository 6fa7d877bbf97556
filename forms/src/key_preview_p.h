#pragma once
// Key preview: the window sees every typed character before its focused
// control does, and the Enter rule shared by the base windows.

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace vargo::forms::detail {

// Watches the application's key presses; for each character typed in a
// control of `window` (the focused one) it calls `handler(window, key)` before
// the control sees it. A key set to 0 is swallowed; a key replaced by another
// character reaches the control as that character. An exception from the
// handler goes to the application's exception hook and swallows the key.
class KeyPreview : public QObject {
public:
    using Handler = std::function<void(QObject* Sender, QChar& Key)>;

    KeyPreview(QWidget* window, Handler handler);
    ~KeyPreview() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_window;
    Handler m_handler;
    bool m_resending = false;
};

enum class EnterAction {
    NextControl, // swallow the key, focus the next control in tab order
    PassOn, // the control receives Enter (a grid's column has moved)
};

// The Enter rule for `focused`: a data-aware grid (TDBGrid) steps its
// selected column right with wrap and passes the key on; a memo (QTextEdit,
// QPlainTextEdit) and, when `exceptComponentGrid`, a component grid (any
// other QAbstractItemView) pass it on unchanged; everything else moves on.
EnterAction enterKey(QWidget* focused, bool exceptComponentGrid);

} // namespace vargo::forms::detail

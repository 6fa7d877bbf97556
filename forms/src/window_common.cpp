#include "window_common_p.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWidget>

namespace vargo::forms::detail {

void centreOnScreen(QWidget* window)
{
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QRect frame = window->frameGeometry();
    frame.moveCenter(area.center());
    window->move(frame.topLeft());
}

bool keepDialogKeys(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->ignore();
        return true;
    default:
        return false;
    }
}

namespace {

class PopupEscape : public QObject {
public:
    explicit PopupEscape(QWidget* window) : QObject(window), m_window(window) { }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ShortcutOverride || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
            return false;
        auto* w = qobject_cast<QWidget*>(watched);
        QWidget* popup = w ? w->window() : nullptr;
        if (!popup || !popup->windowFlags().testFlag(Qt::Popup) || !popup->isVisible())
            return false;
        // A drop-down of this window: its parent chain leads here.
        for (QWidget* p = popup->parentWidget(); p; p = p->parentWidget()) {
            if (p == m_window) {
                event->accept(); // the key goes to the drop-down, not to a shortcut
                return true;
            }
        }
        return false;
    }

private:
    QWidget* m_window;
};

} // namespace

void keepEscapeForPopups(QWidget* window)
{
    qApp->installEventFilter(new PopupEscape(window));
}

} // namespace vargo::forms::detail

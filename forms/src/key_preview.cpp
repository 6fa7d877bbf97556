#include "key_preview_p.h"

#include "vargo/forms/db_grid.h"
#include "vargo/ui/exception_hook.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace vargo::forms::detail {
namespace {

// The character a key press types, as the window's key preview sees it;
// null for keys that type nothing (arrows, function keys, Tab, which the
// focus chain handles).
QChar typedChar(const QKeyEvent* e)
{
    switch (e->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return QChar();
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QChar(13);
    case Qt::Key_Backspace:
        return QChar(8);
    case Qt::Key_Escape:
        return QChar(27);
    default:
        break;
    }
    const QString text = e->text();
    return text.isEmpty() ? QChar() : text.at(0);
}

} // namespace

KeyPreview::KeyPreview(QWidget* window, Handler handler) : QObject(window), m_window(window), m_handler(std::move(handler))
{
    qApp->installEventFilter(this);
}

KeyPreview::~KeyPreview() = default;

bool KeyPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || m_resending || !m_window || !m_handler)
        return false;
    auto* target = qobject_cast<QWidget*>(watched);
    if (!target || target->window() != m_window)
        return false;
    // A key press travels up the parents when the focused control ignores
    // it; the preview runs once, at the control that has the focus.
    QWidget* focused = QApplication::focusWidget();
    if (focused ? target != focused : target != m_window)
        return false;
    auto* ke = static_cast<QKeyEvent*>(event);
    const QChar typed = typedChar(ke);
    if (typed.isNull())
        return false;

    QChar key = typed;
    bool failed = true;
    vargo::ui::runGuarded(m_window, [&] {
        m_handler(m_window, key);
        failed = false;
    });
    if (failed || key.isNull())
        return true;
    if (key == typed)
        return false;
    // The handler replaced the character: the control gets the new one.
    const int code = key.unicode() == 13 ? int(Qt::Key_Return) : int(Qt::Key_unknown);
    QKeyEvent replaced(QEvent::KeyPress, code, ke->modifiers(), QString(key));
    m_resending = true;
    QCoreApplication::sendEvent(target, &replaced);
    m_resending = false;
    return true;
}

EnterAction enterKey(QWidget* focused, bool exceptComponentGrid)
{
    if (auto* grid = qobject_cast<TDBGrid*>(focused)) {
        const int col = grid->SelectedIndex();
        grid->setSelectedIndex(col >= grid->FieldCount() - 1 ? 0 : col + 1);
        return EnterAction::PassOn;
    }
    if (qobject_cast<QTextEdit*>(focused) || qobject_cast<QPlainTextEdit*>(focused))
        return EnterAction::PassOn;
    if (exceptComponentGrid && qobject_cast<QAbstractItemView*>(focused))
        return EnterAction::PassOn;
    return EnterAction::NextControl;
}

} // namespace vargo::forms::detail

#pragma once
// The application's exception event. Qt does not let exceptions travel
// through its event dispatch, so every place where Qt calls into our handlers
// (a button click, a focus change) runs the handler through runGuarded(),
// which hands whatever escapes to the one application-wide handler.
//
// EAbort (abort.h) never reaches the handler: it is the silent abort.

#include <QtGlobal>

#include <exception>
#include <functional>

class QObject;

namespace vargo::ui {

// sender: the object whose handler raised (may be null); error: what escaped.
using ExceptionHandler = std::function<void(QObject* sender, std::exception_ptr error)>;

// Installs the handler (an empty function restores the default). The default
// shows the exception's text in a modal error box, as a bare application does.
void setApplicationExceptionHandler(ExceptionHandler handler);

// Passes `error` to the installed handler; an EAbort is dropped silently.
// An exception raised by the handler itself is dropped too (it has nowhere
// else to go inside Qt's event dispatch).
void handleException(QObject* sender, std::exception_ptr error) noexcept;

// Runs f(); anything it throws goes to handleException(sender, ...).
template <class F> void runGuarded(QObject* sender, F&& f) noexcept
{
    try {
        std::forward<F>(f)();
    } catch (...) {
        handleException(sender, std::current_exception());
    }
}

} // namespace vargo::ui

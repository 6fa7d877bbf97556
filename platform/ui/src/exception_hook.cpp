#include "vargo/ui/exception_hook.h"

#include "vargo/ui/abort.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>

namespace vargo::ui {
namespace {

// The application object's exception event; one per process as in the
// platform this replaces.
ExceptionHandler& installedHandler()
{
    static ExceptionHandler handler;
    return handler;
}

QString messageOf(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

void showDefault(QObject* sender, std::exception_ptr error)
{
    QWidget* parent = qobject_cast<QWidget*>(sender);
    QMessageBox::critical(parent ? parent->window() : nullptr, QCoreApplication::applicationName(), messageOf(error));
}

} // namespace

void setApplicationExceptionHandler(ExceptionHandler handler)
{
    installedHandler() = std::move(handler);
}

void handleException(QObject* sender, std::exception_ptr error) noexcept
{
    if (!error)
        return;
    try {
        std::rethrow_exception(error);
    } catch (const EAbort&) {
        return;
    } catch (...) {
    }
    try {
        if (installedHandler())
            installedHandler()(sender, error);
        else
            showDefault(sender, error);
    } catch (...) {
    }
}

} // namespace vargo::ui

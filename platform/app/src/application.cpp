#include "vargo/app/application.h"

#include "vargo/ui/exception_hook.h"

namespace vargo::app {

Application::Application(int& argc, char** argv) : QApplication(argc, argv)
{
}

Application::~Application() = default;

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ui::handleException(receiver, std::current_exception());
        // The handler that raised is abandoned; the event counts as handled.
        return true;
    }
}

} // namespace vargo::app

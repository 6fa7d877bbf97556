#pragma once
// The application object of our programs: a QApplication whose event
// dispatch hands an exception escaping any event handler to the process-wide
// exception hook (vargo/ui/exception_hook.h) instead of letting it unwind
// through Qt. Code that may run under a plain QApplication (a library inside
// some other host) uses vargo::ui::runGuarded in its handlers as well.

#include <QApplication>

namespace vargo::app {

class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    ~Application() override;

    bool notify(QObject* receiver, QEvent* event) override;
};

} // namespace vargo::app

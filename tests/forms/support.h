#pragma once
// Helpers for widget tests on the offscreen platform.

#include <QApplication>
#include <QTest>
#include <QWidget>

#include "vargo/ui/exception_hook.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vargo::forms::test {

// Shows `w` as the active window so focus and key events behave as on a
// desktop; fails the test when the platform will not activate it.
inline void showActive(QWidget* w)
{
    w->show();
    w->activateWindow();
    QApplication::setActiveWindow(w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w)) << "window did not become active";
}

// Installs an application exception handler that records the messages of
// the errors reaching it (instead of a modal box) for its lifetime.
struct RecordingHook {
    std::vector<std::string> messages;
    RecordingHook()
    {
        vargo::ui::setApplicationExceptionHandler([this](QObject*, std::exception_ptr e) {
            try {
                std::rethrow_exception(e);
            } catch (const std::exception& ex) {
                messages.emplace_back(ex.what());
            } catch (...) {
                messages.emplace_back("?");
            }
        });
    }
    ~RecordingHook() { vargo::ui::setApplicationExceptionHandler({}); }
    RecordingHook(const RecordingHook&) = delete;
    RecordingHook& operator=(const RecordingHook&) = delete;
};

} // namespace vargo::forms::test

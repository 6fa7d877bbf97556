#pragma once
// Answers modal windows from the event loop they run: a timer polls
// QApplication::activeModalWidget() and hands each window to `act`, which
// must close it.

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace vargo::testing {

/// Answers every modal window the same way until the returned guard dies.
class ModalResponder {
public:
    explicit ModalResponder(std::function<void(QWidget*)> act) : m_act(std::move(act))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (QWidget* w = QApplication::activeModalWidget()) {
                ++seen;
                m_act(w);
            }
        });
        m_timer.start();
    }
    int seen = 0;

private:
    std::function<void(QWidget*)> m_act;
    QTimer m_timer;
};

} // namespace vargo::testing

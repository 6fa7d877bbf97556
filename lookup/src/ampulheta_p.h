#pragma once
// The hourglass cursor for the duration of a scope, restored also when an
// exception leaves it.

#include <QApplication>
#include <QCursor>

namespace vargo::lookup::detail {

class Ampulheta {
public:
    Ampulheta() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~Ampulheta() { QApplication::restoreOverrideCursor(); }
    Ampulheta(const Ampulheta&) = delete;
    Ampulheta& operator=(const Ampulheta&) = delete;
};

} // namespace vargo::lookup::detail

#pragma once
// The silent abort: an exception that ends an event handler without any
// message. The application's exception hook (exception_hook.h) swallows it.
// A handler that has already told the user what is wrong throws it to stop
// the action, e.g. `vargo::ui::Abort();`.

#include <exception>

namespace vargo::ui {

class EAbort : public std::exception {
public:
    EAbort() noexcept = default;
    ~EAbort() override;
    const char* what() const noexcept override; // "Operation aborted"
};

// Throws EAbort.
[[noreturn]] void Abort();

} // namespace vargo::ui

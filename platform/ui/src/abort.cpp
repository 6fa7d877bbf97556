#include "vargo/ui/abort.h"

namespace vargo::ui {

// Out of line so the type information lives in this shared library only and
// a catch in one module matches a throw from another.
EAbort::~EAbort() = default;

const char* EAbort::what() const noexcept
{
    return "Operation aborted";
}

void Abort()
{
    throw EAbort();
}

} // namespace vargo::ui

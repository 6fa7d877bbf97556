#pragma once

#include "vargo/format/formatsettings.h"

#include <QString>

namespace vargo::detail {

// General number text with `precision` significant digits (see FloatToStr).
QString generalFloatText(double value, int precision, const FormatSettings& settings);

} // namespace vargo::detail

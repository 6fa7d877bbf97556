#pragma once
// Text of numbers and dates for the streaming exports without a QString per
// cell. Each routine writes exactly what the library's FloatToStr /
// DateTimeToStr write, and hands the cases it does not cover to them.

#include <string>

namespace vargo::forms::exporta::detail {

/// FloatToStr(value) appended as UTF-8.
void appendFloat(double value, std::string& out);
/// DateTimeToStr(value) appended as UTF-8.
void appendDateTime(double value, std::string& out);

} // namespace vargo::forms::exporta::detail

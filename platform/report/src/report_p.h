#pragma once

#include <vargo/report/fontspec.h>

#include <QFont>

namespace vargo::report {

// The QFont that prints a font spec, sized in dots of 1/720 inch.
QFont qtFontFor(const FontSpec& spec);
inline constexpr double kDotsPerMm = 720.0 / 25.4;

} // namespace vargo::report

#pragma once

#include <vargo/report/fontstyle.h>

#include <QFont>

namespace vargo::report {

// The QFont that prints a font style, sized in dots of 1/720 inch.
QFont qtFontFor(const FontStyle& style);
inline constexpr double kDotsPerMm = 720.0 / 25.4;

} // namespace vargo::report

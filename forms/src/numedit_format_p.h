#pragma once
// Number formatting local to TNumEdit: the fixed and the thousands-separated
// forms of a value with a given number of decimal places. The library's
// general formatting routines live in platform/format; the control keeps
// this small copy so it depends on nothing but Qt.
//
// Rounding follows the decimal digits of the value to 18 significant digits
// (an extended float's precision), half away from zero, so 1.005 with 2
// places gives 1.01 as the user expects. A result whose digits are all zero
// has no minus sign. Non-finite values format as 0.

#include <QChar>
#include <QString>

namespace vargo::forms::detail {

QString formatFixed(long double value, int decimals, QChar decimalSeparator);
QString formatNumber(long double value, int decimals, QChar decimalSeparator, QChar thousandSeparator);

} // namespace vargo::forms::detail

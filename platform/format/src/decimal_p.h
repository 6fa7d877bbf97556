#pragma once

#include <string>

namespace vargo::detail {

// A finite double as decimal digits: |value| = 0.digits × 10^exponent.
// digits holds no leading or trailing zeros; an empty digits string is zero
// (exponent 0 then). Built from the shortest text that reads back as the same
// double, so 2.675 is the digits "2675", not the binary expansion
// 2.67499999999999982236431605997495353221893310546875: decimal halves written
// by a user (or stored by the database as NUMBER) round as the decimals they are.
struct Decimal {
    std::string digits;
    int exponent = 0;
    bool negative = false;

    bool isZero() const { return digits.empty(); }
};

// value must be finite. negative is set from the sign bit, also for -0.0.
Decimal toDecimal(double value);

// Keeps at most `count` significant digits, rounding a dropped half away from zero.
// count <= 0 gives zero unless count == 0 and the first digit rounds up to a unit
// of the next power of ten.
void roundToSignificant(Decimal& d, int count);

// Keeps at most `decimals` digits after the decimal point, rounding halves away from zero.
void roundToDecimals(Decimal& d, int decimals);

} // namespace vargo::detail

#include "decimal_p.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace vargo::detail {

namespace {

void stripTrailingZeros(Decimal& d)
{
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty())
        d.exponent = 0;
}

} // namespace

Decimal toDecimal(double value)
{
    Decimal d;
    d.negative = std::signbit(value);
    const double magnitude = std::fabs(value);
    if (magnitude == 0.0)
        return d;
    // Shortest round-trip form in scientific notation: "d.ddddde+XX".
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
    const char* end = res.ptr;
    const char* p = buf;
    while (p < end && *p != 'e') {
        if (*p >= '0' && *p <= '9')
            d.digits.push_back(*p);
        ++p;
    }
    int exp10 = 0;
    if (p < end && *p == 'e') {
        ++p;
        std::from_chars(*p == '+' ? p + 1 : p, end, exp10);
    }
    // d.ddd × 10^x == 0.dddd × 10^(x+1)
    d.exponent = exp10 + 1;
    // to_chars never writes a leading zero for a non-zero magnitude.
    stripTrailingZeros(d);
    return d;
}

void roundToSignificant(Decimal& d, int count)
{
    if (d.digits.empty() || count >= static_cast<int>(d.digits.size()))
        return;
    if (count < 0) {
        d.digits.clear();
        d.exponent = 0;
        return;
    }
    const bool up = d.digits[static_cast<size_t>(count)] >= '5';
    d.digits.resize(static_cast<size_t>(count));
    if (up) {
        while (!d.digits.empty() && d.digits.back() == '9')
            d.digits.pop_back();
        if (d.digits.empty()) {
            d.digits.push_back('1'); // digits is empty here
            d.exponent += 1;
            return;
        }
        d.digits.back() = static_cast<char>(d.digits.back() + 1);
    }
    stripTrailingZeros(d);
}

void roundToDecimals(Decimal& d, int decimals)
{
    if (d.digits.empty())
        return;
    // Computed in 64 bits: decimals comes from a pattern's length, exponent is
    // within ±330 for a double.
    const long long keep = static_cast<long long>(d.exponent) + decimals;
    if (keep >= static_cast<long long>(d.digits.size()))
        return;
    roundToSignificant(d, keep < 0 ? -1 : static_cast<int>(keep));
}

} // namespace vargo::detail

#pragma once

#include <cstdint>
#include <optional>

namespace vargo::ora {

// Oracle's NUMBER arithmetic over values held as doubles.
//
// A value at rest is a double whose shortest decimal text is the number the
// ERP stored ("361.10322"). Each operation reads its operands as those
// decimal texts, computes on the decimal digits exactly (addition,
// subtraction, multiplication, sums) or to 21 significant digits or more
// (division), and gives back the double nearest the decimal result. So an
// amount computed from stored amounts is the double of Oracle's amount, a
// later ROUND sees Oracle's digits, and no binary noise ("…219999998")
// ever appears. Mantissas are 128-bit integers: 38 digits, as Oracle's.
// No member initializers, so arrays of values are not cleared; Decimal{} is
// zero.
struct Decimal {
    __int128 mantissa;
    int exponent; // value = mantissa * 10^exponent
};

// The shortest decimal text of v as mantissa and exponent (v finite).
Decimal decimalOf(double v);
inline Decimal decimalOf(std::int64_t v)
{
    return Decimal{v, 0};
}

// The double nearest d.
double doubleOf(const Decimal& d);

// Exact results; nullopt when the result does not fit 38 digits (far-apart
// magnitudes), where the caller falls back to binary arithmetic.
std::optional<Decimal> decimalAdd(const Decimal& a, const Decimal& b);
std::optional<Decimal> decimalMul(const Decimal& a, const Decimal& b);
Decimal decimalNeg(const Decimal& a);

// a / b (b not zero) rounded to the nearest double, from a quotient of 18
// significant digits or more with the remainder kept as a sticky digit.
double decimalDiv(const Decimal& a, const Decimal& b);
// a / b (b not zero) as a decimal of 18 significant digits or more, the last
// rounded half up (Oracle keeps 38).
Decimal decimalQuotient(const Decimal& a, const Decimal& b);

// The value as a whole number when it is one and fits 64 bits.
std::optional<std::int64_t> wholeOf(const Decimal& d);

// Running exact sum of an aggregate (SUM, AVG, their windows). Values that
// would leave 38 digits switch it to a compensated binary sum.
class DecimalSum {
public:
    void add(const Decimal& d, double asDouble);
    void remove(const Decimal& d, double asDouble);
    double value() const;
    Decimal decimal() const { return m_sum; }
    bool exact() const { return !m_binary; }

private:
    void toBinary();
    Decimal m_sum{};
    bool m_binary = false;
    double m_hi = 0, m_lo = 0; // Neumaier's sum and compensation
};

} // namespace vargo::ora

#include "oradecimal_p.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace vargo::ora {

namespace {

using i128 = __int128;
using u128 = unsigned __int128;

constexpr int kMaxDigits = 38;

struct Pow10Table {
    u128 v[kMaxDigits + 1];
    constexpr Pow10Table() : v{}
    {
        v[0] = 1;
        for (int i = 1; i <= kMaxDigits; ++i)
            v[i] = v[i - 1] * 10;
    }
};
constexpr Pow10Table kPow10;

// Every mantissa stays below 10^38 in magnitude: two of them add without
// leaving the 128 bits.
constexpr u128 kLimit = kPow10.v[kMaxDigits];

u128 magnitude(i128 m)
{
    return m < 0 ? u128(0) - u128(m) : u128(m);
}

// m * 10^k if it stays below the limit.
std::optional<i128> scaleUp(i128 m, int k)
{
    if (k < 0 || k > kMaxDigits)
        return std::nullopt;
    if (k == 0 || m == 0)
        return m;
    if (magnitude(m) >= kLimit / kPow10.v[k])
        return std::nullopt;
    return m * i128(kPow10.v[k]);
}

// Decimal digits of x, most significant first, into buf; returns the count.
int digitsOf(u128 x, char* buf)
{
    char tmp[48];
    int n = 0;
    do {
        tmp[n++] = char('0' + int(x % 10));
        x /= 10;
    } while (x != 0);
    for (int i = 0; i < n; ++i)
        buf[i] = tmp[n - 1 - i];
    return n;
}

constexpr double kExact10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                               1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

} // namespace

Decimal decimalOf(double v)
{
    // Whole numbers below 2^53 are their own shortest text.
    if (v == std::trunc(v) && std::fabs(v) < 0x1p53)
        return Decimal{i128((long long)v), 0};
    // Amounts have few decimals: the first k for which v * 10^k comes out
    // whole, below 10^15, and divided back by 10^k gives v again names the
    // shortest text with k decimals (one of k decimals and 15 digits or
    // fewer is the only one that reads back as v; no shorter one does, or
    // a smaller k would have matched). This spares the general conversion
    // for nearly every stored amount.
    if (std::fabs(v) < 1e15 && std::fabs(v) >= 1e-8) {
        for (int k = 1; k <= 9; ++k) {
            const double y = v * kExact10[k];
            if (!(std::fabs(y) < 1e15))
                break;
            if (y == std::trunc(y)) {
                if (y / kExact10[k] == v)
                    return Decimal{i128((long long)y), -k};
                break;
            }
        }
    }
    // The shortest text that reads back as v, as "d.ddde±x".
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    Decimal d{};
    if (r.ec != std::errc())
        return d;
    const char* p = buf;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    i128 m = 0;
    int fractionDigits = 0;
    bool afterPoint = false;
    for (; p < r.ptr && *p != 'e'; ++p) {
        if (*p == '.') {
            afterPoint = true;
            continue;
        }
        m = m * 10 + (*p - '0');
        fractionDigits += afterPoint;
    }
    int exponent = 0;
    if (p < r.ptr && *p == 'e') {
        ++p;
        if (*p == '+')
            ++p;
        std::from_chars(p, r.ptr, exponent);
    }
    d.mantissa = negative ? -m : m;
    d.exponent = exponent - fractionDigits;
    return d;
}

double doubleOf(const Decimal& d)
{
    i128 m = d.mantissa;
    int e = d.exponent;
    if (m == 0)
        return 0.0;
    // Clinger's fast path: a mantissa and a power of ten that are both exact
    // doubles give the nearest double in one rounded operation.
    constexpr i128 kExactMantissa = i128(1) << 53;
    while (e < 0 && (m >= kExactMantissa || m <= -kExactMantissa) && m % 10 == 0) {
        m /= 10;
        ++e;
    }
    if (m < kExactMantissa && m > -kExactMantissa) {
        if (e >= 0 && e <= 22)
            return double((long long)m) * kExact10[e];
        if (e < 0 && e >= -22)
            return double((long long)m) / kExact10[-e];
    }
    char buf[96];
    int n = 0;
    if (m < 0)
        buf[n++] = '-';
    const int digits = digitsOf(magnitude(m), buf + n);
    n += digits;
    // Past the doubles' range: an infinity (the caller's numeric overflow)
    // or zero.
    if (e + digits > 310)
        return m < 0 ? -HUGE_VAL : HUGE_VAL;
    if (e + digits < -330)
        return m < 0 ? -0.0 : 0.0;
    buf[n++] = 'e';
    const auto r = std::to_chars(buf + n, buf + sizeof buf, e);
    double v = 0;
    if (std::from_chars(buf, r.ptr, v).ec == std::errc::result_out_of_range)
        v = e > 0 ? (m < 0 ? -HUGE_VAL : HUGE_VAL) : (m < 0 ? -0.0 : 0.0);
    return v;
}

Decimal decimalNeg(const Decimal& a)
{
    return Decimal{-a.mantissa, a.exponent};
}

std::optional<Decimal> decimalAdd(const Decimal& a, const Decimal& b)
{
    if (a.mantissa == 0)
        return b;
    if (b.mantissa == 0)
        return a;
    const Decimal& hi = a.exponent >= b.exponent ? a : b;
    const Decimal& lo = a.exponent >= b.exponent ? b : a;
    const auto scaled = scaleUp(hi.mantissa, hi.exponent - lo.exponent);
    if (!scaled || magnitude(lo.mantissa) >= kLimit)
        return std::nullopt;
    const i128 sum = *scaled + lo.mantissa;
    if (magnitude(sum) >= kLimit)
        return std::nullopt;
    return Decimal{sum, lo.exponent};
}

std::optional<Decimal> decimalMul(const Decimal& a, const Decimal& b)
{
    i128 m;
    if (__builtin_mul_overflow(a.mantissa, b.mantissa, &m) || magnitude(m) >= kLimit)
        return std::nullopt;
    return Decimal{m, a.exponent + b.exponent};
}

namespace {

// |a| / |b| widened so the quotient keeps 18 digits or more: the quotient,
// whether a remainder was left, and the exponent. nullopt when |a| is already
// past 37 digits (only a running sum gets there).
struct Quotient {
    u128 q;
    bool inexact;
    bool roundUp;
    int exponent;
};

// The number of decimal digits of x (x < 10^38).
int digitCount(u128 x)
{
    int n = 1;
    while (n < kMaxDigits && x >= kPow10.v[n])
        ++n;
    return n;
}

std::optional<Quotient> quotientOf(const Decimal& a, const Decimal& b)
{
    const u128 den = magnitude(b.mantissa);
    u128 num = magnitude(a.mantissa);
    // The numerator widened to 37 digits gives the quotient's first 18 or
    // more (the denominator has at most 19); the remainder, widened again,
    // the rest up to 37 digits, as many as Oracle keeps.
    constexpr int kTopDigits = kMaxDigits - 1;
    const int digits = digitCount(num);
    if (digits > kTopDigits || den >= kPow10.v[19])
        return std::nullopt;
    const int k = kTopDigits - digits;
    num *= kPow10.v[k];
    u128 q = num / den;
    u128 rest = num - q * den;
    int exponent = a.exponent - b.exponent - k;
    if (rest != 0) {
        const int more = kTopDigits - digitCount(q);
        if (more > 0) {
            const u128 widened = rest * kPow10.v[more];
            const u128 q2 = widened / den;
            rest = widened - q2 * den;
            q = q * kPow10.v[more] + q2;
            exponent -= more;
        }
    }
    return Quotient{q, rest != 0, rest >= den - rest, exponent};
}

// |b| as a power of ten, 10^j; -1 when it is not one.
int powerOfTen(const Decimal& b)
{
    const u128 m = magnitude(b.mantissa);
    for (int j = 0; j < 19; ++j)
        if (m == kPow10.v[j])
            return j;
    return -1;
}

} // namespace

double decimalDiv(const Decimal& a, const Decimal& b)
{
    if (a.mantissa == 0)
        return 0.0;
    if (powerOfTen(b) >= 0)
        return doubleOf(decimalQuotient(a, b));
    const bool negative = (a.mantissa < 0) != (b.mantissa < 0);
    const auto q = quotientOf(a, b);
    if (!q)
        return doubleOf(a) / doubleOf(b);
    u128 m = q->q;
    int e = q->exponent;
    if (q->inexact) {
        // A sticky last digit: the quotient lies strictly between m and m + 1,
        // which reads as the same nearest double as the exact value.
        m = m * 10 + 1;
        --e;
    }
    return doubleOf(Decimal{negative ? -i128(m) : i128(m), e});
}

Decimal decimalQuotient(const Decimal& a, const Decimal& b)
{
    if (a.mantissa == 0)
        return Decimal{};
    const bool negative = (a.mantissa < 0) != (b.mantissa < 0);
    // A division by 100 (percentages) only moves the point.
    if (const int j = powerOfTen(b); j >= 0)
        return Decimal{b.mantissa < 0 ? -a.mantissa : a.mantissa, a.exponent - b.exponent - j};
    const auto q = quotientOf(a, b);
    if (!q)
        return decimalOf(doubleOf(a) / doubleOf(b));
    u128 m = q->inexact ? q->q + (q->roundUp ? 1 : 0) : q->q;
    int e = q->exponent;
    if (!q->inexact) {
        // An exact quotient drops the widening zeros again, by 64-bit
        // steps once it fits.
        while (e < 0 && (m >> 64) != 0 && m % 10 == 0) {
            m /= 10;
            ++e;
        }
        std::uint64_t s = std::uint64_t(m);
        if ((m >> 64) == 0) {
            while (e < 0 && s != 0 && s % 10 == 0) {
                s /= 10;
                ++e;
            }
            m = s;
        }
    }
    return Decimal{negative ? -i128(m) : i128(m), e};
}

std::optional<std::int64_t> wholeOf(const Decimal& d)
{
    i128 m = d.mantissa;
    int e = d.exponent;
    while (e < 0) {
        if (m % 10 != 0)
            return std::nullopt;
        m /= 10;
        ++e;
    }
    if (e > 0) {
        const auto s = scaleUp(m, e);
        if (!s)
            return std::nullopt;
        m = *s;
    }
    if (m > i128(INT64_MAX) || m < i128(INT64_MIN))
        return std::nullopt;
    return std::int64_t(m);
}

void DecimalSum::add(const Decimal& d, double asDouble)
{
    if (!m_binary) {
        if (m_sum.mantissa == 0) {
            m_sum = d;
            return;
        }
        if (const auto s = decimalAdd(m_sum, d)) {
            m_sum = *s;
            return;
        }
        toBinary();
    }
    // Neumaier's compensated sum.
    const double t = m_hi + asDouble;
    if (std::fabs(m_hi) >= std::fabs(asDouble))
        m_lo += (m_hi - t) + asDouble;
    else
        m_lo += (asDouble - t) + m_hi;
    m_hi = t;
}

void DecimalSum::remove(const Decimal& d, double asDouble)
{
    add(decimalNeg(d), -asDouble);
}

double DecimalSum::value() const
{
    return m_binary ? m_hi + m_lo : doubleOf(m_sum);
}

void DecimalSum::toBinary()
{
    m_binary = true;
    m_hi = doubleOf(m_sum);
    m_lo = 0;
}

} // namespace vargo::ora

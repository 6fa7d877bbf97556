// The decimal arithmetic behind + - * / SUM and AVG on SQLite: reading a
// double as its shortest decimal text (the quick path for amounts must agree
// with the general conversion), giving back the nearest double, and the
// operations against answers that are known exactly.

#include "oradecimal_p.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

namespace {

using namespace vargo::ora;

// The decimal text of d as to_chars writes a double's shortest text in
// scientific form: "d.ddde±x", digits without trailing zeros.
std::string scientific(const Decimal& d)
{
    __int128 m = d.mantissa;
    int e = d.exponent;
    if (m == 0)
        return "0e+00";
    const bool negative = m < 0;
    unsigned __int128 u = negative ? (unsigned __int128)(-m) : (unsigned __int128)m;
    while (u % 10 == 0) {
        u /= 10;
        ++e;
    }
    std::string digits;
    while (u != 0) {
        digits += char('0' + int(u % 10));
        u /= 10;
    }
    std::reverse(digits.begin(), digits.end());
    e += int(digits.size()) - 1;
    std::string s(negative ? 1 : 0, '-');
    s += digits[0];
    if (digits.size() > 1) {
        s += '.';
        s.append(digits, 1, std::string::npos);
    }
    char buf[16];
    std::snprintf(buf, sizeof buf, "e%c%02d", e < 0 ? '-' : '+', std::abs(e));
    return s + buf;
}

std::string shortestText(double v)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    return std::string(buf, r.ptr);
}

bool sameDouble(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Amounts as the ERP stores them (0 to 9 decimals, cents to billions) and
// arbitrary doubles: the digits read are the shortest text's, and the
// nearest double of those digits is the value itself.
TEST(DecimalArithmetic, ReadsEveryDoubleAsItsShortestText)
{
    std::mt19937_64 rng(20251);
    int mismatches = 0;
    auto check = [&](double v) {
        const Decimal d = decimalOf(v);
        if ((scientific(d) != shortestText(v) || !sameDouble(doubleOf(d), v)) && ++mismatches <= 10)
            ADD_FAILURE() << shortestText(v) << " read as " << scientific(d);
    };
    std::uniform_int_distribution<long long> cents(-99999999999LL, 99999999999LL);
    std::uniform_int_distribution<int> places(0, 9);
    for (int i = 0; i < 200000; ++i) {
        const int p = places(rng);
        check(double(cents(rng)) / std::pow(10.0, p));
    }
    for (int i = 0; i < 200000; ++i) {
        double v;
        const std::uint64_t bits = rng();
        std::memcpy(&v, &bits, sizeof v);
        if (std::isfinite(v))
            check(v);
    }
    for (double v : {0.1, 0.30000000000000004, 1e-9, 1e-8, 123456789012345.6, 1e15, 9007199254740993.0, 5e-324,
                     1.7976931348623157e308, -2.675, 0.005})
        check(v);
}

// Sums, products and quotients whose binary result is off in the last
// place, and quotients of whole numbers, whose correctly rounded double IEEE
// division gives.
TEST(DecimalArithmetic, OperationsGiveTheNearestDoubleOfTheDecimalResult)
{
    struct Case {
        double a, b;
        char op;
        double expected;
    };
    const Case cases[] = {
        {0.1, 0.2, '+', 0.3},   {1.0, -0.9, '+', 0.1}, {0.1, 3, '*', 0.3},           {4.35, 100, '*', 435},
        {1.1, 1.1, '*', 1.21},  {3.3, 1.1, '/', 3},    {0.3, 0.1, '/', 3},           {2.675, 100, '/', 0.02675},
        {1, 3, '/', 1.0 / 3.0}, {-7, 0.07, '/', -100}, {1e300, 1e10, '*', HUGE_VAL}, // past the doubles: infinity, the caller's overflow
    };
    for (const Case& c : cases) {
        const Decimal a = decimalOf(c.a), b = decimalOf(c.b);
        double got = 0;
        if (c.op == '+') {
            got = doubleOf(*decimalAdd(a, b));
        } else if (c.op == '*') {
            got = doubleOf(*decimalMul(a, b));
        } else {
            got = doubleOf(decimalQuotient(a, b));
        }
        EXPECT_TRUE(sameDouble(got, c.expected) || (std::isinf(got) && std::isinf(c.expected)))
            << c.a << ' ' << c.op << ' ' << c.b << " = " << shortestText(got);
        if (c.op == '/') {
            EXPECT_TRUE(sameDouble(decimalDiv(a, b), c.expected)) << c.a << " / " << c.b;
        }
    }
    std::mt19937_64 rng(7);
    std::uniform_int_distribution<long long> whole(-(1LL << 52), 1LL << 52);
    for (int i = 0; i < 100000; ++i) {
        const long long x = whole(rng), y = whole(rng) | 1;
        const double q = double(x) / double(y);
        ASSERT_TRUE(sameDouble(decimalDiv(decimalOf(double(x)), decimalOf(double(y))), q)) << x << " / " << y;
    }
}

// A running sum is exact, also when values leave it again (a moving window),
// and falls back to a binary sum when magnitudes part by more than 38 digits.
TEST(DecimalArithmetic, RunningSumsAreExactAndUndoable)
{
    DecimalSum s;
    for (int i = 0; i < 1000; ++i)
        s.add(decimalOf(0.1), 0.1);
    EXPECT_TRUE(sameDouble(s.value(), 100.0));
    s.add(decimalOf(0.005), 0.005);
    EXPECT_TRUE(sameDouble(s.value(), 100.005));
    for (int i = 0; i < 999; ++i)
        s.remove(decimalOf(0.1), 0.1);
    EXPECT_TRUE(sameDouble(s.value(), 0.105));
    EXPECT_TRUE(s.exact());
    s.add(decimalOf(1e300), 1e300);
    s.add(decimalOf(1e-300), 1e-300);
    EXPECT_FALSE(s.exact());
    EXPECT_TRUE(sameDouble(s.value(), 1e300));
}

} // namespace

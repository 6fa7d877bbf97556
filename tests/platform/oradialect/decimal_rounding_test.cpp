// ROUND and TRUNC on decimal digits: the quick cut taken from the binary value
// must give exactly what cutting the decimal text gives, for the amounts a
// report rounds (cents, rates, sums and products of them) and for values
// picked near the half and near whole numbers, where the quick cut must step
// aside.

#include "oranumber_p.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

using vargo::ora::adjustByDigits;
using vargo::ora::roundDecimal;
using vargo::ora::truncDecimal;

bool sameDouble(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Every value against both cuts at every place count the quick cut covers,
// and a few it leaves to the digits.
void expectSameCuts(const std::vector<double>& values)
{
    int mismatches = 0;
    for (double v : values) {
        for (int places = -3; places <= 17; ++places) {
            const double r = roundDecimal(v, places);
            const double rd = adjustByDigits(v, places, true);
            const double t = truncDecimal(v, places);
            const double td = adjustByDigits(v, places, false);
            if ((!sameDouble(r, rd) || !sameDouble(t, td)) && ++mismatches <= 10)
                ADD_FAILURE() << std::hexfloat << "value " << v << " (" << std::defaultfloat << v << ") places " << places
                              << ": round " << r << " vs digits " << rd << ", trunc " << t << " vs digits " << td;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(DecimalRounding, KnownHalvesAndNoise)
{
    expectSameCuts({2.675,
                    -2.675,
                    0.285,
                    1.0005,
                    1.005,
                    8.325,
                    0.1 + 0.2,
                    7 * 0.1,
                    4.35 * 100 / 1000,
                    0.5,
                    -0.5,
                    1.5,
                    2.5,
                    0.049999999999999996,
                    0.15,
                    0.25,
                    0.35,
                    1234.565,
                    99.995,
                    -99.995,
                    0.995,
                    1e-20,
                    -1e-20,
                    123456789.125,
                    4503599627370495.5,
                    9007199254740991.0,
                    1e15 + 0.5,
                    0.000123456789});
}

TEST(DecimalRounding, AmountsAsReportsComputeThem)
{
    std::mt19937_64 rng(20261215);
    std::uniform_int_distribution<long long> cents(-10'000'000, 10'000'000);
    std::uniform_int_distribution<int> rate(0, 10'000); // 0.00 % to 100.00 %
    std::uniform_int_distribution<int> qty(1, 5'000);
    std::vector<double> values;
    for (int i = 0; i < 10'000; ++i) {
        const double amount = double(cents(rng)) / 100;
        const double pct = double(rate(rng)) / 100;
        values.push_back(amount);
        values.push_back(amount * pct / 100); // a commission
        values.push_back(amount * double(qty(rng)) / 1000); // kilos times a price
        values.push_back(amount / double(qty(rng))); // a share
        values.push_back(double(cents(rng)) / 1000 + double(cents(rng)) / 100'000); // sums of parts
    }
    expectSameCuts(values);
}

TEST(DecimalRounding, ValuesAtTheEdgeOfEveryPlace)
{
    // Exact decimal halves and whole numbers at each place, and the doubles
    // right beside them: where the binary value and its text disagree.
    std::vector<double> values;
    std::mt19937_64 rng(7);
    std::uniform_int_distribution<long long> digits(0, 99'999'999);
    for (int places = 0; places <= 15; ++places) {
        const double scale = std::pow(10.0, places);
        for (int i = 0; i < 500; ++i) {
            const double half = (double(digits(rng) % (1LL << std::max(1, 52 - 4 * places))) + 0.5) / scale;
            const double whole = double(digits(rng)) / scale;
            for (double x : {half, whole}) {
                values.push_back(x);
                values.push_back(std::nextafter(x, 0.0));
                values.push_back(std::nextafter(x, 1e300));
                values.push_back(-x);
            }
        }
    }
    expectSameCuts(values);
}

} // namespace

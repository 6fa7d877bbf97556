#include "numedit_format_p.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vargo::forms::detail {
namespace {

constexpr int kSignificant = 18;

struct Digits {
    bool negative = false;
    QString integer; // at least "0"
    QString fraction; // exactly `decimals` digits
};

Digits roundToDecimals(long double value, int decimals)
{
    Digits d;
    if (!std::isfinite(value) || value == 0) {
        d.integer = QStringLiteral("0");
        d.fraction = QString(decimals, u'0');
        return d;
    }
    // "d.ddddddddddddddddde±x": 18 significant digits and the exponent.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*Le", kSignificant - 1, std::fabs(value));
    QString mantissa;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            mantissa += QChar(*p);
    const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;

    // Place the decimal point: `point` digits of the mantissa are integral.
    const int point = exponent + 1;
    QString all; // integer and fraction digits together
    int integerDigits;
    if (point <= 0) {
        all = QString(1 - point, u'0') + mantissa; // "0" + leading zeros
        integerDigits = 1;
    } else if (point >= mantissa.size()) {
        all = mantissa + QString(point - mantissa.size(), u'0');
        integerDigits = point;
    } else {
        all = mantissa;
        integerDigits = point;
    }

    // Round half away from zero at `decimals` places.
    const int keep = integerDigits + decimals;
    if (all.size() > keep) {
        const bool up = all.at(keep) >= u'5';
        all.truncate(keep);
        if (up) {
            int i = keep - 1;
            for (; i >= 0; --i) {
                if (all.at(i) == u'9') {
                    all[i] = u'0';
                } else {
                    all[i] = QChar(all.at(i).unicode() + 1);
                    break;
                }
            }
            if (i < 0) {
                all.prepend(u'1');
                ++integerDigits;
            }
        }
    } else {
        all += QString(keep - all.size(), u'0');
    }

    d.integer = all.left(integerDigits);
    d.fraction = all.mid(integerDigits);
    while (d.integer.size() > 1 && d.integer.at(0) == u'0')
        d.integer.remove(0, 1);
    bool allZero = true;
    for (QChar c : all)
        if (c != u'0')
            allZero = false;
    d.negative = value < 0 && !allZero;
    return d;
}

QString assemble(const Digits& d, QChar decimalSeparator, const QString& integer)
{
    QString out = d.negative ? QStringLiteral("-") : QString();
    out += integer;
    if (!d.fraction.isEmpty())
        out += decimalSeparator + d.fraction;
    return out;
}

} // namespace

QString formatFixed(long double value, int decimals, QChar decimalSeparator)
{
    const Digits d = roundToDecimals(value, decimals);
    return assemble(d, decimalSeparator, d.integer);
}

QString formatNumber(long double value, int decimals, QChar decimalSeparator, QChar thousandSeparator)
{
    const Digits d = roundToDecimals(value, decimals);
    QString grouped;
    const int n = int(d.integer.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            grouped += thousandSeparator;
        grouped += d.integer.at(i);
    }
    return assemble(d, decimalSeparator, grouped);
}

} // namespace vargo::forms::detail

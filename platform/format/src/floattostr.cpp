#include "vargo/format/numbers.h"

#include "decimal_p.h"
#include "general_p.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace vargo {

namespace detail {

namespace {
// Doubles at or above this magnitude round up past the largest double at 15 digits.
constexpr double kLargestRoundable = 1.797693134862315e308;
} // namespace

QString generalFloatText(double value, int precision, const FormatSettings& settings)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    Decimal d = toDecimal(value);
    // Near the top of the double range the 15-digit rounding can step past the
    // largest double (1.7976931348623157E308 would print as 1,79769313486232E308,
    // a text that no longer reads back). There the shortest round-trip digits stay.
    if (std::fabs(value) < kLargestRoundable)
        roundToSignificant(d, precision);
    if (d.isZero())
        return QStringLiteral("0");

    QString out;
    out.reserve(precision + 8);
    if (d.negative)
        out += u'-';
    const int len = static_cast<int>(d.digits.size());
    const int e = d.exponent; // |value| = 0.digits × 10^e
    // Fixed notation for 1E-5 <= |value| < 10^precision.
    if (e <= precision && e >= -4) {
        if (e <= 0) {
            out += u'0';
            out += settings.decimalSeparator;
            out += QString(-e, u'0');
            out += QLatin1String(d.digits.data(), len);
        } else {
            out += QLatin1String(d.digits.data(), std::min(e, len));
            if (e > len)
                out += QString(e - len, u'0');
            if (len > e) {
                out += settings.decimalSeparator;
                out += QLatin1String(d.digits.data() + e, len - e);
            }
        }
        return out;
    }
    out += QLatin1Char(d.digits[0]);
    if (len > 1) {
        out += settings.decimalSeparator;
        out += QLatin1String(d.digits.data() + 1, len - 1);
    }
    out += u'E';
    out += QString::number(e - 1);
    return out;
}

} // namespace detail

QString FloatToStr(double value, const FormatSettings& settings)
{
    return detail::generalFloatText(value, 15, settings);
}

namespace {

bool isBlank(QChar c)
{
    return c.unicode() <= 0x20;
}

// Parses the number syntax described at StrToFloat into `value`.
bool parseFloat(const QString& text, double& value, const FormatSettings& settings)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;

    // An ASCII copy in the syntax std::from_chars reads, whatever the separator.
    std::string ascii;
    ascii.reserve(static_cast<size_t>(end - begin) + 1);
    qsizetype i = begin;
    if (i < end && (text[i] == u'+' || text[i] == u'-')) {
        if (text[i] == u'-')
            ascii.push_back('-');
        ++i;
    }
    int mantissaDigits = 0;
    int integerDigits = 0; // significant digits before the separator
    bool separatorSeen = false;
    for (; i < end; ++i) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9') {
            ++mantissaDigits;
            if (!separatorSeen && (integerDigits > 0 || c != u'0'))
                ++integerDigits;
            ascii.push_back(static_cast<char>(c.unicode()));
        } else if (c == settings.decimalSeparator && !separatorSeen) {
            separatorSeen = true;
            ascii.push_back('.');
        } else {
            break;
        }
    }
    if (mantissaDigits == 0)
        return false;
    long long exponent = 0;
    if (i < end && (text[i] == u'e' || text[i] == u'E')) {
        ascii.push_back('e');
        ++i;
        bool negativeExponent = false;
        if (i < end && (text[i] == u'+' || text[i] == u'-')) {
            negativeExponent = text[i] == u'-';
            ascii.push_back(static_cast<char>(text[i].unicode()));
            ++i;
        }
        int exponentDigits = 0;
        for (; i < end && text[i] >= u'0' && text[i] <= u'9'; ++i) {
            ++exponentDigits;
            ascii.push_back(static_cast<char>(text[i].unicode()));
            if (exponent < 100000)
                exponent = exponent * 10 + (text[i].unicode() - u'0');
        }
        if (exponentDigits == 0)
            return false;
        if (negativeExponent)
            exponent = -exponent;
    }
    if (i != end)
        return false;

    double parsed = 0;
    const auto res = std::from_chars(ascii.data(), ascii.data() + ascii.size(), parsed);
    if (res.ptr != ascii.data() + ascii.size())
        return false;
    if (res.ec == std::errc::result_out_of_range) {
        // Too small for a double: zero. Too large: not a value we can hold.
        if (integerDigits + exponent <= 0) {
            value = ascii.front() == '-' ? -0.0 : 0.0;
            return true;
        }
        return false;
    }
    if (res.ec != std::errc() || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

} // namespace

double StrToFloat(const QString& text, const FormatSettings& settings)
{
    double value = 0;
    if (!parseFloat(text, value, settings))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return value;
}

bool TryStrToFloat(const QString& text, double& value, const FormatSettings& settings)
{
    return parseFloat(text, value, settings);
}

} // namespace vargo

#include "oranumber_p.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace vargo::ora {

namespace {

size_t significantDigits(const std::string& s)
{
    size_t n = 0;
    bool started = false;
    size_t trailingZeros = 0;
    const bool hasPoint = s.find('.') != std::string::npos;
    for (char c : s) {
        if (c < '0' || c > '9')
            continue;
        if (c != '0')
            started = true;
        if (!started)
            continue;
        ++n;
        trailingZeros = c == '0' ? trailingZeros + 1 : 0;
    }
    return hasPoint ? n : n - trailingZeros;
}

} // namespace

std::string shortestDecimal(double v)
{
    char buf[512];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (r.ec != std::errc())
        return "0";
    std::string s(buf, r.ptr);
    // A double carries 15 reliable decimal digits. Literals and stored values
    // come back exactly ("2.675"); results of binary arithmetic such as
    // 0.1 + 0.2 or 7 * 0.1 show noise in the 16th and 17th digits, which
    // Oracle's decimal NUMBER never has: those are read at 15 digits.
    // to_chars with a precision prints what printf's "%.15g" prints (C
    // locale) and from_chars reads as strtod does, both without printf's
    // multi-precision path: this runs several times per row of a report.
    if (significantDigits(s) > 15) {
        char g[64];
        double back = v;
        auto gr = std::to_chars(g, g + sizeof g, v, std::chars_format::general, 15);
        if (gr.ec == std::errc())
            std::from_chars(g, gr.ptr, back);
        r = std::to_chars(buf, buf + sizeof buf, back, std::chars_format::fixed);
        if (r.ec == std::errc())
            s.assign(buf, r.ptr);
    }
    return s;
}

namespace {

// Decimal digits of |v| split at the point, and the sign.
struct Digits {
    bool negative = false;
    std::string intPart; // no leading zeros except a lone "0"
    std::string fracPart;
};

Digits digitsOf(double v)
{
    Digits d;
    std::string s = shortestDecimal(v);
    size_t i = 0;
    if (!s.empty() && s[0] == '-') {
        d.negative = true;
        i = 1;
    }
    const size_t dot = s.find('.', i);
    if (dot == std::string::npos) {
        d.intPart = s.substr(i);
    } else {
        d.intPart = s.substr(i, dot - i);
        d.fracPart = s.substr(dot + 1);
    }
    if (d.intPart.empty())
        d.intPart.assign(1, '0');
    return d;
}

// The decimal result k / 10^places straight from the binary value, when the
// value's decimal text cannot lie on the other side of the cut: |v| * 10^places
// is within 5.3e-15 of its own size of the decimal text's (the text is v at 15
// significant digits or closer, and the product is rounded once), so a
// fraction farther than 1e-14 of that size from the half (ROUND) or from a
// whole number (TRUNC) decides as the digits would. k and 10^places are exact
// doubles and the division rounds once, so the result is the double nearest
// the decimal result, as reading its text gives. Cents are almost never on
// the half; this spares the text conversion for nearly every row.
std::optional<double> adjustDirect(double v, int places, bool roundHalfUp)
{
    static constexpr double kScale[]
        = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (places < 0 || places > 15)
        return std::nullopt;
    const double scale = kScale[places];
    const double y = std::fabs(v) * scale;
    if (!(y < 0x1p52))
        return std::nullopt;
    const double whole = std::floor(y);
    const double frac = y - whole;
    const double margin = y * 1e-14;
    double k = whole;
    if (roundHalfUp) {
        if (std::fabs(frac - 0.5) <= margin)
            return std::nullopt;
        if (frac > 0.5)
            k += 1;
    } else if (frac <= margin || 1.0 - frac <= margin) {
        return std::nullopt;
    }
    const double r = k / scale;
    return v < 0 ? -r : r;
}

double adjust(double v, int places, bool roundHalfUp)
{
    if (!std::isfinite(v) || v == 0)
        return v;
    // A whole number below 1e15 reads as its own digits and has no fraction
    // to cut: the general path below would give it back unchanged.
    if (places >= 0 && std::fabs(v) < 1e15 && v == std::floor(v))
        return v;
    if (const auto r = adjustDirect(v, places, roundHalfUp))
        return *r;
    return adjustByDigits(v, places, roundHalfUp);
}

} // namespace

double adjustByDigits(double v, int places, bool roundHalfUp)
{
    if (!std::isfinite(v) || v == 0)
        return v;
    Digits d = digitsOf(v);
    // All digits in one string; `point` is the number of integer digits.
    std::string all = d.intPart + d.fracPart;
    long point = long(d.intPart.size());
    long keep = point + places; // digits kept from the left
    if (keep >= long(all.size())) {
        // Nothing to cut: the value as its decimal text reads it.
        const std::string text = shortestDecimal(v);
        double r = v;
        std::from_chars(text.data(), text.data() + text.size(), r);
        return r;
    }
    if (keep < 0) {
        return 0.0 * (d.negative ? -1 : 1);
    }
    const bool up = roundHalfUp && all[size_t(keep)] >= '5';
    std::string kept = all.substr(0, size_t(keep));
    if (up) {
        long k = long(kept.size()) - 1;
        while (k >= 0) {
            if (kept[size_t(k)] == '9') {
                kept[size_t(k)] = '0';
                --k;
            } else {
                ++kept[size_t(k)];
                break;
            }
        }
        if (k < 0) {
            kept.insert(kept.begin(), '1');
            ++point;
            ++keep;
        }
    }
    // Rebuild: integer digits then fraction, padding with zeros when places < 0.
    std::string text = d.negative ? "-" : "";
    if (keep <= point) {
        text += kept.empty() ? "0" : kept;
        text.append(size_t(point - keep), '0');
    } else {
        text += kept.substr(0, size_t(point));
        if (point == 0)
            text += '0';
        text += '.';
        text += kept.substr(size_t(point));
    }
    double r = 0;
    std::from_chars(text.data(), text.data() + text.size(), r);
    return r;
}

double roundDecimal(double v, int places)
{
    return adjust(v, places, true);
}

double truncDecimal(double v, int places)
{
    return adjust(v, places, false);
}

std::string numberText(double v)
{
    if (v == 0)
        return "0";
    std::string s = shortestDecimal(v);
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0')
            s.pop_back();
        if (!s.empty() && s.back() == '.')
            s.pop_back();
    }
    // Oracle writes no zero before the point: .5 and -.5
    if (s.rfind("0.", 0) == 0)
        s.erase(0, 1);
    else if (s.rfind("-0.", 0) == 0)
        s.erase(1, 1);
    return s;
}

std::optional<std::string> formatNumber(double v, std::string_view mask)
{
    bool fm = false;
    if (mask.size() >= 2 && (mask[0] == 'F' || mask[0] == 'f') && (mask[1] == 'M' || mask[1] == 'm')) {
        fm = true;
        mask.remove_prefix(2);
    }
    bool dollar = false;
    if (!mask.empty() && mask[0] == '$') {
        dollar = true;
        mask.remove_prefix(1);
    }
    // Integer section and fraction section of the mask.
    std::string intMask, fracMask;
    bool inFrac = false;
    char decimalChar = '.';
    for (char c : mask) {
        const char u = (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
        if (u == '9' || u == '0') {
            (inFrac ? fracMask : intMask) += u;
        } else if (u == '.' || u == 'D') {
            if (inFrac)
                return std::nullopt;
            inFrac = true;
            decimalChar = u == 'D' ? ',' : '.';
        } else if ((u == ',' || u == 'G') && !inFrac) {
            intMask += u == 'G' ? 'G' : ',';
        } else {
            return std::nullopt;
        }
    }
    if (intMask.empty() && fracMask.empty())
        return std::nullopt;
    const double r = roundDecimal(v, int(fracMask.size()));
    Digits d = digitsOf(r);
    const bool negative = r < 0 || (r == 0 && false);
    std::string intDigits = d.intPart == "0" ? "" : d.intPart;
    std::string fracDigits = d.fracPart;
    fracDigits.resize(fracMask.size(), '0');

    size_t slots = 0;
    for (char c : intMask)
        if (c == '9' || c == '0')
            ++slots;
    const size_t width = intMask.size() + (inFrac ? 1 + fracMask.size() : 0) + (dollar ? 1 : 0) + 1;
    if (intDigits.size() > slots)
        return std::string(width, '#');
    // Leading zeros are printed from the leftmost '0' of the mask on.
    size_t firstZero = intMask.find('0');
    std::string intOut;
    size_t taken = 0;
    bool anyPrinted = false;
    for (size_t k = intMask.size(); k-- > 0;) {
        const char c = intMask[k];
        if (c == '9' || c == '0') {
            if (taken < intDigits.size()) {
                intOut.insert(intOut.begin(), intDigits[intDigits.size() - 1 - taken]);
                ++taken;
                anyPrinted = true;
            } else if (firstZero != std::string::npos && k >= firstZero) {
                intOut.insert(intOut.begin(), '0');
                anyPrinted = true;
            } else {
                intOut.insert(intOut.begin(), '\x01'); // blank slot
            }
        } else {
            // A group separator shows only between printed digits.
            const bool digitLeft = taken < intDigits.size() || (firstZero != std::string::npos && k > firstZero);
            intOut.insert(intOut.begin(), digitLeft ? (c == 'G' ? '.' : ',') : '\x01');
        }
    }
    if (!anyPrinted && fracMask.empty()) {
        // Zero still shows one digit.
        if (!intOut.empty())
            intOut.back() = '0';
        else
            intOut.assign(1, '0');
    }
    std::string body;
    for (char c : intOut)
        if (c != '\x01')
            body += c;
    if (inFrac) {
        std::string frac = fracDigits;
        if (fm) {
            // FM drops the trailing zeros that fall on 9 positions.
            size_t keep = frac.size();
            while (keep > 0 && frac[keep - 1] == '0' && fracMask[keep - 1] == '9')
                --keep;
            frac.resize(keep);
        }
        body += decimalChar;
        body += frac;
    }
    if (dollar)
        body.insert(body.begin(), '$');
    if (fm)
        return (negative ? "-" : "") + body;
    body.insert(body.begin(), negative ? '-' : ' ');
    if (body.size() < width)
        body.insert(body.begin(), width - body.size(), ' ');
    return body;
}

std::optional<double> parseNumber(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    if (text.empty())
        return std::nullopt;
    std::string s(text);
    if (s.find('.') == std::string::npos) {
        const auto comma = s.find(',');
        if (comma != std::string::npos && s.find(',', comma + 1) == std::string::npos)
            s[comma] = '.';
    }
    if (s[0] == '+')
        s.erase(0, 1);
    if (s.empty())
        return std::nullopt;
    // from_chars does not take ".5"; put the zero back.
    if (s[0] == '.')
        s.insert(s.begin(), '0');
    else if (s.size() > 1 && s[0] == '-' && s[1] == '.')
        s.insert(s.begin() + 1, '0');
    // Digits, one point and an exponent only: from_chars would also take
    // "inf", "nan" and "infinity", which are no Oracle numbers.
    const size_t first = s[0] == '-' ? 1 : 0;
    if (first >= s.size() || s[first] < '0' || s[first] > '9')
        return std::nullopt;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '-' || c == '+'))
            return std::nullopt;
    double v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ptr != s.data() + s.size())
        return std::nullopt;
    if (r.ec == std::errc::result_out_of_range) {
        // Too small reads as zero; too large is an infinity the caller
        // reports as Oracle's numeric overflow.
        const size_t e = s.find_first_of("eE");
        const bool tiny = e != std::string::npos && e + 1 < s.size() && s[e + 1] == '-';
        const bool negative = s[0] == '-';
        if (tiny)
            return negative ? -0.0 : 0.0;
        return negative ? -HUGE_VAL : HUGE_VAL;
    }
    if (r.ec != std::errc())
        return std::nullopt;
    return v;
}

} // namespace vargo::ora

#pragma once
// Text of numbers and dates for the streaming exports without a QString per
// cell. Each routine writes exactly what the library's FloatToStr /
// DateTimeToStr write, and hands the cases it does not cover to them.

#include <cstddef>
#include <string>

namespace vargo::forms::exporta::detail {

/// The length of the well-formed UTF-8 sequence of two to four bytes at
/// p[i] (shortest form, no surrogates, at most U+10FFFF), n bytes in all;
/// 0 when there is none.
inline size_t utf8SequenceLength(const unsigned char* p, size_t i, size_t n)
{
    const unsigned char c = p[i];
    size_t len = 0;
    unsigned char lo = 0x80, hi = 0xBF; // the second byte's range
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        if (c == 0xE0)
            lo = 0xA0;
        else if (c == 0xED)
            hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        if (c == 0xF0)
            lo = 0x90;
        else if (c == 0xF4)
            hi = 0x8F;
    } else {
        return 0;
    }
    if (i + len > n || p[i + 1] < lo || p[i + 1] > hi)
        return 0;
    for (size_t k = 2; k < len; ++k)
        if ((p[i + k] & 0xC0) != 0x80)
            return 0;
    return len;
}

/// FloatToStr(value) appended as UTF-8.
void appendFloat(double value, std::string& out);
/// DateTimeToStr(value) appended as UTF-8.
void appendDateTime(double value, std::string& out);

} // namespace vargo::forms::exporta::detail

// Input: a double, a byte choosing Brazilian, US or ungrouped separators, then text.
// Fuzzes FormatFloat (arbitrary pattern and value), FormatDateTime (arbitrary
// mask), StrToFloat/TryStrToFloat (arbitrary text) and checks a few invariants:
//  - nothing crashes, and only EConvertError escapes from StrToFloat;
//  - FloatToStr's text reads back with StrToFloat and prints the same again;
//  - "0.000" prints a number that reads back within half a thousandth;
//  - the output of FormatFloat is bounded by the pattern and the value's digits.
#include "vargo/format/datetime.h"
#include "vargo/format/numbers.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

[[noreturn]] void fail(const char* what, const QString& a, const QString& b)
{
    std::fprintf(stderr, "invariant broken: %s\n  [%s]\n  [%s]\n", what, qPrintable(a), qPrintable(b));
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Input: 8 bytes of double, 1 byte choosing the separators, then the text.
    if (size < sizeof(double) + 1)
        return 0;
    double value = 0;
    std::memcpy(&value, data, sizeof value);
    const uint8_t choice = data[sizeof value];
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + sizeof value + 1),
                                           static_cast<qsizetype>(size - sizeof value - 1));
    vargo::FormatSettings br = vargo::FormatSettings::brazilian();
    switch (choice % 3) {
    case 1: // US separators
        br.decimalSeparator = u'.';
        br.thousandSeparator = u',';
        break;
    case 2: // no grouping character
        br.thousandSeparator = QChar();
        break;
    default:
        break;
    }

    // Arbitrary pattern and value.
    const QString formatted = vargo::FormatFloat(text, value, br);
    // Text of the pattern, the integer digits (at most 18 plus grouping), or the
    // general text; 400 covers the longest decimal expansion of a double.
    if (formatted.size() > text.size() + 400)
        fail("FormatFloat output too long", text, formatted);

    // Arbitrary text read as a number.
    double parsed = 0;
    const bool ok = vargo::TryStrToFloat(text, parsed, br);
    try {
        const double thrown = vargo::StrToFloat(text, br);
        if (!ok || !(thrown == parsed || (std::isnan(thrown) && std::isnan(parsed))))
            fail("StrToFloat and TryStrToFloat disagree", text, QString::number(thrown));
    } catch (const vargo::EConvertError&) {
        if (ok)
            fail("StrToFloat raised where TryStrToFloat succeeded", text, QString());
    }

    if (std::isfinite(value)) {
        // The general text reads back, and prints the same the second time.
        const QString general = vargo::FloatToStr(value, br);
        double back = 0;
        if (!vargo::TryStrToFloat(general, back, br))
            fail("FloatToStr text does not read back", general, QString());
        const QString again = vargo::FloatToStr(back, br);
        if (again != general)
            fail("FloatToStr not stable", general, again);

        if (std::fabs(value) < 1e15) {
            const QString fixed = vargo::FormatFloat(QStringLiteral("0.000"), value, br);
            double fixedBack = 0;
            if (!vargo::TryStrToFloat(fixed, fixedBack, br))
                fail("\"0.000\" text does not read back", fixed, QString());
            if (std::fabs(fixedBack - value) > 0.0005 + std::fabs(value) * 1e-15)
                fail("\"0.000\" text off by more than a half thousandth", fixed, QString::number(value, 'g', 17));
        }

        // The same text as a date-time mask on a date within the calendar.
        const double day = std::fmod(std::fabs(value), 2958465.0);
        const QString dated = vargo::FormatDateTime(text, day, br);
        if (dated.size() > text.size() * 40 + 400)
            fail("FormatDateTime output too long", text, dated);
    }
    return 0;
}

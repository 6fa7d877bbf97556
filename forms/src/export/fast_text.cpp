#include "fast_text_p.h"

#include "vargo/format/datetime.h"
#include "vargo/format/formatsettings.h"
#include "vargo/format/numbers.h"

#include <charconv>
#include <cmath>

namespace vargo::forms::exporta::detail {

void appendFloat(double value, std::string& out)
{
    // When the shortest text that reads back as `value` has at most 15
    // significant digits, FloatToStr (15 digits, rounded, trailing zeros
    // dropped) prints exactly those digits, so that text is the answer.
    // Values that need rounding, and those printed with an exponent (below
    // 1e-4, from 1e15 on), go the slow way.
    const double a = std::fabs(value);
    const QChar sep = vargo::libraryFormatSettings().decimalSeparator;
    if (a >= 1e-4 && a < 1e15 && sep.unicode() < 0x80) {
        char buf[64];
        const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
        if (r.ec == std::errc()) {
            int significant = 0;
            int pendingZeros = 0; // zeros of the integer part not yet known to count
            bool started = false;
            bool fraction = false;
            for (const char* p = buf; p != r.ptr; ++p) {
                if (*p == '.') {
                    fraction = true;
                    significant += pendingZeros;
                    pendingZeros = 0;
                } else if (*p >= '0' && *p <= '9') {
                    if (*p != '0' || started) {
                        if (*p == '0' && !fraction) {
                            ++pendingZeros;
                        } else {
                            significant += pendingZeros + 1;
                            pendingZeros = 0;
                        }
                        started = true;
                    }
                }
            }
            if (significant <= 15) {
                for (char* p = buf; p != r.ptr; ++p)
                    if (*p == '.')
                        *p = static_cast<char>(sep.unicode());
                out.append(buf, r.ptr);
                return;
            }
        }
    }
    out += vargo::FloatToStr(value).toStdString();
}

void appendDateTime(double value, std::string& out)
{
    // Whole days in the default short date format "dd/mm/yyyy"; a time of
    // day, other formats and days before 1900 take DateTimeToStr.
    const auto& fs = vargo::libraryFormatSettings();
    if (std::isfinite(value) && value == std::floor(value) && value >= 2 && value < 2958466
        && fs.shortDateFormat == QLatin1String("dd/mm/yyyy") && fs.dateSeparator.unicode() < 0x80) {
        // Days since 30/12/1899 → civil date (H. Hinnant's days_from_civil inverse).
        long z = static_cast<long>(value) - 25569 + 719468; // 1970-03-01 based era arithmetic
        const long era = (z >= 0 ? z : z - 146096) / 146097;
        const unsigned doe = static_cast<unsigned>(z - era * 146097);
        const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
        const long y0 = static_cast<long>(yoe) + era * 400;
        const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
        const unsigned mp = (5 * doy + 2) / 153;
        const unsigned d = doy - (153 * mp + 2) / 5 + 1;
        const unsigned m = mp < 10 ? mp + 3 : mp - 9;
        const long y = y0 + (m <= 2 ? 1 : 0);
        const char s = static_cast<char>(fs.dateSeparator.unicode());
        char buf[16] = {static_cast<char>('0' + d / 10),
                        static_cast<char>('0' + d % 10),
                        s,
                        static_cast<char>('0' + m / 10),
                        static_cast<char>('0' + m % 10),
                        s,
                        static_cast<char>('0' + y / 1000 % 10),
                        static_cast<char>('0' + y / 100 % 10),
                        static_cast<char>('0' + y / 10 % 10),
                        static_cast<char>('0' + y % 10)};
        out.append(buf, 10);
        return;
    }
    out += vargo::DateTimeToStr(value).toStdString();
}

} // namespace vargo::forms::exporta::detail

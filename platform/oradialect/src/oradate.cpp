#include "oradate_p.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace vargo::ora {

namespace {

// Days from 1970-01-01 for a proleptic Gregorian date (Howard Hinnant's algorithm).
long daysFromCivil(long y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + long(doe) - 719468;
}

void civilFromDays(long z, int& y, int& m, int& d)
{
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long yy = long(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yy + (m <= 2));
}

const long kEpochOffset = 25569; // 1970-01-01 in days since 1899-12-30
const double kFirstDay = -693593; // 0001-01-01 in days since 1899-12-30
const double kEndDay = 2958466; // 10000-01-01: the first day past the range

// Month and day names follow the sessions' Brazilian Portuguese language setting.
const char* const kMonths[] = {"JANEIRO", "FEVEREIRO", "MARÇO",    "ABRIL",   "MAIO",     "JUNHO",
                               "JULHO",   "AGOSTO",    "SETEMBRO", "OUTUBRO", "NOVEMBRO", "DEZEMBRO"};
const char* const kMonthsShort[] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN", "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};
const char* const kDays[]
    = {"DOMINGO", "SEGUNDA-FEIRA", "TERÇA-FEIRA", "QUARTA-FEIRA", "QUINTA-FEIRA", "SEXTA-FEIRA", "SÁBADO"};
const char* const kDaysShort[] = {"DOM", "SEG", "TER", "QUA", "QUI", "SEX", "SÁB"};

char up(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

bool startsWith(std::string_view s, size_t i, std::string_view w)
{
    if (i + w.size() > s.size())
        return false;
    for (size_t k = 0; k < w.size(); ++k)
        if (up(s[i + k]) != w[k])
            return false;
    return true;
}

// Elements in matching order (longer first).
const char* const kElements[] = {"YYYY", "RRRR", "HH24", "HH12", "MONTH", "MON", "YYY", "DAY", "DDD", "YY", "RR",
                                 "MM",   "DD",   "DY",   "HH",   "MI",    "SS",  "AM",  "PM",  "FM",  "D",  "J"};

std::string_view elementAt(std::string_view mask, size_t i)
{
    for (const char* e : kElements)
        if (startsWith(mask, i, e))
            return e;
    return {};
}

// Applies the letter case of the mask element to a name: "MON" JAN, "Mon" Jan, "mon" jan.
std::string cased(const std::string& name, std::string_view maskPart)
{
    const bool firstUpper = !maskPart.empty() && !(maskPart[0] >= 'a' && maskPart[0] <= 'z');
    const bool secondUpper = maskPart.size() < 2 || !(maskPart[1] >= 'a' && maskPart[1] <= 'z');
    if (firstUpper && secondUpper)
        return name;
    std::string r;
    bool first = true;
    for (size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c >= 'A' && c <= 'Z' && !(first && firstUpper))
            c = char(c - 'A' + 'a');
        if ((unsigned char)c == 0xC3 && i + 1 < name.size() && !(first && firstUpper)) {
            r += c;
            r += char(name[++i] + 0x20); // Ç, Á... to ç, á
            first = false;
            continue;
        }
        r += c;
        first = false;
    }
    return r;
}

int weekday(double days) // 0 = Sunday
{
    const long z = long(std::floor(days)) - kEpochOffset;
    return int(((z % 7) + 7 + 4) % 7);
}

} // namespace

int daysInMonth(int year, int month)
{
    static const int n[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0))
        return 29;
    return n[(month - 1) % 12];
}

DateRangeError::DateRangeError() : std::runtime_error("ORA-01841: (full) year must be between -4713 and +9999, and not be 0")
{
}

DateParts splitDays(double days)
{
    if (!(days >= kFirstDay && days < kEndDay)) // also false for NaN
        throw DateRangeError();
    DateParts p;
    double whole = std::floor(days);
    long secs = std::lround((days - whole) * 86400.0);
    if (secs >= 86400) {
        secs -= 86400;
        whole += 1;
    }
    civilFromDays(long(whole) - kEpochOffset, p.year, p.month, p.day);
    if (p.year > 9999) // the last second of 9999 rounded up
        throw DateRangeError();
    p.hour = int(secs / 3600);
    p.minute = int(secs / 60 % 60);
    p.second = int(secs % 60);
    return p;
}

double joinDays(const DateParts& p)
{
    if (p.year < 1 || p.year > 9999 || p.month < 1 || p.month > 12)
        throw DateRangeError();
    const long d = daysFromCivil(p.year, unsigned(p.month), unsigned(p.day)) + kEpochOffset;
    return double(d) + (p.hour * 3600 + p.minute * 60 + p.second) / 86400.0;
}

bool isDateMask(std::string_view mask)
{
    for (size_t i = 0; i < mask.size();) {
        if (mask[i] == '"') {
            const size_t close = mask.find('"', i + 1);
            i = close == std::string_view::npos ? mask.size() : close + 1;
            continue;
        }
        std::string_view e = elementAt(mask, i);
        if (!e.empty() && e != "FM" && e != "D")
            return true;
        i += e.empty() ? 1 : e.size();
    }
    return false;
}

std::optional<std::string> formatDate(double days, std::string_view mask)
{
    const DateParts p = splitDays(days);
    std::string out;
    bool fm = false;
    char buf[16];
    auto num = [&](int v, int width) {
        if (fm)
            std::snprintf(buf, sizeof buf, "%d", v);
        else
            std::snprintf(buf, sizeof buf, "%0*d", width, v);
        out += buf;
    };
    for (size_t i = 0; i < mask.size();) {
        const char c = mask[i];
        if (c == '"') {
            const size_t close = mask.find('"', i + 1);
            if (close == std::string_view::npos)
                return std::nullopt;
            out += mask.substr(i + 1, close - i - 1);
            i = close + 1;
            continue;
        }
        std::string_view e = elementAt(mask, i);
        if (e.empty()) {
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
                return std::nullopt;
            out += c;
            ++i;
            continue;
        }
        const std::string_view written = mask.substr(i, e.size());
        i += e.size();
        if (e == "FM") {
            fm = !fm;
        } else if (e == "YYYY" || e == "RRRR") {
            num(p.year, 4);
        } else if (e == "YYY") {
            num(p.year % 1000, 3);
        } else if (e == "YY" || e == "RR") {
            num(p.year % 100, 2);
        } else if (e == "MM") {
            num(p.month, 2);
        } else if (e == "MONTH") {
            std::string n = cased(kMonths[p.month - 1], written);
            if (!fm)
                n.resize(n.size() + (9 > n.size() ? 9 - n.size() : 0), ' ');
            out += n;
        } else if (e == "MON") {
            out += cased(kMonthsShort[p.month - 1], written);
        } else if (e == "DD") {
            num(p.day, 2);
        } else if (e == "DDD") {
            num(int(joinDays(DateParts{p.year, p.month, p.day, 0, 0, 0}) - joinDays(DateParts{p.year, 1, 1, 0, 0, 0})) + 1,
                3);
        } else if (e == "DAY") {
            out += cased(kDays[weekday(days)], written);
        } else if (e == "DY") {
            out += cased(kDaysShort[weekday(days)], written);
        } else if (e == "D") {
            num(weekday(days) + 1, 1);
        } else if (e == "HH24") {
            num(p.hour, 2);
        } else if (e == "HH" || e == "HH12") {
            num(p.hour % 12 == 0 ? 12 : p.hour % 12, 2);
        } else if (e == "MI") {
            num(p.minute, 2);
        } else if (e == "SS") {
            num(p.second, 2);
        } else if (e == "AM" || e == "PM") {
            out += p.hour < 12 ? "AM" : "PM";
        } else if (e == "J") {
            num(int(std::floor(days)) + 2415019, 7);
        }
    }
    return out;
}

std::optional<double> parseDate(std::string_view text, std::string_view mask, double today, std::string* error)
{
    const DateParts now = splitDays(today);
    DateParts p;
    p.year = now.year;
    p.month = now.month;
    p.day = 1;
    bool pm = false, twelve = false;
    size_t t = 0;
    auto fail = [&](const char* msg) {
        if (error)
            *error = msg;
        return std::optional<double>();
    };
    auto skipBlanks = [&]() {
        while (t < text.size() && text[t] == ' ')
            ++t;
    };
    auto readInt = [&](int maxDigits, int& v) {
        skipBlanks();
        size_t start = t;
        v = 0;
        while (t < text.size() && t - start < size_t(maxDigits) && text[t] >= '0' && text[t] <= '9')
            v = v * 10 + (text[t++] - '0');
        return t > start;
    };
    for (size_t i = 0; i < mask.size();) {
        const char c = mask[i];
        if (c == '"') {
            const size_t close = mask.find('"', i + 1);
            if (close == std::string_view::npos)
                return fail("ORA-01861: literal does not match format string");
            const std::string_view lit = mask.substr(i + 1, close - i - 1);
            if (text.substr(t, lit.size()) != lit)
                return fail("ORA-01861: literal does not match format string");
            t += lit.size();
            i = close + 1;
            continue;
        }
        std::string_view e = elementAt(mask, i);
        if (e.empty()) {
            // Punctuation in the mask matches any punctuation (or none) in the text.
            ++i;
            if (t < text.size() && !(text[t] >= '0' && text[t] <= '9')
                && !((text[t] >= 'A' && text[t] <= 'Z') || (text[t] >= 'a' && text[t] <= 'z')))
                ++t;
            continue;
        }
        i += e.size();
        int v = 0;
        if (e == "FM") {
            continue;
        } else if (e == "YYYY" || e == "RRRR") {
            if (!readInt(4, v))
                return fail("ORA-01841: (full) year must be between -4713 and +9999");
            p.year = (e == "RRRR" && v < 100) ? (v < 50 ? 2000 + v : 1900 + v) : v;
        } else if (e == "YY" || e == "RR") {
            if (!readInt(e == "RR" ? 4 : 2, v))
                return fail("ORA-01841: (full) year must be between -4713 and +9999");
            if (e == "RR" && v < 100)
                p.year = v < 50 ? 2000 + v : 1900 + v;
            else if (e == "YY")
                p.year = now.year / 100 * 100 + v;
            else
                p.year = v;
        } else if (e == "MM") {
            if (!readInt(2, v) || v < 1 || v > 12)
                return fail("ORA-01843: not a valid month");
            p.month = v;
        } else if (e == "MON" || e == "MONTH") {
            skipBlanks();
            int found = 0;
            for (int m = 0; m < 12 && !found; ++m) {
                const std::string_view full = kMonths[m];
                if (startsWith(text, t, full)) {
                    t += full.size();
                    found = m + 1;
                } else if (startsWith(text, t, kMonthsShort[m])) {
                    t += 3;
                    found = m + 1;
                }
            }
            if (!found)
                return fail("ORA-01843: not a valid month");
            p.month = found;
        } else if (e == "DD") {
            if (!readInt(2, v) || v < 1 || v > 31)
                return fail("ORA-01847: day of month must be between 1 and last day of month");
            p.day = v;
        } else if (e == "HH24") {
            if (!readInt(2, v) || v > 23)
                return fail("ORA-01850: hour must be between 0 and 23");
            p.hour = v;
        } else if (e == "HH" || e == "HH12") {
            if (!readInt(2, v) || v < 1 || v > 12)
                return fail("ORA-01849: hour must be between 1 and 12");
            p.hour = v;
            twelve = true;
        } else if (e == "MI") {
            if (!readInt(2, v) || v > 59)
                return fail("ORA-01851: minutes must be between 0 and 59");
            p.minute = v;
        } else if (e == "SS") {
            if (!readInt(2, v) || v > 59)
                return fail("ORA-01852: seconds must be between 0 and 59");
            p.second = v;
        } else if (e == "AM" || e == "PM") {
            skipBlanks();
            if (startsWith(text, t, "PM"))
                pm = true;
            else if (!startsWith(text, t, "AM"))
                return fail("ORA-01855: AM/A.M. or PM/P.M. required");
            t += 2;
        } else {
            return fail("ORA-01821: date format not recognized");
        }
    }
    skipBlanks();
    if (t < text.size())
        return fail("ORA-01830: date format picture ends before converting entire input string");
    if (twelve)
        p.hour = (p.hour % 12) + (pm ? 12 : 0);
    if (p.year < 1) // year 0000 read from the text
        return fail("ORA-01841: (full) year must be between -4713 and +9999, and not be 0");
    if (p.day > daysInMonth(p.year, p.month))
        return fail("ORA-01839: date not valid for month specified");
    return joinDays(p);
}

std::optional<double> truncDate(double days, std::string_view unit, bool round)
{
    std::string u;
    for (char c : unit)
        u += up(c);
    DateParts p = splitDays(days);
    if (u == "DD" || u == "DDD" || u == "J") {
        return round ? std::floor(days + 0.5) : std::floor(days);
    }
    if (u == "MM" || u == "MON" || u == "MONTH") {
        if (round && p.day >= 16) {
            p.month += 1;
            if (p.month > 12) {
                p.month = 1;
                ++p.year;
            }
        }
        return joinDays(DateParts{p.year, p.month, 1, 0, 0, 0});
    }
    if (u == "YYYY" || u == "YY" || u == "YEAR" || u == "Y" || u == "RRRR" || u == "RR" || u == "SYYYY") {
        if (round && p.month >= 7)
            ++p.year;
        return joinDays(DateParts{p.year, 1, 1, 0, 0, 0});
    }
    if (u == "HH" || u == "HH24" || u == "HH12") {
        const double h = days * 24.0;
        return (round ? std::floor(h + 0.5) : std::floor(h + 1e-9)) / 24.0;
    }
    if (u == "MI") {
        const double m = days * 1440.0;
        return (round ? std::floor(m + 0.5) : std::floor(m + 1e-9)) / 1440.0;
    }
    return std::nullopt;
}

} // namespace vargo::ora

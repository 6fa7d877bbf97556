#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vargo::ora {

// Dates are REAL days since 1899-12-30; the fraction is the time of day.
struct DateParts {
    int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0;
};

// Dates run from 0001-01-01 to 9999-12-31 as Oracle's DATE does up to 9999;
// years before 1 (Oracle's BC dates) are not kept. splitDays and joinDays
// throw DateRangeError (ORA-01841) for a day or a year outside that span.
struct DateRangeError : std::runtime_error {
    DateRangeError();
};

DateParts splitDays(double days);
double joinDays(const DateParts& p);
int daysInMonth(int year, int month);

// True when mask holds a date element (DD, MM, YY, HH, MI, SS, MON, DY, DAY, RR...).
bool isDateMask(std::string_view mask);

// TO_CHAR(date, mask). nullopt for an element the formatter does not know.
std::optional<std::string> formatDate(double days, std::string_view mask);

// TO_DATE(text, mask). Elements missing from the mask default as Oracle's:
// current year and month, day 1, midnight. Error text in *error on failure.
std::optional<double> parseDate(std::string_view text, std::string_view mask, double today, std::string* error);

// TRUNC / ROUND of a date to a unit named by an Oracle format ("DD", "MM", "YYYY", "HH24", "MI").
std::optional<double> truncDate(double days, std::string_view unit, bool round);

} // namespace vargo::ora

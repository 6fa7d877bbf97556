#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vargo::ora {

// Decimal text of v in fixed notation ("2.675", "-0.5", "100"): the shortest text
// that reads back as v, or v at 15 significant digits when that one is longer
// (binary noise of arithmetic: 0.1 + 0.2 gives "0.3").
std::string shortestDecimal(double v);

// ROUND / TRUNC of v to `places` decimal places (negative: to tens, hundreds...),
// done on the decimal digits of v, as Oracle NUMBER does: ROUND(2.675, 2) = 2.68.
// Rounding is half away from zero.
double roundDecimal(double v, int places);
double truncDecimal(double v, int places);

// The same cut made on the decimal text every time (roundHalfUp: ROUND, else
// TRUNC): what roundDecimal and truncDecimal give, only slower.
double adjustByDigits(double v, int places, bool roundHalfUp);

// TO_CHAR(n) without a format: "3", "-.5", "1.25".
std::string numberText(double v);

// TO_CHAR(n, mask) for the numeric masks (9 0 , . G D $ and the FM prefix).
// G and D are the Brazilian separators "." and ",". Returns nullopt for an
// unsupported mask.
std::optional<std::string> formatNumber(double v, std::string_view mask);

// TO_NUMBER of a text: blanks around it allowed; "," is taken as decimal point
// when the text has no ".". nullopt when it is not a number.
std::optional<double> parseNumber(std::string_view text);

} // namespace vargo::ora

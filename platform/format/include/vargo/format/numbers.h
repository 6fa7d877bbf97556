#pragma once

#include "vargo/format/econverterror.h"
#include "vargo/format/formatsettings.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace vargo {

// Formats a number with a float pattern:
//   "0"  a digit always shown;  "#"  a digit shown when significant;
//   "."  the decimal point (the first one; later ones are ignored);
//   ","  before the decimal point: group the integer digits in thousands;
//   "E+" / "E-" (or "e+", "e-") followed by "0"s: scientific form, the exponent
//        with at least that many digits ("E+" always signed, "E-" only when negative);
//   text in double or single quotes, and any other character: copied as it stands;
//   ";"  separates up to three sections: positive;negative;zero. The negative
//        section prints the absolute value (write "-" in it to get a sign); an
//        empty or missing section falls back to the first, which then prints "-"
//        for a negative value. An empty first section means the general number
//        text of FloatToStr.
// Rounding is to the nearest, halves away from zero, applied to the decimal
// form of the value (2.675 with two decimals prints 2,68). A value of 10^18 or
// more prints in the general number text. NaN and infinities print as "NAN",
// "INF" and "-INF".
QString FormatFloat(const QString& pattern, double value, const FormatSettings& settings = libraryFormatSettings());

// Null (no value, an invalid or null QVariant) prints as empty text. A QVariant
// holding text is read with StrToFloat first (so a bad text raises EConvertError).
QString FormatFloat(const QString& pattern, std::optional<double> value,
                    const FormatSettings& settings = libraryFormatSettings());
QString FormatFloat(const QString& pattern, const QVariant& value, const FormatSettings& settings = libraryFormatSettings());

// The general number text: at most 15 significant digits (the value rounded to
// 15 digits, trailing zeros dropped), the settings' decimal separator, no
// thousands separator. Fixed notation while the integer part has at most 15
// digits and |value| >= 0.00001; otherwise scientific with the exponent unpadded
// and signed only when negative ("1,5E20", "1E-7"). For every value whose
// shortest round-trip form has 15 digits or fewer (all amounts, rates and
// quantities the system stores) this is exactly that shortest form; values
// carrying binary noise beyond 15 digits (0.1 + 0.2) print as their 15-digit
// rounding ("0,3"), as the original system's general format did.
QString FloatToStr(double value, const FormatSettings& settings = libraryFormatSettings());

// Reads a number written with the settings' decimal separator: optional blanks,
// optional sign, digits with at most one decimal separator (at least one digit),
// optional exponent (E or e, optional sign, digits), optional blanks. Thousands
// separators are not accepted. Raises EConvertError
// ("'<text>' is not a valid floating point value") otherwise, and for values
// beyond the range of a double; values too small for a double read as zero.
double StrToFloat(const QString& text, const FormatSettings& settings = libraryFormatSettings());

// Like StrToFloat, returning false instead of raising; value is left untouched then.
bool TryStrToFloat(const QString& text, double& value, const FormatSettings& settings = libraryFormatSettings());

} // namespace vargo

#pragma once
// Whole numbers and codes typed on the command line. Only the ASCII digits
// 0 to 9 are taken: general number parsing also lets through signs, blanks,
// fractions, exponents, "nan", "inf" and the digits of other scripts, which
// would turn a typing slip into another filter (or none).

#include <QString>
#include <QStringView>

/// True when `text` is one or more of the characters '0' to '9'.
bool isAsciiDigits(QStringView text);

/// `text` read as a whole number: one to 15 ASCII digits (so that the value
/// is exact as a double too). Anything else throws std::invalid_argument
/// with a message naming `option` and quoting `text`.
qint64 asciiWholeNumber(const QString& text, const QString& option);

/// A code that names a row (company, invoice): a whole number as above that
/// also fits an int. Throws std::invalid_argument naming `option`.
int asciiCode(const QString& text, const QString& option);
